#pragma once

#include "models/AppearanceMode.h"
#include "store/Command.h"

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

// The menu bar's commands: one set of actions, shown in the menu bar of the main window and of every issue
// window, so that a shortcut does the same thing from any of them. The shared commands come from
// CommandTable with their titles, shortcuts and enablement, and run through the store on the action
// targets of the moment they are chosen; a few entries belong to the menu bar alone (the update check,
// quitting, closing a window, the sidebar). Titles, enablement and checks follow the store as it changes.
class AppCommands : public QObject
{
    Q_OBJECT

public:
    // The entries only the menu bar has.
    enum class MenuEntry
    {
        checkForUpdates,
        quit,
        closeWindow,
        sidebar,
    };
    Q_ENUM(MenuEntry)

    // workspace: the main window's split view while it shows one, else none; the sidebar command acts on it.
    AppCommands(AppStore &store, WindowOpener &opener, std::function<MainView *()> workspace,
                QObject *parent = nullptr);

    // Adds the menus "Kestrelux", "Fichier", "Tickets" and "Affichage" to a window's menu bar. The menus are
    // the window's own; their actions are the ones shared here.
    void populate(QMenuBar &bar);

    // The menu entry of a shared command; none for a command the menu bar does not list.
    QAction *action(CommandId id) const { return m_actions.value(id); }
    QAction *action(MenuEntry entry) const { return m_entries.value(entry); }
    // The entry of the appearance picker for that appearance.
    QAction *appearance(AppearanceMode mode) const { return m_appearances.value(mode); }

    // Titles the sidebar's entry after what it would do to the workspace now, and disables it while it can do
    // nothing there (no workspace, or a sidebar giving way to the inspector).
    void syncSidebar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *make(CommandId id);
    QAction *make(MenuEntry entry, const QString &title, const QKeySequence &shortcut = {});
    void makeAppearances();

    void toggleSidebar();

    void syncPhase();
    void syncTitles();
    void syncAppearance();

    AppStore &m_store;
    WindowOpener &m_opener;
    std::function<MainView *()> m_workspace;
    QHash<CommandId, QAction *> m_actions;
    QHash<MenuEntry, QAction *> m_entries;
    QActionGroup *m_appearanceGroup;
    QHash<AppearanceMode, QAction *> m_appearances;
};
