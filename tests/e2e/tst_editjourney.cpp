/*
 * Changes demo issues and window settings with real pointer and key input, and follows each issue
 * change from the store to the demo service. One app serves the whole class, so steps build on
 * each other: a step that switches the view, opens a window or filters the list puts things back
 * before it ends. The helpers find the widgets anew at each call, which keeps them valid after the
 * last step restarts the app. Issues are picked from what the list shows at that moment and not by
 * fixed keys.
 */
#include "app/IssueWindowFrame.h"
#include "app/MainWindow.h"
#include "app/SettingsWindow.h"
#include "services/demo/DemoService.h"
#include "store/AppStore.h"
#include "support/AppUnderTest.h"
#include "support/JourneySteps.h"
#include "support/RealInput.h"
#include "support/StoreHarness.h"
#include "views/issues/BoardColumn.h"
#include "views/issues/BoardView.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueListView.h"
#include "views/issues/SelectionBar.h"
#include "views/issues/SelectionBarButton.h"
#include "views/palette/CommandPalette.h"
#include "views/palette/PaletteModel.h"
#include "views/settings/AccentSwatch.h"
#include "views/settings/AppearanceSettings.h"
#include "views/settings/SettingsView.h"
#include "views/settings/ThemeTile.h"
#include "views/shell/MainView.h"
#include "views/shell/RootView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSplitter>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <utility>

// Changes made with the pointer in the demo: a context menu, the selection bar, a board drop, an issue's own
// window, then the appearance and the accent from the settings window, and last the window where it was left
// after a restart. Every step is the X server's input.
class EditJourneyTest : public QObject
{
    Q_OBJECT

    RealInput m_input;
    // The pointer stays the same through the restart in the last step; what it gives access to is
    // fetched again after it.
    std::unique_ptr<AppUnderTest> m_app;

    AppStore &store() { return m_app->store(); }
    RootView *root() { return m_app->rootView(); }

    // A fresh search at each call. Do not keep the result across a restart.
    IssueListView *list() { return root()->findChild<IssueListView *>(); }
    IssueListModel *rows() { return qobject_cast<IssueListModel *>(list()->model()); }
    QPoint rowCentre(const QString &key) { return JourneySteps::rowCentre(root(), key); }
    // Blocks until the demo service answers, so a step can compare the saved issue with the
    // store's.
    Issue demoIssue(const QString &key) { return QCoro::waitFor(m_app->demo()->issue(key)); }

private Q_SLOTS:
    void initTestCase()
    {
        m_app = JourneySteps::startInRememberedDemo(m_input);
        QVERIFY(m_app);
    }

    void priorityFromTheContextMenu()
    {
        const QString key = store().flatVisibleKeys().constFirst();
        // A copy, not a reference: the store's issue changes below, and its old priority is still
        // needed for the comparison.
        const Issue before = *store().issue(key);
        QString chosen;
        // There is no break, so the test on an empty title is what keeps the first priority that
        // is not already set.
        for (const OptionItem &option : store().options(PickerKind::priority, {key}))
            if (!option.isSelected && chosen.isEmpty())
                chosen = option.title;
        QVERIFY(!chosen.isEmpty());
        // The two texts are the path through the menu: the submenu first, then the entry in it.
        QVERIFY(m_input.chooseFromMenu(
            [&] { m_input.click(list()->viewport(), rowCentre(key), Qt::RightButton); },
            {u"Priorité"_qs, chosen}));
        QTRY_VERIFY(store().issue(key)->priority &&
                    store().issue(key)->priority->name != before.priority->name);
        // Taken from the list's row before the demo has to have answered, then compared with what
        // was saved.
        const QString shown = rows()->issue(rows()->rowOf(key)).priority->name;
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QCOMPARE(demoIssue(key).priority->name, shown);
    }

    void filterTheListByTyping()
    {
        QLineEdit *field = nullptr;
        // Several line edits can exist in the window, so the filter is recognised by its
        // placeholder and by being visible.
        for (QLineEdit *candidate : root()->findChildren<QLineEdit *>())
            if (candidate->placeholderText() == u"Filtrer"_qs && candidate->isVisible())
                field = candidate;
        QVERIFY(field);
        // Kept to prove at the end that clearing the filter brings back the same keys in the same
        // order.
        const QStringList all = store().flatVisibleKeys();
        // A key that no other key contains: the filter keeps it alone.
        QString key;
        // With WEB-1 and WEB-12 in the list, WEB-1 does not qualify, as typing it would keep both;
        // WEB-12 does.
        for (const QString &candidate : all)
            if (key.isEmpty() && std::none_of(all.cbegin(), all.cend(), [&](const QString &other) {
                    return other != candidate && other.contains(candidate);
                }))
                key = candidate;
        QVERIFY(!key.isEmpty());
        m_input.click(field);
        QTRY_VERIFY(field->hasFocus());
        m_input.type(key);
        QTRY_COMPARE(store().filterText(), key);
        QTRY_COMPARE(store().flatVisibleKeys(), QStringList{key});
        QTRY_COMPARE(rows()->rowOf(key) >= 0, true);
        // Emptied by keys, as a user would do it, so the change goes through the field's own
        // signals.
        m_input.press(Qt::CTRL | Qt::Key_A);
        m_input.press(Qt::Key_Backspace);
        QTRY_COMPARE(store().filterText(), QString());
        QTRY_COMPARE(store().flatVisibleKeys(), all);
    }

    void createALabelFromThePicker()
    {
        const QString key = store().flatVisibleKeys().constFirst();
        m_input.click(list()->viewport(), rowCentre(key));
        // The label key acts on the focused issue, so the focus must have arrived before it is
        // pressed.
        QTRY_COMPARE(store().focusedKey(), std::optional(key));
        m_input.press(Qt::Key_L);
        QTRY_VERIFY(root()->commandPalette());
        auto *palette = qobject_cast<CommandPalette *>(root()->commandPalette());
        QTRY_VERIFY(palette->field()->hasFocus());
        m_input.type(u"client-vip"_qs);
        // One row only: no existing label matches the text, so the offer to create it stands alone
        // and Return takes it.
        QTRY_COMPARE(palette->model().rows().size(), qsizetype(1));
        QCOMPARE(palette->model().rows().first().title, u"Créer l'étiquette « client-vip »"_qs);
        m_input.press(Qt::Key_Return);
        // The store shows the label while the picker is still open; the demo is asked only after
        // the store is idle.
        QTRY_VERIFY(store().issue(key)->labels.contains(u"client-vip"_qs));
        // The picker stays open for more labels, its field cleared for the next one; opened by its key, it
        // closes with one Escape.
        QTRY_COMPARE(palette->field()->text(), QString());
        QCOMPARE(store().palette(), std::optional(PaletteMode::picker(PickerKind::labels, {key})));
        m_input.press(Qt::Key_Escape);
        QTRY_VERIFY(!store().palette());
        QTRY_VERIFY(!root()->commandPalette());
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QVERIFY(demoIssue(key).labels.contains(u"client-vip"_qs));
    }

    void assignTwoCheckedIssuesFromTheSelectionBar()
    {
        // The second and third visible issues: being neighbours, a single "j" leads from one to
        // the other.
        const QStringList keys = store().flatVisibleKeys().mid(1, 2);
        // A click focuses the first, "x" checks it, "j" goes to the next, "x" checks it too.
        m_input.click(list()->viewport(), rowCentre(keys[0]));
        QTRY_COMPARE(store().focusedKey(), std::optional(keys[0]));
        m_input.press(Qt::Key_X);
        m_input.press(Qt::Key_J);
        QTRY_COMPARE(store().focusedKey(), std::optional(keys[1]));
        m_input.press(Qt::Key_X);
        // The set ignores the order of checking and fails on a key too many as well as on one
        // missing.
        QTRY_COMPARE(store().checked(), (std::set<QString>(keys.cbegin(), keys.cend())));
        auto *bar = root()->findChild<SelectionBar *>();
        QVERIFY(bar);
        QTRY_VERIFY(bar->isVisible());
        SelectionBarButton *assign = nullptr;
        // Chosen by title, so a new button in the bar does not shift the one that is clicked.
        for (SelectionBarButton *button : bar->actionButtons())
            if (button->title() == u"Assigner"_qs)
                assign = button;
        QVERIFY(assign);
        QTRY_VERIFY(assign->isVisible());
        m_input.click(assign);
        QTRY_VERIFY(root()->commandPalette());
        auto *palette = qobject_cast<CommandPalette *>(root()->commandPalette());
        QTRY_VERIFY(palette->field()->hasFocus());
        // The first person who is not yet everyone's assignee, reached with the arrows.
        const QList<OptionItem> people = palette->model().rows();
        // Counts the rows to pass over. If rows 0 and 1 are "Non assigné" and a person already
        // selected, row ends at 2 and two presses of Down reach it.
        qsizetype row = 0;
        while (row < people.size() && (people[row].isSelected || people[row].title == u"Non assigné"_qs))
            ++row;
        // Without someone left to assign, people[row] would lie past the end and the arrows would
        // prove nothing.
        QVERIFY(row < people.size());
        for (qsizetype step = 0; step < row; ++step)
            m_input.press(Qt::Key_Down);
        // Return takes the highlighted row, so it is pressed only once all the arrows have been
        // handled.
        QTRY_COMPARE(palette->model().highlighted(), row);
        m_input.press(Qt::Key_Return);
        // Each issue is awaited by itself, as one change covers both.
        for (const QString &key : keys)
            QTRY_VERIFY(store().issue(key)->assignee);
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        for (const QString &key : keys) {
            // Checked before the next line dereferences it; the message names the issue that
            // failed.
            QVERIFY2(demoIssue(key).assignee, qPrintable(key));
            QCOMPARE(demoIssue(key).assignee->name, store().issue(key)->assignee->name);
        }
        // Escape clears the checks, which hides the bar and leaves no selection to the next step.
        m_input.press(Qt::Key_Escape);
        QTRY_VERIFY(store().checked().empty());
        QTRY_VERIFY(!bar->isVisible());
    }

    void dropACardOnAnotherColumnOfTheBoard()
    {
        // "2" shows the board and "1", at the end of the step, the list again, which the following
        // steps click in.
        m_input.press(Qt::Key_2);
        auto *board = root()->findChild<BoardView *>();
        QTRY_VERIFY(board && board->isVisible());
        QTRY_VERIFY(board->columns().size() >= 2);
        // A card of the first column that has cards, onto the next column that stands for a status.
        BoardColumn *from = nullptr;
        // Without a break, the test on a null pointer keeps the first column with cards: an empty
        // one has nothing to drag.
        for (BoardColumn *column : board->columns())
            if (!from && !column->column().issues.isEmpty())
                from = column;
        QVERIFY(from);
        BoardColumn *to = nullptr;
        // A column can stand for something other than a status. Only one of the status kind lets
        // the test read below which status the drop must give.
        for (BoardColumn *column : board->columns())
            if (!to && column != from && std::holds_alternative<IssueGroup::Status>(column->column().kind))
                to = column;
        QVERIFY(to);
        // Copied before the drag, because the drop takes the card out of this column's list.
        const QString key = from->column().issues.at(0).key;
        QListView &cards = from->cards();
        const QPoint start = cards.visualRect(cards.model()->index(0, 0)).center();
        // The start is in the coordinates of the cards' viewport, the end in those of the target
        // column, at the middle of its width and height.
        m_input.drag(cards.viewport(), start, to, QPoint(BoardColumn::width / 2, to->height() / 2));
        // Read from the column and not from its heading, so the check compares the same group key
        // that the issue's status gives.
        const QString target = std::get<IssueGroup::Status>(to->column().kind).status.groupKey();
        QTRY_COMPARE(store().issue(key)->status.groupKey(), target);
        // The store has changed at this point; the board must also have moved the card to the
        // column it was dropped on.
        QTRY_VERIFY(board->columnOf(key) == to);
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QCOMPARE(demoIssue(key).status.groupKey(), target);
        m_input.press(Qt::Key_1);
        QTRY_VERIFY(list()->isVisible());
    }

    void openTheFocusedIssueInItsOwnWindow()
    {
        const QString key = store().flatVisibleKeys().constFirst();
        m_input.click(list()->viewport(), rowCentre(key));
        QTRY_COMPARE(store().focusedKey(), std::optional(key));
        m_input.press(Qt::CTRL | Qt::Key_Return);
        QTRY_VERIFY(m_app->windows().issueWindow(key));
        // Valid only while the window is open: after close the lookup gives null, which is what
        // the step waits for.
        IssueWindowFrame *window = m_app->windows().issueWindow(key);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle().contains(key), true);
        window->close();
        QTRY_VERIFY(!m_app->windows().issueWindow(key));
        // Later steps send their keys to the main window, so it must be active again before this
        // one ends.
        m_app->mainWindow()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_app->mainWindow()));
    }

    void appearanceAndAccentFromTheSettingsWindow()
    {
        m_input.press(Qt::CTRL | Qt::Key_Comma);
        QTRY_VERIFY(m_app->windows().settingsWindow());
        SettingsWindow *settings = m_app->windows().settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        SettingsView &view = settings->view();
        // The buttons are in the order of tabs(), so the position of the name is also that of its
        // button.
        const qsizetype tab = SettingsView::tabs().indexOf(u"appearance"_qs);
        m_input.click(view.tabButtons().at(tab));
        QTRY_COMPARE(view.tab(), u"appearance"_qs);
        auto *appearance = view.findChild<AppearanceSettings *>();
        QVERIFY(appearance);

        // Taken before the switch to dark. The comparison below is between the two looks, so it
        // needs no fixed colour, only a start that is lighter.
        const QColor lightWindow = m_app->mainWindow()->palette().color(QPalette::Window);
        // The tiles follow the order of AppearanceMode, so the enumerator serves as the index.
        m_input.click(appearance->tiles().at(int(AppearanceMode::dark)));
        QTRY_COMPARE(store().appearance(), AppearanceMode::dark);
        QTRY_VERIFY(m_app->mainWindow()->palette().color(QPalette::Window).lightness() <
                    lightWindow.lightness());
        // The choice is also written to the defaults, where the next start can find it.
        QCOMPARE(m_app->defaults().string(u"appearance"_qs), std::optional(u"dark"_qs));

        const auto green = int(AccentChoice::green);
        // As with the tiles, the swatches follow the order of their enumeration.
        m_input.click(appearance->swatches().at(green));
        QTRY_COMPARE(store().accentChoice(), AccentChoice::green);
        QCOMPARE(appearance->accentName().text(), label(AccentChoice::green));
        settings->close();
    }

    // The main window left at a size and place of the user's, its dividers dragged: the application quits,
    // starts again and shows it so, the inspector opening at the width it was dragged to.
    void quitAndStartAgainWhereTheWindowWasLeft()
    {
        const QRect room = m_app->mainWindow()->screen()->availableGeometry();
        // On a screen whose free area starts at 0, 0 this is x 30, y 40, 1400 by 860. The free
        // area must be at least 1430 by 900 to hold it.
        const QRect left(room.left() + 30, room.top() + 40, 1400, 860);
        m_app->mainWindow()->setGeometry(left);
        // The window system applies the geometry in its own time, so it is awaited before anything
        // is clicked or dragged.
        QTRY_COMPARE(m_app->mainWindow()->geometry(), left);
        const QString key = store().flatVisibleKeys().constFirst();
        QVERIFY(JourneySteps::clickRow(m_input, root(), key));
        QTRY_COMPARE(store().focusedKey(), std::optional(key));
        // The keyboard on the issues, as after a click on a row: Return inspects the focused issue.
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        m_input.press(Qt::Key_Return);
        QTRY_COMPARE(store().inspectorKey(), std::optional(key));
        auto *view = qobject_cast<MainView *>(root()->currentPage());
        QVERIFY(view);
        // The handle beside the inspector can be dragged only while the inspector is shown.
        QTRY_VERIFY(view->inspector()->isVisible());
        // Handle 1 lies between the sidebar and the list, handle 2 between the list and the
        // inspector. Moving the first 40 to the right widens the sidebar, moving the second 90 to
        // the left widens the inspector.
        for (const auto &[index, by] : {std::pair{1, 40}, std::pair{2, -90}}) {
            QWidget *handle = view->splitter()->handle(index);
            const QPoint middle = handle->rect().center();
            // Start and end are both given relative to the handle, so the offset is the distance
            // dragged.
            m_input.drag(handle, middle, handle, middle + QPoint(by, 0));
        }
        // Wider than their first widths, where the pointer left them.
        QTRY_VERIFY(view->sidebar()->width() > 250);
        QTRY_VERIFY(view->inspector()->width() > 550);
        // The widths are recorded as they ended up and not computed from the offsets, since the
        // splitter may limit a drag.
        const int sidebar = view->sidebar()->width();
        const int inspector = view->inspector()->width();

        // Widgets found before this line belong to the earlier run; view is therefore assigned
        // again below before it is used.
        QVERIFY(m_app->restart());
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QTRY_COMPARE(m_app->mainWindow()->geometry(), left);
        // The cast gives null until the main page is the current one, so the assignment is
        // repeated with each retry.
        QTRY_VERIFY((view = qobject_cast<MainView *>(root()->currentPage())));
        QTRY_COMPARE(view->sidebar()->width(), sidebar);
        // The inspector starts closed, so its width cannot be compared yet: an issue has to be
        // opened first.
        QVERIFY(!view->inspector()->isVisible());
        QTRY_VERIFY(!store().flatVisibleKeys().isEmpty());
        // Taken from the new run's list, as nothing here relies on the order being the same as
        // before.
        const QString first = store().flatVisibleKeys().constFirst();
        QVERIFY(JourneySteps::clickRow(m_input, root(), first));
        QTRY_COMPARE(store().focusedKey(), std::optional(first));
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        m_input.press(Qt::Key_Return);
        QTRY_COMPARE(store().inspectorKey(), std::optional(first));
        QTRY_VERIFY(view->inspector()->isVisible());
        // No retry here: the inspector must have its width as soon as it shows. The sidebar is
        // compared again because opening the inspector must not take room from it.
        QCOMPARE(view->inspector()->width(), inspector);
        QCOMPARE(view->sidebar()->width(), sidebar);
    }
};

QTEST_MAIN(EditJourneyTest)
#include "tst_editjourney.moc"
