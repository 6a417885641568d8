#include "services/jira/JiraCredentials.h"

#include <QtTest>

class CredentialsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalizeSite_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        const QString none;
        QTest::newRow("bare site name gets the cloud domain")
            << u"acme"_qs << u"https://acme.atlassian.net"_qs;
        QTest::newRow("blanks, path and query dropped")
            << u"  \tjira.example.com/browse/ABC-1?x=1#top \n"_qs << u"https://jira.example.com"_qs;
        QTest::newRow("dotted host never gets the suffix") << u"intra.corp"_qs << u"https://intra.corp"_qs;
        QTest::newRow("https port kept, path lost")
            << u"https://jira.example.com:8443/jira"_qs << u"https://jira.example.com:8443"_qs;
        QTest::newRow("user information dropped")
            << u"https://me:secret@acme.atlassian.net/"_qs << u"https://acme.atlassian.net"_qs;
        QTest::newRow("host lower-cased") << u"ACME.Atlassian.NET"_qs << u"https://acme.atlassian.net"_qs;
        QTest::newRow("loopback http kept with its port")
            << u"http://127.0.0.1:8080/x"_qs << u"http://127.0.0.1:8080"_qs;
        QTest::newRow("localhost http kept") << u"http://localhost:9000"_qs << u"http://localhost:9000"_qs;
        QTest::newRow("ipv6 loopback http kept") << u"http://[::1]:9000"_qs << u"http://[::1]:9000"_qs;
        QTest::newRow("remote http refused") << u"http://jira.example.com"_qs << none;
        QTest::newRow("bare name over http refused") << u"http://acme"_qs << none;
        QTest::newRow("other scheme refused") << u"ftp://jira.example.com:21/x"_qs << none;
        QTest::newRow("empty") << u""_qs << none;
        QTest::newRow("only blanks") << u" \t\n "_qs << none;
        QTest::newRow("scheme without host") << u"https://"_qs << none;
        QTest::newRow("unparsable") << u"https://exa mple.com"_qs << none;
    }
    void normalizeSite()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        const std::optional<QUrl> site = JiraCredentials::normalizeSite(typed);
        if (expected.isEmpty()) {
            QVERIFY2(!site, qPrintable(site ? site->toString() : QString()));
            return;
        }
        QVERIFY(site);
        QCOMPARE(site->toString(QUrl::FullyEncoded), expected);
        QVERIFY(site->path().isEmpty());
        QVERIFY(site->userInfo().isEmpty());
    }

    void authorizationHeader_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cloud account is basic") << u"a"_qs << u"b"_qs << u"Basic YTpi"_qs;
        QTest::newRow("cloud basic is padded base64 of utf-8")
            << u"é@x.fr"_qs << u"tok"_qs << u"Basic w6lAeC5mcjp0b2s="_qs;
        QTest::newRow("no e-mail is a bearer token") << QString() << u"pat-123"_qs << u"Bearer pat-123"_qs;
        QTest::newRow("empty bearer token kept") << QString() << QString() << u"Bearer "_qs;
        QTest::newRow("nothing trimmed") << u" a "_qs << u" b"_qs << u"Basic IGEgOiBi"_qs;
    }
    void authorizationHeader()
    {
        QFETCH(QString, email);
        QFETCH(QString, token);
        QFETCH(QString, expected);
        const JiraCredentials credentials{QUrl(u"https://acme.atlassian.net"_qs), email, token};
        QCOMPARE(credentials.authorizationHeader(), expected);
    }
};

QTEST_APPLESS_MAIN(CredentialsTest)
#include "tst_credentials.moc"
