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
        TrackerState &state = tracker.state();
        state.myself = FakeTracker::userRecord(u"acc-1"_qs, u"Anne Martin"_qs);
        state.projects = FakeTracker::projectRecords(0, 1);
        state.issues = {FakeTracker::issueRecord(key, firstTitle)};
        QJsonArray transitions;
        for (const QString &name : {u"To Do"_qs, u"In Progress"_qs, u"Done"_qs})
            transitions.append(QJsonObject{{u"id"_qs, u"t"_qs + statuses.value(name).value(u"id").toString()},
                                           {u"name"_qs, name},
                                           {u"to"_qs, statuses.value(name)}});
        state.transitions.insert(key, transitions);

        StoreHarness harness;
        StoreInSession store(harness);
        store.setService(
            std::make_shared<JiraClient>(JiraCredentials{tracker.site(), u"anne@acme.fr"_qs, u"jeton"_qs}));
        QCoro::waitFor(store.loadDetails(key));
        QVERIFY(store.issue(key));
        QVERIFY(StoreHarness::waitUntilIdle(store));
        tracker.clearRequests();

        // The first write is answered late; the refused ones are refused.
        const auto writeRoute = [](const QString &step) {
            return step.startsWith(u"status:") ? std::pair{QByteArray("POST"), transitionsPath}
                                               : std::pair{QByteArray("PUT"), issuePath};
        };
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

        for (const QString &step : std::as_const(steps)) {
            const QString value = step.section(u':', 1);
            if (step.startsWith(u"status:"))
                store.setStatus(statusNamed(value), {key});
            else if (step.startsWith(u"title:"))
                store.rename(key, value);
            else
                store.setDescription(value, key);
        }
        QVERIFY(StoreHarness::waitUntilIdle(store, std::chrono::seconds(20)));

        const QJsonObject fields = tracker.state().issues.first().value(u"fields").toObject();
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
};

QTEST_MAIN(IssueWritesTest)
#include "tst_issuewrites.moc"
