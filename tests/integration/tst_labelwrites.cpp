/*
 * Loads issues P0-1 and P0-2 into a store, rewrites labels straight in the tracker's state so that
 * the store's copy goes stale, then changes a label through the store. The result is compared on
 * two sides: the labels the store shows as soon as the call returns, which build on the stale
 * copy, and the labels the tracker holds once the store is idle, which build on the other
 * person's. The order matters: the rewrite comes after loadDetails and before the change, or
 * nothing would be stale. One test runs from a table of cases, the other scripts a refusal.
 */
#include "services/jira/JiraClient.h"
#include "store/AppStore.h"

#include "support/FakeTracker.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QJsonArray>
#include <QtTest>

namespace {

QStringList texts(const QJsonArray &array)
{
    QStringList list;
    for (const QJsonValue &value : array)
        list.append(value.toString());
    return list;
}

// Looks into the tracker's state directly, not through the store or HTTP, so the answer does not
// depend on the code under test. An unknown key and an issue without labels both give an empty
// list.
QStringList siteLabels(FakeTracker &tracker, const QString &key)
{
    for (const QJsonObject &issue : std::as_const(tracker.state().issues)) {
        if (issue.value(u"key").toString() == key)
            return texts(issue.value(u"fields").toObject().value(u"labels").toArray());
    }
    return {};
}

// Changes the tracker without the store hearing of it. A key that matches no issue changes
// nothing, so the issue records must be in place before this is called.
void setSiteLabels(FakeTracker &tracker, const QString &key, const QStringList &labels)
{
    // The loop variable is a reference because the insert below has to reach the tracker's own
    // record.
    for (QJsonObject &issue : tracker.state().issues) {
        if (issue.value(u"key").toString() != key)
            continue;
        // value() and toObject() hand back a copy, so the changed fields are put back into the
        // issue; without that last insert the new labels would be lost.
        QJsonObject fields = issue.value(u"fields").toObject();
        fields.insert(u"labels", QJsonArray::fromStringList(labels));
        issue.insert(u"fields", fields);
    }
}

} // namespace

// Labels changed through the store with the real REST client, against the fake tracker over real HTTP, after
// someone else changed the labels on the site since the store read them: the site keeps what the other person
// did, and takes what the user did.
class LabelWritesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In the first row the store read "ux" and the site then gained "backend". Toggling "api" must
    // show "ux, api" at once, while the site ends with "ux, backend, api". Lists are compared in
    // order, so an added label is expected at the end.
    void aLabelChangeKeepsWhatOthersDidMeanwhile_data()
    {
        // P0-1 and P0-2 as the store read them, then as someone else left them on the site.
        QTest::addColumn<QStringList>("read1");
        QTest::addColumn<QStringList>("read2");
        QTest::addColumn<QStringList>("meanwhile1");
        QTest::addColumn<QStringList>("meanwhile2");
        // "toggle:<label>" or "create:<label>" on the keys, as the pickers and the selection bar do.
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("keys");
        // What the tracker must hold once the change has gone through.
        QTest::addColumn<QStringList>("site1");
        QTest::addColumn<QStringList>("site2");
        // What the store must show right after the call, when it still knows nothing of the other
        // person's change.
        QTest::addColumn<QStringList>("shown1");
        QTest::addColumn<QStringList>("shown2");

        QTest::newRow("a label toggled on while the site gained another")
            << QStringList{"ux"} << QStringList{} << QStringList{"ux", "backend"} << QStringList{}
            << "toggle:api" << QStringList{"P0-1"} << QStringList{"ux", "backend", "api"} << QStringList{}
            << QStringList{"ux", "api"} << QStringList{};
        QTest::newRow("a label toggled off keeps the one the site gained")
            << QStringList{"ux", "api"} << QStringList{} << QStringList{"ux", "api", "backend"}
            << QStringList{} << "toggle:ux" << QStringList{"P0-1"} << QStringList{"api", "backend"}
            << QStringList{} << QStringList{"api"} << QStringList{};
        // This case tells a removal from a rewrite of the whole list. The store shows "api"
        // because it read it, but the site has lost it; sending the shown list would bring "api"
        // back, whereas removing "ux" leaves the site empty.
        QTest::newRow("a label toggled off leaves off one the site lost")
            << QStringList{"ux", "api"} << QStringList{} << QStringList{"ux"} << QStringList{} << "toggle:ux"
            << QStringList{"P0-1"} << QStringList{} << QStringList{} << QStringList{"api"} << QStringList{};
        QTest::newRow("a label created from the picker")
            << QStringList{"ux"} << QStringList{} << QStringList{"ux", "backend"} << QStringList{}
            << "create:nouveau" << QStringList{"P0-1"} << QStringList{"ux", "backend", "nouveau"}
            << QStringList{} << QStringList{"ux", "nouveau"} << QStringList{};
        // With a mixed selection the toggle adds and does not invert: P0-1 keeps its "ux" and P0-2
        // gains one.
        QTest::newRow("selection of two with different labels: added where missing")
            << QStringList{"ux"} << QStringList{"api"} << QStringList{"ux", "backend"}
            << QStringList{"api", "mobile"} << "toggle:ux" << QStringList{"P0-1", "P0-2"}
            << QStringList{"ux", "backend"} << QStringList{"api", "mobile", "ux"} << QStringList{"ux"}
            << QStringList{"api", "ux"};
        // Removal happens when every selected issue has the label, here at a different position in
        // each list.
        QTest::newRow("selection of two that both have it: removed from both, the rest kept")
            << QStringList{"ux", "api"} << QStringList{"ux"} << QStringList{"ux", "api", "backend"}
            << QStringList{"mobile", "ux"} << "toggle:ux" << QStringList{"P0-1", "P0-2"}
            << QStringList{"api", "backend"} << QStringList{"mobile"} << QStringList{"api"} << QStringList{};
    }
    void aLabelChangeKeepsWhatOthersDidMeanwhile()
    {
        QFETCH(QStringList, read1);
        QFETCH(QStringList, read2);
        QFETCH(QStringList, meanwhile1);
        QFETCH(QStringList, meanwhile2);
        QFETCH(QString, step);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, site1);
        QFETCH(QStringList, site2);
        QFETCH(QStringList, shown1);
        QFETCH(QStringList, shown2);

        FakeTracker tracker;
        QVERIFY(tracker.start());
        tracker.state().myself = FakeTracker::userRecord(u"acc-1"_qs, u"Anne Martin"_qs);
        tracker.state().projects = FakeTracker::projectRecords(0, 1);
        tracker.state().issues = FakeTracker::issueRecords(u"P0"_qs, 1, 2);
        setSiteLabels(tracker, u"P0-1"_qs, read1);
        setSiteLabels(tracker, u"P0-2"_qs, read2);

        StoreHarness harness;
        StoreInSession store(harness);
        store.setService(
            std::make_shared<JiraClient>(JiraCredentials{tracker.site(), u"anne@acme.fr"_qs, u"jeton"_qs}));
        QCoro::waitFor(store.loadDetails(u"P0-1"_qs));
        QCoro::waitFor(store.loadDetails(u"P0-2"_qs));
        QVERIFY(StoreHarness::waitUntilIdle(store));
        // Makes sure the store really starts from the first reading; otherwise the later
        // comparisons could pass without any stale labels.
        QCOMPARE(store.issue(u"P0-1"_qs)->labels, read1);
        QCOMPARE(store.issue(u"P0-2"_qs)->labels, read2);

        setSiteLabels(tracker, u"P0-1"_qs, meanwhile1);
        setSiteLabels(tracker, u"P0-2"_qs, meanwhile2);
        // Takes everything after the first colon, so "create:nouveau" gives "nouveau", and a label
        // with a colon of its own would stay whole.
        const QString label = step.section(u':', 1);
        if (step.startsWith(u"toggle:"))
            store.toggleLabel(label, keys);
        else
            store.addLabel(label, keys);
        // Compared without waiting after the call, so this is the store's own immediate change and
        // not an answer from the site.
        QCOMPARE(store.issue(u"P0-1"_qs)->labels, shown1);
        QCOMPARE(store.issue(u"P0-2"_qs)->labels, shown2);
        // The write is still under way until the store is idle; reading the tracker's labels
        // earlier could find them unchanged.
        QVERIFY(StoreHarness::waitUntilIdle(store));

        QCOMPARE(siteLabels(tracker, u"P0-1"_qs), site1);
        QCOMPARE(siteLabels(tracker, u"P0-2"_qs), site2);
        // Someone else's change in between is not reported to the user as a failure.
        QCOMPARE(store.toasts().size(), 0);
        // Read again, the store shows what the site holds.
        QCoro::waitFor(store.loadDetails(u"P0-1"_qs));
        // In the first row this is where "backend" appears in the store, between "ux" and "api".
        QCOMPARE(store.issue(u"P0-1"_qs)->labels, site1);
    }

    // The site refuses the change: the store shows again the labels it showed before, the site keeps its own.
    void aRefusedLabelChangeRollsBack()
    {
        FakeTracker tracker;
        QVERIFY(tracker.start());
        tracker.state().myself = FakeTracker::userRecord(u"acc-1"_qs, u"Anne Martin"_qs);
        tracker.state().projects = FakeTracker::projectRecords(0, 1);
        tracker.state().issues = FakeTracker::issueRecords(u"P0"_qs, 1, 2);
        setSiteLabels(tracker, u"P0-1"_qs, {u"ux"_qs});
        setSiteLabels(tracker, u"P0-2"_qs, {u"api"_qs});

        StoreHarness harness;
        StoreInSession store(harness);
        store.setService(
            std::make_shared<JiraClient>(JiraCredentials{tracker.site(), u"anne@acme.fr"_qs, u"jeton"_qs}));
        QCoro::waitFor(store.loadDetails(u"P0-1"_qs));
        QCoro::waitFor(store.loadDetails(u"P0-2"_qs));
        QVERIFY(StoreHarness::waitUntilIdle(store));
        setSiteLabels(tracker, u"P0-1"_qs, {u"ux"_qs, u"backend"_qs});
        // Scripted before the toggle so that it meets the write to P0-1. The path names that one
        // issue, so the write to P0-2 gets the tracker's ordinary answer.
        tracker.enqueue("PUT", u"rest/api/3/issue/P0-1"_qs,
                        ScriptedReply::json(400, QJsonObject{{u"errorMessages"_qs, QJsonArray{u"Refusé"_qs}},
                                                             {u"errors"_qs, QJsonObject()}}));

        // Neither issue has "mobile", so the toggle adds it to both.
        store.toggleLabel(u"mobile"_qs, {u"P0-1"_qs, u"P0-2"_qs});
        QCOMPARE(store.issue(u"P0-1"_qs)->labels, (QStringList{u"ux"_qs, u"mobile"_qs}));
        QVERIFY(StoreHarness::waitUntilIdle(store));

        // The rollback returns to what the store had read, without "backend": a refusal does not
        // make it read the site again.
        QCOMPARE(store.issue(u"P0-1"_qs)->labels, QStringList{u"ux"_qs});
        // The refusal of one issue leaves the change to the other in place, in the store and on
        // the site.
        QCOMPARE(store.issue(u"P0-2"_qs)->labels, (QStringList{u"api"_qs, u"mobile"_qs}));
        QCOMPARE(siteLabels(tracker, u"P0-1"_qs), (QStringList{u"ux"_qs, u"backend"_qs}));
        QCOMPARE(siteLabels(tracker, u"P0-2"_qs), (QStringList{u"api"_qs, u"mobile"_qs}));
        QCOMPARE(store.toasts().size(), 1);
    }
};

QTEST_MAIN(LabelWritesTest)
#include "tst_labelwrites.moc"
