/*
 * Drives an AppStore through sign-in, loading, comment reading and sign-out, with requests going
 * over HTTP to a tracker that the test owns and can inspect. A new tracker, harness and store are
 * built before each test and taken down after it, while one keychain object serves the whole
 * class. The tests first bootstrap the store, then connect, and wait until it is idle before
 * looking at results, because work goes on after connect returns. Answers come from the tracker's
 * state unless a test has queued a scripted reply for that path.
 */
#include "platform/Keychain.h"
#include "services/jira/CredentialsStore.h"
#include "services/jira/JiraClient.h"
#include "store/AppStore.h"
#include "support/FakeTracker.h"
#include "support/StoreHarness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

const QString siteKey = QStringLiteral("jira.site");
const QString emailKey = QStringLiteral("jira.email");

// Turns a thrown Failure into its text and success into nullopt, so a test can compare the outcome
// and a mismatch prints the message. Any other exception passes through to the caller. The task is
// taken by value so that the coroutine owns it while suspended, and moved because a QCoro task
// cannot be copied.
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const Failure &failure) {
        co_return failure.localizedDescription();
    }
    co_return std::nullopt;
}

// Runs an event loop until the keychain has answered, so the tests can stay ordinary blocking
// functions.
Keychain::Lookup tokenOf(Keychain &keychain, const QString &account)
{
    return QCoro::waitFor(keychain.read(account));
}

// Used alone as an ordinary comment body and as the innermost block of the deep quote, where its
// text shows whether reading got to the bottom.
const QByteArray plainParagraph = R"({"type":"paragraph","content":[{"type":"text","text":"fond"}]})";

// A comment of the tracker whose body holds one block. Kept out of the test class, whose reader does not
// take these raw strings.
QByteArray commentRecord(int id, const QByteArray &block)
{
    // The block is spliced in as text without a check, so it must be one complete JSON value. The
    // quotes around the number belong to the raw strings: id 6 comes out as "id":"6", a string.
    return R"({"id":")" + QByteArray::number(id) +
           R"(","author":{"accountId":"acc-1","displayName":"Anne Martin"},"created":"2025-03-20T09:30:00.000+0100",)"
           R"("body":{"type":"doc","version":1,"content":[)" +
           block + "]}}";
}

// Five ordinary comments and one quoted 550 times: 1,100 levels of JSON, past what the parser reads.
QByteArray deepCommentsPage()
{
    QByteArray quoted = plainParagraph;
    // Wraps from the inside out. Each turn adds one object and one array, two levels, so 550 turns
    // add 1,100 around the paragraph.
    for (int level = 0; level < 550; ++level)
        quoted = R"({"type":"blockquote","content":[)" + quoted + "]}";
    QByteArrayList comments;
    for (int id = 1; id <= 5; ++id)
        comments.append(commentRecord(id, plainParagraph));
    // The deep comment goes last, which is where the test looks for its text.
    comments.append(commentRecord(6, quoted));
    // The total equals the number of comments joined here, so the page presents itself as the
    // complete thread.
    return R"({"startAt":0,"total":6,"comments":[)" + comments.join(',') + "]}";
}

} // namespace

Q_DECLARE_METATYPE(Keychain::Lookup)

// Signing in to the fake tracker over real HTTP with the real REST client, and out again, with the token in
// the session's real Secret Service (tests run inside scripts/test-session).
class RestSessionTest : public QObject
{
    Q_OBJECT

    Keychain m_keychain;
    // The store is declared after what it works with, so even without cleanup() it would be
    // destroyed first.
    std::unique_ptr<FakeTracker> m_tracker;
    std::unique_ptr<StoreHarness> m_harness;
    std::unique_ptr<AppStore> m_store;

    // This encoded form is also the account name under which the token is kept, and the value
    // saved in the preferences.
    QString site() const { return m_tracker->site().toString(QUrl::FullyEncoded); }

private Q_SLOTS:
    // Qt Test calls this before each test function, and skips the function if a check in here
    // fails.
    void init()
    {
        m_tracker = std::make_unique<FakeTracker>();
        QVERIFY(m_tracker->start());
        TrackerState &state = m_tracker->state();
        QJsonObject anne = FakeTracker::userRecord(u"acc-1"_qs, u"Anne Martin"_qs);
        anne.insert(u"emailAddress", u"anne@acme.fr"_qs);
        state.myself = anne;
        state.users = QJsonArray{anne};
        state.projects = FakeTracker::projectRecords(0, 2);
        state.priorities = QJsonArray{QJsonObject{{u"id"_qs, u"2"_qs}, {u"name"_qs, u"High"_qs}},
                                      QJsonObject{{u"id"_qs, u"3"_qs}, {u"name"_qs, u"Medium"_qs}}};
        state.issues = {FakeTracker::issueRecord(u"P0-1"_qs), FakeTracker::issueRecord(u"P0-2"_qs)};

        m_harness = std::make_unique<StoreHarness>();
        StoreEnvironment environment = m_harness->environment();
        // Replaces the harness's credentials with ones backed by the real keychain, while the
        // preferences remain the harness's own. The environment has to be complete before the
        // store is made from it.
        environment.credentials = std::make_shared<CredentialsStore>(m_harness->defaults(), m_keychain);
        environment.makeRestBackend = [](const JiraCredentials &account) -> std::shared_ptr<IssueService> {
            return std::make_shared<JiraClient>(account);
        };
        m_store = std::make_unique<AppStore>(environment);
    }

    // Takes the store down first, while the harness and the tracker it uses still exist.
    void cleanup()
    {
        m_store.reset();
        m_harness.reset();
        m_tracker.reset();
    }

    void signInLoadsTheSession_andSignOutDeletesTheToken()
    {
        QCoro::waitFor(m_store->bootstrap());
        QCOMPARE(m_store->phase(), AppStore::Phase::signedOut);

        // The spaces around the e-mail and the newline after the token are deliberate: the header,
        // the keychain and the preferences are all checked below for the trimmed values.
        QCOMPARE(QCoro::waitFor(failureOf(m_store->connect(site(), u" anne@acme.fr "_qs, u"jeton\n"_qs))),
                 std::optional<QString>());
        QVERIFY(StoreHarness::waitUntilIdle(*m_store));

        QCOMPARE(m_store->phase(), AppStore::Phase::ready);
        QVERIFY(!m_store->isDemo());
        QVERIFY(m_store->me());
        QCOMPARE(m_store->me()->id, u"acc-1"_qs);
        QCOMPARE(m_store->me()->name, u"Anne Martin"_qs);
        QCOMPARE(m_store->loadError(), std::optional<QString>());
        QStringList projects;
        for (const Project &project : m_store->projects())
            projects.append(project.key);
        QCOMPARE(projects, (QStringList{u"P0"_qs, u"P1"_qs}));
        QStringList priorities;
        for (const IssuePriority &priority : m_store->priorities())
            priorities.append(priority.name);
        QCOMPARE(priorities, (QStringList{u"High"_qs, u"Medium"_qs}));
        QStringList issues;
        for (const Issue &issue : m_store->issues())
            issues.append(issue.key);
        QCOMPARE(issues, (QStringList{u"P0-1"_qs, u"P0-2"_qs}));
        QCOMPARE(m_store->myOpenIssues().size(), 2);

        // The user that signed in is asked for once, with the trimmed credentials.
        const QStringList lines = m_tracker->requestLines();
        // The sign-in check must come before any other request, and loading the session must reuse
        // its answer instead of asking again.
        QCOMPARE(lines.first(), u"GET rest/api/3/myself"_qs);
        QCOMPARE(lines.count(u"GET rest/api/3/myself"_qs), 1);
        // Basic authentication is the Base64 of "e-mail:token", built here from the trimmed
        // values, so a stray space or newline would change the header.
        const QByteArray header = "Basic " + QByteArray("anne@acme.fr:jeton").toBase64();
        QCOMPARE(m_tracker->requests().first().header("Authorization"), header);
        // Images get the same header, tied to the tracker's own address and port.
        QCOMPARE(m_harness->imageAuthorizations.last(),
                 (std::pair<std::optional<QUrl>, std::optional<QString>>(
                     QUrl(u"http://127.0.0.1:"_qs + QString::number(m_tracker->port())),
                     QString::fromLatin1(header))));

        QCOMPARE(tokenOf(m_keychain, site()), Keychain::Lookup(Keychain::Found{u"jeton"_qs}));
        QCOMPARE(m_harness->defaults().string(siteKey), std::optional(site()));
        QCOMPARE(m_harness->defaults().string(emailKey), std::optional<QString>(u"anne@acme.fr"_qs));
        QCOMPARE(m_harness->defaults().boolean(u"demoMode"_qs), std::optional(false));

        m_store->signOut();
        // The token is deleted in the background, so the keychain is read only once the store is
        // idle.
        QVERIFY(StoreHarness::waitUntilIdle(*m_store));

        QCOMPARE(m_store->phase(), AppStore::Phase::signedOut);
        QVERIFY(m_store->toasts().isEmpty());
        QCOMPARE(tokenOf(m_keychain, site()), Keychain::Lookup(Keychain::Missing{}));
        // Signing out forgets the token but keeps the site and the e-mail.
        QCOMPARE(m_harness->defaults().string(siteKey), std::optional(site()));
        QCOMPARE(m_harness->defaults().string(emailKey), std::optional<QString>(u"anne@acme.fr"_qs));
    }

    // One comment quoted 550 times is 1,100 levels of JSON, past what the parser reads: the page is read with
    // the quote's depth past what a document keeps as its text, and the thread has all six comments.
    void commentsTooDeepForTheParser_areAllShown()
    {
        QCoro::waitFor(m_store->bootstrap());
        QCOMPARE(QCoro::waitFor(failureOf(m_store->connect(site(), u"anne@acme.fr"_qs, u"jeton"_qs))),
                 std::optional<QString>());
        QVERIFY(StoreHarness::waitUntilIdle(*m_store));
        // Queued after the sign-in has settled, for the comment request that loadDetails is about
        // to make.
        m_tracker->enqueue("GET", u"rest/api/3/issue/P0-1/comment"_qs,
                           ScriptedReply::bytes(200, deepCommentsPage(), "application/json"));

        QCoro::waitFor(m_store->loadDetails(u"P0-1"_qs));

        const QList<Comment> comments = m_store->comments().value(u"P0-1"_qs);
        QCOMPARE(comments.size(), 6);
        QVERIFY(!m_store->commentErrors().contains(u"P0-1"_qs));
        // A missing body becomes an empty node, which fails the comparison instead of reading an
        // empty optional. The text is that of the innermost paragraph, so it proves the quote was
        // read all the way down.
        QCOMPARE(comments.last().body.value_or(ADFNode()).plainText(), u"fond"_qs);
    }

    // A page that cannot be read is refused, and the store keeps why rather than an empty thread, until a
    // retry reads the comments.
    void unreadableComments_areAnErrorNotNone()
    {
        QCoro::waitFor(m_store->bootstrap());
        QCOMPARE(QCoro::waitFor(failureOf(m_store->connect(site(), u"anne@acme.fr"_qs, u"jeton"_qs))),
                 std::optional<QString>());
        QVERIFY(StoreHarness::waitUntilIdle(*m_store));
        // Cuts the closing "]}" off the page that the previous test reads successfully, so the
        // difference is the broken end and not the depth.
        m_tracker->enqueue("GET", u"rest/api/3/issue/P0-1/comment"_qs,
                           ScriptedReply::bytes(200, deepCommentsPage().chopped(2), "application/json"));

        QCoro::waitFor(m_store->loadDetails(u"P0-1"_qs));

        // The issue's details are kept even though its comments failed. The thread has no entry at
        // all, which is how the store tells "not read" from "no comments".
        QVERIFY(m_store->details().contains(u"P0-1"_qs));
        QVERIFY(!m_store->comments().contains(u"P0-1"_qs));
        QVERIFY(m_store->commentErrors().value(u"P0-1"_qs).startsWith(u"Réponse Jira illisible"_qs));

        // The scripted reply has been used up, so the retry is answered from this state. These
        // records are shallow enough for QJsonDocument to parse.
        m_tracker->state().comments[u"P0-1"_qs] = QJsonArray{
            QJsonDocument::fromJson(commentRecord(1, plainParagraph)).object(),
            QJsonDocument::fromJson(commentRecord(2, plainParagraph)).object(),
        };
        QCoro::waitFor(m_store->loadDetails(u"P0-1"_qs));

        QCOMPARE(m_store->comments().value(u"P0-1"_qs).size(), 2);
        // A successful read must also clear the earlier error, or the thread would have both
        // comments and an error.
        QVERIFY(!m_store->commentErrors().contains(u"P0-1"_qs));
    }

    void refusedCredentialsSaveNothing()
    {
        // With no current user in its state the tracker refuses the sign-in, whatever the
        // credentials.
        m_tracker->state().myself = QJsonObject();
        QCoro::waitFor(m_store->bootstrap());

        QCOMPARE(QCoro::waitFor(failureOf(m_store->connect(site(), u"anne@acme.fr"_qs, u"mauvais"_qs))),
                 std::optional<QString>(
                     u"Jira a refusé les identifiants (401). Vérifie l'e-mail et le token API."_qs));

        QCOMPARE(m_store->phase(), AppStore::Phase::signedOut);
        QVERIFY(!m_store->service());
        // The refusal stops everything else: no project or issue is asked for with rejected
        // credentials.
        QCOMPARE(m_tracker->requestLines(), QStringList{u"GET rest/api/3/myself"_qs});
        QCOMPARE(tokenOf(m_keychain, site()), Keychain::Lookup(Keychain::Missing{}));
        QCOMPARE(m_harness->defaults().string(siteKey), std::optional<QString>());
        // Images are not given credentials that the site has not accepted.
        QVERIFY(m_harness->imageAuthorizations.isEmpty());
    }
};

QTEST_GUILESS_MAIN(RestSessionTest)
#include "tst_restsession.moc"
