#include "platform/PlatformError.h"
#include "platform/QtTranslations.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

class QtTranslationsTest : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;

    // A request to a local port nobody listens on: Qt itself writes the failure's message.
    PlatformError refusedRequest()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            qFatal("no local port");
        const quint16 port = probe.serverPort();
        probe.close();
        QNetworkReply *reply =
            m_network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(10000))
            qFatal("the refused request never finished");
        reply->deleteLater();
        return PlatformError::fromReply(*reply, false);
    }

private Q_SLOTS:
    // Qt's own texts read in French once its translations are installed; a network failure reads in French
    // before, in this program's words, and stays so after.
    void messages_readInFrenchOnceInstalled_networkOnesAlways()
    {
        const PlatformError before = refusedRequest();
        QCOMPARE(before.code(), int(QNetworkReply::ConnectionRefusedError));
        QCOMPARE(before.localizedDescription(), u"Connexion refusée"_qs);
        QCOMPARE(PlatformError::networkTimeout().localizedDescription(), u"L'opération réseau a expiré"_qs);
        QCOMPARE(PlatformError::file(0, QString()).localizedDescription(), u"Unknown error"_qs);

        QVERIFY(QtTranslations::install(*QCoreApplication::instance()));

        const PlatformError after = refusedRequest();
        QCOMPARE(after.code(), int(QNetworkReply::ConnectionRefusedError));
        QCOMPARE(after.localizedDescription(), u"Connexion refusée"_qs);
        QCOMPARE(PlatformError::networkTimeout().localizedDescription(), u"L'opération réseau a expiré"_qs);
        QCOMPARE(PlatformError::file(0, QString()).localizedDescription(), u"Erreur inconnue"_qs);
    }
};

QTEST_GUILESS_MAIN(QtTranslationsTest)
#include "tst_qttranslations.moc"
