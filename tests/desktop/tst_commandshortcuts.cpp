/*
 * Presses shortcuts in the application's windows and checks which menu command fires and what
 * changes in the store. A Session builds the store and the window manager from one harness, and
 * open() shows one of its windows. Tests that need issues put their own in once the store is idle,
 * and a window is activated before keys are sent to it. The main window and an issue's window
 * share one store, so the effect of a shortcut pressed in either can be read there.
 */
#include "app/AppCommands.h"
#include "app/WindowManager.h"
#include "store/AppStore.h"
#include "store/CommandTable.h"
#include "support/StoreHarness.h"
#include "support/UpdaterFixture.h"
#include "views/shell/MainView.h"
#include "views/shell/RootView.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <map>
#include <memory>

namespace {

Issue issueOf(const QString &key)
{
    Issue issue;
    issue.id = key;
    issue.key = key;
    // The branch name expected from the copy command is built from this: key KX-1 and summary
    // "Ticket KX-1" give "feature/KX-1-ticket-kx-1".
    issue.summary = QStringLiteral("Ticket ") + key;
    issue.projectKey = QStringLiteral("KX");
    return issue;
}

// The application's windows on a real X server, in a demo session on the scripted backend with KX-1
// focused: the main window, and KX-1's own window.
struct Session
{
    // The window manager is declared last and so destroyed first, while the store, updater and
    // defaults it was given still exist.
    StoreHarness harness;
    std::unique_ptr<AppStore> store;
    TestUpdater updater;
    std::unique_ptr<WindowManager> windows;

    explicit Session(bool demo)
    {
        // Has to be set before the store is made. The tests expect `true` to end in the ready
        // phase and `false` in the signed-out one.
        harness.defaults().setBoolean(QStringLiteral("demoMode"), demo);
        store = harness.makeStore();
        windows = std::make_unique<WindowManager>(*store, updater, harness.defaults());
    }

    QWidget *open(const QString &window)
    {
        // "main" stands for the main window; any other text is taken as the key of an issue to
        // open.
        if (window == u"main") {
            windows->showMainWindow();
            return windows->mainWindow();
        }
        windows->openIssueWindow(window);
        return windows->issueWindow(window);
    }
};

// The entry of the window's menu bar for the shared command.
QAction *entryOf(const QWidget &window, CommandId id)
{
    const auto *bar = window.findChild<QMenuBar *>();
    // Without a menu bar the loop runs over an empty list and the result is null. Entries are
    // looked for one level down, not in submenus, and every action of the bar has to have a menu.
    for (QAction *menu : bar ? bar->actions() : QList<QAction *>()) {
        for (QAction *entry : menu->menu()->actions()) {
            if (entry->text() == CommandTable::of(id).menuTitle)
                return entry;
        }
    }
    return nullptr;
}

bool activate(QWidget *window)
{
    // Keys sent to a window that is not active may not set off its shortcuts, so a failure of
    // either wait is reported to the caller.
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

} // namespace

class CommandShortcutsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aShortcutReachesItsCommandFromEveryWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<CommandId>("command");
        QTest::addColumn<QStringList>("copied");

        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
        const QStringList key{"KX-1"};
        const QStringList branch{"feature/KX-1-ticket-kx-1"};
        const QStringList none;
        // Five shortcuts in two windows make ten rows, named like "main: Ctrl+K opens the
        // palette".
        for (const QString &window : {QStringLiteral("main"), QStringLiteral("KX-1")}) {
            const auto row = [&window](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(window + QStringLiteral(": ") + QLatin1String(name)));
            };
            row("Ctrl+. copies the key")
                << window << int(Qt::Key_Period) << ctrl << CommandId::copyKeys << key;
            row("Ctrl+Maj+. copies the branch name")
                << window << int(Qt::Key_Period) << ctrlShift << CommandId::copyBranch << branch;
            row("Ctrl+K opens the palette") << window << int(Qt::Key_K) << ctrl << CommandId::palette << none;
            row("Ctrl+Alt+2 shows the board")
                << window << int(Qt::Key_2) << ctrlAlt << CommandId::showBoard << none;
            row("Ctrl+Alt+I opens the preview")
                << window << int(Qt::Key_I) << ctrlAlt << CommandId::togglePreview << none;
        }
    }
    void aShortcutReachesItsCommandFromEveryWindow()
    {
        QFETCH(QString, window);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(CommandId, command);
        QFETCH(QStringList, copied);
        Session session(true);
        session.open(QStringLiteral("main"));
        // The demo session has to finish loading first, so that it does not replace the issues set
        // below.
        QVERIFY(StoreHarness::waitUntilIdle(*session.store));
        QCOMPARE(session.store->phase(), AppStore::Phase::ready);
        session.store->setIssues({issueOf(QStringLiteral("KX-1")), issueOf(QStringLiteral("KX-2"))});
        session.store->setFocusedKey(QStringLiteral("KX-1"));
        QWidget *target = session.open(window);
        QVERIFY(activate(target));
        // The entries of the window's own menu bar: an issue window's commands on its issue are its own.
        std::map<CommandId, std::unique_ptr<QSignalSpy>> spies;
        // All five commands are watched, not just the expected one, so a key that also sets off
        // another of them fails the test.
        for (const CommandId each : {CommandId::copyKeys, CommandId::copyBranch, CommandId::palette,
                                     CommandId::showBoard, CommandId::togglePreview}) {
            QAction *entry = entryOf(*target, each);
            QVERIFY(entry);
            spies[each] = std::make_unique<QSignalSpy>(entry, &QAction::triggered);
        }

        QTest::keyClick(target->windowHandle(), Qt::Key(key), modifiers);

        // Exactly one trigger for the expected command: a second one fails the test just as none
        // does.
        for (const auto &[each, spy] : spies)
            QCOMPARE(spy->size(), each == command ? 1 : 0);
        // Empty for the commands that copy nothing, so a stray copy is caught too.
        QCOMPARE(session.harness.copied, copied);
    }

    void theEffectsOfTheShortcutsShowInTheStore()
    {
        Session session(true);
        QWidget *main = session.open(QStringLiteral("main"));
        QVERIFY(StoreHarness::waitUntilIdle(*session.store));
        session.store->setIssues({issueOf(QStringLiteral("KX-1"))});
        session.store->setFocusedKey(QStringLiteral("KX-1"));
        QWidget *issue = session.open(QStringLiteral("KX-1"));
        QVERIFY(activate(issue));

        QTest::keyClick(issue->windowHandle(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(session.store->inspectorKey(), QStringLiteral("KX-1"));
        QTest::keyClick(issue->windowHandle(), Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(session.store->layout(), LayoutMode::board);
        QTest::keyClick(issue->windowHandle(), Qt::Key_K, Qt::ControlModifier);
        QVERIFY(session.store->palette());
        // Ctrl+K toggles: the second press closes the palette that the first one opened.
        QTest::keyClick(issue->windowHandle(), Qt::Key_K, Qt::ControlModifier);
        QVERIFY(!session.store->palette());

        // The issue's window was the active one until now, so the main window has to be activated
        // before it gets keys.
        QVERIFY(activate(main));
        auto *workspace = qobject_cast<MainView *>(session.windows->mainWindow()->rootView()->currentPage());
        QVERIFY(workspace);
        QTest::keyClick(main->windowHandle(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!workspace->isSidebarShown());
        QTest::keyClick(main->windowHandle(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(workspace->isSidebarShown());

        // Typing in the search field does not take the palette's shortcut.
        auto *search = workspace->issuesScreen()->findChild<QLineEdit *>();
        QVERIFY(search);
        search->setFocus();
        QVERIFY(search->hasFocus());
        QTest::keyClick(main->windowHandle(), Qt::Key_K, Qt::ControlModifier);
        QVERIFY(session.store->palette());
    }

    void ctrlWClosesTheActiveWindowOnly()
    {
        Session session(true);
        QWidget *main = session.open(QStringLiteral("main"));
        QVERIFY(StoreHarness::waitUntilIdle(*session.store));
        // A QPointer becomes null when its window is deleted, so it does not dangle after Ctrl+W.
        const QPointer<QWidget> issue = session.open(QStringLiteral("KX-1"));
        QVERIFY(activate(issue));

        QTest::keyClick(issue->windowHandle(), Qt::Key_W, Qt::ControlModifier);

        QVERIFY(session.windows->issueKeys().isEmpty());
        QVERIFY(main->isVisible());
    }

    void ctrlNDoesNothingBeforeASessionIsReady()
    {
        Session session(false);
        QWidget *main = session.open(QStringLiteral("main"));
        QVERIFY(StoreHarness::waitUntilIdle(*session.store));
        QCOMPARE(session.store->phase(), AppStore::Phase::signedOut);
        QVERIFY(activate(main));
        // Watches the action itself, so the test shows that the shortcut is stopped before the
        // command runs, not that the command ran and had no effect.
        QSignalSpy triggered(session.windows->commands().action(CommandId::newIssue), &QAction::triggered);

        QTest::keyClick(main->windowHandle(), Qt::Key_N, Qt::ControlModifier);

        QCOMPARE(triggered.size(), 0);
        QVERIFY(!session.store->isCreating());
    }
};

QTEST_MAIN(CommandShortcutsTest)
#include "tst_commandshortcuts.moc"
