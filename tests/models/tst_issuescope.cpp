/*
 * Checks that a scope works as a value and as a hash key, and that the raw texts of project views
 * and activity ranges read back exactly. Equality, inequality, hashing and container behaviour are
 * tested together, because QHash and QSet need them to agree. One test compares chosen pairs,
 * another builds a whole grid of scopes and demands that none collide.
 */
#include "models/IssueScope.h"

#include <QtTest>

class IssueScopeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameness_data()
    {
        QTest::addColumn<IssueScope>("left");
        QTest::addColumn<IssueScope>("right");
        QTest::addColumn<bool>("same");
        // The base for the period rows. Each "differing only" row below changes one of its three
        // values, so an equality that skips one of them fails on exactly one row.
        const ActivityPeriod lastWeek{ActivityRange::week, -1, false};
        QTest::newRow("my issues") << IssueScope::myIssues() << IssueScope::myIssues() << true;
        QTest::newRow("recent is not reported") << IssueScope::recent() << IssueScope::reported() << false;
        QTest::newRow("my issues is not recent") << IssueScope::myIssues() << IssueScope::recent() << false;
        QTest::newRow("same project and view") << IssueScope::project(u"ABC"_qs, ProjectView::all)
                                               << IssueScope::project(u"ABC"_qs, ProjectView::all) << true;
        QTest::newRow("same project, other view")
            << IssueScope::project(u"ABC"_qs, ProjectView::all)
            << IssueScope::project(u"ABC"_qs, ProjectView::active) << false;
        // The view is the same on both sides, leaving letter case in the key as the only
        // difference.
        QTest::newRow("project key compared exactly")
            << IssueScope::project(u"ABC"_qs, ProjectView::backlog)
            << IssueScope::project(u"abc"_qs, ProjectView::backlog) << false;
        QTest::newRow("same period") << IssueScope::activity(lastWeek)
                                     << IssueScope::activity({ActivityRange::week, -1, false}) << true;
        QTest::newRow("periods differing only in team flag")
            << IssueScope::activity(lastWeek) << IssueScope::activity({ActivityRange::week, -1, true})
            << false;
        QTest::newRow("periods differing only in offset")
            << IssueScope::activity(lastWeek) << IssueScope::activity({ActivityRange::week, -2, false})
            << false;
        QTest::newRow("periods differing only in range")
            << IssueScope::activity(lastWeek) << IssueScope::activity({ActivityRange::month, -1, false})
            << false;
    }
    void sameness()
    {
        QFETCH(IssueScope, left);
        QFETCH(IssueScope, right);
        QFETCH(bool, same);
        QCOMPARE(left == right, same);
        QCOMPARE(left != right, !same);
        // Only equal scopes must hash alike, since unequal ones may collide by contract. The
        // second call repeats the check with a seed of 42, as containers pass their own seed.
        if (same) {
            QCOMPARE(qHash(left), qHash(right));
            QCOMPARE(qHash(left, 42), qHash(right, 42));
        }
        // As cache keys: equal scopes share one entry, different ones get their own.
        QHash<IssueScope, int> cache;
        cache.insert(left, 1);
        cache.insert(right, 2);
        QCOMPARE(cache.size(), same ? 1 : 2);
        // Inserting an equal key replaces the value, so the second insert leaves 2 under left.
        // With different scopes left still holds 1.
        QCOMPARE(cache.value(left), same ? 2 : 1);
    }

    // Builds 3 fixed scopes, one per listed view for each of two project keys, and 2 ranges x 4
    // offsets x 2 team flags = 16 periods.
    void everyDistinctScope_isItsOwnCacheEntry()
    {
        QList<IssueScope> scopes{IssueScope::myIssues(), IssueScope::recent(), IssueScope::reported()};
        for (const QString &key : {u"ABC"_qs, u"XYZ"_qs})
            for (const ProjectView view : allProjectViews())
                scopes.append(IssueScope::project(key, view));
        for (const ActivityRange range : allActivityRanges())
            for (int offset = 0; offset >= -3; --offset)
                for (const bool team : {false, true})
                    scopes.append(IssueScope::activity({range, offset, team}));
        QSet<IssueScope> set(scopes.cbegin(), scopes.cend());
        // The set drops equal elements, so matching sizes mean that no two scopes of the grid
        // compare equal.
        QCOMPARE(set.size(), scopes.size());
        for (const IssueScope &scope : scopes)
            QVERIFY(set.contains(scope));
        // Stricter than hashing requires: a set would still work with a few collisions, but here
        // each scope needs its own hash. A hash that leaves out a field, such as the team flag,
        // would fail.
        QSet<size_t> hashes;
        for (const IssueScope &scope : scopes)
            hashes.insert(qHash(scope));
        QCOMPARE(hashes.size(), scopes.size());
    }

    void projectView_readsOnlyItsExactRawTexts_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<std::optional<ProjectView>>("expected");
        QTest::newRow("all") << u"all"_qs << std::optional(ProjectView::all);
        QTest::newRow("active") << u"active"_qs << std::optional(ProjectView::active);
        QTest::newRow("backlog") << u"backlog"_qs << std::optional(ProjectView::backlog);
        QTest::newRow("capitalised") << u"Active"_qs << std::optional<ProjectView>();
        QTest::newRow("empty") << QString() << std::optional<ProjectView>();
        QTest::newRow("padded") << u"all "_qs << std::optional<ProjectView>();
    }
    void projectView_readsOnlyItsExactRawTexts()
    {
        QFETCH(QString, raw);
        QFETCH(std::optional<ProjectView>, expected);
        QCOMPARE(projectViewFromRaw(raw), expected);
        // Writing back is checked only for rows that expect a view. The others have nothing to
        // dereference.
        if (expected)
            QCOMPARE(toRaw(*expected), raw);
    }

    void activityRange_rawTexts()
    {
        // The order of the list is part of the check, week before month.
        QCOMPARE(allActivityRanges(), (QList<ActivityRange>{ActivityRange::week, ActivityRange::month}));
        QCOMPARE(toRaw(ActivityRange::week), u"week"_qs);
        QCOMPARE(activityRangeFromRaw(u"month"), std::optional(ActivityRange::month));
        QCOMPARE(activityRangeFromRaw(u"Month"), std::optional<ActivityRange>());
    }
};

QTEST_APPLESS_MAIN(IssueScopeTest)
#include "tst_issuescope.moc"
