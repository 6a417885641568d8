/*
 * Sends key events to the windows a WindowManager opens, then checks which settings tab shows,
 * whether the window goes away, or which menu pops up. Each test builds its own harness, store and
 * manager in that order, so the manager is destroyed before the store it refers to, while the
 * updater is shared by the whole class. A window is made active before it gets a key, and the key
 * goes to its QWindow rather than to a chosen widget, so Qt's own focus and shortcut handling
 * decides who receives it.
 */
#include "app/IssueWindowFrame.h"
#include "app/MainWindow.h"
#include "app/SettingsWindow.h"
#include "app/WindowManager.h"
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "support/UpdaterFixture.h"
#include "views/settings/SettingsView.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QtTest>

// The desktop's keys of the windows around the workspace: the settings window's tabs and closing, Ctrl+W on
// an issue window, the menu bar opened by F10 with one letter per menu.
class WindowKeysTest : public QObject
{
    Q_OBJECT

    TestUpdater m_updater;

    // Returns false when the window does not become active before Qt's default timeout; callers
    // wrap it in QVERIFY so the test stops before sending keys.
    static bool activate(QWidget *window)
    {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }

private Q_SLOTS:
    void theSettingsTabsFollowTheDesktopsKeys_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("shown");
        const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
        QTest::newRow("ctrl+tab") << u"account"_qs << int(Qt::Key_Tab) << ctrl << u"appearance"_qs;
        QTest::newRow("ctrl+pgdown") << u"appearance"_qs << int(Qt::Key_PageDown) << ctrl << u"shortcuts"_qs;
        QTest::newRow("ctrl+pgup") << u"appearance"_qs << int(Qt::Key_PageUp) << ctrl << u"account"_qs;
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier still set, so the row needs
        // both.
        QTest::newRow("ctrl+maj+tab")
            << u"shortcuts"_qs << int(Qt::Key_Backtab)
            << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << u"appearance"_qs;
        // The tabs form a ring: forward from "updates" comes round to "account", and the next row
        // goes backward from "account" to "updates".
        QTest::newRow("past the last tab") << u"updates"_qs << int(Qt::Key_Tab) << ctrl << u"account"_qs;
        QTest::newRow("before the first tab")
            << u"account"_qs << int(Qt::Key_PageUp) << ctrl << u"updates"_qs;
    }
    void theSettingsTabsFollowTheDesktopsKeys()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, shown);
        StoreHarness harness;
        const auto store = harness.makeStore();
        WindowManager manager(*store, m_updater, harness.defaults());
        manager.openSettings(from);
        SettingsWindow *settings = manager.settingsWindow();
        QVERIFY(activate(settings));

        QTest::keyClick(settings->windowHandle(), Qt::Key(key), modifiers);

        // Compared at once, without polling, so the tab has to change while the key event is being
        // handled.
        QCOMPARE(settings->tab(), shown);
        QVERIFY(settings->findChild<SettingsView *>()->page(shown)->isVisible());
    }

    // Tab reaches the tabs at the one shown, as it reaches a set of radio buttons; the arrows move on.
    void theSettingsTabsTakeTheKeyboard()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        WindowManager manager(*store, m_updater, harness.defaults());
        manager.openSettings(u"account"_qs);
        SettingsWindow *settings = manager.settingsWindow();
        QVERIFY(activate(settings));
        QAbstractButton *account = settings->findChild<SettingsView *>()->tabButtons().at(0);
        // A bit test, so a wider policy such as Qt::StrongFocus passes too.
        QVERIFY(account->focusPolicy() & Qt::TabFocus);
        account->setFocus(Qt::TabFocusReason);

        QTest::keyClick(settings->windowHandle(), Qt::Key_Right);

        QCOMPARE(settings->tab(), u"appearance"_qs);
        // The arrow has to move the keyboard focus along with the selection; otherwise a second
        // arrow would start again from the old tab.
        QVERIFY(settings->findChild<SettingsView *>()->tabButtons().at(1)->hasFocus());
    }

    void secondaryWindowsCloseFromTheKeyboard_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("settings, escape") << u"settings"_qs << int(Qt::Key_Escape) << Qt::KeyboardModifiers();
        QTest::newRow("settings, ctrl+w")
            << u"settings"_qs << int(Qt::Key_W) << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("issue, ctrl+w")
            << u"issue"_qs << int(Qt::Key_W) << Qt::KeyboardModifiers(Qt::ControlModifier);
    }
    void secondaryWindowsCloseFromTheKeyboard()
    {
        QFETCH(QString, window);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        StoreHarness harness;
        const auto store = harness.makeStore();
        WindowManager manager(*store, m_updater, harness.defaults());
        // QPointer turns null if closing deletes the window, so the final check can still read it.
        QPointer<QWidget> shown;
        if (window == u"settings") {
            manager.openSettings();
            shown = manager.settingsWindow();
        } else {
            manager.openIssueWindow(u"KX-1"_qs);
            shown = manager.issueWindow(u"KX-1"_qs);
        }
        QVERIFY(activate(shown));

        QTest::keyClick(shown->windowHandle(), Qt::Key(key), modifiers);

        // Either outcome counts as closed, hidden or deleted. The check polls because a deletion
        // may wait for the event loop.
        QTRY_VERIFY(!shown || !shown->isVisible());
    }

    void eachMenuHasItsOwnLetterAndF10OpensTheFirst()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        WindowManager manager(*store, m_updater, harness.defaults());
        manager.showMainWindow();
        MainWindow *main = manager.mainWindow();
        QVERIFY(activate(main));
        QSet<QChar> letters;
        for (const QAction *menu : main->menuBar()->actions()) {
            // The ampersand marks the letter used with Alt: in "&File" it is at 0 and the letter
            // is "F". A missing marker gives -1, and one at the very end has no letter after it;
            // both fail below.
            const qsizetype at = menu->text().indexOf(u'&');
            QVERIFY2(at >= 0 && at + 1 < menu->text().size(), qPrintable(menu->text()));
            // Lower case makes "F" and "f" count as the same letter, since Alt shortcuts ignore
            // case.
            const QChar letter = menu->text().at(at + 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(menu->text()));
            letters.insert(letter);
        }

        QTest::keyClick(main->windowHandle(), Qt::Key_F10);

        QMenu *open = nullptr;
        // The assignment is evaluated again at each poll, so open stays null until a menu is the
        // active popup.
        QTRY_VERIFY((open = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QCOMPARE(open, main->menuBar()->actions().constFirst()->menu());
        // An open popup holds the keyboard and mouse, so it is closed before the manager and its
        // window are destroyed.
        open->close();
    }
};

QTEST_MAIN(WindowKeysTest)
#include "tst_windowkeys.moc"
