#include "services/jira/CredentialsStore.h"
#include "support/ThrowawayCollection.h"

#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {

const QString siteKey = u"jira.site"_qs;
const QString emailKey = u"jira.email"_qs;

QString freshSite()
{
    return u"https://kx-"_qs + QUuid::createUuid().toString(QUuid::Id128) + u".example"_qs;
}

Keychain::Lookup tokenOf(Keychain &keychain, const QString &account)
{
    return QCoro::waitFor(keychain.read(account));
}

QCoro::Task<std::optional<qint32>> failureStatusOf(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const Keychain::Failure &failure) {
        co_return failure.status();
    }
    co_return std::nullopt;
}

} // namespace

Q_DECLARE_METATYPE(Keychain::Lookup)

// Removing the saved token at sign-out, against the session's real Secret Service.
class CredentialsRemovalTest : public QObject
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

    void removesOnlyTheRecordedSitesToken_andKeepsSiteAndEmail()
    {
        const QString site = freshSite();
        const QString other = freshSite();
        CredentialsStore store(newDefaults(), m_keychain);
        QVERIFY(!QCoro::waitFor(
            failureStatusOf(store.save(JiraCredentials{QUrl(site), u"lea@acme.fr"_qs, u"jeton"_qs}))));
        QVERIFY(!QCoro::waitFor(failureStatusOf(m_keychain.save(u"autre"_qs, other))));
        UserDefaults defaults = newDefaults();
        defaults.setString(siteKey, site);
        defaults.setString(emailKey, u"lea@acme.fr"_qs);
        CredentialsStore signingOut(defaults, m_keychain);

        QCOMPARE(QCoro::waitFor(failureStatusOf(signingOut.removeToken())), std::optional<qint32>());

        QCOMPARE(tokenOf(m_keychain, site), Keychain::Lookup(Keychain::Missing{}));
        QCOMPARE(tokenOf(m_keychain, other), Keychain::Lookup(Keychain::Found{u"autre"_qs}));
        QCOMPARE(defaults.string(siteKey), std::optional(site));
        QCOMPARE(defaults.string(emailKey), std::optional<QString>(u"lea@acme.fr"_qs));
        QCOMPARE(QCoro::waitFor(signingOut.load()), CredentialsStore::Stored(CredentialsStore::None{}));
    }

    void withoutAReadableSiteNothingIsRemoved_data()
    {
        QTest::addColumn<QString>("recorded");
        QTest::newRow("no site recorded") << QString();
        QTest::newRow("an empty site") << u""_qs;
        QTest::newRow("a text that is no address") << u"https://exa mple.com"_qs;
    }
    void withoutAReadableSiteNothingIsRemoved()
    {
        QFETCH(QString, recorded);
        const QString site = freshSite();
        QVERIFY(!QCoro::waitFor(failureStatusOf(m_keychain.save(u"jeton"_qs, site))));
        UserDefaults defaults = newDefaults();
        if (!recorded.isNull())
            defaults.setString(siteKey, recorded);
        CredentialsStore store(defaults, m_keychain);

        QCOMPARE(QCoro::waitFor(failureStatusOf(store.removeToken())), std::optional<qint32>());

        QCOMPARE(tokenOf(m_keychain, site), Keychain::Lookup(Keychain::Found{u"jeton"_qs}));
    }

    void aLockedKeyringFailsTheRemoval_andKeepsTheToken()
    {
        ThrowawayCollection collection;
        QVERIFY2(!collection.path().isEmpty(), qPrintable(collection.error()));
        Keychain keychain(collection.path());
        const QString site = freshSite();
        UserDefaults defaults = newDefaults();
        CredentialsStore store(defaults, keychain);
        QVERIFY(!QCoro::waitFor(
            failureStatusOf(store.save(JiraCredentials{QUrl(site), QString(), u"jeton"_qs}))));
        QVERIFY2(collection.lock(), qPrintable(collection.error()));

        QVERIFY(QCoro::waitFor(failureStatusOf(store.removeToken())).has_value());

        QVERIFY2(collection.unlock(), qPrintable(collection.error()));
        QCOMPARE(tokenOf(keychain, site), Keychain::Lookup(Keychain::Found{u"jeton"_qs}));
    }
};

QTEST_GUILESS_MAIN(CredentialsRemovalTest)
#include "tst_credentialsremoval.moc"
