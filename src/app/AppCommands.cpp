#include "app/AppCommands.h"

#include "store/AppStore.h"
#include "store/CommandTable.h"
#include "views/WindowOpener.h"
#include "views/components/CommandShortcuts.h"
#include "views/shell/MainView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace {

// The shared commands the menu bar lists, menu by menu.
const QList<CommandId> fileCommands{CommandId::newIssue};
const QList<QList<CommandId>> issueCommandGroups{
    {CommandId::palette, CommandId::reload},
    {CommandId::changeStatus, CommandId::changePriority, CommandId::assignTo, CommandId::assignToMe,
     CommandId::labels},
    {CommandId::copyKeys, CommandId::copyBranch, CommandId::copyLink, CommandId::openInBrowser},
    {CommandId::showList, CommandId::showBoard, CommandId::togglePreview},
};
// The commands an issue window has its own entries for: those on issues, and the palette.
const QList<CommandId> windowCommands{
    CommandId::palette,    CommandId::changeStatus,  CommandId::changePriority, CommandId::assignTo,
    CommandId::assignToMe, CommandId::labels,        CommandId::copyKeys,       CommandId::copyBranch,
    CommandId::copyLink,   CommandId::openInBrowser,
};

} // namespace

AppCommands::AppCommands(AppStore &store, WindowOpener &opener, std::function<MainView *()> workspace,
                         QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_opener(opener)
    , m_workspace(std::move(workspace))
    , m_appearanceGroup(new QActionGroup(this))
{
    // The window manager connects this entry to its updater, which the commands do not know.
    make(MenuEntry::checkForUpdates, QStringLiteral("Rechercher les mises à jour…"))->setEnabled(false);
    make(CommandId::settings, this, std::nullopt);
    connect(make(MenuEntry::quit, QStringLiteral("Quitter"), CommandShortcuts::quit()), &QAction::triggered,
            this, [] { QCoreApplication::quit(); });
    // The menu bar's shortcut reaches only the windows that have one, and none while a window-modal sheet
    // or a popup holds the keyboard; quitting works from all of them, as the menu says.
    qApp->installEventFilter(this);
    for (const CommandId id : fileCommands)
        make(id, this, std::nullopt);
    connect(
        make(MenuEntry::closeWindow, QStringLiteral("Fermer la fenêtre"), CommandShortcuts::closeWindow()),
        &QAction::triggered, this, [] {
            if (QWidget *window = QApplication::activeWindow())
                window->close();
        });
    for (const QList<CommandId> &group : issueCommandGroups) {
        for (const CommandId id : group)
            make(id, this, std::nullopt);
    }
    makeAppearances();
    connect(make(MenuEntry::sidebar, QString(), CommandShortcuts::sidebar()), &QAction::triggered, this,
            &AppCommands::toggleSidebar);

    connect(&m_store, &AppStore::phaseChanged, this, &AppCommands::syncPhase);
    connect(&m_store, &AppStore::inspectorKeyChanged, this, &AppCommands::syncTitles);
    connect(&m_store, &AppStore::appearanceChanged, this, &AppCommands::syncAppearance);
    syncPhase();
    syncTitles();
    syncAppearance();
}

bool AppCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (QKeySequence(key->keyCombination()) != CommandShortcuts::quit())
        return QObject::eventFilter(watched, event);
    // Claimed ahead of every window's shortcuts, so that the key arrives, and is used, once.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    action(MenuEntry::quit)->trigger();
    return true;
}

QAction *AppCommands::make(CommandId id, QObject *parent, const std::optional<QString> &issueWindow)
{
    const Command &command = CommandTable::of(id);
    auto *action = new QAction(command.menuTitle, parent);
    // Each window's shortcut reaches only its own actions.
    action->setShortcut(command.shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    // Qt moves entries titled like "Quit" or "Settings" to another menu on some desktops; ours stay put.
    action->setMenuRole(QAction::NoRole);
    connect(action, &QAction::triggered, this, [this, id, issueWindow] {
        m_store.run(id, CommandSurface::menu, m_opener.forCommands(issueWindow));
    });
    if (!issueWindow)
        m_actions.insert(id, action);
    return action;
}

QHash<CommandId, QAction *> AppCommands::makeWindowActions(QMenuBar &bar, const QString &issueWindow)
{
    QHash<CommandId, QAction *> own;
    for (const CommandId id : windowCommands)
        own.insert(id, make(id, &bar, issueWindow));
    const auto sync = [this, own, issueWindow] {
        for (auto entry = own.cbegin(); entry != own.cend(); ++entry)
            entry.value()->setEnabled(CommandTable::isEnabled(entry.key(), m_store, issueWindow));
    };
    // The issue comes with the session and its first load, and goes with a sign-out.
    for (const auto changed : {&AppStore::phaseChanged, &AppStore::issuesChanged, &AppStore::detailsChanged,
                               &AppStore::myOpenIssuesChanged})
        connect(&m_store, changed, &bar, sync);
    sync();
    return own;
}

QAction *AppCommands::make(MenuEntry entry, const QString &title, const QKeySequence &shortcut)
{
    auto *action = new QAction(title, this);
    action->setShortcut(shortcut);
    action->setMenuRole(QAction::NoRole);
    m_entries.insert(entry, action);
    return action;
}

void AppCommands::makeAppearances()
{
    m_appearanceGroup->setExclusive(true);
    for (const AppearanceMode mode : allAppearanceModes()) {
        auto *entry = new QAction(label(mode), m_appearanceGroup);
        entry->setCheckable(true);
        entry->setMenuRole(QAction::NoRole);
        connect(entry, &QAction::triggered, this, [this, mode] { m_store.setAppearance(mode); });
        m_appearances.insert(mode, entry);
    }
}

void AppCommands::populate(QMenuBar &bar, const std::optional<QString> &issueWindow)
{
    const QHash<CommandId, QAction *> own =
        issueWindow ? makeWindowActions(bar, *issueWindow) : QHash<CommandId, QAction *>();
    const auto entry = [this, &own](CommandId id) { return own.value(id, action(id)); };

    QMenu *application = bar.addMenu(QStringLiteral("&Kestrelux"));
    application->addAction(action(MenuEntry::checkForUpdates));
    application->addSeparator();
    application->addAction(action(CommandId::settings));
    application->addSeparator();
    application->addAction(action(MenuEntry::quit));

    QMenu *file = bar.addMenu(QStringLiteral("&Fichier"));
    for (const CommandId id : fileCommands)
        file->addAction(entry(id));
    file->addSeparator();
    file->addAction(action(MenuEntry::closeWindow));

    QMenu *issues = bar.addMenu(QStringLiteral("&Tickets"));
    for (const QList<CommandId> &group : issueCommandGroups) {
        if (!issues->isEmpty())
            issues->addSeparator();
        for (const CommandId id : group)
            issues->addAction(entry(id));
    }

    QMenu *view = bar.addMenu(QStringLiteral("&Affichage"));
    QMenu *appearances = view->addMenu(QStringLiteral("Apparence"));
    appearances->addActions(m_appearanceGroup->actions());
    view->addSeparator();
    view->addAction(action(MenuEntry::sidebar));
    // The sidebar's state belongs to the main window's split view, which may have been made anew since.
    connect(view, &QMenu::aboutToShow, this, &AppCommands::syncSidebar);

    // Each menu has its own letter with Alt; F10 opens the first menu, as the desktops' applications do.
    auto *firstMenu = new QShortcut(QKeySequence(Qt::Key_F10), &bar);
    firstMenu->setContext(Qt::WindowShortcut);
    connect(firstMenu, &QShortcut::activated, &bar, [&bar] {
        if (!bar.actions().isEmpty())
            bar.setActiveAction(bar.actions().constFirst());
    });
}

void AppCommands::toggleSidebar()
{
    if (MainView *workspace = m_workspace())
        workspace->setSidebarShown(!workspace->isSidebarShown());
    syncSidebar();
}

void AppCommands::syncPhase()
{
    for (auto entry = m_actions.cbegin(); entry != m_actions.cend(); ++entry)
        entry.value()->setEnabled(CommandTable::isEnabled(entry.key(), m_store));
    syncSidebar();
}

void AppCommands::syncTitles()
{
    action(CommandId::togglePreview)->setText(CommandTable::title(CommandId::togglePreview, m_store));
}

void AppCommands::syncAppearance()
{
    m_appearances.value(m_store.appearance())->setChecked(true);
}

void AppCommands::syncSidebar()
{
    const MainView *workspace = m_workspace();
    const bool hidden = workspace && !workspace->isSidebarShown();
    QAction *entry = action(MenuEntry::sidebar);
    entry->setText(hidden ? QStringLiteral("Afficher la barre latérale")
                          : QStringLiteral("Masquer la barre latérale"));
    // The sidebar exists only in the workspace of a running session, and cannot come back while it gives way
    // to the inspector on a window too narrow for both.
    entry->setEnabled(m_store.phase() == AppStore::Phase::ready &&
                      !(workspace && workspace->sidebarGivesWay()));
}
