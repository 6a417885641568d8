#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class PlatformErrorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failedFileOperation_keepsQtsCodeAndMessage()
    {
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

    void emptyMessage_stillGivesASentence()
    {
        QVERIFY(!PlatformError::keychain(7, QString()).localizedDescription().isEmpty());
        QCOMPARE(PlatformError::keychain(7, u"Accès refusé"_qs).localizedDescription(), u"Accès refusé"_qs);
    }
};

QTEST_APPLESS_MAIN(PlatformErrorTest)
#include "tst_platformerror.moc"
