#include "app/AppCommands.h"

#include "store/AppStore.h"
#include "views/WindowOpener.h"
#include "views/components/CommandShortcuts.h"
#include "views/shell/MainView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

AppCommands::AppCommands(AppStore &store, WindowOpener &opener, std::function<MainView *()> workspace,
                         QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_opener(opener)
    , m_workspace(std::move(workspace))
    , m_appearanceGroup(new QActionGroup(this))
{
    // The application connects this entry to its updater, which the commands do not know.
    make(Command::checkForUpdates, QStringLiteral("Rechercher les mises à jour…"))->setEnabled(false);
    connect(make(Command::settings, QStringLiteral("Réglages…"), CommandShortcuts::settings()),
            &QAction::triggered, this, [this] { m_opener.openSettings(); });
    connect(make(Command::quit, QStringLiteral("Quitter"), CommandShortcuts::quit()), &QAction::triggered,
            this, [] { QCoreApplication::quit(); });

    connect(make(Command::newIssue, QStringLiteral("Nouveau ticket"), CommandShortcuts::newIssue()),
            &QAction::triggered, this, [this] { m_store.newIssue(); });
    connect(make(Command::closeWindow, QStringLiteral("Fermer la fenêtre"), CommandShortcuts::closeWindow()),
            &QAction::triggered, this, [] {
                if (QWidget *window = QApplication::activeWindow())
                    window->close();
            });

    connect(make(Command::palette, QStringLiteral("Palette de commandes…"), CommandShortcuts::palette()),
            &QAction::triggered, &m_store, &AppStore::togglePalette);
    connect(make(Command::reload, QStringLiteral("Actualiser"), CommandShortcuts::reload()),
            &QAction::triggered, this, [this] { reload(); });
    const auto picker = [this](Command command, const QString &title, PickerKind kind) {
        connect(make(command, title), &QAction::triggered, this, [this, kind] { m_store.openPicker(kind); });
    };
    picker(Command::changeStatus, QStringLiteral("Changer le statut…"), PickerKind::status);
    picker(Command::changePriority, QStringLiteral("Changer la priorité…"), PickerKind::priority);
    picker(Command::assignTo, QStringLiteral("Assigner à…"), PickerKind::assignee);
    connect(make(Command::assignToMe, QStringLiteral("M'assigner")), &QAction::triggered, this,
            &AppCommands::assignToMe);
    picker(Command::labels, QStringLiteral("Étiquettes…"), PickerKind::labels);
    connect(make(Command::copyKey, QStringLiteral("Copier la clé"), CommandShortcuts::copyKey()),
            &QAction::triggered, this, [this] { m_store.copyKeys(); });
    connect(make(Command::copyBranch, QStringLiteral("Copier le nom de branche git"),
                 CommandShortcuts::copyBranch()),
            &QAction::triggered, this, [this] { m_store.copyBranch(); });
    connect(make(Command::copyLink, QStringLiteral("Copier le lien"), CommandShortcuts::copyLink()),
            &QAction::triggered, this, [this] { m_store.copyLink(); });
    connect(
        make(Command::openInBrowser, QStringLiteral("Ouvrir dans Jira"), CommandShortcuts::openInBrowser()),
        &QAction::triggered, this, [this] { m_store.openInBrowser(); });
    connect(make(Command::showList, QStringLiteral("Afficher en liste"), CommandShortcuts::showList()),
            &QAction::triggered, this, [this] { m_store.setLayout(LayoutMode::list); });
    connect(make(Command::showBoard, QStringLiteral("Afficher en tableau"), CommandShortcuts::showBoard()),
            &QAction::triggered, this, [this] { m_store.setLayout(LayoutMode::board); });
    connect(make(Command::preview, QString(), CommandShortcuts::preview()), &QAction::triggered, this,
            [this] { m_store.togglePeek(); });

    makeAppearances();
    connect(make(Command::sidebar, QString(), CommandShortcuts::sidebar()), &QAction::triggered, this,
            &AppCommands::toggleSidebar);

    connect(&m_store, &AppStore::phaseChanged, this, &AppCommands::syncPhase);
    connect(&m_store, &AppStore::inspectorKeyChanged, this, &AppCommands::syncPreview);
    connect(&m_store, &AppStore::appearanceChanged, this, &AppCommands::syncAppearance);
    syncPhase();
    syncPreview();
    syncAppearance();
    syncSidebar();
}

QAction *AppCommands::make(Command command, const QString &title, const QKeySequence &shortcut)
{
    auto *action = new QAction(title, this);
    action->setShortcut(shortcut);
    // Qt moves entries titled like "Quit" or "Settings" to another menu on some desktops; ours stay put.
    action->setMenuRole(QAction::NoRole);
    m_actions.insert(command, action);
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

void AppCommands::populate(QMenuBar &bar)
{
    QMenu *application = bar.addMenu(QStringLiteral("Kestrelux"));
    application->addAction(action(Command::checkForUpdates));
    application->addSeparator();
    application->addAction(action(Command::settings));
    application->addSeparator();
    application->addAction(action(Command::quit));

    QMenu *file = bar.addMenu(QStringLiteral("Fichier"));
    file->addAction(action(Command::newIssue));
    file->addSeparator();
    file->addAction(action(Command::closeWindow));

    QMenu *issues = bar.addMenu(QStringLiteral("Tickets"));
    issues->addAction(action(Command::palette));
    issues->addAction(action(Command::reload));
    issues->addSeparator();
    for (const Command command : {Command::changeStatus, Command::changePriority, Command::assignTo,
                                  Command::assignToMe, Command::labels})
        issues->addAction(action(command));
    issues->addSeparator();
    for (const Command command :
         {Command::copyKey, Command::copyBranch, Command::copyLink, Command::openInBrowser})
        issues->addAction(action(command));
    issues->addSeparator();
    for (const Command command : {Command::showList, Command::showBoard, Command::preview})
        issues->addAction(action(command));

    QMenu *view = bar.addMenu(QStringLiteral("Affichage"));
    QMenu *appearances = view->addMenu(QStringLiteral("Apparence"));
    appearances->addActions(m_appearanceGroup->actions());
    view->addSeparator();
    view->addAction(action(Command::sidebar));
    // The sidebar's state belongs to the main window's split view, which may have been made anew since.
    connect(view, &QMenu::aboutToShow, this, &AppCommands::syncSidebar);
}

void AppCommands::assignToMe()
{
    // Before the signed-in user is known, assigning "me" would unassign the issues instead.
    if (!m_store.me())
        return;
    const QStringList targets = m_store.actionTargets();
    if (targets.isEmpty())
        return;
    m_store.assign(m_store.me(), targets);
}

void AppCommands::toggleSidebar()
{
    if (MainView *workspace = m_workspace())
        workspace->setSidebarShown(!workspace->isSidebarShown());
    syncSidebar();
}

QCoro::Task<> AppCommands::reload()
{
    // The store outlives the commands and settles a reload it no longer wants.
    co_await m_store.reload();
}

void AppCommands::syncPhase()
{
    const bool ready = m_store.phase() == AppStore::Phase::ready;
    action(Command::newIssue)->setEnabled(ready);
    // The sidebar exists only in the workspace of a running session.
    action(Command::sidebar)->setEnabled(ready);
}

void AppCommands::syncPreview()
{
    action(Command::preview)
        ->setText(m_store.inspectorKey() ? QStringLiteral("Masquer l'aperçu")
                                         : QStringLiteral("Afficher l'aperçu"));
}

void AppCommands::syncAppearance()
{
    m_appearances.value(m_store.appearance())->setChecked(true);
}

void AppCommands::syncSidebar()
{
    const MainView *workspace = m_workspace();
    const bool hidden = workspace && !workspace->isSidebarShown();
    action(Command::sidebar)
        ->setText(hidden ? QStringLiteral("Afficher la barre latérale")
                         : QStringLiteral("Masquer la barre latérale"));
}
