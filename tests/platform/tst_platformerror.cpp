/*
 * Checks what a PlatformError keeps of a failure (domain, code, message, whether it timed out or
 * was aborted) and the sentence localizedDescription() makes of it. Errors are built straight from
 * codes, or from a QFile that failed to open, so no request is sent.
 */
#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QtTest>

class PlatformErrorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failedFileOperation_keepsQtsCodeAndMessage()
    {
        // The folder in this path is not created, so opening for reading fails and leaves
        // OpenError and a message in the QFile; fromFile() has to be called after that failure.
        QFile missing(QDir::temp().filePath(u"kestrelux-missing/none.txt"_qs));
        QVERIFY(!missing.open(QIODevice::ReadOnly));
        const PlatformError error = PlatformError::fromFile(missing);
        QCOMPARE(error.domain(), PlatformError::Domain::File);
        QCOMPARE(error.code(), int(QFileDevice::OpenError));
        QCOMPARE(error.message(), missing.errorString());
        QVERIFY(!error.message().isEmpty());
        QVERIFY(!error.timedOut());
    }

    void timeOut_isRecordedWhateverTheCodeSays()
    {
        const PlatformError timedOut = PlatformError::networkTimeout();
        QCOMPARE(timedOut.code(), int(QNetworkReply::TimeoutError));
        QVERIFY(timedOut.timedOut());
        QVERIFY(!timedOut.isAbort());
        const PlatformError aborted = PlatformError::network(QNetworkReply::OperationCanceledError, u"x"_qs);
        QVERIFY(!aborted.timedOut());
        QVERIFY(aborted.isAbort());
        QVERIFY(!(timedOut == aborted));
    }

    // Whatever Qt reports, the user reads what failed in words, never a bare code.
    void everyNetworkCode_saysWhatFailedInFrench_data()
    {
        QTest::addColumn<int>("code");
        const QMetaEnum codes = QMetaEnum::fromType<QNetworkReply::NetworkError>();
        for (int i = 0; i < codes.keyCount(); ++i) {
            // NoError describes no failure, so it gets no row.
            if (codes.value(i) != QNetworkReply::NoError)
                QTest::newRow(codes.key(i)) << codes.value(i);
        }
    }
    void everyNetworkCode_saysWhatFailedInFrench()
    {
        QFETCH(int, code);
        const QString text = PlatformError::network(QNetworkReply::NetworkError(code)).localizedDescription();
        QVERIFY(text.size() > 10);
        // ConnectionRefusedError, for instance, is 1: its sentence must not contain "1", nor open
        // with the general wording kept for codes without a sentence of their own.
        QVERIFY2(!text.contains(QString::number(code)), qPrintable(text));
        QVERIFY2(!text.startsWith(u"La requête réseau a échoué"_qs), qPrintable(text));
    }
    void networkCodeOfALaterQt_saysWhatFailedWithTheCodeAsADetail()
    {
        QCOMPARE(PlatformError::network(QNetworkReply::NetworkError(4242)).localizedDescription(),
                 u"La requête réseau a échoué (code 4242)"_qs);
    }

    void emptyMessage_stillGivesASentence()
    {
        // With no message the error must supply a sentence itself; with one, the message comes
        // back unchanged.
        QVERIFY(!PlatformError::keychain(7, QString()).localizedDescription().isEmpty());
        QCOMPARE(PlatformError::keychain(7, u"Accès refusé"_qs).localizedDescription(), u"Accès refusé"_qs);
    }
};

QTEST_APPLESS_MAIN(PlatformErrorTest)
#include "tst_platformerror.moc"
