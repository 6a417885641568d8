/*
 * Checks the issue filters through the two widgets that show them, the menu that sets them and the
 * bar of chips that removes them. Both work on one `AppStore`: a menu row or a chip changes the
 * store's filters, and the tests read the result back from the store and from the widgets. The
 * menu fills itself on `aboutToShow`, so the tests emit that signal instead of opening it, and
 * look rows up again after each emission. The wording of chips is tested apart, through the static
 * `ActiveFiltersBar::chips`.
 */
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "views/issues/ActiveFilterChip.h"
#include "views/issues/ActiveFiltersBar.h"
#include "views/issues/FilterMenu.h"

#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

using Chip = ActiveFiltersBar::Chip;

// Needed for `QTest::addColumn` and `QFETCH` to carry these types. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(IssueFilters)
Q_DECLARE_METATYPE(QList<ActiveFiltersBar::Chip>)

namespace {

const IssueStatus todo(u"1"_qs, u"To Do"_qs, u"new"_qs);
const IssueStatus inProgress(u"3"_qs, u"In Progress"_qs, u"indeterminate"_qs);
const IssueStatus delivered(u"7"_qs, u"Livré"_qs, u"done"_qs);

// The initials tell code point order from alphabetical order: "Z" (U+005A) comes before "a"
// (U+0061), and "È" (U+00C8) after both.
const JiraUser zoe{u"u-zoe"_qs, u"Zoé"_qs, std::nullopt, std::nullopt};
const JiraUser adam{u"u-adam"_qs, u"adam"_qs, std::nullopt, std::nullopt};
const JiraUser eve{u"u-eve"_qs, u"Ève"_qs, std::nullopt, std::nullopt};

Issue issue(int number, const IssueStatus &status, std::optional<JiraUser> assignee = std::nullopt,
            QStringList labels = {}, std::optional<QString> type = std::nullopt)
{
    // Number 1 gives the key `WEB-1` and the id `id-WEB-1`. The update time is fixed, so no result
    // depends on the clock.
    Issue made;
    made.key = u"WEB-"_qs + QString::number(number);
    made.id = u"id-"_qs + made.key;
    made.summary = u"Ticket "_qs + QString::number(number);
    made.projectKey = u"WEB"_qs;
    made.status = status;
    made.assignee = std::move(assignee);
    made.labels = std::move(labels);
    if (type)
        made.type = IssueType{u"t-"_qs + *type, *type};
    made.updated = QDateTime(QDate(2025, 3, 1), QTime(8, 30), Qt::UTC);
    return made;
}

// The fields go by position: to filter on a later one, pass `{}` for those before it.
IssueFilters filtersOf(QSet<QString> statuses, QSet<PriorityLevel> priorities = {},
                       QSet<QString> assignees = {}, QSet<QString> labels = {}, QSet<QString> types = {})
{
    return IssueFilters{std::move(statuses), std::move(priorities), std::move(assignees), std::move(labels),
                        std::move(types)};
}

QMenu *submenu(QMenu &menu, const QString &title)
{
    // Looks only at direct entries that open a menu, so a plain row with the same title is passed
    // over. Null when there is none.
    for (QAction *action : menu.actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

QStringList titles(const QMenu &menu)
{
    QStringList texts;
    // A separator has no text of its own, so a dash stands for it and its place can be compared
    // like that of any row.
    for (QAction *action : menu.actions())
        texts.append(action->isSeparator() ? u"—"_qs : action->text());
    return texts;
}

QAction *row(QMenu &menu, const QString &text)
{
    // The text must match exactly as the action holds it, doubled ampersands included. Null when
    // no row has it.
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class ActiveFiltersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chips_nameTheFilteredValues_data()
    {
        QTest::addColumn<IssueFilters>("filters");
        QTest::addColumn<QList<Chip>>("chips");

        QTest::newRow("nothing filtered") << IssueFilters() << QList<Chip>();
        // The sets keep no order of their own, so the order must come from the statuses on offer:
        // "À faire" comes first although "Livré" is written first here.
        QTest::newRow("known statuses in the offered order")
            << filtersOf({delivered.groupKey(), todo.groupKey()})
            << QList<Chip>{{u"status"_qs, u"Statut"_qs, u"À faire, Livré"_qs}};
        // Neither key belongs to an offered status, so there is no name to show and the chip gives
        // their number, 2.
        QTest::newRow("statuses no longer offered are counted")
            << filtersOf({u"review"_qs, u"blocked"_qs}) << QList<Chip>{{u"status"_qs, u"Statut"_qs, u"2"_qs}};
        // One name is enough to drop the count: the chip reads "En cours" and says nothing of the
        // second status.
        QTest::newRow("an offered status hides the unknown one")
            << filtersOf({u"inprogress"_qs, u"blocked"_qs})
            << QList<Chip>{{u"status"_qs, u"Statut"_qs, u"En cours"_qs}};
        QTest::newRow("priorities from the most urgent")
            << filtersOf({}, {PriorityLevel::low, PriorityLevel::none, PriorityLevel::urgent})
            << QList<Chip>{{u"priority"_qs, u"Priorité"_qs, u"Urgente, Basse, Aucune priorité"_qs}};
        // Sorting goes by the names shown and not by the ids: the unknown `u-gone` becomes "?"
        // (U+003F) and so comes before "Non assigné".
        QTest::newRow("assignees by code point, unassigned and unknown included")
            << filtersOf({}, {},
                         {u"u-zoe"_qs, IssueFilters::unassigned(), u"u-adam"_qs, u"u-gone"_qs, u"u-eve"_qs})
            << QList<Chip>{{u"assignee"_qs, u"Assigné"_qs, u"?, Non assigné, Zoé, adam, Ève"_qs}};
        // Labels and types are shown as they are filtered, with no list of offered values to
        // match. "Écran" comes last because "É" (U+00C9) lies beyond the plain letters.
        QTest::newRow("labels and types by code point")
            << filtersOf({}, {}, {}, {u"ux"_qs, u"Zeta"_qs, u"alpha"_qs, u"Écran"_qs},
                         {u"Tâche"_qs, u"Bug"_qs})
            << QList<Chip>{{u"labels"_qs, u"Étiquette"_qs, u"Zeta, alpha, ux, Écran"_qs},
                           {u"types"_qs, u"Type"_qs, u"Bug, Tâche"_qs}};
        QTest::newRow("every field, in field order")
            << filtersOf({u"todo"_qs}, {PriorityLevel::high}, {u"u-eve"_qs}, {u"web"_qs}, {u"Bug"_qs})
            << QList<Chip>{{u"status"_qs, u"Statut"_qs, u"À faire"_qs},
                           {u"priority"_qs, u"Priorité"_qs, u"Haute"_qs},
                           {u"assignee"_qs, u"Assigné"_qs, u"Ève"_qs},
                           {u"labels"_qs, u"Étiquette"_qs, u"web"_qs},
                           {u"types"_qs, u"Type"_qs, u"Bug"_qs}};
    }

    void chips_nameTheFilteredValues()
    {
        QFETCH(IssueFilters, filters);
        QFETCH(QList<Chip>, chips);
        // The statuses stand in the order in which chips should name them. "review", "blocked" and
        // `u-gone` are missing on purpose, for the rows about values no longer offered.
        const ActiveFiltersBar::Available available{{todo, inProgress, delivered}, {adam, eve, zoe}};
        QCOMPARE(ActiveFiltersBar::chips(filters, available), chips);
    }

    void menu_rowsToggleTheirValueInTheStore_data()
    {
        QTest::addColumn<QString>("submenu");
        QTest::addColumn<QString>("row");
        QTest::addColumn<IssueFilters>("filtered");

        QTest::newRow("status") << u"Statut"_qs << u"En cours"_qs << filtersOf({u"inprogress"_qs});
        QTest::newRow("priority") << u"Priorité"_qs << u"Aucune priorité"_qs
                                  << filtersOf({}, {PriorityLevel::none});
        QTest::newRow("unassigned") << u"Assigné"_qs << u"Non assigné"_qs
                                    << filtersOf({}, {}, {IssueFilters::unassigned()});
        QTest::newRow("a person") << u"Assigné"_qs << u"Zoé"_qs << filtersOf({}, {}, {u"u-zoe"_qs});
        // In a Qt menu a single & marks a shortcut letter and && shows a real one. The row
        // therefore reads "R&&D" while the filter holds the plain label.
        QTest::newRow("a label, its & shown as written")
            << u"Étiquette"_qs << u"R&&D"_qs << filtersOf({}, {}, {}, {u"R&D"_qs});
        QTest::newRow("a type") << u"Type"_qs << u"Bug"_qs << filtersOf({}, {}, {}, {}, {u"Bug"_qs});
    }

    void menu_rowsToggleTheirValueInTheStore()
    {
        QFETCH(QString, submenu);
        QFETCH(QString, row);
        QFETCH(IssueFilters, filtered);

        StoreHarness harness;
        auto store = harness.makeStore();
        // The rows come from the loaded issues: the first brings Zoé, the label and the type, the
        // second the status "En cours".
        store->setIssues({issue(1, todo, zoe, {u"R&D"_qs}, u"Bug"_qs), issue(2, inProgress)});
        // An earlier choice in another field stays untouched.
        store->setFilters(filtersOf({}, {PriorityLevel::urgent}));
        // The urgent priority is already filtered, so it belongs to the expected result of each
        // row.
        filtered.priorities.insert(PriorityLevel::urgent);
        FilterMenu button(*store);

        // Two passes over the same row: the first trigger adds the value, the second takes it away
        // and leaves just the earlier choice.
        for (const IssueFilters &expected : {filtered, filtersOf({}, {PriorityLevel::urgent})}) {
            Q_EMIT button.menu()->aboutToShow();
            // The fetched column hides the helper of the same name, hence the `::`, here and for
            // `row`.
            QMenu *rows = ::submenu(*button.menu(), submenu);
            QVERIFY(rows);
            QAction *action = ::row(*rows, row);
            QVERIFY2(action, qPrintable(titles(*rows).join(u", "_qs)));
            QVERIFY(action->isCheckable());
            // Read before the trigger: unchecked in the first pass, checked in the second, when
            // the menu has been rebuilt from the changed filters.
            QCOMPARE(action->isChecked(), expected != filtered);
            action->trigger();
            QCOMPARE(store->filters(), expected);
        }
    }

    void menu_offersLabelsTypesAndClearingOnlyWhenThereAreAny()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        FilterMenu button(*store);
        QCOMPARE(FilterMenu::symbolFor(store->filters()), u"line.3.horizontal.decrease"_qs);

        Q_EMIT button.menu()->aboutToShow();
        QCOMPARE(titles(*button.menu()), (QStringList{u"Statut"_qs, u"Priorité"_qs, u"Assigné"_qs}));
        // With no issue loaded the status menu is still there, but empty, whereas labels and types
        // have no submenu at all.
        QVERIFY(submenu(*button.menu(), u"Statut"_qs)->actions().isEmpty());
        QCOMPARE(titles(*submenu(*button.menu(), u"Assigné"_qs)), QStringList{u"Non assigné"_qs});
        QCOMPARE(
            titles(*submenu(*button.menu(), u"Priorité"_qs)),
            (QStringList{u"Urgente"_qs, u"Haute"_qs, u"Moyenne"_qs, u"Basse"_qs, u"Aucune priorité"_qs}));

        store->setIssues({issue(1, todo, eve, {u"web"_qs}, u"Bug"_qs)});
        // No loaded issue has this status, yet it counts as a filter: the symbol is filled and the
        // clearing row appears.
        store->setFilters(filtersOf({u"blocked"_qs}));
        QCOMPARE(FilterMenu::symbolFor(store->filters()), u"line.3.horizontal.decrease.circle.fill"_qs);
        Q_EMIT button.menu()->aboutToShow();
        QCOMPARE(titles(*button.menu()),
                 (QStringList{u"Statut"_qs, u"Priorité"_qs, u"Assigné"_qs, u"Étiquette"_qs, u"Type"_qs,
                              u"—"_qs, u"Effacer les filtres"_qs}));
        // Opening again builds the rows afresh, not on top of the old ones.
        Q_EMIT button.menu()->aboutToShow();
        QCOMPARE(titles(*submenu(*button.menu(), u"Assigné"_qs)),
                 (QStringList{u"Non assigné"_qs, u"Ève"_qs}));

        row(*button.menu(), u"Effacer les filtres"_qs)->trigger();
        QVERIFY(store->filters().isEmpty());
    }

    void bar_chipsRemoveTheirFieldAndClearAllEmptiesEverything()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        store->setIssues({issue(1, todo, eve), issue(2, inProgress, zoe)});
        // Created before the filters are set, so the checks below also show that the bar follows
        // the store's changes.
        ActiveFiltersBar bar(*store);
        store->setFilters(filtersOf({u"todo"_qs}, {PriorityLevel::high}, {u"u-eve"_qs}));

        // The bar itself is never shown in this test, so `isVisible()` would be false for all
        // chips; `isVisibleTo` tells whether a chip would appear with the bar. A hidden chip can
        // still be looked up.
        QVERIFY(!bar.chip(u"labels"_qs)->isVisibleTo(&bar));
        QVERIFY(bar.chip(u"assignee"_qs)->isVisibleTo(&bar));
        QCOMPARE(bar.chip(u"assignee"_qs)->value(), u"Ève"_qs);

        bar.chip(u"priority"_qs)->click();
        // A click clears the chip's whole field and leaves the other two as they were.
        QCOMPARE(store->filters(), filtersOf({u"todo"_qs}, {}, {u"u-eve"_qs}));
        QVERIFY(!bar.chip(u"priority"_qs)->isVisibleTo(&bar));
        QVERIFY(bar.chip(u"status"_qs)->isVisibleTo(&bar));

        // A person who leaves the loaded issues still filters, named "?".
        store->setIssues({issue(2, inProgress, zoe)});
        QCOMPARE(bar.chip(u"assignee"_qs)->value(), u"?"_qs);
        // "À faire" left with its only issue, so the filter that remains is shown as a count of
        // one.
        QCOMPARE(bar.chip(u"status"_qs)->value(), u"1"_qs);

        bar.clearAllButton().click();
        QVERIFY(store->filters().isEmpty());
    }

    void bar_verticalWheelScrollsSideways()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        ActiveFiltersBar bar(*store);
        store->setFilters(filtersOf({}, {}, {}, {u"une étiquette assez longue"_qs, u"une autre étiquette"_qs},
                                    {u"Bug"_qs, u"Story"_qs, u"Tâche"_qs}));
        // Narrower than the chips need, so that there is something to scroll.
        bar.resize(160, bar.height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // A precondition: with a range of 0, the bar could not move whatever the wheel did.
        QVERIFY(bar.horizontalScrollBar()->maximum() > 0);
        QCOMPARE(bar.horizontalScrollBar()->value(), 0);

        const QPointF at(20, 10);
        // One notch downwards: the angle is given in eighths of a degree, so 120 is 15 degrees,
        // and the horizontal part is 0. Any sideways movement must therefore come from the bar
        // turning the direction.
        QWheelEvent wheel(at, bar.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Sent to the viewport, where a scroll area receives its wheel events.
        QApplication::sendEvent(bar.viewport(), &wheel);
        QVERIFY(bar.horizontalScrollBar()->value() > 0);
        QCOMPARE(bar.verticalScrollBar()->value(), 0);
    }
};

// Supplies `main()` with the application object that widgets need. The `.moc` file is included
// below because the `Q_OBJECT` class is declared in a source file and not in a header.
QTEST_MAIN(ActiveFiltersTest)
#include "tst_activefilters.moc"
