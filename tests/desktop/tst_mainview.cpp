/*
 * Checks the workspace of the main window from the outside: which keys change the store, and how
 * the sidebar and inspector columns take, keep and report their widths. The key tests put the
 * focus on one widget of the Windows fixture, send a key to the native window, then look at the
 * checked set, the inspected key and the windows asked for. The column tests open the inspector
 * through the store and read the widths back from the view. Deferred deletions are flushed by hand
 * where a replaced widget has to be gone before the next step.
 */
#include "store/AppStore.h"
#include "support/DividerDrag.h"
#include "support/KeyCounter.h"
#include "support/StoreHarness.h"
#include "support/UpdaterFixture.h"
#include "views/WindowOpener.h"
#include "views/shell/MainView.h"
#include "views/shell/RootView.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// The focused issue and the checked one differ, so the effects of the keys can be told apart:
// checking the focused issue gives both keys, clearing the checks gives none.
const QString focused = QStringLiteral("KX-1");
const QString alreadyChecked = QStringLiteral("KX-2");

// The issues the list draws, the focused one among them.
QList<Issue> listedIssues()
{
    QList<Issue> issues;
    for (const QString &key : {focused, alreadyChecked}) {
        Issue issue;
        issue.id = key;
        issue.key = key;
        issue.summary = QStringLiteral("Ticket ") + key;
        issue.projectKey = QStringLiteral("KX");
        issues.append(issue);
    }
    return issues;
}

// Stands in for the real window opener and notes the keys it is asked to open, in order. A list
// keeps repeats, so an issue opened twice by one key would show.
class RecordingOpener final : public WindowOpener
{
public:
    void openIssueWindow(const QString &key) override { opened.append(key); }
    void showMainWindow() override {}
    void openSettings(const QString &) override {}

    QStringList opened;
};

// What the store's keys can change here, compared before and after a key.
struct Effects
{
    std::set<QString> checked;
    std::optional<QString> inspected;
    QStringList opened;

    // The defaulted comparison takes in each field and also provides !=, so a field added here
    // counts in the before and after check without further code.
    bool operator==(const Effects &) const = default;
};

// The main window holds the workspace and, below it, one widget of each kind the focus can be in; a
// second window stands for an issue window.
struct Windows
{
    // The order of the members matters. The view is built on the store, the opener and the
    // updater, so they come before it, and members are destroyed in reverse: the main window,
    // which by then owns the view, goes before the three of them.
    StoreHarness harness;
    std::unique_ptr<AppStore> store = harness.makeStore();
    RecordingOpener opener;
    TestUpdater updater;
    std::unique_ptr<QWidget> main = std::make_unique<QWidget>();
    // Created without a parent; the constructor adds it to the main window's layout, which makes
    // that window its owner.
    MainView *view = new MainView(*store, opener, updater);
    std::unique_ptr<QWidget> issue = std::make_unique<QWidget>();
    // Looks up the widget for the "focus" column of the test data. The pointers do not own: the
    // widgets belong to the window they are laid out in.
    QHash<QString, QWidget *> focusable;

    Windows()
    {
        auto *column = new QVBoxLayout(main.get());
        column->addWidget(view, 1);
        focusable.insert(QStringLiteral("field"), new QLineEdit);
        focusable.insert(QStringLiteral("editor"), new QPlainTextEdit);
        auto *list = new QListWidget;
        list->addItems({QStringLiteral("un"), QStringLiteral("deux")});
        focusable.insert(QStringLiteral("list"), list);
        focusable.insert(QStringLiteral("spin box"), new QSpinBox);
        focusable.insert(QStringLiteral("button"), new QPushButton(QStringLiteral("Bouton")));
        // The window itself stands for no control: the keyboard on the issues, as after a click on a row.
        focusable.insert(QStringLiteral("window"), main.get());
        // The names are spelled out because "window" must stay out, a widget cannot go into its
        // own layout, and because a QHash has no fixed order to stack the controls in.
        for (const QString &name : {QStringLiteral("field"), QStringLiteral("editor"), QStringLiteral("list"),
                                    QStringLiteral("spin box"), QStringLiteral("button")})
            column->addWidget(focusable.value(name));
        main->resize(1320, 840);
        auto *issueColumn = new QVBoxLayout(issue.get());
        focusable.insert(QStringLiteral("issue window"), new QPushButton(QStringLiteral("Bouton")));
        issueColumn->addWidget(focusable.value(QStringLiteral("issue window")));
        issue->resize(520, 480);

        // The focused issue is drawn: the keys act on it.
        store->setIssues(listedIssues());
        store->setFocusedKey(focused);
        // One issue is checked from the start so that Escape has something to clear. With nothing
        // checked it would change no effect and look like a key that never reached the store.
        store->setChecked({alreadyChecked});
    }

    Effects effects() const { return {store->checked(), store->inspectorKey(), opener.opened}; }
};

// Brings up the window the widget is in and focuses the widget once that window is active, since
// hasFocus() stays false before. For the "window" entry the widget is its own window. Returns
// false if the activation or the focus does not come about.
bool focusIn(QWidget *widget)
{
    QWidget *top = widget->window();
    top->show();
    top->activateWindow();
    if (!QTest::qWaitForWindowActive(top))
        return false;
    widget->setFocus();
    return widget->hasFocus();
}

} // namespace

class MainViewTest : public QObject
{
    Q_OBJECT

    TestUpdater m_updater;

private Q_SLOTS:
    // In a row, reached means two things at once: the key changes one of the Effects, and the
    // focused widget does not get to see it. When it is false, both are the other way round.
    void mainWindowKeysReachTheStoreOnlyWhenNobodyElseOwnsThem_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("palette");
        QTest::addColumn<bool>("creating");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("reached");

        const Qt::KeyboardModifiers none;
        const QString button = QStringLiteral("button");
        const QString list = QStringLiteral("list");
        QTest::newRow("letter, button focused") << button << false << false << int(Qt::Key_X) << none << true;
        // Shift leaves a letter to the store, while Ctrl, Alt and Meta in the rows below turn the
        // same letter away.
        QTest::newRow("letter with Maj")
            << button << false << false << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
        QTest::newRow("letter with Ctrl") << button << false << false << int(Qt::Key_X)
                                          << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
        QTest::newRow("letter with Alt")
            << button << false << false << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::AltModifier) << false;
        QTest::newRow("letter with Meta")
            << button << false << false << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::MetaModifier) << false;
        // A focused button keeps Space (Return presses it: see the key routing's own test).
        QTest::newRow("space, button focused")
            << button << false << false << int(Qt::Key_Space) << none << false;
        // With the focus on the window itself no control claims Space or Return, so the store gets
        // them.
        const QString window = QStringLiteral("window");
        QTest::newRow("space") << window << false << false << int(Qt::Key_Space) << none << true;
        QTest::newRow("return") << window << false << false << int(Qt::Key_Return) << none << true;
        // The keypad's Enter is a key code of its own and comes with KeypadModifier, which must
        // not count as a modifier that turns the key away.
        QTest::newRow("keypad enter") << window << false << false << int(Qt::Key_Enter)
                                      << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
        QTest::newRow("escape") << button << false << false << int(Qt::Key_Escape) << none << true;
        QTest::newRow("escape with Ctrl") << button << false << false << int(Qt::Key_Escape)
                                          << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
        // The effect shows in the opener's list alone: Ctrl+Return changes neither the checks nor
        // the inspected issue.
        QTest::newRow("ctrl+return opens the window") << button << false << false << int(Qt::Key_Return)
                                                      << Qt::KeyboardModifiers(Qt::ControlModifier) << true;

        // Widgets one types in keep their keys, Escape included, even though Escape gets through
        // from a button with or without Ctrl.
        QTest::newRow("letter in a text field")
            << "field" << false << false << int(Qt::Key_X) << none << false;
        QTest::newRow("escape in a text field")
            << "field" << false << false << int(Qt::Key_Escape) << none << false;
        QTest::newRow("letter in a text editor")
            << "editor" << false << false << int(Qt::Key_X) << none << false;
        QTest::newRow("space in a text editor")
            << "editor" << false << false << int(Qt::Key_Space) << none << false;
        QTest::newRow("letter in a spin box")
            << "spin box" << false << false << int(Qt::Key_X) << none << false;

        // A focused list shares the keys: letters, Space and Escape go to the store, while Return,
        // keypad Enter and the arrows stay with the list, Return even with Ctrl.
        QTest::newRow("letter, list focused") << list << false << false << int(Qt::Key_X) << none << true;
        QTest::newRow("space, list focused") << list << false << false << int(Qt::Key_Space) << none << true;
        QTest::newRow("escape, list focused")
            << list << false << false << int(Qt::Key_Escape) << none << true;
        QTest::newRow("return, list focused")
            << list << false << false << int(Qt::Key_Return) << none << false;
        QTest::newRow("keypad enter, list focused") << list << false << false << int(Qt::Key_Enter)
                                                    << Qt::KeyboardModifiers(Qt::KeypadModifier) << false;
        QTest::newRow("ctrl+return, list focused") << list << false << false << int(Qt::Key_Return)
                                                   << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
        QTest::newRow("down, list focused") << list << false << false << int(Qt::Key_Down) << none << false;
        QTest::newRow("up, list focused") << list << false << false << int(Qt::Key_Up) << none << false;

        // An open palette or an issue being created holds back keys that would get through from
        // the same button otherwise, such as X and Escape.
        QTest::newRow("palette open") << button << true << false << int(Qt::Key_X) << none << false;
        QTest::newRow("escape, palette open")
            << button << true << false << int(Qt::Key_Escape) << none << false;
        QTest::newRow("creating") << button << false << true << int(Qt::Key_X) << none << false;
        QTest::newRow("return, creating") << button << false << true << int(Qt::Key_Return) << none << false;

        // An issue window is a top-level window of its own, so the keys pressed there never act on
        // the main window's issues, not even Ctrl+Return.
        QTest::newRow("letter in an issue window")
            << "issue window" << false << false << int(Qt::Key_X) << none << false;
        QTest::newRow("escape in an issue window")
            << "issue window" << false << false << int(Qt::Key_Escape) << none << false;
        QTest::newRow("ctrl+return in an issue window")
            << "issue window" << false << false << int(Qt::Key_Return)
            << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    }
    void mainWindowKeysReachTheStoreOnlyWhenNobodyElseOwnsThem()
    {
        QFETCH(QString, focus);
        QFETCH(bool, palette);
        QFETCH(bool, creating);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, reached);

        Windows windows;
        // Shown even when the focus goes to the issue window. Otherwise a key without effect there
        // could be put down to a hidden workspace.
        windows.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows.main.get()));
        QWidget *target = windows.focusable.value(focus);
        QVERIFY(focusIn(target));
        if (palette)
            windows.store->setPalette(PaletteMode::root());
        if (creating)
            windows.store->setIsCreating(true);
        KeyCounter counter(key);
        target->installEventFilter(&counter);
        const Effects before = windows.effects();

        // Sent to the window the target is in, which for the "issue window" rows is not the main
        // one.
        QTest::keyClick(target->window()->windowHandle(), Qt::Key(key), modifiers);

        const Effects after = windows.effects();
        // For X on the button, the checks go from {KX-2} to {KX-1, KX-2}, so the two snapshots
        // differ and reached has to be true.
        QCOMPARE(after != before, reached);
        // A key the store used goes no further; any other goes on to the focused widget.
        QCOMPARE(counter.presses, reached ? 0 : 1);
        // Effects holds neither of these two states, so they are compared on their own: an Escape
        // that closed the palette would go unnoticed above.
        QCOMPARE(windows.store->palette().has_value(), palette);
        QCOMPARE(windows.store->isCreating(), creating);
    }

    // Gives the exact outcome for a key where the test above only asks whether something changed.
    // The starting point is KX-1 focused, KX-2 checked, nothing inspected and no window opened.
    void eachUsedKeyActsOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<std::set<QString>>("checked");
        QTest::addColumn<std::optional<QString>>("inspected");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("x checks the focused issue")
            << int(Qt::Key_X) << Qt::KeyboardModifiers() << std::set<QString>{focused, alreadyChecked}
            << std::optional<QString>() << QStringList();
        QTest::newRow("space inspects it")
            << int(Qt::Key_Space) << Qt::KeyboardModifiers() << std::set<QString>{alreadyChecked}
            << std::optional<QString>(focused) << QStringList();
        QTest::newRow("escape clears the checks")
            << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << std::set<QString>()
            << std::optional<QString>() << QStringList();
        QTest::newRow("ctrl+return opens its window")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier)
            << std::set<QString>{alreadyChecked} << std::optional<QString>() << QStringList{focused};
    }
    void eachUsedKeyActsOnce()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(std::set<QString>, checked);
        QFETCH(std::optional<QString>, inspected);
        QFETCH(QStringList, opened);
        Windows windows;
        // The focus is on the window and not on a button, because a focused button keeps Space for
        // itself.
        QVERIFY(focusIn(windows.focusable.value(QStringLiteral("window"))));

        QTest::keyClick(windows.main->windowHandle(), Qt::Key(key), modifiers);

        QCOMPARE(windows.store->checked(), checked);
        QCOMPARE(windows.store->inspectorKey(), inspected);
        QCOMPARE(windows.opener.opened, opened);
    }

    void ctrlReturnOpensTheInspectedIssueWhenNoneIsFocused()
    {
        Windows windows;
        windows.store->setFocusedKey(std::nullopt);
        // KX-7 is not among the listed issues, so the key that gets opened can come only from the
        // inspector.
        windows.store->setInspectorKey(QStringLiteral("KX-7"));
        QVERIFY(focusIn(windows.focusable.value(QStringLiteral("button"))));

        QTest::keyClick(windows.main->windowHandle(), Qt::Key_Return, Qt::ControlModifier);

        QCOMPARE(windows.opener.opened, QStringList{QStringLiteral("KX-7")});
    }

    // Covers a workspace hidden before its window is first shown, then shown, then hidden again.
    // Showing the window in focusIn() does not bring back a child that was hidden explicitly.
    void keysReachTheStoreOnlyWhileTheWorkspaceIsShown()
    {
        Windows windows;
        windows.view->hide();
        QVERIFY(focusIn(windows.focusable.value(QStringLiteral("button"))));
        const std::set<QString> before = windows.store->checked();

        QTest::keyClick(windows.main->windowHandle(), Qt::Key_X);
        QCOMPARE(windows.store->checked(), before);

        windows.view->show();
        QTest::keyClick(windows.main->windowHandle(), Qt::Key_X);
        QVERIFY(windows.store->checked().contains(focused));

        windows.view->hide();
        QTest::keyClick(windows.main->windowHandle(), Qt::Key_X);
        // KX-1 is still checked from the step before, so an X that got through and toggled it
        // would show here.
        QVERIFY(windows.store->checked().contains(focused));
    }

    // Uses a RootView with its own store instead of the Windows fixture, because the root is what
    // holds the workspace as its current page.
    void afterAnAccentChangeTheWorkspaceStillActsOncePerKey()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        RecordingOpener opener;
        RootView root(*store, opener, m_updater);
        root.resize(1320, 840);
        // The workspace shows as soon as the demo starts; its loads stay held by the scripted backend.
        store->startDemo();
        QVERIFY(qobject_cast<MainView *>(root.currentPage()));
        root.show();
        root.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&root));
        // Picks whichever of the two accents is not in use, so that there is a real change: indigo
        // becomes orange, anything else becomes indigo.
        store->setAccentChoice(store->accentChoice() == AccentChoice::indigo ? AccentChoice::orange
                                                                             : AccentChoice::indigo);
        // Carries out pending deleteLater() calls, so that a widget discarded by the change is
        // gone before the key is sent.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        store->setIssues(listedIssues());
        store->setFocusedKey(focused);

        QTest::keyClick(root.windowHandle(), Qt::Key_X);

        // Nothing was checked beforehand in this store, so one action on the focused issue leaves
        // exactly KX-1.
        QCOMPARE(store->checked(), std::set<QString>{focused});
    }

    // The sidebar starts at 240 within 210 to 320, the inspector at 500 within 380 to 780. In a
    // window 1320 wide both fit with room left for the list, so opening the inspector must not
    // narrow the sidebar.
    void theColumnsTakeTheirIdealWidths()
    {
        Windows windows;
        windows.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows.main.get()));
        QCOMPARE(windows.view->sidebar()->width(), 240);
        QCOMPARE(windows.view->sidebar()->minimumWidth(), 210);
        QCOMPARE(windows.view->sidebar()->maximumWidth(), 320);
        QVERIFY(windows.view->inspector()->isHidden());

        windows.store->setInspectorKey(focused);

        QVERIFY(windows.view->inspector()->isVisible());
        QCOMPARE(windows.view->inspector()->width(), 500);
        QCOMPARE(windows.view->inspector()->minimumWidth(), 380);
        QCOMPARE(windows.view->inspector()->maximumWidth(), 780);
        QCOMPARE(windows.view->sidebar()->width(), 240);
    }

    // Widths left in an earlier run come back within each column's bounds; the inspector, closed or open when
    // they arrive, shows at its own.
    void theColumnsTakeTheWidthsLeft_withinTheirBounds_data()
    {
        // The pairs are sidebar, then inspector, and each width is held to its own column's
        // bounds: {40, 100} becomes {210, 380}, and {900, 500} becomes {320, 500} with the
        // inspector untouched.
        QTest::addColumn<MainView::ColumnWidths>("left");
        QTest::addColumn<bool>("inspectorOpen");
        QTest::addColumn<MainView::ColumnWidths>("shown");
        QTest::newRow("as left, inspector closed")
            << MainView::ColumnWidths{280, 620} << false << MainView::ColumnWidths{280, 620};
        QTest::newRow("as left, inspector open")
            << MainView::ColumnWidths{300, 420} << true << MainView::ColumnWidths{300, 420};
        QTest::newRow("narrower than the least")
            << MainView::ColumnWidths{40, 100} << false << MainView::ColumnWidths{210, 380};
        QTest::newRow("sidebar wider than its most")
            << MainView::ColumnWidths{900, 500} << true << MainView::ColumnWidths{320, 500};
        QTest::newRow("inspector wider than its most")
            << MainView::ColumnWidths{240, 2000} << false << MainView::ColumnWidths{240, 780};
    }
    void theColumnsTakeTheWidthsLeft_withinTheirBounds()
    {
        QFETCH(MainView::ColumnWidths, left);
        QFETCH(bool, inspectorOpen);
        QFETCH(MainView::ColumnWidths, shown);
        Windows windows;
        // Wide enough that the window itself does not limit the columns: the largest pair, 240 and
        // 780, still leaves close to 580 for the list.
        windows.main->resize(1600, 840);
        windows.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows.main.get()));
        if (inspectorOpen)
            windows.store->setInspectorKey(focused);

        windows.view->setColumnWidths(left);
        // Opens the inspector in the rows where it was closed when the widths arrived. In the
        // others the key is already set and the inspector is already open.
        windows.store->setInspectorKey(focused);

        QCOMPARE(windows.view->sidebar()->width(), shown.sidebar);
        QCOMPARE(windows.view->inspector()->width(), shown.inspector);
        // The view reports the widths it shows, held to the bounds, not the ones it was given.
        QCOMPARE(windows.view->columnWidths(), shown);
    }

    // A divider dragged is where the columns stay: the inspector closed and opened again comes back at the
    // width it was dragged to, and the window's owner hears of the new widths.
    void aDraggedDividerIsWhereTheInspectorReopens()
    {
        Windows windows;
        windows.main->resize(1600, 840);
        windows.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows.main.get()));
        windows.store->setInspectorKey(focused);
        QCOMPARE(windows.view->inspector()->width(), 500);
        // Created after the inspector opened, so what it records comes from the two drags.
        QSignalSpy told(windows.view, &MainView::columnWidthsChanged);

        QSplitter *splitter = windows.view->splitter();
        // Handle i of a QSplitter lies just before its widget i. Moving the first divider 30 to
        // the right widens the sidebar from 240 to 270; moving the second 80 to the left widens
        // the inspector from 500 to 580.
        DividerDrag::by(splitter->handle(1), 30);
        DividerDrag::by(splitter->handle(2), -80);

        QCOMPARE(windows.view->sidebar()->width(), 270);
        QCOMPARE(windows.view->inspector()->width(), 580);
        // A drag may report several times on its way, so the number of signals is left open and
        // the last one has to carry the final widths.
        QVERIFY(!told.isEmpty());
        QCOMPARE(told.constLast().constFirst().value<MainView::ColumnWidths>(),
                 (MainView::ColumnWidths{270, 580}));
        windows.store->setShowInspector(false);
        QVERIFY(windows.view->inspector()->isHidden());
        // Inspecting an issue opens the inspector again. It has to come back at the dragged 580,
        // not at the 500 it starts with.
        windows.store->setInspectorKey(alreadyChecked);
        QCOMPARE(windows.view->inspector()->width(), 580);
        QCOMPARE(windows.view->sidebar()->width(), 270);
    }

    void inspectingAnotherIssueMakesAFreshDetail()
    {
        Windows windows;
        windows.main->show();
        QVERIFY(!windows.view->detail());

        windows.store->setInspectorKey(focused);
        // The QPointer turns null when the widget is destroyed, which tells a detail made anew
        // from one that was merely given another issue.
        const QPointer<QWidget> first = windows.view->detail();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QVERIFY(windows.view->inspector()->isAncestorOf(first));

        windows.store->setInspectorKey(alreadyChecked);
        // The old detail is deleted through the event loop, and no loop runs here, so the pending
        // deletion is delivered by hand before the pointer is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QVERIFY(windows.view->detail());
        QVERIFY(windows.view->detail()->isVisible());

        windows.store->setShowInspector(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Closing the inspector also clears the inspected key in the store, not just the column on
        // screen.
        QVERIFY(!windows.store->inspectorKey());
        QVERIFY(!windows.view->detail());
        QVERIFY(windows.view->inspector()->isHidden());
        // Searches the view's children by object name as well, which would find a detail that is
        // still there although detail() no longer returns it.
        QCOMPARE(windows.view->findChildren<QWidget *>(QStringLiteral("detail")).size(), 0);
    }
};

QTEST_MAIN(MainViewTest)
#include "tst_mainview.moc"
