/*
 * Drives a PaletteModel against a FakeTracker over HTTP and checks when a typed query becomes a
 * search and which answer the palette keeps. Each test starts from one local issue, scripts the
 * tracker's replies, calls setQuery() and then lets the event loop run until the expected request
 * or answer has arrived. Rows are read through makeSections(), where local matches come first, and
 * the tracker's own answers through remote(). Replies must be queued before the query that will
 * use them, and they are handed out in the order they were queued.
 */
#include "services/jira/JiraClient.h"
#include "store/AppStore.h"
#include "support/FakeTracker.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"
#include "views/palette/PaletteModel.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QtTest>

#include <memory>

namespace {

// Scripted replies and the request count both use this path, so a change here moves them together.
const QString searchPath = QStringLiteral("rest/api/3/search/jql");

// The tracker's answer to one issue search, after a delay.
ScriptedReply found(const QStringList &keys, std::chrono::milliseconds delay = std::chrono::milliseconds(0))
{
    QJsonArray issues;
    for (const QString &key : keys)
        issues.append(FakeTracker::issueRecord(key, QStringLiteral("Abonnés ") + key));
    ScriptedReply reply = ScriptedReply::json(200, QJsonObject{{u"issues"_qs, issues}, {u"isLast"_qs, true}});
    reply.delay = delay;
    return reply;
}

// Only the "issues" section is read, in display order. The ids keep their row prefix, as in
// "issue:WEB-1", unlike those from keysOf().
QStringList issueRows(PaletteModel &model)
{
    QStringList keys;
    for (const PaletteSection &section : model.makeSections()) {
        if (section.id == u"issues") {
            for (const OptionItem &item : section.items)
                keys.append(item.id);
        }
    }
    return keys;
}

QStringList keysOf(const QList<Issue> &issues)
{
    QStringList keys;
    for (const Issue &issue : issues)
        keys.append(issue.key);
    return keys;
}

} // namespace

// The palette's search of the tracker, over real HTTP to the fake tracker with the real REST client.
class PaletteSearchTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeTracker> m_tracker;
    // The store is built on the harness and the model on the store, so they are created in this
    // order and released in reverse.
    std::unique_ptr<StoreHarness> m_harness;
    std::unique_ptr<StoreInSession> m_store;
    RecordingOpener m_opener;
    std::unique_ptr<PaletteModel> m_model;

    // Counts requests that reached the tracker. A query still waiting out its delay is not among
    // them.
    int searches() const { return int(m_tracker->requestLines().count(u"POST "_qs + searchPath)); }

private Q_SLOTS:
    // Everything is rebuilt for each test, so no queued reply or counted request carries over. The
    // tracker starts before its address goes into the credentials.
    void init()
    {
        m_tracker = std::make_unique<FakeTracker>();
        QVERIFY(m_tracker->start());
        m_harness = std::make_unique<StoreHarness>();
        m_store = std::make_unique<StoreInSession>(*m_harness);
        m_store->setService(std::make_shared<JiraClient>(
            JiraCredentials{m_tracker->site(), QStringLiteral("anne@acme.fr"), QStringLiteral("jeton")}));
        // The summary matches "ab", "abo" and "abon" but neither "zz" nor "z". The rows expected
        // below depend on that.
        Issue local;
        local.id = QStringLiteral("1");
        local.key = QStringLiteral("WEB-1");
        local.summary = QStringLiteral("Abonnement mensuel");
        m_store->setIssues({local});
        m_store->setPalette(PaletteMode::root());
        m_model = std::make_unique<PaletteModel>(*m_store, m_opener);
    }

    void cleanup()
    {
        m_model.reset();
        m_store.reset();
        m_harness.reset();
        m_tracker.reset();
    }

    void localIssuesShowAtOnce_andTheTrackersAfterTheDelay()
    {
        m_tracker->enqueue("POST", searchPath, found({u"SRV-9"_qs}));
        QElapsedTimer typed;
        typed.start();

        // The clock starts before the query is set, so the time measured cannot come out shorter
        // than the model's own wait.
        m_model->setQuery(u"abo"_qs);

        // No event loop has run since setQuery(), so this row can only come from the local issues.
        QCOMPARE(issueRows(*m_model), QStringList{u"issue:WEB-1"_qs});
        QCOMPARE(searches(), 0);
        QVERIFY(QTest::qWaitFor([&] { return searches() == 1; }, 2000));
        QVERIFY(typed.elapsed() >= PaletteModel::searchDelay.count());
        QVERIFY(m_tracker->lastRequest().body.contains("abo"));
        // A request received is not yet an answer read, so the test waits for the search to end
        // before it looks at the rows.
        QVERIFY(QTest::qWaitFor([&] { return !m_model->searching(); }, 2000));
        QCOMPARE(issueRows(*m_model), (QStringList{u"issue:WEB-1"_qs, u"issue:SRV-9"_qs}));
    }

    void keystrokesInQuickSuccessionSearchOnce()
    {
        m_tracker->enqueue("POST", searchPath, found({u"SRV-3"_qs}));
        // Keystrokes come 100 ms apart and each must restart the wait. This needs a searchDelay
        // clearly above 100 ms, otherwise "ab" would be sent on its own.
        for (const QString &query : {u"ab"_qs, u"abo"_qs, u"abon"_qs}) {
            m_model->setQuery(query);
            QTest::qWait(100);
        }
        QVERIFY(QTest::qWaitFor([&] { return searches() == 1 && !m_model->searching(); }, 2000));
        // One more full delay, plus 100 ms, gives an unwanted second search the time to show up in
        // the count.
        QTest::qWait(int(PaletteModel::searchDelay.count()) + 100);

        QCOMPARE(searches(), 1);
        QVERIFY(m_tracker->lastRequest().body.contains("abon"));
        QCOMPARE(keysOf(m_model->remote()), QStringList{u"SRV-3"_qs});
    }

    void aNewerQueryDropsTheOlderAnswer()
    {
        // The first answer comes back long after the second.
        m_tracker->enqueue("POST", searchPath, found({u"OLD-1"_qs}, std::chrono::milliseconds(800)));
        m_tracker->enqueue("POST", searchPath, found({u"NEW-2"_qs}));
        m_model->setQuery(u"abo"_qs);
        // The first search must have left before the next keystroke. Otherwise the delay would
        // swallow it and there would be no older answer to drop.
        QVERIFY(QTest::qWaitFor([&] { return searches() == 1; }, 2000));
        QVERIFY(m_model->searching());

        m_model->setQuery(u"abon"_qs);
        // The spinner of the overtaken search stays on until the newer one ends.
        QVERIFY(m_model->searching());
        QVERIFY(QTest::qWaitFor([&] { return searches() == 2 && !m_model->searching(); }, 2000));
        QCOMPARE(keysOf(m_model->remote()), QStringList{u"NEW-2"_qs});

        // The old answer was held for 800 ms and its request came before this wait, so after 900
        // ms its moment has passed.
        QTest::qWait(900);
        QCOMPARE(keysOf(m_model->remote()), QStringList{u"NEW-2"_qs});
        QVERIFY(!m_model->searching());
        QCOMPARE(issueRows(*m_model), (QStringList{u"issue:WEB-1"_qs, u"issue:NEW-2"_qs}));
    }

    void aSearchOvertakenByAShortQueryEndsTheSpinner()
    {
        m_tracker->enqueue("POST", searchPath, found({u"OLD-1"_qs}, std::chrono::milliseconds(400)));
        m_model->setQuery(u"zz"_qs);
        QVERIFY(QTest::qWaitFor([&] { return searches() == 1; }, 2000));

        // One letter is too short to search. The spinner must stop within this call, as no later
        // answer will stop it.
        m_model->setQuery(u"z"_qs);

        QVERIFY(!m_model->searching());
        // Longer than the 400 ms the old answer is held, so a late arrival would be seen in the
        // checks that follow.
        QTest::qWait(600);
        QVERIFY(!m_model->searching());
        QVERIFY(m_model->remote().isEmpty());
        QVERIFY(m_model->rows().isEmpty());
    }
};

QTEST_MAIN(PaletteSearchTest)
#include "tst_palettesearch.moc"
