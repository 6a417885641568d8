#include "services/adf/ADFNode.h"
#include "services/jira/JiraClient.h"
#include "store/AppStore.h"

#include "support/FakeTracker.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QJsonArray>
#include <QtTest>

#include <chrono>

namespace {

const QString key = u"P0-1"_qs;
const QString issuePath = u"rest/api/3/issue/P0-1"_qs;
const QString transitionsPath = issuePath + u"/transitions"_qs;
const QString firstTitle = u"Connexion impossible"_qs;
// Long enough for the writes made after the first to reach the site before it, were they sent at once.
constexpr std::chrono::milliseconds firstWriteTakes{400};

QJsonObject statusRecord(const QString &id, const QString &name, const QString &category)
{
    return QJsonObject{
        {u"id"_qs, id}, {u"name"_qs, name}, {u"statusCategory"_qs, QJsonObject{{u"key"_qs, category}}}};
}

const QHash<QString, QJsonObject> statuses{
    {u"To Do"_qs, statusRecord(u"1"_qs, u"To Do"_qs, u"new"_qs)},
    {u"In Progress"_qs, statusRecord(u"3"_qs, u"In Progress"_qs, u"indeterminate"_qs)},
    {u"Done"_qs, statusRecord(u"5"_qs, u"Done"_qs, u"done"_qs)},
};

IssueStatus statusNamed(const QString &name)
{
    const QJsonObject record = statuses.value(name);
    return IssueStatus(record.value(u"id").toString(), name,
                       record.value(u"statusCategory").toObject().value(u"key").toString());
}

QString descriptionText(const std::optional<ADFNode> &description)
{
    return description ? description->plainText().trimmed() : QString();
}

// The one issue of the site, in progress and titled, with its way to every status.
void fillSite(FakeTracker &tracker, const QString &title)
{
    TrackerState &state = tracker.state();
    state.myself = FakeTracker::userRecord(u"acc-1"_qs, u"Anne Martin"_qs);
    state.projects = FakeTracker::projectRecords(0, 1);
    state.issues = {FakeTracker::issueRecord(key, title)};
    QJsonArray transitions;
    for (const QString &name : {u"To Do"_qs, u"In Progress"_qs, u"Done"_qs})
        transitions.append(QJsonObject{{u"id"_qs, u"t"_qs + statuses.value(name).value(u"id").toString()},
                                       {u"name"_qs, name},
                                       {u"to"_qs, statuses.value(name)}});
    state.transitions.insert(key, transitions);
}

// Makes one step, "status:<name>", "title:<text>" or "description:<text>".
void make(AppStore &store, const QString &step)
{
    const QString value = step.section(u':', 1);
    if (step.startsWith(u"status:"))
        store.setStatus(statusNamed(value), {key});
    else if (step.startsWith(u"title:"))
        store.rename(key, value);
    else
        store.setDescription(value, key);
}

std::pair<QByteArray, QString> writeRoute(const QString &step)
{
    return step.startsWith(u"status:") ? std::pair{QByteArray("POST"), transitionsPath}
                                       : std::pair{QByteArray("PUT"), issuePath};
}

QJsonObject siteFields(FakeTracker &tracker)
{
    return tracker.state().issues.first().value(u"fields").toObject();
}

} // namespace

// Several writes of one issue made in a row, the first of them answered late, against the fake tracker over
// real HTTP with the real REST client: the site and the store end with what the user chose last.
class IssueWritesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lastChoiceWins_data()
    {
        // Each step is "status:<name>", "title:<text>" or "description:<text>", made at once after the last.
        QTest::addColumn<QStringList>("steps");
        // How many of the first writes the site refuses (the first of them late).
        QTest::addColumn<int>("refused");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");

        QTest::newRow("status twice") << QStringList{u"status:Done"_qs, u"status:To Do"_qs} << 0
                                      << u"To Do"_qs << firstTitle << QString();
        QTest::newRow("status twice, the other way") << QStringList{u"status:To Do"_qs, u"status:Done"_qs}
                                                     << 0 << u"Done"_qs << firstTitle << QString();
        QTest::newRow("title twice") << QStringList{u"title:R1A"_qs, u"title:R1A R2B"_qs} << 0
                                     << u"In Progress"_qs << u"R1A R2B"_qs << QString();
        QTest::newRow("description twice") << QStringList{u"description:D1Z"_qs, u"description:D2W"_qs} << 0
                                           << u"In Progress"_qs << firstTitle << u"D2W"_qs;
        QTest::newRow("status then title")
            << QStringList{u"status:Done"_qs, u"title:R1A"_qs} << 0 << u"Done"_qs << u"R1A"_qs << QString();
        QTest::newRow("earlier title refused") << QStringList{u"title:R1A"_qs, u"title:R1A R2B"_qs} << 1
                                               << u"In Progress"_qs << u"R1A R2B"_qs << QString();
        QTest::newRow("earlier status refused") << QStringList{u"status:Done"_qs, u"status:To Do"_qs} << 1
                                                << u"To Do"_qs << firstTitle << QString();
        QTest::newRow("refused status, title kept") << QStringList{u"status:Done"_qs, u"title:R1A"_qs} << 1
                                                    << u"In Progress"_qs << u"R1A"_qs << QString();
        QTest::newRow("both titles refused") << QStringList{u"title:R1A"_qs, u"title:R1A R2B"_qs} << 2
                                             << u"In Progress"_qs << firstTitle << QString();
        QTest::newRow("both statuses refused") << QStringList{u"status:Done"_qs, u"status:To Do"_qs} << 2
                                               << u"In Progress"_qs << firstTitle << QString();
    }
    void lastChoiceWins()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, refused);
        QFETCH(QString, status);
        QFETCH(QString, title);
        QFETCH(QString, description);

        FakeTracker tracker;
        QVERIFY(tracker.start());
        fillSite(tracker, firstTitle);

        StoreHarness harness;
        StoreInSession store(harness);
        store.setService(
            std::make_shared<JiraClient>(JiraCredentials{tracker.site(), u"anne@acme.fr"_qs, u"jeton"_qs}));
        QCoro::waitFor(store.loadDetails(key));
        QVERIFY(store.issue(key));
        QVERIFY(StoreHarness::waitUntilIdle(store));
        tracker.clearRequests();

        // The first write is answered late; the refused ones are refused.
        for (int index = 0; index < steps.size(); ++index) {
            const auto [method, path] = writeRoute(steps.at(index));
            if (index < refused) {
                ScriptedReply refusal =
                    ScriptedReply::json(400, QJsonObject{{u"errorMessages"_qs, QJsonArray{u"Refusé"_qs}},
                                                         {u"errors"_qs, QJsonObject()}});
                if (index == 0)
                    refusal.delay = firstWriteTakes;
                tracker.enqueue(method, path, refusal);
            } else if (index == 0) {
                tracker.enqueueSlow(method, path, firstWriteTakes);
            }
        }

        for (const QString &step : std::as_const(steps))
            make(store, step);
        QVERIFY(StoreHarness::waitUntilIdle(store, std::chrono::seconds(20)));

        const QJsonObject fields = siteFields(tracker);
        QCOMPARE(fields.value(u"status").toObject().value(u"name").toString(), status);
        QCOMPARE(fields.value(u"summary").toString(), title);
        QCOMPARE(descriptionText(fields.contains(u"description")
                                     ? std::optional(ADFNode::fromJson(fields.value(u"description")))
                                     : std::nullopt),
                 description);

        // The screen shows the same, and still does once the issue is read back from the site.
        for (int reading = 0; reading < 2; ++reading) {
            const std::optional<Issue> shown = store.issue(key);
            QVERIFY(shown);
            QCOMPARE(shown->status.name(), status);
            QCOMPARE(shown->summary, title);
            QCOMPARE(descriptionText(shown->description), description);
            QCoro::waitFor(store.loadDetails(key));
        }

        // One write at a time: each of the issue's writes, and each reading of the transitions that chooses
        // one, came once every earlier write was answered.
        int writes = 0;
        for (const RecordedRequest &request : tracker.requests()) {
            if (request.path != issuePath && request.path != transitionsPath)
                continue;
            if (request.method != "GET")
                ++writes;
            QVERIFY2(request.writesUnanswered == 0,
                     qPrintable(QString::fromLatin1(request.method) + u' ' + request.path +
                                u" came beside another write"_qs));
        }
        QCOMPARE(writes, steps.size());
        QCOMPARE(store.toasts().size(), refused);
    }

    // The writes made before a sign-out are sent all the same, in order, with the account they were made
    // with: the site ends with the last choice. Their answers land nowhere on screen, and nothing of them
    // goes to the site signed in to next, where the same key names another issue.
    void writesOfASessionSignedOutOf_reachItsSiteAlone_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("refused");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("title");

        QTest::newRow("one write") << QStringList{u"title:R1A"_qs} << 0 << u"In Progress"_qs << u"R1A"_qs;
        QTest::newRow("two writes to the issue")
            << QStringList{u"title:R1A"_qs, u"title:R1A R2B"_qs} << 0 << u"In Progress"_qs << u"R1A R2B"_qs;
        QTest::newRow("a status change") << QStringList{u"status:Done"_qs} << 0 << u"Done"_qs << firstTitle;
        QTest::newRow("a title, then a status change")
            << QStringList{u"title:R1A"_qs, u"status:Done"_qs} << 0 << u"Done"_qs << u"R1A"_qs;
        QTest::newRow("the first refused")
            << QStringList{u"title:R1A"_qs, u"title:R1A R2B"_qs} << 1 << u"In Progress"_qs << u"R1A R2B"_qs;
    }
    void writesOfASessionSignedOutOf_reachItsSiteAlone()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, refused);
        QFETCH(QString, status);
        QFETCH(QString, title);

        FakeTracker first;
        QVERIFY(first.start());
        fillSite(first, firstTitle);
        FakeTracker next;
        QVERIFY(next.start());
        fillSite(next, u"Un autre ticket"_qs);

        StoreHarness harness;
        StoreInSession store(harness);
        const JiraCredentials anne{first.site(), u"anne@acme.fr"_qs, u"jeton"_qs};
        store.setService(std::make_shared<JiraClient>(anne));
        QCoro::waitFor(store.loadDetails(key));
        QVERIFY(StoreHarness::waitUntilIdle(store));
        first.clearRequests();

        const auto [method, path] = writeRoute(steps.first());
        if (refused > 0) {
            ScriptedReply refusal =
                ScriptedReply::json(400, QJsonObject{{u"errorMessages"_qs, QJsonArray{u"Refusé"_qs}},
                                                     {u"errors"_qs, QJsonObject()}});
            refusal.delay = firstWriteTakes;
            first.enqueue(method, path, refusal);
        } else {
            first.enqueueSlow(method, path, firstWriteTakes);
        }
        for (const QString &step : std::as_const(steps))
            make(store, step);
        store.signOut();
        // Signed in to another site at once; its issue of the same key is loaded.
        store.setService(
            std::make_shared<JiraClient>(JiraCredentials{next.site(), u"bruno@acme.fr"_qs, u"autre"_qs}));
        QCoro::waitFor(store.loadDetails(key));
        const qsizetype toasts = store.toasts().size();
        QVERIFY(StoreHarness::waitUntilIdle(store, std::chrono::seconds(20)));

        const QJsonObject fields = siteFields(first);
        QCOMPARE(fields.value(u"status").toObject().value(u"name").toString(), status);
        QCOMPARE(fields.value(u"summary").toString(), title);
        int writes = 0;
        for (const RecordedRequest &request : first.requests()) {
            QCOMPARE(request.header("Authorization"), anne.authorizationHeader().toLatin1());
            QVERIFY2(request.writesUnanswered == 0,
                     qPrintable(request.path + u" came beside another write"_qs));
            if (request.method != "GET")
                ++writes;
        }
        QCOMPARE(writes, steps.size());
        for (const RecordedRequest &request : next.requests())
            QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(siteFields(next).value(u"summary").toString(), u"Un autre ticket"_qs);
        // The issue of the same key on screen is the other site's, and stays as that site has it.
        const std::optional<Issue> shown = store.issue(key);
        QVERIFY(shown);
        QCOMPARE(shown->summary, u"Un autre ticket"_qs);
        QCOMPARE(shown->status.name(), u"In Progress"_qs);
        QCOMPARE(store.toasts().size(), toasts);
    }

    // A list read that crosses a write to one of its issues may hold the issue as it was before: the row, the
    // user's open issues and the detail keep the later title, while the write is on its way and after it.
    void aListReadAcrossAWrite_keepsTheLaterTitle_data()
    {
        QTest::addColumn<bool>("openIssues");
        QTest::addColumn<bool>("answeredAfterTheWrite");
        QTest::newRow("the scope, read while the write is on its way") << false << false;
        QTest::newRow("the scope, asked before the write, answered after it") << false << true;
        QTest::newRow("the open issues, read while the write is on its way") << true << false;
        QTest::newRow("the open issues, asked before the write, answered after it") << true << true;
    }
    void aListReadAcrossAWrite_keepsTheLaterTitle()
    {
        QFETCH(bool, openIssues);
        QFETCH(bool, answeredAfterTheWrite);
        FakeTracker tracker;
        QVERIFY(tracker.start());
        fillSite(tracker, u"R-A"_qs);
        StoreHarness harness;
        StoreInSession store(harness);
        store.setService(
            std::make_shared<JiraClient>(JiraCredentials{tracker.site(), u"anne@acme.fr"_qs, u"jeton"_qs}));
        QCoro::waitFor(store.loadDetails(key));
        QCoro::waitFor(store.reload());
        QCoro::waitFor(store.refreshMyIssues());
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(store.issues().size(), 1);
        QCOMPARE(store.myOpenIssues().size(), 1);

        const auto titles = [&] {
            return QStringList{store.issues().first().summary, store.myOpenIssues().first().summary,
                               store.details().value(key).summary};
        };
        const QStringList later(3, u"R-B"_qs);
        const auto read = [&] { return openIssues ? store.refreshMyIssues() : store.reload(); };
        if (answeredAfterTheWrite) {
            // The site reads the list before the rename reaches it, and its answer comes once the rename is
            // answered.
            ScriptedReply before = ScriptedReply::json(
                200, QJsonObject{{u"issues"_qs, QJsonArray{FakeTracker::issueRecord(key, u"R-A"_qs)}},
                                 {u"isLast"_qs, true}});
            before.delay = std::chrono::milliseconds(800);
            tracker.enqueue("POST", u"rest/api/3/search/jql"_qs, before);
            QCoro::Task<> reading = read();
            store.rename(key, u"R-B"_qs);
            QVERIFY(
                QTest::qWaitFor([&] { return siteFields(tracker).value(u"summary").toString() == u"R-B"; }));
            QCoro::waitFor(std::move(reading));
        } else {
            tracker.enqueueSlow("PUT", issuePath, std::chrono::milliseconds(1500));
            store.rename(key, u"R-B"_qs);
            QCoro::waitFor(read());
            QCOMPARE(siteFields(tracker).value(u"summary").toString(), u"R-A"_qs);
        }
        QCOMPARE(titles(), later);

        QVERIFY(StoreHarness::waitUntilIdle(store, std::chrono::seconds(10)));
        QCOMPARE(siteFields(tracker).value(u"summary").toString(), u"R-B"_qs);
        QCOMPARE(titles(), later);
        // Read again once the write is answered, the list has it from the site.
        QCoro::waitFor(read());
        QCOMPARE(titles(), later);
    }

    // The detail read while a rename is on its way may hold the title before it: the detail and the row keep
    // the later one, and the issue is read again once the rename is answered.
    void aDetailReadWhileAWriteIsOnItsWay_keepsTheLaterTitle()
    {
        FakeTracker tracker;
        QVERIFY(tracker.start());
        fillSite(tracker, u"R-A"_qs);
        StoreHarness harness;
        StoreInSession store(harness);
        store.setService(
            std::make_shared<JiraClient>(JiraCredentials{tracker.site(), u"anne@acme.fr"_qs, u"jeton"_qs}));
        QCoro::waitFor(store.reload());
        QCoro::waitFor(store.loadDetails(key));
        QVERIFY(StoreHarness::waitUntilIdle(store));
        const auto titles = [&] {
            return QStringList{store.issues().first().summary, store.details().value(key).summary};
        };

        tracker.enqueueSlow("PUT", issuePath, std::chrono::milliseconds(1500));
        store.rename(key, u"R-B"_qs);
        tracker.clearRequests();
        QCoro::waitFor(store.loadDetails(key));
        QCOMPARE(siteFields(tracker).value(u"summary").toString(), u"R-A"_qs);
        QCOMPARE(titles(), QStringList(2, u"R-B"_qs));

        QVERIFY(StoreHarness::waitUntilIdle(store, std::chrono::seconds(10)));
        QCOMPARE(titles(), QStringList(2, u"R-B"_qs));
        int reads = 0;
        for (const RecordedRequest &request : tracker.requests()) {
            if (request.method == "GET" && request.path == issuePath)
                ++reads;
        }
        QCOMPARE(reads, 2);
    }
};

QTEST_MAIN(IssueWritesTest)
#include "tst_issuewrites.moc"
