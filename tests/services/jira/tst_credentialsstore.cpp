#include "services/jira/CredentialsStore.h"
#include "support/Settled.h"
#include "support/ThrowawayCollection.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString siteKey = u"jira.site"_qs;
const QString emailKey = u"jira.email"_qs;

JiraCredentials credentials(const QString &site, const QString &email, const QString &token)
{
    return JiraCredentials{QUrl(site), email, token};
}

CredentialsStore::Stored loaded(CredentialsStore &store)
{
    return QCoro::waitFor(store.load());
}

std::optional<Keychain::Failure> failureOfSave(CredentialsStore &store, const JiraCredentials &saved)
{
    const Settled<void> outcome = settle(store.save(saved));
    const std::optional<Keychain::Failure> failure = outcome.failure<Keychain::Failure>();
    // Any other failure is a fault the test must show, not a success.
    if (outcome.error && !failure)
        std::rethrow_exception(outcome.error);
    return failure;
}

Keychain::Lookup keychainItem(Keychain &keychain, const QString &account)
{
    return QCoro::waitFor(keychain.read(account));
}

} // namespace

Q_DECLARE_METATYPE(CredentialsStore::Stored)

class CredentialsStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    int m_files = 0;
    Keychain m_keychain;

    UserDefaults newDefaults()
    {
        return UserDefaults(m_folder.filePath(QString::number(++m_files) + u".ini"_qs));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void load_withoutAReadableSite_isNone_data()
    {
        QTest::addColumn<QString>("storedSite");
        QTest::addColumn<bool>("asList");
        QTest::newRow("no site") << QString() << false;
        QTest::newRow("empty site") << u""_qs << false;
        QTest::newRow("site with a space") << u"https://exa mple.com"_qs << false;
        QTest::newRow("unclosed address literal") << u"https://[::1"_qs << false;
        QTest::newRow("list in place of a text") << u"https://unread-list.example"_qs << true;
    }
    void load_withoutAReadableSite_isNone()
    {
        QFETCH(QString, storedSite);
        QFETCH(bool, asList);
        UserDefaults defaults = newDefaults();
        if (asList)
            defaults.setStringList(siteKey, {storedSite, storedSite});
        else if (!storedSite.isNull())
            defaults.setString(siteKey, storedSite);
        defaults.setString(emailKey, u"a@b.c"_qs);
        // A token is there for the listed site, so only the unreadable setting can make this none.
        QVERIFY(!settle(m_keychain.save(u"t"_qs, storedSite)).error);

        CredentialsStore store(defaults, m_keychain);
        QCOMPARE(loaded(store), CredentialsStore::Stored(CredentialsStore::None{}));
    }

    void load_siteWithoutToken_isNone()
    {
        UserDefaults defaults = newDefaults();
        defaults.setString(siteKey, u"https://no-token.example"_qs);
        defaults.setString(emailKey, u"a@b.c"_qs);
        CredentialsStore store(defaults, m_keychain);
        QCOMPARE(loaded(store), CredentialsStore::Stored(CredentialsStore::None{}));
    }

    void saveThenLoad_givesTheSameCredentials_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("header");
        QTest::newRow("cloud") << u"https://acme.atlassian.net"_qs << u"ada@acme.io"_qs << u"ATATT3x"_qs
                               << u"Basic YWRhQGFjbWUuaW86QVRBVFQzeA=="_qs;
        QTest::newRow("data center: empty e-mail, bearer header")
            << u"https://jira.corp.example:8443"_qs << u""_qs << u"pat-123"_qs << u"Bearer pat-123"_qs;
        QTest::newRow("loopback site")
            << u"http://127.0.0.1:8080"_qs << u"x@y.z"_qs << u"t"_qs << u"Basic eEB5Lno6dA=="_qs;
        QTest::newRow("nothing trimmed here") << u"https://untrimmed.example"_qs << u" ada@acme.io "_qs
                                              << u" tok\n"_qs << u"Basic IGFkYUBhY21lLmlvIDogdG9rCg=="_qs;
    }
    void saveThenLoad_givesTheSameCredentials()
    {
        QFETCH(QString, site);
        QFETCH(QString, email);
        QFETCH(QString, token);
        QFETCH(QString, header);
        const UserDefaults defaults = newDefaults();
        CredentialsStore store(defaults, m_keychain);
        const JiraCredentials saved = credentials(site, email, token);
        QVERIFY(!failureOfSave(store, saved));

        QCOMPARE(defaults.string(siteKey), site);
        QCOMPARE(defaults.string(emailKey), email);
        QCOMPARE(keychainItem(m_keychain, site), Keychain::Lookup(Keychain::Found{token}));

        // A store made afresh over the same file, as at the next launch.
        CredentialsStore next(UserDefaults(defaults.fileName()), m_keychain);
        const CredentialsStore::Stored stored = loaded(next);
        QCOMPARE(stored, CredentialsStore::Stored(CredentialsStore::Found{saved}));
        QCOMPARE(std::get<CredentialsStore::Found>(stored).credentials.authorizationHeader(), header);
    }

    void load_emailAbsent_givesAnEmptyEmail()
    {
        UserDefaults defaults = newDefaults();
        CredentialsStore store(defaults, m_keychain);
        QVERIFY(
            !failureOfSave(store, credentials(u"https://no-email.example"_qs, u"ada@acme.io"_qs, u"t"_qs)));
        defaults.remove(emailKey);
        QCOMPARE(loaded(store), CredentialsStore::Stored(CredentialsStore::Found{
                                    credentials(u"https://no-email.example"_qs, QString(), u"t"_qs)}));
    }

    void save_anotherSite_replacesTheRememberedSite()
    {
        const UserDefaults defaults = newDefaults();
        CredentialsStore store(defaults, m_keychain);
        QVERIFY(!failureOfSave(store, credentials(u"https://first-site.example"_qs, u"a@b.c"_qs, u"one"_qs)));
        QVERIFY(!failureOfSave(store, credentials(u"https://second-site.example"_qs, u""_qs, u"two"_qs)));
        QCOMPARE(loaded(store), CredentialsStore::Stored(CredentialsStore::Found{
                                    credentials(u"https://second-site.example"_qs, u""_qs, u"two"_qs)}));
        QCOMPARE(defaults.string(emailKey), u""_qs);
    }

    void lockedKeychain_loadIsBlocked_andSaveKeepsThePreviousSignIn()
    {
        ThrowawayCollection collection;
        QVERIFY2(!collection.path().isEmpty(), qPrintable(collection.error()));
        Keychain keychain(collection.path());
        const UserDefaults defaults = newDefaults();
        CredentialsStore store(defaults, keychain);
        const JiraCredentials previous =
            credentials(u"https://locked-store.example"_qs, u"a@b.c"_qs, u"old"_qs);
        QVERIFY(!failureOfSave(store, previous));
        QVERIFY2(collection.lock(), qPrintable(collection.error()));

        QCOMPARE(loaded(store), CredentialsStore::Stored(CredentialsStore::Blocked{
                                    u"Le trousseau de la session n'a pas donné accès au token enregistré "
                                    u"(Le trousseau est verrouillé). Clique sur « Réessayer » puis "
                                    u"déverrouille le trousseau, ou ressaisis ton token."_qs}));

        const std::optional<Keychain::Failure> failure =
            failureOfSave(store, credentials(u"https://other-store.example"_qs, u""_qs, u"new"_qs));
        QVERIFY(failure);
        QCOMPARE(failure->localizedDescription(), u"Le trousseau est verrouillé"_qs);
        QCOMPARE(defaults.string(siteKey), u"https://locked-store.example"_qs);
        QCOMPARE(defaults.string(emailKey), u"a@b.c"_qs);

        QVERIFY2(collection.unlock(), qPrintable(collection.error()));
        QCOMPARE(loaded(store), CredentialsStore::Stored(CredentialsStore::Found{previous}));
    }

    void blockedMessage_givesTheReasonElseTheCode_data()
    {
        QTest::addColumn<qint32>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reason");
        QTest::newRow("message") << 2 << u"Le trousseau est verrouillé"_qs
                                 << u"Le trousseau est verrouillé"_qs;
        QTest::newRow("service absent")
            << 2 << u"The name org.freedesktop.secrets was not provided by any .service files"_qs
            << u"The name org.freedesktop.secrets was not provided by any .service files"_qs;
        QTest::newRow("no message") << 7 << QString() << u"code 7"_qs;
        QTest::newRow("negative status, no message") << -25293 << QString() << u"code -25293"_qs;
    }
    void blockedMessage_givesTheReasonElseTheCode()
    {
        QFETCH(qint32, status);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        QCOMPARE(
            CredentialsStore::blockedMessage(Keychain::Failed{status, message}),
            u"Le trousseau de la session n'a pas donné accès au token enregistré ("_qs + reason +
                u"). Clique sur « Réessayer » puis déverrouille le trousseau, ou ressaisis ton token."_qs);
    }
};

QTEST_GUILESS_MAIN(CredentialsStoreTest)
#include "tst_credentialsstore.moc"
