/*
 * Follows a saved sign-in from one launch of the program to the next. A launch is a new AppStore
 * on the same harness and keychain, so whatever a later store knows must have come from the
 * preferences or the keychain. The tracker is replaced by a fake service whose answers are queued
 * beforehand, which means each connect, and each bootstrap that finds a saved sign-in, needs its
 * answers scripted first. Sign-out queues the token's deletion, so the tests wait for the store to
 * be idle before reading the keychain.
 */
#include "platform/Keychain.h"
#include "services/jira/CredentialsStore.h"
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "support/ThrowawayCollection.h"

#include <QUuid>
#include <QtTest>

#include <memory>

namespace {

const QString siteKey = QStringLiteral("jira.site");
const QString emailKey = QStringLiteral("jira.email");

JiraUser lea()
{
    JiraUser user;
    user.id = QStringLiteral("u1");
    user.name = QStringLiteral("Léa");
    return user;
}

// Queues what the store asks for when a session opens, with two answers for issues. Callers that
// pass false have queued the currentUser answer themselves just before.
void scriptActivation(FakeIssueService &backend, bool withUser)
{
    if (withUser)
        backend.willAnswer("currentUser", lea());
    backend.willAnswer("projects", QList<Project>());
    backend.willAnswer("priorities", QList<IssuePriority>());
    backend.willAnswer("issues", QList<Issue>());
    backend.willAnswer("issues", QList<Issue>());
}

// A site of its own for each test, so no test finds another one's token.
QString freshSite()
{
    // The real keyring outlasts the test, hence a random name. Id128 gives 32 hexadecimal digits
    // without braces or dashes, which fits in a host name, and the "example" domain is reserved,
    // so it belongs to no real site.
    return QStringLiteral("https://kx-") + QUuid::createUuid().toString(QUuid::Id128) +
           QStringLiteral(".example");
}

Keychain::Lookup tokenOf(Keychain &keychain, const QString &site)
{
    return QCoro::waitFor(keychain.read(site));
}

// Gives nullopt when the task succeeds and the message when it throws a Failure; other exceptions
// reach the test. The task is held by value because it must live as long as this coroutine.
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const Failure &failure) {
        co_return failure.localizedDescription();
    }
    co_return std::nullopt;
}

// The store of one launch of the program: the harness's desktop and backend, the real keychain behind the
// saved sign-in, and a record of the accounts REST clients were made for.
struct Launch
{
    // The harness and the keychain are passed in by reference so that several launches can share
    // what would survive between runs of the program.
    Launch(StoreHarness &harness, Keychain &keychain)
    {
        StoreEnvironment environment = harness.environment();
        environment.credentials = std::make_shared<CredentialsStore>(harness.defaults(), keychain);
        // Both captures are copies of shared pointers, so the closure holds the list itself and
        // does not depend on the address of this Launch. The backend is shared too: launches of
        // one harness draw on the same queued answers.
        environment.makeRestBackend = [backend = harness.backend,
                                       accounts = accounts](const JiraCredentials &account) {
            accounts->append(account);
            return std::shared_ptr<IssueService>(backend);
        };
        store = std::make_unique<AppStore>(environment);
    }

    // Set by a member initialiser, so the list exists before the constructor body captures it.
    std::shared_ptr<QList<JiraCredentials>> accounts = std::make_shared<QList<JiraCredentials>>();
    std::unique_ptr<AppStore> store;
};

} // namespace

Q_DECLARE_METATYPE(Keychain::Lookup)

// The saved sign-in through the session's real Secret Service (tests run inside scripts/test-session).
class SavedSignInTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signInKeepsTheToken_theNextLaunchUsesIt_andSignOutDeletesIt()
    {
        Keychain keychain;
        StoreHarness harness;
        const QString site = freshSite();

        Launch first(harness, keychain);
        QCoro::waitFor(first.store->bootstrap());
        QCOMPARE(first.store->phase(), AppStore::Phase::signedOut);
        harness.backend->willAnswer("currentUser", lea());
        scriptActivation(*harness.backend, false);
        // The input is untidy on purpose: a path and a space after the site, spaces around the
        // e-mail, a newline after the token. The path must go as well, since the token is looked
        // up under the bare site.
        QCOMPARE(QCoro::waitFor(failureOf(
                     first.store->connect(site + u"/jira "_qs, u" lea@acme.fr "_qs, u"jeton\n"_qs))),
                 std::optional<QString>());
        QCOMPARE(first.store->phase(), AppStore::Phase::ready);
        QCOMPARE(tokenOf(keychain, site), Keychain::Lookup(Keychain::Found{u"jeton"_qs}));
        QCOMPARE(harness.defaults().string(siteKey), std::optional(site));
        QCOMPARE(harness.defaults().string(emailKey), std::optional<QString>("lea@acme.fr"));

        // Nothing is handed over from the first store, so the account checked below can only have
        // been read back from storage.
        Launch second(harness, keychain);
        scriptActivation(*harness.backend, true);
        QCoro::waitFor(second.store->bootstrap());
        QCOMPARE(second.store->phase(), AppStore::Phase::ready);
        const JiraCredentials saved{QUrl(site), u"lea@acme.fr"_qs, u"jeton"_qs};
        // Comparing the whole list also proves that one client was made, not two.
        QCOMPARE(*second.accounts, QList<JiraCredentials>{saved});
        QCOMPARE(second.store->me(), std::optional(lea()));

        second.store->signOut();
        QVERIFY(StoreHarness::waitUntilIdle(*second.store));
        QCOMPARE(second.store->phase(), AppStore::Phase::signedOut);
        QVERIFY(second.store->toasts().isEmpty());
        QCOMPARE(tokenOf(keychain, site), Keychain::Lookup(Keychain::Missing{}));
        // The sign-in form offers the site and e-mail again.
        QCOMPARE(harness.defaults().string(siteKey), std::optional(site));
        QCOMPARE(harness.defaults().string(emailKey), std::optional<QString>("lea@acme.fr"));

        // No answers are queued this time: without a token the launch must stop before making a
        // client, even though the site and e-mail are still saved.
        Launch third(harness, keychain);
        QCoro::waitFor(third.store->bootstrap());
        QCOMPARE(third.store->phase(), AppStore::Phase::signedOut);
        QVERIFY(third.accounts->isEmpty());
    }

    // Both sign-ins use the same site and so the same keychain entry; the two token values show
    // which save survived.
    void aSignInRightAfterASignOutKeepsItsToken()
    {
        Keychain keychain;
        StoreHarness harness;
        const QString site = freshSite();
        Launch launch(harness, keychain);
        harness.backend->willAnswer("currentUser", lea());
        scriptActivation(*harness.backend, false);
        QCOMPARE(QCoro::waitFor(failureOf(launch.store->connect(site, u"lea@acme.fr"_qs, u"ancien"_qs))),
                 std::optional<QString>());

        // The deletion is still queued when the new sign-in saves: it must not take the new token with it.
        launch.store->signOut();
        // The first activation was given its own answers, so the second sign-in needs a fresh set.
        harness.backend->willAnswer("currentUser", lea());
        scriptActivation(*harness.backend, false);
        QCOMPARE(QCoro::waitFor(failureOf(launch.store->connect(site, u"lea@acme.fr"_qs, u"nouveau"_qs))),
                 std::optional<QString>());
        // Lets the deletion and the save both finish; reading earlier could miss a deletion that
        // lands late.
        QVERIFY(StoreHarness::waitUntilIdle(*launch.store));

        QCOMPARE(tokenOf(keychain, site), Keychain::Lookup(Keychain::Found{u"nouveau"_qs}));
        QCOMPARE(launch.store->phase(), AppStore::Phase::ready);
    }

    void aLockedKeyringStillSignsOut_andSaysWhy()
    {
        // A collection of its own can be locked without locking the keyring that the other tests
        // use.
        ThrowawayCollection collection;
        QVERIFY2(!collection.path().isEmpty(), qPrintable(collection.error()));
        Keychain keychain(collection.path());
        StoreHarness harness;
        const QString site = freshSite();
        Launch launch(harness, keychain);
        harness.backend->willAnswer("currentUser", lea());
        scriptActivation(*harness.backend, false);
        QCOMPARE(QCoro::waitFor(failureOf(launch.store->connect(site, u"lea@acme.fr"_qs, u"jeton"_qs))),
                 std::optional<QString>());
        // Locked after the sign-in, so that there is a token whose deletion can fail.
        QVERIFY2(collection.lock(), qPrintable(collection.error()));

        launch.store->signOut();
        // Checked before waiting: the session ends at once and does not depend on the keychain's
        // answer. The same check after the wait shows that the failed deletion does not bring it
        // back.
        QCOMPARE(launch.store->phase(), AppStore::Phase::signedOut);
        QVERIFY(StoreHarness::waitUntilIdle(*launch.store));

        QCOMPARE(launch.store->phase(), AppStore::Phase::signedOut);
        QVERIFY(!launch.store->service());
        QCOMPARE(launch.store->toasts().size(), 1);
        const Toast shown = launch.store->toasts().first();
        QVERIFY(shown.isError);
        QCOMPARE(shown.symbol, QStringLiteral("exclamationmark.triangle.fill"));
        QCOMPARE(shown.message, QStringLiteral("Le trousseau est verrouillé"));

        // Unlocked again so the token can be read. It is still there, which confirms that the
        // toast reported a deletion that did not happen.
        QVERIFY2(collection.unlock(), qPrintable(collection.error()));
        QCOMPARE(tokenOf(keychain, site), Keychain::Lookup(Keychain::Found{u"jeton"_qs}));
    }
};

QTEST_GUILESS_MAIN(SavedSignInTest)
#include "tst_savedsignin.moc"
