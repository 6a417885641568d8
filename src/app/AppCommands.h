#pragma once

#include "models/AppearanceMode.h"

#include <QCoroTask>
#include <QHash>
#include <QKeySequence>
#include <QObject>

#include <functional>

class AppStore;
class MainView;
class QAction;
class QActionGroup;
class QMenuBar;
class WindowOpener;

// The application's commands: one set of actions, shown in the menu bar of the main window and of every issue
// window, so that a shortcut does the same thing from any of them. Each command calls a store operation (or
// opens a window); the only choice made here is, for the pickers, the toast shown when nothing is targeted.
// Titles, enablement and checks follow the store as it changes.
class AppCommands : public QObject
{
    Q_OBJECT

public:
    enum class Command
    {
        checkForUpdates,
        settings,
        quit,
        newIssue,
        closeWindow,
        palette,
        reload,
        changeStatus,
        changePriority,
        assignTo,
        assignToMe,
        labels,
        copyKey,
        copyBranch,
        copyLink,
        openInBrowser,
        showList,
        showBoard,
        preview,
        sidebar,
    };
    Q_ENUM(Command)

    // workspace: the main window's split view while it shows one, else none; the sidebar command acts on it.
    AppCommands(AppStore &store, WindowOpener &opener, std::function<MainView *()> workspace,
                QObject *parent = nullptr);

    // Adds the menus "Kestrelux", "Fichier", "Tickets" and "Affichage" to a window's menu bar. The menus are
    // the window's own; their actions are the ones shared here.
    void populate(QMenuBar &bar);

    QAction *action(Command command) const { return m_actions.value(command); }
    // The entry of the appearance picker for that appearance.
    QAction *appearance(AppearanceMode mode) const { return m_appearances.value(mode); }

private:
    QAction *make(Command command, const QString &title, const QKeySequence &shortcut = {});
    void makeAppearances();

    void assignToMe();
    void toggleSidebar();
    QCoro::Task<> reload();

    void syncPhase();
    void syncPreview();
    void syncAppearance();
    void syncSidebar();

    AppStore &m_store;
    WindowOpener &m_opener;
    std::function<MainView *()> m_workspace;
    QHash<Command, QAction *> m_actions;
    QActionGroup *m_appearanceGroup;
    QHash<AppearanceMode, QAction *> m_appearances;
};
