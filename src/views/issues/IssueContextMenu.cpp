#include "views/issues/IssueContextMenu.h"

#include "store/AppStore.h"
#include "views/WindowOpener.h"
#include "views/components/Avatar.h"
#include "views/components/MenuText.h"
#include "views/components/PriorityIcon.h"
#include "views/components/StatusIcon.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QMenu>

namespace {

QIcon symbol(const QMenu &menu, const QString &name)
{
    return Symbols::icon(name, Theme::text(menu.palette(), TextStyle::primary), 16);
}

void addStatuses(QMenu &menu, AppStore &store, const QStringList &keys)
{
    QMenu *statuses = menu.addMenu(QStringLiteral("Statut"));
    for (const IssueStatus &status : store.statusOptions(keys)) {
        QAction *entry = statuses->addAction(StatusIcon::menuImage(status), MenuText::plain(status.label()));
        QObject::connect(entry, &QAction::triggered, &menu,
                         [&store, status, keys] { store.setStatus(status, keys); });
    }
}

void addPriorities(QMenu &menu, AppStore &store, const QStringList &keys)
{
    QMenu *priorities = menu.addMenu(QStringLiteral("Priorité"));
    for (const IssuePriority &priority : store.priorityOptions()) {
        QAction *entry = priorities->addAction(PriorityIcon::menuImage(priority.level),
                                               MenuText::plain(priority.displayName()));
        QObject::connect(entry, &QAction::triggered, &menu,
                         [&store, priority, keys] { store.setPriority(priority, keys); });
    }
}

void addAssignees(QMenu &menu, AppStore &store, const QStringList &keys)
{
    QMenu *assignees = menu.addMenu(QStringLiteral("Assigner"));
    QAction *me = assignees->addAction(symbol(menu, QStringLiteral("person.fill.checkmark")),
                                       QStringLiteral("M'assigner"));
    // Without the signed-in user the assignment would unassign the issues instead: the entry is offered
    // only while the store knows who that is, and reads the user again when it is chosen.
    me->setEnabled(store.me().has_value());
    QObject::connect(me, &QAction::triggered, &menu, [&store, keys] {
        if (store.me())
            store.assign(store.me(), keys);
    });
    QAction *nobody = assignees->addAction(symbol(menu, QStringLiteral("person.slash")),
                                           QStringLiteral("Retirer l'assignation"));
    QObject::connect(nobody, &QAction::triggered, &menu,
                     [&store, keys] { store.assign(std::nullopt, keys); });
    assignees->addSeparator();
    for (const JiraUser &user : store.assigneeOptions(keys)) {
        QAction *entry = assignees->addAction(Avatar::menuImage(user), MenuText::plain(user.name));
        QObject::connect(entry, &QAction::triggered, &menu,
                         [&store, user, keys] { store.assign(user, keys); });
    }
}

void addLabels(QMenu &menu, AppStore &store, const QStringList &keys)
{
    const QStringList &labels = store.availableLabels();
    if (labels.isEmpty())
        return;
    QMenu *submenu = menu.addMenu(QStringLiteral("Étiquettes"));
    for (const QString &label : labels) {
        QAction *entry = submenu->addAction(MenuText::plain(label));
        QObject::connect(entry, &QAction::triggered, &menu,
                         [&store, label, keys] { store.toggleLabel(label, keys); });
    }
}

void addSingleIssueEntries(QMenu &menu, AppStore &store, const QString &key, WindowOpener &opener)
{
    QAction *window = menu.addAction(symbol(menu, QStringLiteral("macwindow.on.rectangle")),
                                     QStringLiteral("Ouvrir dans une nouvelle fenêtre"));
    QObject::connect(window, &QAction::triggered, &menu, [&opener, key] { opener.openIssueWindow(key); });
    QAction *browser =
        menu.addAction(symbol(menu, QStringLiteral("safari")), QStringLiteral("Ouvrir dans Jira"));
    QObject::connect(browser, &QAction::triggered, &menu, [&store, key] { store.openInBrowser(key); });
    menu.addSeparator();
    QAction *copyKey =
        menu.addAction(symbol(menu, QStringLiteral("number")), QStringLiteral("Copier la clé"));
    QObject::connect(copyKey, &QAction::triggered, &menu,
                     [&store, key] { store.copyKeys(QStringList{key}); });
    QAction *copyLink =
        menu.addAction(symbol(menu, QStringLiteral("link")), QStringLiteral("Copier le lien"));
    QObject::connect(copyLink, &QAction::triggered, &menu, [&store, key] { store.copyLink(key); });
    QAction *copyBranch = menu.addAction(symbol(menu, QStringLiteral("arrow.triangle.branch")),
                                         QStringLiteral("Copier le nom de branche git"));
    // Does nothing for an issue the store does not hold.
    QObject::connect(copyBranch, &QAction::triggered, &menu, [&store, key] { store.copyBranch(key); });
}

} // namespace

void IssueContextMenu::populate(QMenu &menu, AppStore &store, const QStringList &keys, WindowOpener &opener)
{
    addStatuses(menu, store, keys);
    addPriorities(menu, store, keys);
    addAssignees(menu, store, keys);
    addLabels(menu, store, keys);
    menu.addSeparator();
    if (keys.size() == 1) {
        addSingleIssueEntries(menu, store, keys.first(), opener);
        return;
    }
    QAction *copy = menu.addAction(symbol(menu, QStringLiteral("doc.on.doc")),
                                   QStringLiteral("Copier les %1 clés").arg(keys.size()));
    QObject::connect(copy, &QAction::triggered, &menu, [&store, keys] { store.copyKeys(keys); });
}
