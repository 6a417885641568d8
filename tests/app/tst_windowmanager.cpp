#include "app/IssueWindowFrame.h"
#include "app/MainWindow.h"
#include "app/SettingsWindow.h"
#include "app/WindowManager.h"
#include "services/demo/DemoService.h"
#include "store/AppStore.h"
#include "support/DemoWorkspace.h"
#include "support/StoreHarness.h"
#include "support/UpdaterFixture.h"
#include "views/components/FocusRing.h"
#include "views/components/ScreenFit.h"
#include "views/detail/Breadcrumb.h"
#include "views/detail/CommentComposer.h"
#include "views/issues/IssueListView.h"
#include "views/settings/SettingsView.h"
#include "views/shell/DemoBadge.h"
#include "views/shell/MainView.h"
#include "views/shell/RootView.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QtTest>

namespace {

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

std::unique_ptr<AppStore> demoStore(StoreHarness &harness)
{
    harness.defaults().setBoolean(QStringLiteral("demoMode"), true);
    return harness.makeStore();
}

// The demo's main window, from which the settings open.
struct DemoWindows
{
    explicit DemoWindows(Updater &updater)
        : store(demoStore(harness))
        , manager(*store, updater, harness.defaults())
    {
    }

    // The settings window on that tab once active; none when the demo or the window did not come.
    SettingsWindow *openSettings(const QString &tab)
    {
        manager.showMainWindow();
        if (!StoreHarness::waitUntilIdle(*store))
            return nullptr;
        manager.openSettings(tab);
        SettingsWindow *settings = manager.settingsWindow();
        return QTest::qWaitForWindowActive(settings) ? settings : nullptr;
    }

    StoreHarness harness;
    std::unique_ptr<AppStore> store;
    WindowManager manager;
};

// The main window of a user who has not signed in yet, whose demo runs on the demo's own issues.
struct SignedOutWindows
{
    explicit SignedOutWindows(Updater &updater)
        : store(std::make_unique<AppStore>(environment()))
        , manager(*store, updater, harness.defaults())
    {
        manager.showMainWindow();
    }

    StoreEnvironment environment()
    {
        StoreEnvironment made = harness.environment();
        made.makeDemoBackend = [this]() -> std::shared_ptr<IssueService> { return workspace.shared(); };
        return made;
    }

    DemoWorkspace workspace{QDateTime(QDate(2025, 3, 20), QTime(9, 30), QTimeZone("Europe/Paris"))};
    StoreHarness harness;
    std::unique_ptr<AppStore> store;
    WindowManager manager;
};

} // namespace

class WindowManagerTest : public QObject
{
    Q_OBJECT

    TestUpdater m_updater;

private Q_SLOTS:
    void issueWindowsAreOnePerKey_data()
    {
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("windows");
        QTest::newRow("one key") << QStringList{"KX-1"} << QStringList{"KX-1"};
        QTest::newRow("the same key twice") << QStringList{"KX-1", "KX-1"} << QStringList{"KX-1"};
        QTest::newRow("two keys") << QStringList{"KX-2", "KX-1", "KX-2"} << QStringList{"KX-1", "KX-2"};
        QTest::newRow("keys differing in case") << QStringList{"KX-1", "kx-1"} << QStringList{"KX-1", "kx-1"};
        QTest::newRow("an empty key") << QStringList{""} << QStringList{};
    }
    void issueWindowsAreOnePerKey()
    {
        QFETCH(QStringList, opened);
        QFETCH(QStringList, windows);
        StoreHarness harness;
        const auto store = harness.makeStore();
        WindowManager manager(*store, m_updater, harness.defaults());

        QHash<QString, IssueWindowFrame *> first;
        for (const QString &key : opened) {
            manager.openIssueWindow(key);
            if (IssueWindowFrame *window = manager.issueWindow(key))
                first.insert(key, first.value(key, window));
        }

        QCOMPARE(manager.issueKeys(), windows);
        int shown = 0;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<IssueWindowFrame *>(widget) && widget->isVisible())
                ++shown;
        }
        QCOMPARE(shown, windows.size());
        for (const QString &key : windows) {
            IssueWindowFrame *window = manager.issueWindow(key);
            QVERIFY(window);
            // Opening the key again raised the window made first.
            QCOMPARE(window, first.value(key));
            QCOMPARE(window->key(), key);
            // Named by its issue's key (and summary, once the store knows it).
            QVERIFY(window->windowTitle().startsWith(key));
            // 760 by 820, whole on its screen: the offscreen screen is 800 high, so the window is lower
            // there.
            const QRect room = window->screen()->availableGeometry();
            QCOMPARE(window->width(), 760);
            QVERIFY(window->height() <= 820);
            QCOMPARE(window->height() == 820, room.height() >= 820 + 40);
            QVERIFY(room.contains(window->frameGeometry()));
            QCOMPARE(window->minimumSize(), QSize(520, 480));
        }
    }

    // The menu's "Rechercher les mises à jour…" asks the updater for a check of the user's own.
    void theMenuEntryChecksForUpdates()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        TestUpdater updates;
        WindowManager manager(*store, updates, harness.defaults());
        QAction *entry = manager.commands().action(AppCommands::MenuEntry::checkForUpdates);
        QCOMPARE(entry->text(), u"Rechercher les mises à jour…"_qs);
        QVERIFY(entry->isEnabled());

        entry->trigger();

        // With no feed the check fails at once, as one the user asked for does.
        QCOMPARE(updates.updater.state(),
                 UpdaterState::failed(u"Aucun canal de mise à jour configuré (Réglages › Mises à jour)."_qs));

        // A copy run from its build tree is updated by hand: the menu offers no check.
        QTemporaryDir folder;
        Updater byHand(updaterTestConfiguration(folder.path()));
        WindowManager runFromTheBuildTree(*store, byHand, harness.defaults());
        QVERIFY(!runFromTheBuildTree.commands().action(AppCommands::MenuEntry::checkForUpdates)->isEnabled());
    }

    void aClosedIssueWindowLeavesTheRegistry()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        WindowManager manager(*store, m_updater, harness.defaults());
        manager.openIssueWindow(QStringLiteral("KX-1"));
        manager.openIssueWindow(QStringLiteral("KX-2"));
        const QPointer<IssueWindowFrame> closing = manager.issueWindow(QStringLiteral("KX-1"));

        QVERIFY(closing->close());
        QCOMPARE(manager.issueKeys(), QStringList{"KX-2"});
        // Reopened before Qt has deleted the closed one: a new window, not the dying one.
        manager.openIssueWindow(QStringLiteral("KX-1"));
        IssueWindowFrame *reopened = manager.issueWindow(QStringLiteral("KX-1"));
        QVERIFY(reopened != closing.data());
        settle();
        QVERIFY(closing.isNull());
        QCOMPARE(manager.issueWindow(QStringLiteral("KX-1")), reopened);
        QVERIFY(reopened->isVisible());
        QCOMPARE(manager.issueKeys(), (QStringList{"KX-1", "KX-2"}));
    }

    void theMainWindowIsOneAndMadeAgainAfterClosing()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        WindowManager manager(*store, m_updater, harness.defaults());

        manager.showMainWindow();
        const QPointer<MainWindow> first = manager.mainWindow();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QCOMPARE(first->windowTitle(), QStringLiteral("Kestrelux"));
        QCOMPARE(first->size(), QSize(1320, 840));
        QCOMPARE(first->rootView()->minimumSize(), QSize(940, 580));
        manager.showMainWindow();
        QCOMPARE(manager.mainWindow(), first.data());

        first->showMinimized();
        manager.showMainWindow();
        QVERIFY(!first->isMinimized());

        QVERIFY(first->close());
        QVERIFY(!manager.mainWindow());
        settle();
        QVERIFY(first.isNull());
        manager.showMainWindow();
        QVERIFY(manager.mainWindow());
        QVERIFY(manager.mainWindow()->isVisible());
    }

    void theSessionStartsOnceWhateverWindowsOpen()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        WindowManager manager(*store, m_updater, harness.defaults());

        manager.openIssueWindow(QStringLiteral("KX-1"));
        QVERIFY(StoreHarness::waitUntilIdle(*store));
        QCOMPARE(harness.credentials->loads, 1);
        QCOMPARE(store->phase(), AppStore::Phase::signedOut);

        manager.showMainWindow();
        manager.mainWindow()->close();
        settle();
        manager.showMainWindow();
        manager.openIssueWindow(QStringLiteral("KX-2"));
        QVERIFY(StoreHarness::waitUntilIdle(*store));

        QCOMPARE(harness.credentials->loads, 1);
    }

    void aMainWindowShownFirstStartsTheSession()
    {
        StoreHarness harness;
        harness.defaults().setBoolean(QStringLiteral("demoMode"), true);
        const auto store = harness.makeStore();
        WindowManager manager(*store, m_updater, harness.defaults());
        QCOMPARE(store->phase(), AppStore::Phase::launching);

        manager.showMainWindow();
        QVERIFY(StoreHarness::waitUntilIdle(*store));

        QCOMPARE(store->phase(), AppStore::Phase::ready);
        QCOMPARE(harness.demoBackendsMade, 1);
        QCOMPARE(manager.mainWindow()->rootView()->currentPage()->objectName(), QStringLiteral("mainPage"));
    }

    void theSettingsWindowOpensOnTheRememberedTab_data()
    {
        // "close" closes the window between two openings.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shown");
        QTest::newRow("first time") << QStringList{""} << "account";
        QTest::newRow("a named tab") << QStringList{"updates"} << "updates";
        QTest::newRow("the last tab, after closing") << QStringList{"updates", "close", ""} << "updates";
        QTest::newRow("another tab while open") << QStringList{"updates", "account"} << "account";
        QTest::newRow("again while open") << QStringList{"updates", ""} << "updates";
        QTest::newRow("a tab it does not know") << QStringList{"general"} << "account";
    }
    void theSettingsWindowOpensOnTheRememberedTab()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, shown);
        StoreHarness harness;
        const auto store = harness.makeStore();
        WindowManager manager(*store, m_updater, harness.defaults());

        QPointer<SettingsWindow> opened;
        for (const QString &step : steps) {
            if (step == QLatin1String("close")) {
                QVERIFY(manager.settingsWindow()->close());
                QVERIFY(!manager.settingsWindow());
                settle();
                QVERIFY(opened.isNull());
                continue;
            }
            manager.openSettings(step);
            // One settings window: opening it again while open shows the same one.
            QVERIFY(!opened || opened == manager.settingsWindow());
            opened = manager.settingsWindow();
        }

        QVERIFY(opened);
        QVERIFY(opened->isVisible());
        QCOMPARE(opened->tab(), shown);
        QCOMPARE(opened->windowTitle(), QStringLiteral("Réglages"));
    }

    // The settings window opens at 600 × 560, lower on a screen without the room (this test runs again on a
    // small screen), wholly on that screen, and the user may make it larger or smaller. At its first size and
    // at its least, the keyboard reaches every control of the account tab, forwards and backwards, and each
    // is in view when it has the focus; nothing is cut at the side.
    void theSettingsWindowFitsItsScreen_andTheKeyboardReachesEveryAccountControl()
    {
        DemoWindows windows(m_updater);
        auto &[harness, store, manager] = windows;
        SettingsWindow *settings = windows.openSettings(QStringLiteral("account"));
        QVERIFY(settings);
        QVERIFY(store->isDemo());
        const QRect room = settings->screen()->availableGeometry();
        QCOMPARE(settings->screen(), manager.mainWindow()->screen());
        QCOMPARE(settings->size(), SettingsView::windowSize.boundedTo(room.size() - QSize(0, 40)));
        QVERIFY(room.contains(settings->frameGeometry()));

        const QSize larger = settings->size() + QSize(120, 80);
        settings->resize(larger);
        QTRY_COMPARE(settings->size(), larger);
        QVERIFY(settings->minimumHeight() < 400);

        QWidget *page = settings->view().page(QStringLiteral("account"));
        auto *scroll = page->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QWidget *content = scroll->widget();
        QList<QWidget *> controls;
        for (QWidget *widget : content->findChildren<QWidget *>())
            if (widget->isVisibleTo(content) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus))
                controls.append(widget);
        // The form's three fields and the token's help link (its button waits for the fields).
        QVERIFY2(controls.size() >= 4, qPrintable(QString::number(controls.size())));

        for (const QSize &size :
             {SettingsView::windowSize.boundedTo(room.size() - QSize(0, 40)), settings->minimumSize()}) {
            settings->resize(size);
            QTRY_COMPARE(settings->size(), size);
            // The tab scrolls when it does not hold, and only then; nothing is cut at the side.
            QTRY_COMPARE(scroll->verticalScrollBar()->isVisible(),
                         content->height() > scroll->viewport()->height());
            QTRY_COMPARE(content->width(), scroll->viewport()->width());
            for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
                settings->view().tabButtons().constFirst()->setFocus(Qt::TabFocusReason);
                QSet<QWidget *> reached;
                for (int press = 0; press < 3 * controls.size() + 8; ++press) {
                    QTest::keyClick(QApplication::focusWidget(), key,
                                    key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                    QWidget *focus = QApplication::focusWidget();
                    if (!controls.contains(focus))
                        continue;
                    reached.insert(focus);
                    const QRect shown(focus->mapTo(scroll->viewport(), QPoint(0, 0)), focus->size());
                    QVERIFY2(
                        scroll->viewport()->rect().contains(shown),
                        qPrintable(focus->objectName() + QLatin1Char(' ') + QString::number(shown.top())));
                }
                QCOMPARE(reached.size(), controls.size());
            }
        }
    }

    // The main window opens wholly on its screen, at most as large as the room there is (this test runs again
    // on a small screen), and stays there with the inspector open: the sidebar's foot, the issues and the
    // composer are all within it, and choosing to answer the customer widens nothing.
    void theMainWindowFitsItsScreen_withTheInspectorOpen()
    {
        // The demo's own issues.
        SignedOutWindows windows(m_updater);
        const auto &store = windows.store;
        WindowManager &manager = windows.manager;
        MainWindow *main = manager.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QCoro::waitFor(store->startDemo());
        QVERIFY(StoreHarness::waitUntilIdle(*store));
        const QRect room = main->screen()->availableGeometry();
        QCOMPARE(main->size(), QSize(1320, 840).boundedTo(room.size() - QSize(8, 40)));
        QVERIFY(room.contains(main->frameGeometry()));
        // What must be in reach lies within the window.
        const QRect inside = main->rect();
        const auto shown = [&](const QWidget *widget) {
            return widget && widget->isVisible() &&
                   inside.contains(QRect(widget->mapTo(main, QPoint(0, 0)), widget->size()));
        };
        // The sidebar beside the issues where the screen has the room for both (not on 800 × 600, where it
        // gives way to the issues' toolbar), and beside the inspector too on a desktop's screen.
        const bool roomForTwo = room.width() >= 1000;
        const bool roomForThree = room.width() >= 1320;
        auto *sidebar = main->findChild<QWidget *>(QStringLiteral("sidebar"));
        QVERIFY(sidebar);
        QAction *sidebarEntry = manager.commands().action(AppCommands::MenuEntry::sidebar);
        QTRY_COMPARE(shown(main->findChild<DemoBadge *>()), roomForTwo);
        QCOMPARE(sidebarEntry->isEnabled(), roomForTwo);
        QVERIFY(shown(main->findChild<QWidget *>(QStringLiteral("newIssueButton"))));

        // An issue of the demo's service desk, whose composer answers customers, inspected.
        const QString key = QStringLiteral("SUP-41");
        store->setFocusedKey(key);
        store->setInspectorKey(key);
        QTRY_VERIFY_WITH_TIMEOUT(main->findChild<CommentComposer *>(), 10'000);
        CommentComposer *composer = main->findChild<CommentComposer *>();
        QTRY_VERIFY(composer->isVisible());
        QTRY_VERIFY(composer->replyButton()->isVisible());
        const QSize opened = main->size();
        QVERIFY(opened.width() <= room.width() && opened.height() <= room.height());
        // Its frame too: the columns' least widths never ask for more than the room leaves the window, with
        // the longest breadcrumb of the demo's issues too (a project's name, a parent, a type, a key).
        for (const QString &inspected : {u"WEB-202"_qs, key}) {
            store->setFocusedKey(inspected);
            store->setInspectorKey(inspected);
            QTRY_VERIFY(main->findChild<Breadcrumb *>() &&
                        main->findChild<Breadcrumb *>()->keyButton()->text() == inspected);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const int least = main->findChild<MainView *>()->minimumWidth();
            QVERIFY2(least <= ScreenFit::fits(room).width(),
                     qPrintable(inspected + u' ' + QString::number(least)));
            QTRY_VERIFY(room.contains(main->frameGeometry()));
        }
        QTRY_VERIFY((composer = main->findChild<CommentComposer *>()) && composer->key() == key);
        QTRY_VERIFY(composer->replyButton()->isVisible());
        composer->replyButton()->click();
        QTest::qWait(50);
        QCOMPARE(main->size(), opened);

        QVERIFY(shown(composer->sendButton()));
        QVERIFY(shown(main->findChild<QWidget *>(QStringLiteral("issuesScreen"))));
        QVERIFY(shown(main->findChild<QWidget *>(QStringLiteral("newIssueButton"))));
        // Every control on show lies within the window, the inspector's and the issues' alike (the detail
        // scrolls, up and down only), and every field is as tall as it asks.
        const auto within = [&](const QWidget *widget) {
            const QRect place(widget->mapTo(main, QPoint(0, 0)), widget->size());
            return place.left() >= 0 && place.right() < main->width();
        };
        QList<QWidget *> controls;
        for (QWidget *widget : main->findChildren<QWidget *>()) {
            if (widget->isVisible() && widget->window() == main &&
                (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget) ||
                 qobject_cast<QAbstractScrollArea *>(widget)))
                controls.append(widget);
        }
        QVERIFY(controls.contains(composer->sendButton()));
        QVERIFY(controls.contains(main->findChild<QWidget *>(QStringLiteral("newIssueButton"))));
        for (const QWidget *control : std::as_const(controls)) {
            QVERIFY2(within(control),
                     qPrintable(control->objectName() + u' ' + control->metaObject()->className() + u' ' +
                                control->accessibleName()));
            if (const auto *field = qobject_cast<const QLineEdit *>(control))
                QVERIFY(field->height() >= field->sizeHint().height());
        }
        // On a narrow screen the sidebar gives way to the inspector, and comes back once it closes where the
        // screen has the room; meanwhile the menu's entry to show it, which could do nothing, is off.
        QCOMPARE(shown(sidebar), roomForThree);
        QCOMPARE(sidebarEntry->isEnabled(), roomForThree);
        store->setInspectorKey(std::nullopt);
        QTRY_COMPARE(shown(main->findChild<DemoBadge *>()), roomForTwo);
        QCOMPARE(sidebarEntry->isEnabled(), roomForTwo);
        QCOMPARE(sidebarEntry->text(),
                 roomForTwo ? u"Masquer la barre latérale"_qs : u"Afficher la barre latérale"_qs);

        // The creation sheet too fits the screen.
        store->setIsCreating(true);
        QTRY_VERIFY(main->rootView()->creationSheet() && main->rootView()->creationSheet()->isVisible());
        QVERIFY(room.contains(main->rootView()->creationSheet()->frameGeometry()));
        store->setIsCreating(false);
    }

    // The whole road from the keyboard alone, on this screen (the test runs again on small ones): after each
    // step the keyboard is on a control on show that shows it, never on nothing, a hidden control, or a whole
    // panel. The demo is started from the sign-in page, an issue moved to and opened, its status changed, the
    // palette opened and closed, an issue created in another scope, the settings opened and closed.
    void theKeyboardIsAlwaysOnAControlThatShowsIt()
    {
        SignedOutWindows windows(m_updater);
        const auto &store = windows.store;
        WindowManager &manager = windows.manager;
        MainWindow *main = manager.mainWindow();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QTRY_COMPARE(store->phase(), AppStore::Phase::signedOut);
        // Through the window in front, as the desktop delivers a key; with none in front, the main window is
        // brought there first, as a window manager does once a window closes.
        const auto press = [main](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                                  QString text = {}) {
            if (!QApplication::activeWindow()) {
                main->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(main));
            }
            QWidget *front = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                               : QApplication::activeWindow();
            QTest::sendKeyEvent(QTest::Click, front->windowHandle(), Qt::Key(key), text, modifiers);
        };
        // Empty while the keyboard is on a control on show that shows it. A window that closes here can leave
        // no window active (there is no window manager to give the main window the keyboard back): the
        // control is then the one the main window gives the keyboard to once it is in front again.
        const auto whereTheKeyboardIs = [&]() -> QString {
            QWidget *focus = QApplication::activeWindow() ? QApplication::focusWidget() : main->focusWidget();
            if (!focus)
                return u"nothing has the keyboard"_qs;
            const QString name = focus->objectName() + u' ' + focus->metaObject()->className();
            if (!focus->isVisible())
                return u"hidden: "_qs + name;
            const bool field = qobject_cast<QLineEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus);
            // FocusRing::shows() once the window is in front.
            if (!field && !focus->window()->testAttribute(Qt::WA_KeyboardFocusChange))
                return u"no ring: "_qs + name;
            if (const auto *list = qobject_cast<IssueListView *>(focus);
                list && store->focusedKey() && !list->shows(*store->focusedKey()))
                return u"the whole list: "_qs + name;
            return {};
        };

        auto *demo = main->findChild<QAbstractButton *>(u"demo"_qs);
        QVERIFY(demo);
        for (int tab = 0; tab < 12 && !demo->hasFocus(); ++tab)
            press(Qt::Key_Tab);
        QVERIFY(demo->hasFocus());
        press(Qt::Key_Space, Qt::NoModifier, u" "_qs);
        QTRY_COMPARE(store->phase(), AppStore::Phase::ready);
        QVERIFY(StoreHarness::waitUntilIdle(*store));
        QTRY_COMPARE(whereTheKeyboardIs(), QString());

        press(Qt::Key_J, Qt::NoModifier, u"j"_qs);
        QTRY_COMPARE(whereTheKeyboardIs(), QString());
        press(Qt::Key_Return);
        QTRY_VERIFY(store->inspectorKey());
        QVERIFY(StoreHarness::waitUntilIdle(*store));
        QTRY_COMPARE(whereTheKeyboardIs(), QString());

        press(Qt::Key_S, Qt::NoModifier, u"s"_qs);
        QTRY_VERIFY(store->palette());
        press(Qt::Key_2, Qt::NoModifier, u"2"_qs);
        QTRY_VERIFY(!store->palette());
        QVERIFY(StoreHarness::waitUntilIdle(*store));
        QTRY_COMPARE(whereTheKeyboardIs(), QString());

        press(Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(store->palette());
        press(Qt::Key_Escape);
        QTRY_VERIFY(!store->palette());
        QTRY_COMPARE(whereTheKeyboardIs(), QString());

        // Created in a project the scope on screen does not list: the new issue is inspected, not in the
        // list.
        press(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(main->rootView()->creationSheet() && main->rootView()->creationSheet()->isActiveWindow());
        for (const QChar letter : u"Au clavier"_qs)
            press(letter.isUpper() ? Qt::Key(letter.unicode()) : Qt::Key(letter.toUpper().unicode()),
                  letter.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(letter));
        press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!store->isCreating());
        QVERIFY(StoreHarness::waitUntilIdle(*store));
        QTRY_COMPARE(whereTheKeyboardIs(), QString());

        press(Qt::Key_Comma, Qt::ControlModifier);
        QTRY_VERIFY(manager.settingsWindow() && manager.settingsWindow()->isActiveWindow());
        press(Qt::Key_Escape);
        QTRY_VERIFY(!manager.settingsWindow());
        QTRY_COMPARE(whereTheKeyboardIs(), QString());
    }

    // On every tab, Tab from the selected tab goes through each visible control of the page in the order it
    // is drawn, from the top down and each row from the left, then back to the tabs; no stop draws nothing
    // (a page's scroll area is one only where the page holds no control).
    void everySettingsTabIsWalkedInTheOrderItIsDrawn_data()
    {
        QTest::addColumn<QString>("tab");
        for (const QString &tab : SettingsView::tabs())
            QTest::newRow(qPrintable(tab)) << tab;
    }
    void everySettingsTabIsWalkedInTheOrderItIsDrawn()
    {
        QFETCH(QString, tab);
        DemoWindows windows(m_updater);
        SettingsWindow *settings = windows.openSettings(tab);
        QVERIFY(settings);
        QWidget *page = settings->view().page(tab);
        QAbstractButton *selected = settings->view().tabButtons().at(SettingsView::tabs().indexOf(tab));
        selected->setFocus(Qt::TabFocusReason);

        QList<QWidget *> visited;
        for (int press = 0; press < 60; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            if (!focus || !page->isAncestorOf(focus))
                break;
            if (!visited.contains(focus))
                visited.append(focus);
        }
        QVERIFY(!visited.isEmpty());
        // Every control of the page the user can see is reached.
        for (QWidget *widget : page->findChildren<QWidget *>()) {
            if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
                !qobject_cast<QAbstractScrollArea *>(widget))
                QVERIFY2(visited.contains(widget), qPrintable(widget->objectName() + u' ' +
                                                              QString::fromLatin1(widget->metaObject()->className())));
        }
        // From the top down, each row from the left.
        for (qsizetype i = 1; i < visited.size(); ++i) {
            const QRect before(visited.at(i - 1)->mapTo(page, QPoint()), visited.at(i - 1)->size());
            const QRect now(visited.at(i)->mapTo(page, QPoint()), visited.at(i)->size());
            const bool sameRow = now.top() < before.bottom() && before.top() < now.bottom();
            QVERIFY2(sameRow ? now.left() > before.left() : now.top() >= before.top(),
                     qPrintable(visited.at(i)->objectName() + u" after "_qs + visited.at(i - 1)->objectName()));
        }
    }

    // The shortcuts tab holds no control: at the window's least size its page takes the keyboard itself,
    // shows its ring, and scrolls with the arrows, the page keys, Home and End.
    void theShortcutsTabIsReadFromTheKeyboardAtTheLeastSize()
    {
        DemoWindows windows(m_updater);
        SettingsWindow *settings = windows.openSettings(QStringLiteral("shortcuts"));
        QVERIFY(settings);
        settings->resize(settings->minimumSize());
        QTRY_COMPARE(settings->size(), settings->minimumSize());
        auto *scroll = settings->view().page(QStringLiteral("shortcuts"))->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QScrollBar *bar = scroll->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);

        settings->view().tabButtons().constFirst()->setFocus(Qt::TabFocusReason);
        for (int press = 0; press < 8 && !scroll->hasFocus(); ++press)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(scroll->hasFocus());
        QVERIFY(FocusRing::shows(*scroll));

        QCOMPARE(bar->value(), bar->minimum());
        QTest::keyClick(scroll, Qt::Key_Down);
        QVERIFY(bar->value() > bar->minimum());
        QTest::keyClick(scroll, Qt::Key_End);
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(scroll, Qt::Key_Home);
        QCOMPARE(bar->value(), bar->minimum());
        QTest::keyClick(scroll, Qt::Key_PageDown);
        QVERIFY(bar->value() > bar->minimum());
    }

    void noWindowOutlivesTheManager()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        QPointer<QWidget> main;
        QPointer<QWidget> issue;
        QPointer<QWidget> settings;
        {
            WindowManager manager(*store, m_updater, harness.defaults());
            manager.showMainWindow();
            manager.openIssueWindow(QStringLiteral("KX-1"));
            manager.openSettings();
            main = manager.mainWindow();
            issue = manager.issueWindow(QStringLiteral("KX-1"));
            settings = manager.settingsWindow();
        }
        QVERIFY(main.isNull());
        QVERIFY(issue.isNull());
        QVERIFY(settings.isNull());
    }
};

QTEST_MAIN(WindowManagerTest)
#include "tst_windowmanager.moc"
