#pragma once

#include "app/AppCommands.h"
#include "app/IssueWindowFrame.h"
#include "app/MainWindow.h"
#include "app/SettingsWindow.h"
#include "platform/UserDefaults.h"
#include "views/WindowOpener.h"
#include "views/shell/MainView.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

class AppStore;
class Updater;

// Makes and finds the application's windows: one main window, one window per issue key, one settings
// window. Closed windows are gone (they delete themselves) and are made again when asked for; asking for an
// open one brings it forward.
class WindowManager : public QObject, public WindowOpener
{
    Q_OBJECT

public:
    // The defaults keep the settings window's last tab.
    WindowManager(AppStore &store, Updater &updater, UserDefaults defaults, QObject *parent = nullptr);
    ~WindowManager() override;

    void openIssueWindow(const QString &key) override;
    void showMainWindow() override;
    // The named tab, remembered for the next opening; with no tab, the tab last shown ("account" at first).
    void openSettings(const QString &tab = {}) override;

    MainWindow *mainWindow() const { return m_main; }
    IssueWindowFrame *issueWindow(const QString &key) const;
    // The keys of the open issue windows, sorted.
    QStringList issueKeys() const;
    SettingsWindow *settingsWindow() const { return m_settings; }
    // The menu commands of the main window's and every issue window's menu bar.
    AppCommands &commands() { return m_commands; }

private:
    static void bringForward(QWidget *window);
    // The main window's size and place, and its columns' widths, as the user left them, for the next start.
    void saveMainGeometry();
    // A workspace just made takes the columns' widths the user left.
    void followWorkspace(QWidget *page);
    // A new window opens whole on the screen that shows the main window, centred on it, smaller when the
    // screen is.
    void placeOnMainScreen(QWidget *window) const;
    // The main window's split view while it shows one.
    MainView *workspace() const;

    AppStore &m_store;
    Updater &m_updater;
    UserDefaults m_defaults;
    QPointer<MainWindow> m_main;
    // Kept from the last workspace, for the next one this run and the next start.
    std::optional<MainView::ColumnWidths> m_columns;
    QHash<QString, QPointer<IssueWindowFrame>> m_issues;
    QPointer<SettingsWindow> m_settings;
    AppCommands m_commands;
};
