/*
 * Builds a slice from a list of issues and a list of row numbers, then checks what it reads, that
 * it survives a change to the list, and when two slices count as equal. The issue() helper makes
 * the input, so equal arguments give equal issues even in separate lists.
 */
#include "store/IssueSlice.h"

#include <QtTest>

namespace {

Issue issue(const QString &key, const QString &summary = QString())
{
    Issue made;
    made.id = u"id-"_qs + key;
    made.key = key;
    made.summary = summary;
    return made;
}

} // namespace

class IssueSliceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slice_readsChosenRowsInItsOwnOrder()
    {
        // Rows 2 and 0 are neither adjacent nor ascending, so a slice that sorted its rows would
        // put A-1 first and fail.
        const QList<Issue> loaded{issue(u"A-1"_qs), issue(u"A-2"_qs), issue(u"A-3"_qs)};
        const IssueSlice slice(loaded, {2, 0});
        QCOMPARE(slice.size(), 2);
        QVERIFY(!slice.isEmpty());
        QCOMPARE(slice.at(0).key, u"A-3"_qs);
        QCOMPARE(slice[1].key, u"A-1"_qs);
        QCOMPARE(slice.keys(), (QStringList{u"A-3"_qs, u"A-1"_qs}));
        QCOMPARE(slice.toList(), (QList<Issue>{loaded[2], loaded[0]}));
        QStringList walked;
        for (const Issue &each : slice)
            walked.append(each.key);
        QCOMPARE(walked, slice.keys());
        QVERIFY(IssueSlice().isEmpty());
    }

    void slice_outlivesTheLoadedList()
    {
        QList<Issue> loaded{issue(u"A-1"_qs), issue(u"A-2"_qs)};
        const IssueSlice slice(loaded, {1});
        // The new list has no row 1, so A-2 can't be read from it any more.
        loaded = {issue(u"B-1"_qs)};
        QCOMPARE(slice.keys(), QStringList{u"A-2"_qs});
    }

    void slice_equalityComparesIssues_data()
    {
        QTest::addColumn<IssueSlice>("a");
        QTest::addColumn<IssueSlice>("b");
        QTest::addColumn<bool>("equal");
        const QList<Issue> loaded{issue(u"A-1"_qs), issue(u"A-2"_qs)};
        QTest::newRow("same rows of one list")
            << IssueSlice(loaded, {0, 1}) << IssueSlice(loaded, {0, 1}) << true;
        QTest::newRow("same issues of two lists")
            << IssueSlice(loaded, {1}) << IssueSlice({issue(u"X-9"_qs), issue(u"A-2"_qs)}, {1}) << true;
        QTest::newRow("other order") << IssueSlice(loaded, {0, 1}) << IssueSlice(loaded, {1, 0}) << false;
        // Id and key still match here; the summary alone makes the slices unequal.
        QTest::newRow("one issue changed")
            << IssueSlice(loaded, {0}) << IssueSlice({issue(u"A-1"_qs, u"renamed"_qs)}, {0}) << false;
        QTest::newRow("fewer issues") << IssueSlice(loaded, {0, 1}) << IssueSlice(loaded, {0}) << false;
        QTest::newRow("both empty") << IssueSlice() << IssueSlice(loaded, {}) << true;
    }
    void slice_equalityComparesIssues()
    {
        QFETCH(IssueSlice, a);
        QFETCH(IssueSlice, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        QCOMPARE(b == a, equal);
        // Unequal slices may share a hash, so hashes are compared just for equal ones.
        if (equal)
            QCOMPARE(qHash(a), qHash(b));
    }
};

QTEST_APPLESS_MAIN(IssueSliceTest)
#include "tst_issueslice.moc"
