#pragma once

#include "models/AppearanceMode.h"
#include "store/Command.h"

#include <QHash>
#include <QKeySequence>
#include <QObject>

#include <functional>
#include <optional>

class AppStore;
class MainView;
class QAction;
class QActionGroup;
class QMenuBar;
class WindowOpener;

// The menu bar's commands, shown in the menu bar of the main window and of every issue window. The shared
// commands come from CommandTable with their titles, shortcuts and enablement, and run through the store; a
// few entries belong to the menu bar alone (the update check, quitting, closing a window, the sidebar).
// Titles, enablement and checks follow the store as it changes.
//
// A command is about the window it is chosen in. The commands on issues, and the palette, act in the main
// window on the action targets of the moment they are chosen; each issue window's menu bar has actions of
// its own for them, acting on that window's issue and opening the palette or a picker over that window,
// enabled while the store holds that issue. Every other action is one for all the windows, so that its
// shortcut does the same thing from any of them; no shortcut belongs to two actions of one window.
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

    // Adds the menus "Kestrelux", "Fichier", "Tickets" and "Affichage" to a window's menu bar: the main
    // window's, or with a key the issue window's of that issue. The menus are the window's own; their actions
    // are the ones shared here, but for an issue window's actions on its issue, which go with its menu bar.
    void populate(QMenuBar &bar, const std::optional<QString> &issueWindow = std::nullopt);

    // The main window's menu entry of a shared command; none for a command the menu bar does not list.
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
    // A shared command's entry, acting in the main window, or in the issue window of that key.
    QAction *make(CommandId id, QObject *parent, const std::optional<QString> &issueWindow);
    // The entries of an issue window's own commands, with their enablement following its issue.
    QHash<CommandId, QAction *> makeWindowActions(QMenuBar &bar, const QString &issueWindow);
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
