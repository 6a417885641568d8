/*
 * Takes AppStore through its session life: launch, sign-in, retry with saved credentials, demo,
 * sign-out and loss of the store itself. A harness supplies a fake backend, a fake credentials
 * store and the defaults, and counts what was made or called. A test queues answers by operation
 * name before it starts a step; an operation with no queued answer is held until the test answers
 * it, which is how a half-finished activation can be inspected or overtaken. The coroutine is then
 * awaited, the store is given time to become idle, and its state, requests, timers and picture
 * authorizations are compared.
 */
#include "platform/Failure.h"
#include "platform/Keychain.h"
#include "platform/PlatformError.h"
#include "services/JiraError.h"
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QTimer>
#include <QtTest>

#include <exception>
#include <memory>

namespace {

// The tests read and write the defaults directly under these names, so they have to be the names
// the store itself uses.
const QString demoModeKey = QStringLiteral("demoMode");
const QString siteKey = QStringLiteral("jira.site");
const QString emailKey = QStringLiteral("jira.email");

using Auth = std::pair<std::optional<QUrl>, std::optional<QString>>;

// Fields other than id and name keep their defaults, so two users built from the same arguments
// can be compared with me().
JiraUser userNamed(const QString &id, const QString &name)
{
    JiraUser user;
    user.id = id;
    user.name = name;
    return user;
}

// The id differs from the key, for example id-WEB and WEB, so using one in place of the other
// would be noticed.
Project projectWith(const QString &key)
{
    Project project;
    project.id = QStringLiteral("id-") + key;
    project.key = key;
    project.name = QStringLiteral("Projet ") + key;
    return project;
}

IssuePriority priorityNamed(const QString &id, const QString &name, PriorityLevel level)
{
    return IssuePriority{id, name, level};
}

Issue issueWith(const QString &key)
{
    Issue issue;
    issue.id = QStringLiteral("id-") + key;
    issue.key = key;
    issue.summary = QStringLiteral("Ticket ") + key;
    // The project is the part before the first dash: WEB-1 belongs to WEB. The activation tests
    // rely on it when a listed issue makes the store ask for its project's metadata.
    issue.projectKey = key.section(QLatin1Char('-'), 0, 0);
    return issue;
}

// This is the account that signing in with the bare site name "acme" would produce, so saved and
// typed credentials lead to the same site.
JiraCredentials savedAccount()
{
    return JiraCredentials{QUrl(QStringLiteral("https://acme.atlassian.net")), QStringLiteral("lea@acme.fr"),
                           QStringLiteral("jeton")};
}

// Takes the e-mail and token already joined by a colon, and builds the value of a Basic
// authorization header from them.
QString basicHeader(const QByteArray &pair)
{
    return QStringLiteral("Basic ") + QString::fromLatin1(pair.toBase64());
}

// Scripts everything one activation asks of the backend: the user, the projects, the priorities, then the
// scope's list and the user's own list (both empty, so no project metadata is requested).
void scriptActivation(FakeIssueService &backend, bool withUser = true)
{
    if (withUser)
        backend.willAnswer("currentUser", userNamed("u1", "Léa"));
    backend.willAnswer("projects", QList<Project>{projectWith("WEB")});
    backend.willAnswer("priorities",
                       QList<IssuePriority>{priorityNamed("3", "Medium", PriorityLevel::medium)});
    // Two answers are queued under one name and serve the two list requests. With a single one,
    // the second request would be held and an awaited activation would not finish.
    backend.willAnswer("issues", QList<Issue>());
    backend.willAnswer("issues", QList<Issue>());
}

// The description of what the task threw, or none when it succeeded.
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<> task)
{
    // Failures are caught by their common base, whatever module threw them. An exception of
    // another type is not turned into text and passes on to the caller.
    try {
        co_await std::move(task);
    } catch (const Failure &failure) {
        co_return failure.localizedDescription();
    }
    co_return std::nullopt;
}

// The task, its result dropped.
QCoro::Task<> awaited(QCoro::Task<std::optional<QString>> task)
{
    // Taking the task by value keeps it alive in this coroutine's frame until it ends. The wrapper
    // gives creation the same result type as the other session steps, so they fit one table
    // column.
    co_await std::move(task);
}

// Finds timers through the QObject tree, nested children included. A timer without the store among
// its ancestors would not be counted, and neither is one that exists but is stopped.
int runningTimers(const AppStore &store)
{
    int running = 0;
    for (const QTimer *timer : store.findChildren<QTimer *>()) {
        if (timer->isActive())
            ++running;
    }
    return running;
}

// A running demo session with something of everything on screen.
std::unique_ptr<AppStore> storeWithDemoRunning(StoreHarness &harness)
{
    auto store = harness.makeStore();
    // The answers must be queued before the demo starts; otherwise its first request would be held
    // and the wait below would not return.
    scriptActivation(*harness.backend);
    QCoro::waitFor(store->startDemo());
    // These values go in after the start, because the activation loads an empty list that would
    // replace the issues.
    store->setIssues({issueWith("WEB-1"), issueWith("WEB-2")});
    store->setFocusedKey(QStringLiteral("WEB-1"));
    store->setFilterText(QStringLiteral("connexion"));
    return store;
}

// A running session whose backend state and untracked caches the test sets and reads.
class SessionWithCaches : public StoreInSession
{
public:
    using AppStore::scopeCache;
    using AppStore::setIsDemo;
    using AppStore::setMe;
    using AppStore::setScopeCache;
    using StoreInSession::StoreInSession;
};

// Where the store stands before the event of a row.
enum class Start
{
    launching,
    signedOut,
    demoRunning,
};

// The call a row makes on the store. Retry stands for restoreSavedSession.
enum class Event
{
    bootstrap,
    retry,
    signIn,
    startDemo,
    signOut,
};

// What the credentials store reports when it is read: nothing, an account, or a refusal with an
// explanation.
enum class Saved
{
    none,
    found,
    blocked,
};

} // namespace

// Qt Test passes column values through QVariant, which needs these types declared. The macro has
// to stand at global scope, so it comes after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(JiraCredentials)
Q_DECLARE_METATYPE(Event)
Q_DECLARE_METATYPE(Saved)
Q_DECLARE_METATYPE(AppStore::Phase)

class SessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A row combines a starting state, what is remembered and saved, and one event, and names the
    // phase and kind of session it must end in.
    void phaseTable_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addColumn<bool>("demoRemembered");
        QTest::addColumn<Saved>("saved");
        QTest::addColumn<Event>("event");
        QTest::addColumn<AppStore::Phase>("phase");
        QTest::addColumn<bool>("isDemo");

        using P = AppStore::Phase;
        // Both a remembered demo and a saved account are present, and the demo wins.
        QTest::newRow("launch with the demo remembered")
            << Start::launching << true << Saved::found << Event::bootstrap << P::ready << true;
        QTest::newRow("launch with saved credentials")
            << Start::launching << false << Saved::found << Event::bootstrap << P::ready << false;
        QTest::newRow("launch with nothing saved")
            << Start::launching << false << Saved::none << Event::bootstrap << P::signedOut << false;
        // A refusal ends like an empty keychain as far as the phase goes. The difference lies in
        // the warning, which the retry tests further down check.
        QTest::newRow("launch with the keychain refusing")
            << Start::launching << false << Saved::blocked << Event::bootstrap << P::signedOut << false;
        QTest::newRow("retry with readable credentials")
            << Start::signedOut << false << Saved::found << Event::retry << P::ready << false;
        QTest::newRow("retry with the credentials gone")
            << Start::signedOut << false << Saved::none << Event::retry << P::signedOut << false;
        QTest::newRow("sign-in while signed out")
            << Start::signedOut << false << Saved::none << Event::signIn << P::ready << false;
        QTest::newRow("demo started while signed out")
            << Start::signedOut << false << Saved::none << Event::startDemo << P::ready << true;
        // The demo is still remembered when the sign-in comes, yet the site session replaces it.
        QTest::newRow("sign-in from the settings during the demo")
            << Start::demoRunning << true << Saved::none << Event::signIn << P::ready << false;
        // Unlike a launch, a retry does not give way to the remembered demo: the same flag and the
        // same saved account end in a site session here.
        QTest::newRow("retry from the settings during the demo")
            << Start::demoRunning << true << Saved::found << Event::retry << P::ready << false;
        QTest::newRow("sign-out of the demo")
            << Start::demoRunning << true << Saved::found << Event::signOut << P::signedOut << false;
    }
    void phaseTable()
    {
        QFETCH(Start, start);
        QFETCH(bool, demoRemembered);
        QFETCH(Saved, saved);
        QFETCH(Event, event);
        QFETCH(AppStore::Phase, phase);
        QFETCH(bool, isDemo);

        StoreHarness harness;
        std::unique_ptr<AppStore> store;
        if (start == Start::demoRunning) {
            store = storeWithDemoRunning(harness);
        } else {
            store = harness.makeStore();
            // Nothing is remembered or saved in a fresh harness, so this launch ends signed out.
            // The comparison below confirms the start before the event is tried.
            if (start == Start::signedOut)
                QCoro::waitFor(store->bootstrap());
        }
        QCOMPARE(store->phase(), start == Start::launching   ? AppStore::Phase::launching
                                 : start == Start::signedOut ? AppStore::Phase::signedOut
                                                             : AppStore::Phase::ready);

        // Set after the starting state has been reached, because the launch or demo above would
        // otherwise act on the row's values or overwrite them.
        harness.defaults().setBoolean(demoModeKey, demoRemembered);
        if (saved == Saved::found)
            harness.credentials->stored = CredentialsStore::Found{savedAccount()};
        else if (saved == Saved::blocked)
            harness.credentials->stored = CredentialsStore::Blocked{QStringLiteral("refusé")};
        // The launch used to reach the signed-out state may itself have read the keychain, so
        // later reads are measured from here.
        const int loadsBefore = harness.credentials->loads;
        // Queued for every row, also for those that end signed out and never use the answers.
        scriptActivation(*harness.backend);

        switch (event) {
        case Event::bootstrap:
            QCoro::waitFor(store->bootstrap());
            break;
        case Event::retry:
            QCoro::waitFor(store->restoreSavedSession());
            break;
        case Event::signIn:
            // A failed sign-in is reported by an exception. An empty result here means that
            // nothing was thrown.
            QCOMPARE(QCoro::waitFor(failureOf(store->connect("acme", "lea@acme.fr", "jeton"))),
                     std::optional<QString>());
            break;
        case Event::startDemo:
            QCoro::waitFor(store->startDemo());
            break;
        case Event::signOut:
            // Sign-out returns no task to wait for, so the idle wait below covers whatever it
            // leaves running.
            store->signOut();
            break;
        }
        QVERIFY(StoreHarness::waitUntilIdle(*store));

        QCOMPARE(store->phase(), phase);
        QCOMPARE(store->isDemo(), isDemo);
        // A service exists exactly when the store is ready, in both directions: none may be left
        // over after a sign-out.
        QCOMPARE(store->service() != nullptr, phase == AppStore::Phase::ready);
        // The remembered demo starts without the keychain being read.
        if (event == Event::bootstrap && demoRemembered)
            QCOMPARE(harness.credentials->loads, loadsBefore);
        // A running session owns one active timer and a signed-out store none, whichever way the
        // phase was reached.
        if (phase == AppStore::Phase::ready)
            QCOMPARE(runningTimers(*store), 1);
        else
            QCOMPARE(runningTimers(*store), 0);
    }

    // The two rows are the two ways a launch can open a session, and they differ in whether the
    // keychain is read.
    void concurrentBootstrapsStartOneSession_data()
    {
        QTest::addColumn<bool>("demoRemembered");
        QTest::newRow("the demo") << true;
        QTest::newRow("the saved sign-in") << false;
    }
    void concurrentBootstrapsStartOneSession()
    {
        QFETCH(bool, demoRemembered);
        StoreHarness harness;
        harness.defaults().setBoolean(demoModeKey, demoRemembered);
        // The account is saved in both rows, so the count of zero reads in the demo row means the
        // demo was chosen without looking.
        harness.credentials->stored = CredentialsStore::Found{savedAccount()};
        const auto store = harness.makeStore();

        // The current user is held, so the first bootstrap is still under way when the second window opens.
        QCoro::Task<> first = store->bootstrap();
        QCoro::Task<> second = store->bootstrap();
        // QCoro tasks run at once up to their first suspension. The first is therefore waiting for
        // its user, while the second found a launch under way and ended without doing anything.
        QVERIFY(second.isReady());
        QVERIFY(!first.isReady());
        // The sum covers both kinds of backend, so the same check serves the demo and the saved
        // sign-in.
        QCOMPARE(harness.demoBackendsMade + harness.restBackendsMade, 1);
        QCOMPARE(harness.backend->held("currentUser").size(), 1);

        harness.backend->answer(harness.backend->held("currentUser").first(), userNamed("u1", "Léa"));
        // The user request has just been answered by hand, so no second user is queued; one left
        // over could hide an unwanted repeat.
        scriptActivation(*harness.backend, false);
        QCoro::waitFor(std::move(first));
        // A launch repeated once the session is ready must do nothing either. The counts below
        // still show one backend and one user request.
        QCoro::waitFor(store->bootstrap());
        QCOMPARE(harness.demoBackendsMade + harness.restBackendsMade, 1);
        QCOMPARE(harness.backend->operations().count("currentUser"), 1);
        QCOMPARE(harness.credentials->loads, demoRemembered ? 0 : 1);
        QCOMPARE(store->phase(), AppStore::Phase::ready);
    }

    // A row breaks the sign-in at one point: the site itself, the request for the user, or the
    // saving of the credentials. The last column is the text the form would receive.
    void failedSignInChangesNothing_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<std::exception_ptr>("userFailure");
        QTest::addColumn<std::exception_ptr>("saveFailure");
        QTest::addColumn<QString>("text");

        // A null pointer means that this stage does not fail.
        const std::exception_ptr none;
        // The generic parameter keeps the concrete type of the failure inside the pointer. The
        // test depends on it when it rethrows and catches by type.
        const auto error = [](auto failure) { return std::make_exception_ptr(failure); };
        QTest::newRow("site of spaces only")
            << "   " << none << none
            << "Adresse du site Jira invalide. Exemple : https://ton-equipe.atlassian.net";
        QTest::newRow("site of another scheme")
            << "ftp://acme.atlassian.net" << none << none
            << "Adresse du site Jira invalide. Exemple : https://ton-equipe.atlassian.net";
        QTest::newRow("credentials refused")
            << "acme" << error(JiraError::http(401, "Unauthorized")) << none
            << "Jira a refusé les identifiants (401). Vérifie l'e-mail et le token API.";
        // For status 403 the server's message is appended to the fixed sentence. For other codes,
        // such as 502 below, it replaces the generic text.
        QTest::newRow("access refused with a message")
            << "acme" << error(JiraError::http(403, "Compte suspendu")) << none
            << "Accès refusé par Jira (403). Compte suspendu";
        QTest::newRow("access refused without a message")
            << "acme" << error(JiraError::http(403, "")) << none << "Accès refusé par Jira (403).";
        QTest::newRow("not found") << "acme" << error(JiraError::http(404, "")) << none
                                   << "Ressource introuvable dans Jira (404).";
        QTest::newRow("another status with a message")
            << "acme" << error(JiraError::http(502, "Passerelle en panne")) << none << "Passerelle en panne";
        // With no message to show, the status itself goes into the text.
        QTest::newRow("another status without a message")
            << "acme" << error(JiraError::http(500, "")) << none << "Erreur Jira 500.";
        QTest::newRow("an answer without a status")
            << "acme" << error(JiraError::invalidResponse()) << none << "Réponse inattendue de Jira.";
        QTest::newRow("an unreadable user") << "acme" << error(JiraError::decoding("accountId manquant"))
                                            << none << "Réponse Jira illisible : accountId manquant";
        QTest::newRow("no connection") << "acme"
                                       << error(PlatformError::network(QNetworkReply::HostNotFoundError,
                                                                       "Hôte acme.atlassian.net introuvable"))
                                       << none << "Hôte acme.atlassian.net introuvable";
        QTest::newRow("keychain refusing the item with a message")
            << "acme" << none << error(Keychain::Failure(2, "Le trousseau est verrouillé"))
            << "Le trousseau est verrouillé";
        // An empty message falls back to a text with the keychain's numeric code, just as the
        // status 500 row does for Jira.
        QTest::newRow("keychain refusing the item without a message")
            << "acme" << none << error(Keychain::Failure(-25308, "")) << "Erreur du trousseau (-25308).";
    }
    // The demo keeps running through the failed sign-in, and everything that a successful one
    // would replace is compared with its earlier value.
    void failedSignInChangesNothing()
    {
        QFETCH(QString, site);
        QFETCH(std::exception_ptr, userFailure);
        QFETCH(std::exception_ptr, saveFailure);
        QFETCH(QString, text);

        StoreHarness harness;
        const auto store = storeWithDemoRunning(harness);
        // The warning and the old site are planted because a successful sign-in clears the first
        // and is expected to replace the session behind the second.
        store->setCredentialsIssue(QStringLiteral("avertissement"));
        harness.defaults().setString(siteKey, QStringLiteral("https://ancien.atlassian.net"));
        // Holding the pointer keeps the service alive, so equal pointers afterwards really mean
        // the same object and not a new one at a reused address.
        const std::shared_ptr<IssueService> running = store->service();
        const QList<Project> projects = store->projects();
        const QList<IssuePriority> priorities = store->priorities();
        const std::optional<JiraUser> me = store->me();
        const qsizetype callsBefore = harness.backend->calls().size();
        const qsizetype authorizationsBefore = harness.imageAuthorizations.size();

        // The fake takes a failure by its own type, while the table stores a type-erased pointer.
        // Rethrowing recovers the type; a kind not caught here would escape and fail the test.
        if (userFailure) {
            try {
                std::rethrow_exception(userFailure);
            } catch (const JiraError &failure) {
                harness.backend->willFail("currentUser", failure);
            } catch (const PlatformError &failure) {
                harness.backend->willFail("currentUser", failure);
            }
        } else {
            // This covers the keychain rows, which must get past the user request, and the invalid
            // sites, where the answer is never used because no request goes out.
            harness.backend->willAnswer("currentUser", userNamed("u2", "Paul"));
        }
        // Null in the rows that fail earlier, which leaves saving free to succeed; the check for
        // an empty saved list then proves it was not attempted.
        harness.credentials->saveError = saveFailure;

        QCOMPARE(QCoro::waitFor(failureOf(store->connect(site, "lea@acme.fr", "jeton"))),
                 std::optional(text));
        QVERIFY(StoreHarness::waitUntilIdle(*store));

        QCOMPARE(store->phase(), AppStore::Phase::ready);
        QCOMPARE(store->service(), running);
        QVERIFY(store->isDemo());
        QCOMPARE(store->me(), me);
        QCOMPARE(store->projects(), projects);
        QCOMPARE(store->priorities(), priorities);
        QCOMPARE(store->issues().size(), 2);
        QCOMPARE(store->focusedKey(), std::optional<QString>("WEB-1"));
        QCOMPARE(store->filterText(), QStringLiteral("connexion"));
        QCOMPARE(store->credentialsIssue(), std::optional<QString>("avertissement"));
        // Starting the demo stored this flag as true. A sign-in that fails must not turn it off,
        // or the next launch would not return to the demo.
        QCOMPARE(harness.defaults().boolean(demoModeKey), std::optional(true));
        QCOMPARE(harness.defaults().string(siteKey), std::optional<QString>("https://ancien.atlassian.net"));
        QVERIFY(harness.credentials->saved.isEmpty());
        // A sign-in that fails, even as late as the keychain, must not have touched the pictures'
        // authorization.
        QCOMPARE(harness.imageAuthorizations.size(), authorizationsBefore);
        // Only the sign-in's own request went out: nothing was reloaded.
        QCOMPARE(harness.backend->calls().size(), callsBefore + (site.trimmed() == u"acme" ? 1 : 0));
    }

    // The rows show what the typed text becomes: the origin that is kept, the trimmed fields, and
    // the header sent for the site's pictures.
    void signInSavesTrimmedCredentialsAndAuthorizesTheSitesPictures_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("token");
        QTest::addColumn<JiraCredentials>("saved");
        QTest::addColumn<QUrl>("imageOrigin");
        QTest::addColumn<QString>("imageHeader");

        // A bare name becomes a host under atlassian.net over https. Spaces, tabs and line ends
        // around the three fields are dropped before anything is saved.
        QTest::newRow("cloud site typed as a bare name, spaces around")
            << " acme "
            << "  lea@acme.fr \n"
            << "\tjeton \r\n"
            << JiraCredentials{QUrl("https://acme.atlassian.net"), "lea@acme.fr", "jeton"}
            << QUrl("https://acme.atlassian.net") << basicHeader("lea@acme.fr:jeton");
        // The path is cut off, leaving the origin. The e-mail is blank once trimmed, which selects
        // the Bearer scheme, and the trailing Unicode line separator counts as white space too.
        QTest::newRow("data center with a personal token")
            << "https://jira.acme.fr/secure/Dashboard.jspa"
            << " "
            << "pat-123\u2028" << JiraCredentials{QUrl("https://jira.acme.fr"), "", "pat-123"}
            << QUrl("https://jira.acme.fr") << "Bearer pat-123";
        // Plain http is accepted for this loopback address, and the port stays part of the origin
        // the header is bound to.
        QTest::newRow("local server on its own port")
            << "http://127.0.0.1:8080"
            << "lea@acme.fr"
            << "jeton" << JiraCredentials{QUrl("http://127.0.0.1:8080"), "lea@acme.fr", "jeton"}
            << QUrl("http://127.0.0.1:8080") << basicHeader("lea@acme.fr:jeton");
    }
    void signInSavesTrimmedCredentialsAndAuthorizesTheSitesPictures()
    {
        QFETCH(QString, site);
        QFETCH(QString, email);
        QFETCH(QString, token);
        QFETCH(JiraCredentials, saved);
        QFETCH(QUrl, imageOrigin);
        QFETCH(QString, imageHeader);

        StoreHarness harness;
        const auto store = storeWithDemoRunning(harness);
        store->setCredentialsIssue(QStringLiteral("avertissement"));
        const JiraUser paul = userNamed("u2", "Paul");
        harness.backend->willAnswer("currentUser", paul);
        // The user is left out because Paul is already queued. The activation takes over the user
        // loaded by the sign-in, so a second answer would stay unused.
        scriptActivation(*harness.backend, false);
        const qsizetype callsBefore = harness.backend->calls().size();

        QCOMPARE(QCoro::waitFor(failureOf(store->connect(site, email, token))), std::optional<QString>());
        QVERIFY(StoreHarness::waitUntilIdle(*store));

        // Comparing the whole list also shows that the credentials were saved exactly once.
        QCOMPARE(harness.credentials->saved, QList<JiraCredentials>{saved});
        QCOMPARE(harness.defaults().boolean(demoModeKey), std::optional(false));
        QCOMPARE(store->credentialsIssue(), std::optional<QString>());
        QVERIFY(!store->isDemo());
        QCOMPARE(store->me(), std::optional(paul));
        // The demo's filter and focus must not carry over into the site's session.
        QCOMPARE(store->filterText(), QString());
        QCOMPARE(store->focusedKey(), std::optional<QString>());
        // The user loaded by the sign-in is not asked for a second time.
        const QStringList after = harness.backend->operations().mid(callsBefore);
        // The sequence matters: the user comes first, then projects and priorities, then the two
        // lists. The planted answers are empty, so no project metadata request follows.
        QCOMPARE(after, (QStringList{"currentUser", "projects", "priorities", "issues", "issues"}));
        QCOMPARE(harness.imageAuthorizations.last(), Auth(imageOrigin, imageHeader));
    }

    // A site session comes first, so that there is a header to forget when the demo replaces it.
    void demoForgetsThePicturesAuthorization()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        harness.backend->willAnswer("currentUser", userNamed("u2", "Paul"));
        scriptActivation(*harness.backend, false);
        QCOMPARE(QCoro::waitFor(failureOf(store->connect("acme", "lea@acme.fr", "jeton"))),
                 std::optional<QString>());
        // Makes sure a header was set at all; without this the final comparison could pass without
        // anything having been cleared.
        QVERIFY(harness.imageAuthorizations.last().second.has_value());

        scriptActivation(*harness.backend);
        QCoro::waitFor(store->startDemo());
        // Both parts are empty, the origin as well as the header, so the demo's pictures are
        // loaded without the site's authorization.
        QCOMPARE(harness.imageAuthorizations.last(), Auth());
    }

    // The rows differ in one effect, the removal of the keychain item. The rest of the sign-out is
    // expected to be identical.
    void signOut_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<int>("removals");
        QTest::newRow("of the demo: no keychain item is touched") << true << 0;
        QTest::newRow("of a site: the saved token is deleted") << false << 1;
    }
    void signOut()
    {
        QFETCH(bool, demo);
        QFETCH(int, removals);
        StoreHarness harness;
        // The account is saved in the demo row too, which gives the zero removals expected there
        // something to protect.
        harness.credentials->stored = CredentialsStore::Found{savedAccount()};
        harness.defaults().setString(siteKey, QStringLiteral("https://acme.atlassian.net"));
        harness.defaults().setString(emailKey, QStringLiteral("lea@acme.fr"));
        const auto store = harness.makeStore();
        scriptActivation(*harness.backend);
        QCoro::waitFor(demo ? store->startDemo() : store->restoreSavedSession());
        // The warning, layout, collapsed groups and toast are set to check that sign-out leaves
        // them in place.
        store->setCredentialsIssue(QStringLiteral("avertissement"));
        store->setLayout(LayoutMode::board);
        store->setCollapsedGroups({QStringLiteral("done")});
        store->toast(QStringLiteral("Bonjour"), QStringLiteral("hand.wave"), false);
        // One timer runs before, so that finding none afterwards shows it was stopped.
        QCOMPARE(runningTimers(*store), 1);

        store->signOut();
        QVERIFY(StoreHarness::waitUntilIdle(*store));

        QCOMPARE(harness.credentials->removals, removals);
        QCOMPARE(store->phase(), AppStore::Phase::signedOut);
        QVERIFY(!store->service());
        QVERIFY(!store->isDemo());
        // The user and the projects belong to the ended session and are dropped with it.
        QCOMPARE(store->me(), std::optional<JiraUser>());
        QVERIFY(store->projects().isEmpty());
        QCOMPARE(runningTimers(*store), 0);
        QCOMPARE(harness.imageAuthorizations.last(), Auth());
        QCOMPARE(harness.defaults().boolean(demoModeKey), std::optional(false));
        // Site and e-mail stay in the defaults after sign-out, while the demo flag next to them is
        // written as false.
        QCOMPARE(harness.defaults().string(siteKey), std::optional<QString>("https://acme.atlassian.net"));
        QCOMPARE(harness.defaults().string(emailKey), std::optional<QString>("lea@acme.fr"));
        QCOMPARE(store->credentialsIssue(), std::optional<QString>("avertissement"));
        QCOMPARE(store->layout(), LayoutMode::board);
        QCOMPARE(store->collapsedGroups(), QSet<QString>{"done"});
        // Still the one toast shown before: a sign-out that succeeds adds none of its own.
        QCOMPARE(store->toasts().size(), 1);
    }

    void failedTokenDeletionStillSignsOutAndShowsTheError()
    {
        StoreHarness harness;
        harness.credentials->stored = CredentialsStore::Found{savedAccount()};
        const auto store = harness.makeStore();
        scriptActivation(*harness.backend);
        QCoro::waitFor(store->bootstrap());
        // Set after the launch, so the failure concerns nothing but the deletion that sign-out
        // asks for.
        harness.credentials->removeError =
            std::make_exception_ptr(Keychain::Failure(1, QStringLiteral("Le trousseau est verrouillé")));

        store->signOut();
        // The phase has already changed when signOut returns. It must not depend on how the
        // deletion turns out, which is checked after the wait.
        QCOMPARE(store->phase(), AppStore::Phase::signedOut);
        QVERIFY(StoreHarness::waitUntilIdle(*store));

        QCOMPARE(harness.credentials->removals, 1);
        QCOMPARE(store->phase(), AppStore::Phase::signedOut);
        // The deletion error has no caller to be thrown to, so a toast marked as an error carries
        // its message. The session is not brought back for it.
        QCOMPARE(store->toasts().size(), 1);
        QCOMPARE(store->toasts().first().message, QStringLiteral("Le trousseau est verrouillé"));
        QCOMPARE(store->toasts().first().symbol, QStringLiteral("exclamationmark.triangle.fill"));
        QVERIFY(store->toasts().first().isError);
    }

    // Gives a value to nearly everything the store holds, resets, and then checks two groups: data
    // that came from the site or selects within it must be gone, while the session and the
    // interface state must remain.
    void resetDataClearsTheLoadedDataAndKeepsTheRest()
    {
        StoreHarness harness;
        // The derived class exposes setters and a cache that are otherwise out of reach, so values
        // can be planted without a full activation.
        SessionWithCaches store(harness);
        store.setMe(userNamed("u1", "Léa"));
        store.setIsDemo(true);
        store.setIsCreating(true);
        store.setCreateProjectKey(QStringLiteral("WEB"));
        store.setPalette(PaletteMode::root());
        store.setUploading({{QStringLiteral("WEB-1"), 2}});
        store.setCollapsedGroups({QStringLiteral("done")});
        store.setCredentialsIssue(QStringLiteral("avertissement"));
        store.setShowCompleted(false);
        store.toast(QStringLiteral("Bonjour"), QStringLiteral("hand.wave"), false);

        // A project's assignable users are what the store comes to know users by.
        harness.backend->willAnswer("statuses", QList<IssueStatus>());
        // Zoé becomes known only through this answer. Without it the check that the known users
        // are cleared would pass on an empty list.
        harness.backend->willAnswer("assignableUsers", QList<JiraUser>{userNamed("u7", "Zoé")});
        harness.backend->willAnswer("project", projectWith("WEB"));
        QCoro::waitFor(store.loadProjectMeta(QStringLiteral("WEB")));
        QCOMPARE(store.knownUsers().size(), 1);

        const Issue issue = issueWith("WEB-1");
        store.setProjects({projectWith("WEB")});
        store.setPriorities({priorityNamed("3", "Medium", PriorityLevel::medium)});
        // Any scope other than the user's own issues will do here, because the reset has to return
        // to that one.
        store.setScope(IssueScope::project(QStringLiteral("WEB"), ProjectView::backlog));
        store.setIssues({issue});
        store.setIsLoading(true);
        store.setLoadError(QStringLiteral("échec"));
        store.setDetails({{issue.key, issue}});
        store.setDetailErrors({{issue.key, QStringLiteral("échec")}});
        store.setComments({{issue.key, {Comment()}}});
        store.setTransitions({{issue.key, {WorkflowTransition()}}});
        store.setMyOpenIssues({issue});
        // Two cached scopes, one of them the scope the reset returns to, so clearing just the
        // current one or sparing the default would both be noticed.
        store.setScopeCache({{IssueScope::myIssues(), {issue}}, {IssueScope::recent(), {issue}}});
        store.setFocusedKey(issue.key);
        store.setChecked({issue.key});
        store.setInspectorKey(issue.key);
        IssueFilters filters;
        filters.labels.insert(QStringLiteral("ux"));
        store.setFilters(filters);
        store.setFilterText(QStringLiteral("connexion"));
        // Keeps the service from before the reset, to compare with the one after it.
        const std::shared_ptr<IssueService> service = store.service();

        store.resetData();

        QVERIFY(store.projects().isEmpty());
        QVERIFY(store.priorities().isEmpty());
        QCOMPARE(store.scope(), IssueScope::myIssues());
        QVERIFY(store.issues().isEmpty());
        QVERIFY(!store.isLoading());
        QCOMPARE(store.loadError(), std::optional<QString>());
        QVERIFY(store.details().isEmpty());
        QVERIFY(store.detailErrors().isEmpty());
        QVERIFY(store.comments().isEmpty());
        QVERIFY(store.transitions().isEmpty());
        // These three were filled by loadProjectMeta above and not by setters.
        QVERIFY(store.projectStatuses().isEmpty());
        QVERIFY(store.assignables().isEmpty());
        QVERIFY(store.projectDetails().isEmpty());
        QVERIFY(store.myOpenIssues().isEmpty());
        QVERIFY(store.scopeCache().isEmpty());
        QCOMPARE(store.focusedKey(), std::optional<QString>());
        QVERIFY(store.checked().empty());
        QCOMPARE(store.inspectorKey(), std::optional<QString>());
        QCOMPARE(store.filters(), IssueFilters());
        QCOMPARE(store.filterText(), QString());
        // No account of one site may be offered as a mention on another.
        QVERIFY(store.knownUsers().isEmpty());

        // From here on are the values that survive. The same service and phase show that a reset
        // does not end the session by itself.
        QCOMPARE(store.phase(), AppStore::Phase::ready);
        QCOMPARE(store.service(), service);
        QVERIFY(store.isDemo());
        QCOMPARE(store.me(), std::optional(userNamed("u1", "Léa")));
        QVERIFY(store.isCreating());
        QCOMPARE(store.createProjectKey(), std::optional<QString>("WEB"));
        QCOMPARE(store.palette(), std::optional(PaletteMode::root()));
        // The upload count is kept although it belongs to an issue that is no longer loaded.
        QCOMPARE(store.uploading(), (QMap<QString, int>{{"WEB-1", 2}}));
        QCOMPARE(store.collapsedGroups(), QSet<QString>{"done"});
        QCOMPARE(store.credentialsIssue(), std::optional<QString>("avertissement"));
        QVERIFY(!store.showCompleted());
        QCOMPARE(store.toasts().size(), 1);

        // The project's metadata is asked for again in the new session.
        harness.backend->willAnswer("statuses", QList<IssueStatus>());
        harness.backend->willAnswer("assignableUsers", QList<JiraUser>());
        harness.backend->willAnswer("project", projectWith("WEB"));
        QCoro::waitFor(store.loadProjectMeta(QStringLiteral("WEB")));
        // One request came before the reset and one after. A total of 1 would mean that WEB was
        // still remembered as loaded.
        QCOMPARE(harness.backend->operations().count("statuses"), 2);
    }

    // The columns say which requests fail, which operations go out, and what is left of the
    // planted project OLD and priority Ancienne.
    void activationFailures_data()
    {
        QTest::addColumn<bool>("userFails");
        QTest::addColumn<bool>("projectsFail");
        QTest::addColumn<bool>("prioritiesFail");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<bool>("meLoaded");
        QTest::addColumn<QStringList>("projects");
        QTest::addColumn<QStringList>("priorities");
        QTest::addColumn<std::optional<QString>>("loadError");

        // The list ends with a single "issues" because the scope's reload is held when the
        // requests are compared; the user's own list is asked for after it.
        const QStringList all{"currentUser", "projects", "priorities", "issues"};
        QTest::newRow("everything loads")
            << false << false << false << all << true << QStringList{"WEB", "API"}
            << QStringList{"High", "Low"} << std::optional<QString>();
        // The failure skips projects and priorities, so their old values stay, but the scope's
        // list is still requested.
        QTest::newRow("the user fails: no projects or priorities asked")
            << true << false << false << QStringList{"currentUser", "issues"} << false << QStringList{"OLD"}
            << QStringList{"Ancienne"}
            << std::optional<QString>(
                   "Jira a refusé les identifiants (401). Vérifie l'e-mail et le token API.");
        // The priorities appear among the requests even though the projects fail: both are under
        // way together. Their result is then dropped and the old priority stays.
        QTest::newRow("the projects fail: the priorities are stopped and discarded")
            << false << true << false << all << true << QStringList{"OLD"} << QStringList{"Ancienne"}
            << std::optional<QString>("Erreur Jira 500.");
        // Here the old priorities are replaced by an empty list instead of being kept, and no
        // error is shown.
        QTest::newRow("the priorities fail alone: none, silently")
            << false << false << true << all << true << QStringList{"WEB", "API"} << QStringList()
            << std::optional<QString>();
    }
    void activationFailures()
    {
        QFETCH(bool, userFails);
        QFETCH(bool, projectsFail);
        QFETCH(bool, prioritiesFail);
        QFETCH(QStringList, requests);
        QFETCH(bool, meLoaded);
        QFETCH(QStringList, projects);
        QFETCH(QStringList, priorities);
        QFETCH(std::optional<QString>, loadError);

        StoreHarness harness;
        const auto store = harness.makeStore();
        // Nothing is saved yet, so this launch ends signed out, which is the state a retry starts
        // from.
        QCoro::waitFor(store->bootstrap());
        QCOMPARE(store->phase(), AppStore::Phase::signedOut);
        // Values that a retry from the sign-in screen does not reset: what the activation leaves of them
        // shows.
        store->setProjects({projectWith("OLD")});
        // The planted names differ from those the backend returns, so kept, replaced and emptied
        // lists can be told apart.
        store->setPriorities({priorityNamed("9", "Ancienne", PriorityLevel::low)});
        const qsizetype callsBefore = harness.backend->calls().size();
        // Saved only now; had it been there for the launch, a session would already be running.
        harness.credentials->stored = CredentialsStore::Found{savedAccount()};

        FakeIssueService &backend = *harness.backend;
        if (userFails)
            backend.willFail("currentUser", JiraError::http(401, QString()));
        else
            backend.willAnswer("currentUser", userNamed("u1", "Léa"));
        // Queued even in the row where the user fails, where the activation stops before asking
        // for it.
        if (projectsFail)
            backend.willFail("projects", JiraError::http(500, QString()));
        else
            backend.willAnswer("projects", QList<Project>{projectWith("WEB"), projectWith("API")});
        // Held when the projects fail: only the activation's stop can end it.
        if (prioritiesFail)
            backend.willFail("priorities",
                             PlatformError::network(QNetworkReply::TimeoutError, "Délai dépassé"));
        else if (!projectsFail)
            backend.willAnswer("priorities",
                               QList<IssuePriority>{priorityNamed("2", "High", PriorityLevel::high),
                                                    priorityNamed("4", "Low", PriorityLevel::low)});

        // Not awaited yet. The store is already ready when the call first suspends, before the
        // scope's list has arrived.
        QCoro::Task<> retry = store->restoreSavedSession();
        QCOMPARE(store->phase(), AppStore::Phase::ready);
        // The scope's reload is held, so the activation's own outcome can be read before it settles.
        QVERIFY(QTest::qWaitFor([&] { return backend.held("issues").size() == 1; }));

        // Requests from before the retry are cut off, and the rest is compared in order.
        QCOMPARE(backend.operations().mid(callsBefore), requests);
        QCOMPARE(store->me().has_value(), meLoaded);
        QStringList projectKeys;
        for (const Project &project : store->projects())
            projectKeys.append(project.key);
        QCOMPARE(projectKeys, projects);
        QStringList priorityNames;
        for (const IssuePriority &priority : store->priorities())
            priorityNames.append(priority.name);
        QCOMPARE(priorityNames, priorities);
        // Read while the reload is still pending, because its success clears the error, as the end
        // of the test shows.
        QCOMPARE(store->loadError(), loadError);

        // The scope's list, the user's list and the timer follow in every case.
        backend.answer(backend.held("issues").first(), QList<Issue>{issueWith("WEB-1")});
        // The list just answered holds WEB-1, so unlike the empty lists of scriptActivation it
        // makes the store ask for the metadata of WEB. These answers keep that request from being
        // held.
        backend.willAnswer("issues", QList<Issue>());
        backend.willAnswer("statuses", QList<IssueStatus>());
        backend.willAnswer("assignableUsers", QList<JiraUser>());
        backend.willAnswer("project", projectWith("WEB"));
        QCoro::waitFor(std::move(retry));
        QVERIFY(StoreHarness::waitUntilIdle(*store));
        QCOMPARE(store->issues().size(), 1);
        // A successful reload clears the error left by a failed user or projects request.
        QCOMPARE(store->loadError(), std::optional<QString>());
        // The scope's list and the user's own list each went out once, also after a failed
        // activation.
        QCOMPARE(backend.operations().mid(callsBefore).count("issues"), 2);
        QCOMPARE(runningTimers(*store), 1);
    }

    // A second demo start opens a second backend but must replace the running timer. If the first
    // were left active, the count would be 2.
    void twoActivationsLeaveOneTimer()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        scriptActivation(*harness.backend);
        QCoro::waitFor(store->startDemo());
        QCOMPARE(runningTimers(*store), 1);
        scriptActivation(*harness.backend);
        QCoro::waitFor(store->startDemo());
        QCOMPARE(runningTimers(*store), 1);
        QCOMPARE(harness.demoBackendsMade, 2);
    }

    // An activation is overtaken by a sign-out or by a newer start. In both cases its late answer
    // must have no effect.
    void anOvertakenActivationLandsNowhere_data()
    {
        QTest::addColumn<bool>("signedOutMeanwhile");
        QTest::newRow("signed out meanwhile") << true;
        QTest::newRow("another demo started meanwhile") << false;
    }
    void anOvertakenActivationLandsNowhere()
    {
        QFETCH(bool, signedOutMeanwhile);
        StoreHarness harness;
        const auto store = harness.makeStore();
        // Nothing is queued, so the start stops at its request for the user and stays there while
        // the session changes.
        QCoro::Task<> first = store->startDemo();
        QCOMPARE(harness.backend->held("currentUser").size(), 1);
        // The number is kept to answer precisely this old request later, after others have been
        // made.
        const int heldUser = harness.backend->held("currentUser").first();

        if (signedOutMeanwhile) {
            store->signOut();
        } else {
            // These answers go to the new start's requests. The older user request is already held
            // and is not served by them.
            scriptActivation(*harness.backend);
            QCoro::waitFor(store->startDemo());
        }
        // The state left by the later event: no user after a sign-out, or the new demo's user.
        const std::optional<JiraUser> me = store->me();
        const qsizetype callsBefore = harness.backend->calls().size();

        // The late user has a name of its own, so it would be seen if it were taken over.
        harness.backend->answer(heldUser, userNamed("u9", "Ancien"));
        QCoro::waitFor(std::move(first));
        QVERIFY(StoreHarness::waitUntilIdle(*store));

        QCOMPARE(store->me(), me);
        // An activation that continued would now ask for projects. An unchanged count shows that
        // it stopped right after its answer.
        QCOMPARE(harness.backend->calls().size(), callsBefore);
        // The overtaken start may not add a timer either: none after a sign-out, just the new
        // session's otherwise.
        QCOMPARE(runningTimers(*store), signedOutMeanwhile ? 0 : 1);
        QCOMPARE(store->phase(), signedOutMeanwhile ? AppStore::Phase::signedOut : AppStore::Phase::ready);
    }

    // With readable credentials a retry from a running demo switches to the site, and the demo's
    // flag, filter, focus and issues do not survive.
    void retryDuringASessionStartsAFreshOne()
    {
        StoreHarness harness;
        const auto store = storeWithDemoRunning(harness);
        harness.credentials->stored = CredentialsStore::Found{savedAccount()};
        scriptActivation(*harness.backend);

        QCoro::waitFor(store->restoreSavedSession());
        QVERIFY(StoreHarness::waitUntilIdle(*store));

        QCOMPARE(harness.defaults().boolean(demoModeKey), std::optional(false));
        QVERIFY(!store->isDemo());
        QCOMPARE(harness.restBackendsMade, 1);
        QCOMPARE(store->filterText(), QString());
        QCOMPARE(store->focusedKey(), std::optional<QString>());
        // The demo showed two issues and the queued lists are empty, so an empty list means the
        // old ones were dropped.
        QVERIFY(store->issues().isEmpty());
        QCOMPARE(harness.imageAuthorizations.last(),
                 Auth(QUrl("https://acme.atlassian.net"), savedAccount().authorizationHeader()));
    }

    // In both rows the demo keeps running. What differs is the warning: a refusal brings its own
    // text, while an empty keychain leaves the previous one.
    void retryThatCannotSignInLeavesTheRunningSession_data()
    {
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<std::optional<QString>>("warning");
        QTest::newRow("keychain refusing") << true << std::optional<QString>("refusé");
        QTest::newRow("nothing saved any more") << false << std::optional<QString>("avertissement");
    }
    void retryThatCannotSignInLeavesTheRunningSession()
    {
        QFETCH(bool, blocked);
        QFETCH(std::optional<QString>, warning);
        StoreHarness harness;
        const auto store = storeWithDemoRunning(harness);
        store->setCredentialsIssue(QStringLiteral("avertissement"));
        // In the other row the credentials store keeps its initial state, in which nothing is
        // saved.
        if (blocked)
            harness.credentials->stored = CredentialsStore::Blocked{QStringLiteral("refusé")};
        const std::shared_ptr<IssueService> running = store->service();

        // No answers are queued, since this retry should not reach the backend. A request for the
        // user would be held and the wait would not end.
        QCoro::waitFor(store->restoreSavedSession());

        QCOMPARE(store->phase(), AppStore::Phase::ready);
        QCOMPARE(store->service(), running);
        QVERIFY(store->isDemo());
        QCOMPARE(store->filterText(), QStringLiteral("connexion"));
        QCOMPARE(store->credentialsIssue(), warning);
        QCOMPARE(harness.defaults().boolean(demoModeKey), std::optional(true));
    }

    // The same rule for the warning as during a running session, this time starting from one that
    // the launch itself produced.
    void retryWhileSignedOut_data()
    {
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<std::optional<QString>>("warning");
        QTest::newRow("keychain still refusing: the new explanation")
            << true << std::optional<QString>("refusé encore");
        QTest::newRow("site removed meanwhile: the previous warning stays")
            << false << std::optional<QString>("refusé");
    }
    void retryWhileSignedOut()
    {
        QFETCH(bool, blocked);
        QFETCH(std::optional<QString>, warning);
        StoreHarness harness;
        harness.credentials->stored = CredentialsStore::Blocked{QStringLiteral("refusé")};
        const auto store = harness.makeStore();
        // A refused launch stores the keychain's explanation as the warning, which the retry then
        // replaces or keeps.
        QCoro::waitFor(store->bootstrap());
        QCOMPARE(store->credentialsIssue(), std::optional<QString>("refusé"));

        if (blocked)
            harness.credentials->stored = CredentialsStore::Blocked{QStringLiteral("refusé encore")};
        else
            harness.credentials->stored = CredentialsStore::None{};
        QCoro::waitFor(store->restoreSavedSession());

        QCOMPARE(store->phase(), AppStore::Phase::signedOut);
        QCOMPARE(store->credentialsIssue(), warning);
        // No backend is made for a retry that found no account to use.
        QCOMPARE(harness.restBackendsMade, 0);
    }

    // Saved sites go through the same conditions as typed ones: each row is a URL that can be
    // stored but not used.
    void aSavedSiteTheSignInFormWouldRefuseIsNotUsed_data()
    {
        QTest::addColumn<QString>("site");
        // Compare with the loopback test below: plain http is refused for this host but accepted
        // for 127.0.0.1.
        QTest::newRow("plain http to another machine") << "http://jira.acme.fr";
        QTest::newRow("no host") << "file:///home/lea";
        QTest::newRow("another scheme") << "ftp://jira.acme.fr";
    }
    void aSavedSiteTheSignInFormWouldRefuseIsNotUsed()
    {
        QFETCH(QString, site);
        StoreHarness harness;
        harness.credentials->stored = CredentialsStore::Found{
            JiraCredentials{QUrl(site), QStringLiteral("lea@acme.fr"), QStringLiteral("jeton")}};
        const auto store = harness.makeStore();
        store->setCredentialsIssue(QStringLiteral("avertissement"));

        QCoro::waitFor(store->bootstrap());

        QCOMPARE(store->phase(), AppStore::Phase::signedOut);
        QCOMPARE(harness.restBackendsMade, 0);
        // An empty list is stricter than a last entry without a header: the authorization was not
        // set even once.
        QVERIFY(harness.imageAuthorizations.isEmpty());
        // Being turned down adds no explanation, so the warning from before is still there.
        QCOMPARE(store->credentialsIssue(), std::optional<QString>("avertissement"));
    }

    // The counterpart of the refused http site: on a loopback address the same scheme signs in,
    // and the pictures' origin keeps its port.
    void aSavedLoopbackSiteIsUsed()
    {
        StoreHarness harness;
        harness.credentials->stored = CredentialsStore::Found{JiraCredentials{
            QUrl("http://127.0.0.1:8080"), QStringLiteral("lea@acme.fr"), QStringLiteral("jeton")}};
        const auto store = harness.makeStore();
        scriptActivation(*harness.backend);

        QCoro::waitFor(store->bootstrap());

        QCOMPARE(store->phase(), AppStore::Phase::ready);
        QCOMPARE(harness.restBackendsMade, 1);
        QCOMPARE(harness.imageAuthorizations.last().first,
                 std::optional<QUrl>(QUrl("http://127.0.0.1:8080")));
    }

    // The column holds a function, so one test body can start different steps. Next to it is the
    // operation at which that step stops.
    void storeDestroyedWhileASessionStepWaitsDoesNotCrash_data()
    {
        QTest::addColumn<std::function<QCoro::Task<>(AppStore &)>>("start");
        QTest::addColumn<QString>("waiting");
        using Start = std::function<QCoro::Task<>(AppStore &)>;
        QTest::newRow("demo start waiting for its user")
            << Start([](AppStore &s) { return s.startDemo(); }) << "currentUser";
        QTest::newRow("sign-in waiting for its user")
            << Start([](AppStore &s) { return s.connect("acme", "lea@acme.fr", "jeton"); }) << "currentUser";
        // Creation returns a key, unlike the other two steps, so its task is wrapped to drop the
        // result.
        QTest::newRow("creation waiting for the backend")
            << Start([](AppStore &s) { return awaited(s.create(IssueDraft())); }) << "create";
    }
    void storeDestroyedWhileASessionStepWaitsDoesNotCrash()
    {
        QFETCH(std::function<QCoro::Task<>(AppStore &)>, start);
        QFETCH(QString, waiting);
        StoreHarness harness;
        // Owned through a pointer, because the store has to be destroyed in the middle of the test
        // while the harness and its backend live on.
        auto store = std::make_unique<StoreInSession>(harness);
        QCoro::Task<> step = start(*store);
        // Confirms that the step is really suspended in the backend before the store goes away.
        QCOMPARE(harness.backend->held(waiting).size(), 1);

        // The order is the point of the test: the store is gone first, and the answer resumes its
        // coroutine afterwards.
        store.reset();
        // The answer must have the type the operation returns: a key for a creation, a user for
        // the other steps.
        if (waiting == u"create")
            harness.backend->answer(harness.backend->held(waiting).first(), QStringLiteral("WEB-1"));
        else
            harness.backend->answer(harness.backend->held(waiting).first(), userNamed("u1", "Léa"));
        // The step must still run to its end, without touching the destroyed store.
        QCoro::waitFor(std::move(step));
        // Nothing more was asked of the backend on behalf of the store that is gone.
        QCOMPARE(harness.backend->held().size(), 0);
    }

    // A refused launch leaves a warning; once the keychain can be read again, the successful retry
    // has to remove it.
    void restoringClearsTheWarning()
    {
        StoreHarness harness;
        harness.credentials->stored = CredentialsStore::Blocked{QStringLiteral("refusé")};
        const auto store = harness.makeStore();
        QCoro::waitFor(store->bootstrap());
        harness.credentials->stored = CredentialsStore::Found{savedAccount()};
        scriptActivation(*harness.backend);

        QCoro::waitFor(store->restoreSavedSession());

        QCOMPARE(store->credentialsIssue(), std::optional<QString>());
        QCOMPARE(store->phase(), AppStore::Phase::ready);
        // The loaded user shows that the activation ran through its first request, beyond the
        // change of phase.
        QCOMPARE(store->me(), std::optional(userNamed("u1", "Léa")));
    }
};

// QCoro and QTimer need an event loop but no GUI, so the core application this macro creates is
// enough.
QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
