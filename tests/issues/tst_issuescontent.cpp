/*
 * Checks the decisions behind the issues view one function at a time: which content is shown, what
 * an empty view says and offers, how wide the key column is, and how the subtitle reads. No widget
 * is built; each test calls one function and compares its result. The tests are mostly pairs: Qt
 * Test runs the slot ending in _data to fill a table, then runs the slot of the same name once per
 * row. The two names must therefore change together. Expected texts are the French strings the
 * user sees.
 */
#include "models/IssueScope.h"
#include "views/issues/ContentCase.h"
#include "views/issues/EmptyState.h"
#include "views/issues/IssuesView.h"
#include "views/issues/KeyColumn.h"
#include "views/theme/Theme.h"

#include <QFontMetricsF>
#include <QtTest>

#include <cmath>

// Table cells are stored as QVariant, so these types must be declared as metatypes at global scope
// before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(ContentCase)
Q_DECLARE_METATYPE(LayoutMode)
Q_DECLARE_METATYPE(IssueScope)
Q_DECLARE_METATYPE(EmptyState::Action)

class IssuesContentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contentFollowsThePrecedenceOfLoadingErrorIssuesAndEmpty_data()
    {
        // Each row streams its values in the order of these columns and with exactly their types;
        // Qt Test stops the run on a mismatch, so a new column means a new value in every row.
        QTest::addColumn<bool>("issuesEmpty");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("hasError");
        QTest::addColumn<bool>("visibleEmpty");
        QTest::addColumn<LayoutMode>("layout");
        QTest::addColumn<ContentCase>("expected");

        // Loading and error matter while no issue is loaded, and loading wins over error: the
        // first two rows expect the skeleton whether or not an earlier load failed.
        QTest::newRow("first load") << true << true << false << true << LayoutMode::list
                                    << ContentCase::loading;
        QTest::newRow("retry over an error shows the skeleton")
            << true << true << true << true << LayoutMode::list << ContentCase::loading;
        QTest::newRow("failed load with nothing loaded")
            << true << false << true << true << LayoutMode::list << ContentCase::error;
        // Once issues are loaded, a running or failed reload must not take them off the screen;
        // the layout alone then picks list or board.
        QTest::newRow("reload over issues keeps the list")
            << false << true << false << false << LayoutMode::list << ContentCase::list;
        QTest::newRow("failed reload over issues keeps the board")
            << false << false << true << false << LayoutMode::board << ContentCase::board;
        QTest::newRow("issues all filtered away, list")
            << false << false << false << true << LayoutMode::list << ContentCase::empty;
        QTest::newRow("issues all filtered away, board")
            << false << false << false << true << LayoutMode::board << ContentCase::empty;
        QTest::newRow("nothing loaded and nothing running")
            << true << false << false << true << LayoutMode::board << ContentCase::empty;
        // Loaded issues that are all filtered out give the empty state even with loading and error
        // both set, because those two count only when nothing is loaded.
        QTest::newRow("filtered away while a reload runs")
            << false << true << true << true << LayoutMode::list << ContentCase::empty;
    }

    void contentFollowsThePrecedenceOfLoadingErrorIssuesAndEmpty()
    {
        QFETCH(bool, issuesEmpty);
        QFETCH(bool, loading);
        QFETCH(bool, hasError);
        QFETCH(bool, visibleEmpty);
        QFETCH(LayoutMode, layout);
        QFETCH(ContentCase, expected);
        QCOMPARE(contentCase(issuesEmpty, loading, hasError, visibleEmpty, layout), expected);
    }

    void emptyStateDependsOnScopeSearchAndFilters_data()
    {
        QTest::addColumn<IssueScope>("scope");
        QTest::addColumn<QString>("filterText");
        QTest::addColumn<bool>("filtersEmpty");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("prominent");
        QTest::addColumn<EmptyState::Action>("action");
        QTest::addColumn<QString>("descriptionEnd");

        // The last value separates one's own activity from the team's: false ends the description
        // with " par toi.", true leaves that out.
        const IssueScope myWeek = IssueScope::activity({ActivityRange::week, 0, false});
        const IssueScope teamMonth = IssueScope::activity({ActivityRange::month, -2, true});
        QTest::newRow("own issues, nothing active")
            << IssueScope::myIssues() << QString() << true << u"Rien à faire ici"_qs << u"Nouveau ticket"_qs
            << true << EmptyState::Action::newIssue << u"crée-en un avec C."_qs;
        QTest::newRow("project, nothing active")
            << IssueScope::project(u"WEB"_qs, ProjectView::all) << QString() << true << u"Rien à faire ici"_qs
            << u"Nouveau ticket"_qs << true << EmptyState::Action::newIssue << u"crée-en un avec C."_qs;
        // An activity scope offers to step back instead of creating a ticket, and the button is
        // named after the range: "Semaine précédente" for a week, "Mois précédent" for a month.
        QTest::newRow("own week of activity")
            << myWeek << QString() << true << u"Aucune activité"_qs << u"Semaine précédente"_qs << false
            << EmptyState::Action::previousPeriod << u" par toi."_qs;
        QTest::newRow("team month of activity")
            << teamMonth << QString() << true << u"Aucune activité"_qs << u"Mois précédent"_qs << false
            << EmptyState::Action::previousPeriod << u"."_qs;
        // The search text is not trimmed: three spaces already count as a search, so the button
        // offers to clear the filters.
        QTest::newRow("search made of spaces counts")
            << IssueScope::recent() << u"   "_qs << true << u"Aucun ticket ne correspond"_qs
            << u"Effacer les filtres"_qs << false << EmptyState::Action::clearFilters << u"des filtres."_qs;
        // An active filter comes before the scope, so the week of activity gets the "no match"
        // text here and not its own "Aucune activité".
        QTest::newRow("a filter in an activity scope")
            << myWeek << QString() << false << u"Aucun ticket ne correspond"_qs << u"Effacer les filtres"_qs
            << false << EmptyState::Action::clearFilters << u"des filtres."_qs;
    }

    void emptyStateDependsOnScopeSearchAndFilters()
    {
        QFETCH(IssueScope, scope);
        QFETCH(QString, filterText);
        QFETCH(bool, filtersEmpty);
        QFETCH(QString, title);
        QFETCH(QString, button);
        QFETCH(bool, prominent);
        QFETCH(EmptyState::Action, action);
        QFETCH(QString, descriptionEnd);
        const EmptyState state = EmptyState::of(scope, filterText, filtersEmpty);
        QCOMPARE(state.title, title);
        QCOMPARE(state.button, button);
        QCOMPARE(state.prominent, prominent);
        QCOMPARE(state.action, action);
        // The table holds just the end of the description, which is enough to tell the variants
        // apart by scope; the full text is printed on failure.
        QVERIFY2(state.description.endsWith(descriptionEnd), qPrintable(state.description));
        QVERIFY(!state.symbol.isEmpty());
    }

    void activityDescriptionNamesThePeriod()
    {
        const ActivityPeriod team{ActivityRange::week, -1, true};
        const EmptyState state = EmptyState::of(IssueScope::activity(team), QString(), true);
        // The whole sentence is compared here, not just its ending. The period's own label is
        // inserted, so the test keeps following whatever rangeLabel() returns for the week before
        // the current one.
        QCOMPARE(state.description, u"Aucun ticket traité "_qs + team.rangeLabel() + u"."_qs);
    }

    void keyColumnTakesTheWidestKeyWithinItsBounds_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("widest");

        // An empty "widest" marks a row whose width ends at a bound; otherwise it names the key
        // that must set the width. It sits in the middle of its list, so taking the first or last
        // key would fail.
        QTest::newRow("no keys") << QStringList() << QString();
        QTest::newRow("short keys never narrower than the minimum") << QStringList{u"A-1"_qs} << QString();
        QTest::newRow("widest in the middle")
            << QStringList{u"WEB-1"_qs, u"BACKEND-12345"_qs, u"OPS-22"_qs} << u"BACKEND-12345"_qs;
        QTest::newRow("long key clamps") << QStringList{u"A-1"_qs, QString(60, u'W') + u"-1"_qs} << QString();
    }

    void keyColumnTakesTheWidestKeyWithinItsBounds()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, widest);
        const int width = KeyColumn::width(keys);
        QVERIFY(width >= KeyColumn::minimum && width <= KeyColumn::maximum);
        if (widest.isEmpty()) {
            // Among the rows without a widest key, only the too long one has more than one key, so
            // the list size tells maximum from minimum. A new clamped row must keep to this.
            const bool long_ = keys.size() > 1;
            QCOMPARE(width, long_ ? KeyColumn::maximum : KeyColumn::minimum);
            return;
        }
        const qreal measured = QFontMetricsF(Theme::font(12)).horizontalAdvance(widest);
        // The font must be the one KeyColumn measures with. The width is rounded up before 4 is
        // added: a measured 93.2 gives 94 + 4 = 98, while rounding down could cut the key.
        QCOMPARE(width, int(std::ceil(measured)) + 4);
    }

    void subtitleCountsVisibleIssues_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QString>("expected");

        // Zero takes the plural and 1 alone the singular; loading appends its suffix without
        // touching the count.
        QTest::newRow("none") << 0 << false << u"0 tickets"_qs;
        QTest::newRow("none while loading") << 0 << true << u"0 tickets · synchronisation…"_qs;
        QTest::newRow("one") << 1 << false << u"1 ticket"_qs;
        QTest::newRow("one while loading") << 1 << true << u"1 ticket · synchronisation…"_qs;
        // The number must be written as plain digits; locale formatting would put a separator into
        // 12345.
        QTest::newRow("many, no grouping separator") << 12345 << false << u"12345 tickets"_qs;
    }

    void subtitleCountsVisibleIssues()
    {
        QFETCH(int, count);
        QFETCH(bool, loading);
        QFETCH(QString, expected);
        QCOMPARE(IssuesView::subtitle(count, loading), expected);
    }
};

// Font metrics need a running GUI application, which this macro creates before the tests start.
// The moc include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(IssuesContentTest)
#include "tst_issuescontent.moc"
