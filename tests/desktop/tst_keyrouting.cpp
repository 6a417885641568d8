#include "store/AppStore.h"
#include "support/KeyCounter.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"
#include "support/UpdaterFixture.h"
#include "views/components/GlassButton.h"
#include "views/components/GlassChip.h"
#include "views/components/SegmentedPicker.h"
#include "views/components/SettingsSwitch.h"
#include "views/detail/AttachmentTile.h"
#include "views/issues/IssueListView.h"
#include "views/issues/IssuesView.h"
#include "views/shell/MainView.h"
#include "views/shell/SidebarView.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

const IssueStatus todo(u"1"_qs, u"À faire"_qs, u"new"_qs);

Issue issueNamed(const QString &key)
{
    Issue issue;
    issue.id = u"id-"_qs + key;
    issue.key = key;
    issue.summary = u"Ticket "_qs + key;
    issue.projectKey = u"KX"_qs;
    issue.status = todo;
    issue.updated = QDateTime(QDate(2025, 3, 1), QTime(8, 30), Qt::UTC);
    return issue;
}

// What the store's keys change, compared before and after a key.
struct Effects
{
    std::optional<QString> focused;
    std::optional<QString> inspected;
    std::set<QString> checked;
    bool paletteOpen = false;
    LayoutMode layout = LayoutMode::list;

    bool operator==(const Effects &) const = default;
};

// The main window: the workspace above one control of each kind the keyboard can be on.
struct MainWindow
{
    StoreHarness harness;
    StoreInSession store{harness};
    RecordingOpener opener;
    TestUpdater updater;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    MainView *view = nullptr;
    QHash<QString, QWidget *> controls;

    MainWindow()
    {
        store.setIssues({issueNamed(u"KX-1"_qs), issueNamed(u"KX-2"_qs), issueNamed(u"KX-3"_qs)});
        view = new MainView(store, opener, updater);
        auto *column = new QVBoxLayout(window.get());
        column->addWidget(view, 1);
        auto *chip = new GlassChip(u"Échéance"_qs, false);
        chip->setContent([](GlassChip::Dismiss) { return new QLabel(u"Panneau"_qs); });
        Attachment file;
        file.id = u"a1"_qs;
        file.filename = u"devis.pdf"_qs;
        file.mimeType = u"application/pdf"_qs;
        controls = {
            {u"text field"_qs, new QLineEdit},
            {u"button"_qs,
             new GlassButton(u"Joindre"_qs, GlassButton::Look::glass, GlassButton::ControlSize::small)},
            {u"chip"_qs, chip},
            {u"switch"_qs, new SettingsSwitch(u"Interrupteur"_qs)},
            {u"tile"_qs, new AttachmentTile(store, nullptr, file, u"KX-1"_qs)},
            {u"segmented control"_qs, new SegmentedPicker(u"Vue"_qs, {u"Liste"_qs, u"Tableau"_qs})},
        };
        for (QWidget *control : std::as_const(controls))
            column->addWidget(control);
        controls.insert(u"list"_qs, &static_cast<IssuesView *>(view->issuesScreen())->list());
        controls.insert(u"sidebar"_qs, static_cast<SidebarView *>(view->sidebar())->list());
        window->resize(1320, 900);
        store.setFocusedKey(u"KX-1"_qs);
        store.setChecked({u"KX-3"_qs});
    }

    Effects effects() const
    {
        return {store.focusedKey(), store.inspectorKey(), store.checked(), store.palette().has_value(),
                store.layout()};
    }

    bool focus(QWidget *control, Qt::FocusReason reason = Qt::TabFocusReason)
    {
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            return false;
        control->setFocus(reason);
        return control->hasFocus();
    }
};

} // namespace

// Who answers a key of the main window, by the kind of control the keyboard is on: the control itself, or
// the store's list keys.
class KeyRoutingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachKeyGoesToTheControlOrToTheList_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        // "control" or "store".
        QTest::addColumn<QString>("handler");

        const QList<std::pair<const char *, int>> keys{{"space", Qt::Key_Space}, {"return", Qt::Key_Return},
                                                       {"j", Qt::Key_J},         {"s", Qt::Key_S},
                                                       {"2", Qt::Key_2},         {"escape", Qt::Key_Escape}};
        for (const auto &[name, key] : keys) {
            const bool activation = key == Qt::Key_Space || key == Qt::Key_Return;
            QTest::addRow("text field, %s", name) << u"text field"_qs << key << u"control"_qs;
            // The issue list, on its rows, leaves every key to the store, Space and Return included.
            QTest::addRow("list, %s", name) << u"list"_qs << key << u"store"_qs;
            for (const char *kind : {"button", "chip", "switch", "tile", "segmented control"})
                QTest::addRow("%s, %s", kind, name)
                    << QString::fromUtf8(kind) << key << (activation ? u"control"_qs : u"store"_qs);
        }
        // A group keeps its arrows; a lone control leaves them to the list.
        QTest::newRow("segmented control, down")
            << u"segmented control"_qs << int(Qt::Key_Down) << u"control"_qs;
        QTest::newRow("button, down") << u"button"_qs << int(Qt::Key_Down) << u"store"_qs;
        QTest::newRow("sidebar, space") << u"sidebar"_qs << int(Qt::Key_Space) << u"store"_qs;
        QTest::newRow("sidebar, j") << u"sidebar"_qs << int(Qt::Key_J) << u"store"_qs;
    }
    void eachKeyGoesToTheControlOrToTheList()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, handler);
        MainWindow main;
        QWidget *control = main.controls.value(focus);
        // The list on its rows, where a list key leaves it (Tab lands on its first header's button).
        QVERIFY(main.focus(control, focus == u"list" ? Qt::OtherFocusReason : Qt::TabFocusReason));
        KeyCounter counter(key);
        control->installEventFilter(&counter);
        auto *button = qobject_cast<QAbstractButton *>(control);
        std::unique_ptr<QSignalSpy> clicks;
        if (button)
            clicks = std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked);
        const Effects before = main.effects();

        QTest::keyClick(main.window->windowHandle(), Qt::Key(key));

        if (handler == u"store") {
            QVERIFY(main.effects() != before);
            QCOMPARE(counter.presses, 0);
            if (clicks)
                QCOMPARE(clicks->count(), 0);
            return;
        }
        QCOMPARE(main.effects(), before);
        // A button is pressed by Space and Return alike; any other control is handed the key.
        if (button && (key == Qt::Key_Space || key == Qt::Key_Return))
            QTRY_COMPARE(clicks->count(), 1);
        else
            QCOMPARE(counter.presses, 1);
        if (auto *chip = qobject_cast<GlassChip *>(control))
            chip->dismiss();
    }

    // After the arrows chose a scope in the sidebar, j moves in the issues and takes the keyboard there:
    // Return then opens the issue, and PageDown no longer changes the scope unseen.
    void afterAScopeTheListKeysActOnTheList()
    {
        MainWindow main;
        QListView *sidebar = static_cast<SidebarView *>(main.view->sidebar())->list();
        QVERIFY(main.focus(sidebar));
        QWindow *window = main.window->windowHandle();
        const IssueScope first = main.store.scope();
        QTest::keyClick(window, Qt::Key_Down);
        const IssueScope chosen = main.store.scope();
        QVERIFY(chosen != first);
        QVERIFY(sidebar->hasFocus());
        // The scope's issues arrive.
        main.store.setIssues({issueNamed(u"KX-4"_qs), issueNamed(u"KX-5"_qs)});

        QTest::keyClick(window, Qt::Key_J);
        QVERIFY(!sidebar->hasFocus());
        const std::optional<QString> focused = main.store.focusedKey();
        QVERIFY(focused);
        QTest::keyClick(window, Qt::Key_PageDown);
        QCOMPARE(main.store.scope(), chosen);
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(main.store.inspectorKey(), focused);
        QCOMPARE(main.store.scope(), chosen);
    }

    // j and k pressed on a control move in the issues and take the keyboard there: the next Return opens the
    // issue they reached, and the control is not pressed.
    void afterJOnAControlReturnOpensTheFocusedIssue_data()
    {
        QTest::addColumn<QString>("focus");
        for (const char *kind : {"button", "chip", "switch", "tile"})
            QTest::newRow(kind) << QString::fromUtf8(kind);
    }
    void afterJOnAControlReturnOpensTheFocusedIssue()
    {
        QFETCH(QString, focus);
        MainWindow main;
        main.store.setInspectorKey(std::nullopt);
        QWidget *control = main.controls.value(focus);
        QVERIFY(main.focus(control));
        KeyCounter counter(Qt::Key_Return);
        control->installEventFilter(&counter);
        auto *button = qobject_cast<QAbstractButton *>(control);
        std::unique_ptr<QSignalSpy> clicks;
        if (button)
            clicks = std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked);
        QWindow *window = main.window->windowHandle();

        QTest::keyClick(window, Qt::Key_J);
        QTest::keyClick(window, Qt::Key_J);

        QCOMPARE(main.store.focusedKey(), std::optional(u"KX-3"_qs));
        QVERIFY(!control->hasFocus());
        QVERIFY(static_cast<IssuesView *>(main.view->issuesScreen())->list().hasFocus());
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(main.store.inspectorKey(), std::optional(u"KX-3"_qs));
        QCOMPARE(counter.presses, 0);
        if (clicks)
            QCOMPARE(clicks->count(), 0);
        if (auto *chip = qobject_cast<GlassChip *>(control))
            chip->dismiss();
    }

    // Tab goes through the list as it is drawn, as a browser goes through links: each group header's toggle
    // and new-issue button, and the rows (the focused one) right after their group's header. Space or Return
    // does what a click does on a header's button, and a list key takes the keyboard back to the rows.
    void tabReachesTheGroupHeadersButtons()
    {
        MainWindow main;
        auto &list =
            static_cast<IssueListView &>(static_cast<IssuesView *>(main.view->issuesScreen())->list());
        const QString group = main.store.groups().constFirst().id;
        // From the filter field above the list, by Tab.
        QVERIFY(main.focus(&static_cast<IssuesView *>(main.view->issuesScreen())->searchField()));
        QWindow *window = main.window->windowHandle();
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(list.hasFocus());
        QCOMPARE(list.headerFocus(), std::optional(IssueListView::HeaderButton{group, false}));
        const QImage ringed = list.viewport()->grab().toImage();
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(main.store.collapsedGroups().contains(group));
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(!main.store.collapsedGroups().contains(group));
        QCOMPARE(main.store.inspectorKey(), std::optional<QString>());

        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(list.headerFocus(), std::optional(IssueListView::HeaderButton{group, true}));
        QVERIFY(list.viewport()->grab().toImage() != ringed);
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(main.store.isCreating());
        main.store.setIsCreating(false);

        // On to the rows, where the first issue takes the keyboard when none had it.
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(list.hasFocus());
        QVERIFY(!list.headerFocus());
        QCOMPARE(main.store.focusedKey(), std::optional(u"KX-1"_qs));
        // Backwards to the buttons, then forwards to the rows again; j then moves in the issues.
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(list.headerFocus(), std::optional(IssueListView::HeaderButton{group, true}));
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(list.headerFocus(), std::optional(IssueListView::HeaderButton{group, false}));
        QTest::keyClick(window, Qt::Key_Tab);
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(list.hasFocus());
        QVERIFY(!list.headerFocus());
        QTest::keyClick(window, Qt::Key_J);
        QVERIFY(!list.headerFocus());
        QCOMPARE(main.store.focusedKey(), std::optional(u"KX-2"_qs));

        // Past the rows, the last stop, the keyboard leaves the list.
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(!list.hasFocus());
    }

    // The list takes the keyboard, its focused row ringed; a scope without an issue keeps it: the keyboard
    // never rests on nothing.
    void returnOnAScopeChoosesItAndHandsTheKeyboardToTheList_data()
    {
        QTest::addColumn<QList<Issue>>("issues");
        QTest::newRow("the scope shown") << QList<Issue>{issueNamed(u"KX-1"_qs), issueNamed(u"KX-2"_qs)};
        QTest::newRow("another scope, the focused issue not in it")
            << QList<Issue>{issueNamed(u"KX-4"_qs), issueNamed(u"KX-5"_qs)};
        QTest::newRow("another scope without an issue") << QList<Issue>();
    }
    void returnOnAScopeChoosesItAndHandsTheKeyboardToTheList()
    {
        QFETCH(QList<Issue>, issues);
        MainWindow main;
        QListView *sidebar = static_cast<SidebarView *>(main.view->sidebar())->list();
        QWidget &list = static_cast<IssuesView *>(main.view->issuesScreen())->list();
        QVERIFY(main.focus(sidebar));
        main.store.setInspectorKey(std::nullopt);
        main.store.setIssues(issues);
        main.store.setFocusedKey(u"KX-1"_qs);

        QTest::keyClick(main.window->windowHandle(), Qt::Key_Return);

        QVERIFY(issues.isEmpty() ? sidebar->hasFocus() : list.hasFocus());
        if (issues.isEmpty())
            return;
        QVERIFY(!main.store.inspectorKey());
        // The next Return is the list's.
        QTest::keyClick(main.window->windowHandle(), Qt::Key_Return);
        QCOMPARE(main.store.inspectorKey(), main.store.focusedKey());
    }

    // Escape empties the filter, then gives the keyboard back to the issues; Down and Return give it back at
    // once, the filter kept.
    void theFilterFieldIsNoDeadEnd_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("filterAfter");
        QTest::addColumn<bool>("keepsTheKeyboard");
        QTest::newRow("escape clears the text") << u"abc"_qs << int(Qt::Key_Escape) << QString() << true;
        QTest::newRow("escape on nothing leaves") << QString() << int(Qt::Key_Escape) << QString() << false;
        QTest::newRow("down leaves") << u"abc"_qs << int(Qt::Key_Down) << u"abc"_qs << false;
        QTest::newRow("return leaves") << u"abc"_qs << int(Qt::Key_Return) << u"abc"_qs << false;
        QTest::newRow("a letter is typed") << u"ab"_qs << int(Qt::Key_C) << u"abc"_qs << true;
    }
    void theFilterFieldIsNoDeadEnd()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, filterAfter);
        QFETCH(bool, keepsTheKeyboard);
        MainWindow main;
        main.store.setChecked({});
        QLineEdit &field = static_cast<IssuesView *>(main.view->issuesScreen())->searchField();
        QVERIFY(main.focus(&field));
        QTest::keyClicks(&field, typed);
        QCOMPARE(main.store.filterText(), typed);
        const std::optional<QString> inspected = main.store.inspectorKey();

        QTest::keyClick(main.window->windowHandle(), Qt::Key(key));

        QCOMPARE(main.store.filterText(), filterAfter);
        QCOMPARE(field.text(), filterAfter);
        QCOMPARE(field.hasFocus(), keepsTheKeyboard);
        // Leaving the field did not run the list's command for the same key.
        QCOMPARE(main.store.inspectorKey(), inspected);
    }
};

QTEST_MAIN(KeyRoutingTest)
#include "tst_keyrouting.moc"
