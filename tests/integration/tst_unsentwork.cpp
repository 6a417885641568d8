/*
 * Follows refused writes from the moment the site rejects them to the account that made them, with
 * a real `AppStore` and a temporary folder for its journal. A refusal that finds its account
 * signed in becomes a report and a draft, otherwise it stays in a file. The second test starts
 * from such a file and checks that a report nobody took goes back to the folder when the program
 * ends. The demo runs on the harness's fake service and must leave no folder at all.
 */
#include "services/JiraError.h"
#include "services/jira/JiraClient.h"
#include "store/AppStore.h"
#include "support/FakeTracker.h"
#include "support/StoreHarness.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>

namespace {

using namespace std::chrono_literals;

const QString key = u"P0-1"_qs;
// Repeats `key` by hand: the two must change together, or the scripted refusal would wait on a
// path that is never written to.
const QString issuePath = u"rest/api/3/issue/P0-1"_qs;
// The title the issue has on the site before the renaming; a title draft carries it beside the new
// text.
const QString firstTitle = u"Connexion impossible"_qs;

void fillSite(FakeTracker &tracker)
{
    TrackerState &state = tracker.state();
    state.myself = FakeTracker::userRecord(u"acc-1"_qs, u"Anne Martin"_qs);
    state.projects = FakeTracker::projectRecords(0, 1);
    state.issues = {FakeTracker::issueRecord(key, firstTitle)};
}

QStringList filesIn(const QString &folder)
{
    // Hidden files count as well, so nothing left in the folder is overlooked. A folder that does
    // not exist also gives an empty list, so an empty result does not show whether it was ever
    // created.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

// A write refused after its session was signed out of, while the program keeps running, against the fake
// tracker with the real REST client: it is told to the account it was made as, at once when that account is
// signed in again meanwhile, and to no other; the demo keeps nothing.
class UnsentWorkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aRefusalAfterSignOut_isToldToItsAccountAlone_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("next");
        // `write` picks the change that is refused, `next` who signs in afterwards.
        QTest::newRow("a title, the same account again") << u"title"_qs << u"same"_qs;
        QTest::newRow("a description, the same account again") << u"description"_qs << u"same"_qs;
        QTest::newRow("a title, another account of the site") << u"title"_qs << u"other"_qs;
    }
    void aRefusalAfterSignOut_isToldToItsAccountAlone()
    {
        QFETCH(QString, write);
        QFETCH(QString, next);
        const QString markdown = u"**Étapes :** ouvrir l'app\n\n- exporter"_qs;
        FakeTracker tracker;
        QVERIFY(tracker.start());
        fillSite(tracker);
        QTemporaryDir data;
        StoreHarness harness;
        StoreEnvironment environment = harness.environment();
        // The real client replaces the harness's backend, so that writes and refusals travel over
        // HTTP. The environment is completed before the store is built from it.
        environment.makeRestBackend = [](const JiraCredentials &account) -> std::shared_ptr<IssueService> {
            return std::make_shared<JiraClient>(account);
        };
        environment.unsentFolder = data.filePath(u"unsent"_qs);
        AppStore store(environment);
        QCoro::waitFor(store.connect(tracker.site().toString(), u"anne@acme.fr"_qs, u"jeton"_qs));
        QVERIFY(StoreHarness::waitUntilIdle(store));

        ScriptedReply refusal = ScriptedReply::json(
            400, QJsonObject{{u"errorMessages"_qs, QJsonArray{u"Refusé"_qs}}, {u"errors"_qs, QJsonObject()}});
        // Long enough for the next sign-in to be over before it comes.
        refusal.delay = 3s;
        // Queued once the sign-in has settled and before the write, so the write's PUT is the
        // request that meets it.
        tracker.enqueue("PUT", issuePath, refusal);
        if (write == u"title")
            store.rename(key, u"R1A"_qs);
        else
            store.setDescription(markdown, key);
        // Signs out while the write is still unanswered: the reply is held back for 3 s.
        store.signOut();
        // Created after the sign-out, so that only what is announced from here on counts.
        QSignalSpy told(&store, &AppStore::unsentReportChanged);
        // The site now answers with another account id. The mail address below changes too, while
        // site and token stay the same.
        if (next == u"other")
            tracker.state().myself = FakeTracker::userRecord(u"acc-2"_qs, u"Bruno Petit"_qs);
        QCoro::waitFor(store.connect(tracker.site().toString(),
                                     next == u"same" ? u"anne@acme.fr"_qs : u"bruno@acme.fr"_qs,
                                     u"jeton"_qs));
        QCOMPARE(store.phase(), AppStore::Phase::ready);
        // Signed in before the refusal came.
        QVERIFY(!store.hasUnsentReport());
        // Waits up to 10 s, well beyond the 3 s by which the refusal is delayed.
        QVERIFY(StoreHarness::waitUntilIdle(store, 10s));

        if (next == u"same") {
            QVERIFY(store.hasUnsentReport());
            QCOMPARE(told.count(), 1);
            // Told at once, the refusal leaves no file behind; otherwise the next sign-in would
            // tell it again.
            QCOMPARE(filesIn(data.filePath(u"unsent"_qs)).size(), 0);
            const std::optional<UnsentReport> report = store.takeUnsentReport();
            QVERIFY(report);
            QCOMPARE(report->works.size(), 1);
            QCOMPARE(report->works.first().key, key);
            // The site sent "Refusé" without a full stop; the reason told ends with one.
            QCOMPARE(report->works.first().reason, u"Refusé."_qs);
            if (write == u"title") {
                // The draft holds both the refused title and the one it was to replace.
                QCOMPARE(store.drafts(key).title, std::optional(DetailDrafts::Title{u"R1A"_qs, firstTitle}));
            } else {
                QCOMPARE(report->works.first().what, u"la description"_qs);
                // The draft gives back the Markdown as it was handed to `setDescription`.
                QCOMPARE(store.drafts(key).description, std::optional(markdown));
            }
        } else {
            QVERIFY(!store.hasUnsentReport());
            QCOMPARE(told.count(), 0);
            QCOMPARE(store.drafts(key), DetailDrafts());
            // The other account sees neither report nor draft, but the work is not dropped: its
            // one file stays for the account that made it.
            QCOMPARE(filesIn(data.filePath(u"unsent"_qs)).size(), 1);
        }
        // Nothing went again.
        int puts = 0;
        // Each comparison adds 0 or 1. A total of 1 means that the refused write was sent once and
        // not repeated by the second sign-in.
        for (const RecordedRequest &request : tracker.requests())
            puts += request.method == "PUT";
        QCOMPARE(puts, 1);
    }

    // A message of what did not reach the site that no window took (the main window closed into the tray) is
    // not lost at the end: it waits for the next start.
    void aMessageNoWindowTook_waitsForTheNextStart()
    {
        FakeTracker tracker;
        QVERIFY(tracker.start());
        fillSite(tracker);
        QTemporaryDir data;
        const UnsentJournal journal(data.filePath(u"unsent"_qs));
        // Has to match what the store works out for itself at sign-in: the site's address fully
        // encoded, and `id:` before the account id that `fillSite` serves.
        const UnsentJournal::Account anne{tracker.site().toString(QUrl::FullyEncoded), u"id:acc-1"_qs};
        UnsentWork refused =
            UnsentWork(key, u"le titre « R1A »"_qs).withTitle(DetailDrafts::Title{u"R1A"_qs, firstTitle});
        refused.reason = u"Refusé."_qs;
        // Written before the store exists, as if an earlier run had left it.
        QVERIFY(journal.add(anne, {refused}));
        StoreHarness harness;
        StoreEnvironment environment = harness.environment();
        environment.makeRestBackend = [](const JiraCredentials &account) -> std::shared_ptr<IssueService> {
            return std::make_shared<JiraClient>(account);
        };
        environment.unsentFolder = journal.folder();
        AppStore store(environment);
        QCoro::waitFor(store.connect(tracker.site().toString(), u"anne@acme.fr"_qs, u"jeton"_qs));
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QVERIFY(store.hasUnsentReport());
        // Signing in moved the work out of the folder, so from here the store alone holds it, and
        // ending without writing it back would lose it.
        QVERIFY(filesIn(journal.folder()).isEmpty());

        store.beginEnding();

        QVERIFY(!store.hasUnsentReport());
        // The whole work must come back unchanged, with its title draft and its reason.
        QCOMPARE(journal.take(anne), QList<UnsentWork>{refused});
    }

    // The demo's workspace is new each run: what it could not do is kept nowhere.
    void theDemo_keepsNothing()
    {
        QTemporaryDir data;
        StoreHarness harness;
        StoreEnvironment environment = harness.environment();
        environment.unsentFolder = data.filePath(u"unsent"_qs);
        AppStore store(environment);
        FakeIssueService &demo = *harness.backend;
        // The answers are queued before `startDemo()`, which consumes them.
        demo.willAnswer("currentUser", JiraUser{u"u1"_qs, u"Léa"_qs, std::nullopt, std::nullopt});
        demo.willAnswer("projects", QList<Project>());
        demo.willAnswer("priorities", QList<IssuePriority>());
        demo.willAnswer("issues", QList<Issue>());
        demo.willAnswer("issues", QList<Issue>());
        QCoro::waitFor(store.startDemo());
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QVERIFY(store.isDemo());
        Issue issue;
        issue.key = key;
        issue.summary = firstTitle;
        // The demo was given no issues, so the one to rename is put in by hand.
        store.setIssues({issue});
        demo.willFail("update", JiraError::http(400, u"Refusé"_qs));
        // Refused once the program is ending, when a session of a site would keep it.
        store.beginEnding();
        store.rename(key, u"R1A"_qs);
        QVERIFY(StoreHarness::waitUntilIdle(store));
        // Proves that the write was really attempted; without it, the empty folder below could
        // simply mean that nothing had been refused.
        QVERIFY(demo.operations().contains(u"update"_qs));
        QVERIFY(filesIn(data.filePath(u"unsent"_qs)).isEmpty());
        // The listing above is empty for a missing folder too, so this checks that none was
        // created.
        QVERIFY(!QFileInfo::exists(data.filePath(u"unsent"_qs)));
    }
};

QTEST_MAIN(UnsentWorkTest)
#include "tst_unsentwork.moc"
