/*
 * Fills a menu for a set of issue keys: submenus that change a field come first, then the shared
 * commands, fewer of them when there is not exactly one key. Entries built from the command table
 * go through the store's run, while the field entries call a store operation directly. Options and
 * enabled states are read while the menu is built; the handlers run later, on their own copies of
 * the keys and of the chosen option, so changing the caller's list afterwards does not alter what
 * an entry acts on.
 */
#include "views/issues/IssueContextMenu.h"

#include "store/AppStore.h"
#include "store/CommandTable.h"
#include "views/WindowOpener.h"
#include "views/components/Avatar.h"
#include "views/components/MenuText.h"
#include "views/components/PriorityIcon.h"
#include "views/components/StatusIcon.h"
#include "views/theme/Symbols.h"

#include <QMenu>

namespace {

QIcon symbol(const QString &name)
{
    return Symbols::icon(name, TextStyle::primary);
}

// The entry of a shared command, acting on the keys the menu was opened for.
QAction *addCommand(QMenu &menu, CommandId id, AppStore &store, const QStringList &keys, WindowOpener &opener)
{
    const Command &command = CommandTable::of(id);
    // Both conditions matter: a command without a plural title keeps its single title and symbol
    // even for several keys. With 3 keys and a plural title, arg() puts 3 in the title's
    // placeholder.
    const bool many = keys.size() > 1 && !command.manyTitle.isEmpty();
    QAction *entry = menu.addAction(symbol(many ? command.manySymbol : command.symbol),
                                    many ? command.manyTitle.arg(keys.size()) : command.title);
    // Asked once, of the store and not of the keys: the entry does not follow a change made while
    // the menu is open.
    entry->setEnabled(CommandTable::isEnabled(id, store));
    // The menu is the context object, so the connection ends with it. The keys are captured by
    // value because the handler runs after this function has returned, and the opener is asked for
    // its command side only then.
    QObject::connect(entry, &QAction::triggered, &menu, [&store, &opener, id, keys] {
        store.run(id, CommandSurface::contextMenu, keys, opener.forCommands());
    });
    return entry;
}

// The submenu of one picker command, titled as the selection bar's button.
QMenu *addPickerMenu(QMenu &menu, CommandId id)
{
    return menu.addMenu(CommandTable::of(id).shortTitle);
}

void addStatuses(QMenu &menu, AppStore &store, const QStringList &keys)
{
    QMenu *statuses = addPickerMenu(menu, CommandId::changeStatus);
    // The choices depend on the keys. Each handler copies its status, since the loop's reference
    // does not last until the click.
    for (const IssueStatus &status : store.statusOptions(keys)) {
        QAction *entry = statuses->addAction(StatusIcon::menuImage(status), MenuText::plain(status.label()));
        QObject::connect(entry, &QAction::triggered, &menu,
                         [&store, status, keys] { store.setStatus(status, keys); });
    }
}

void addPriorities(QMenu &menu, AppStore &store, const QStringList &keys)
{
    QMenu *priorities = addPickerMenu(menu, CommandId::changePriority);
    // Unlike the statuses, the priorities are the same whatever the keys are.
    for (const IssuePriority &priority : store.priorityOptions()) {
        QAction *entry = priorities->addAction(PriorityIcon::menuImage(priority.level),
                                               MenuText::plain(priority.displayName()));
        QObject::connect(entry, &QAction::triggered, &menu,
                         [&store, priority, keys] { store.setPriority(priority, keys); });
    }
}

void addAssignees(QMenu &menu, AppStore &store, const QStringList &keys, WindowOpener &opener)
{
    QMenu *assignees = addPickerMenu(menu, CommandId::assignTo);
    // The signed-in user as the store knows it when the entry is chosen.
    addCommand(*assignees, CommandId::assignToMe, store, keys, opener);
    QAction *nobody =
        assignees->addAction(symbol(QStringLiteral("person.slash")), QStringLiteral("Retirer l'assignation"));
    // An empty optional means no assignee, through the same store operation as the users listed
    // below.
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
    // Returning before the submenu is created keeps an empty one out of the menu.
    if (labels.isEmpty())
        return;
    QMenu *submenu = addPickerMenu(menu, CommandId::labels);
    for (const QString &label : labels) {
        QAction *entry = submenu->addAction(MenuText::plain(label));
        // A toggle rather than a set: choosing the same label again is another toggle, and all the
        // keys go to the store in one call.
        QObject::connect(entry, &QAction::triggered, &menu,
                         [&store, label, keys] { store.toggleLabel(label, keys); });
    }
}

} // namespace

void IssueContextMenu::populate(QMenu &menu, AppStore &store, const QStringList &keys, WindowOpener &opener)
{
    addStatuses(menu, store, keys);
    addPriorities(menu, store, keys);
    addAssignees(menu, store, keys, opener);
    addLabels(menu, store, keys);
    menu.addSeparator();
    // An empty list takes this branch too; the copy entry then has its single title, as the plural
    // one needs more than one key.
    if (keys.size() != 1) {
        addCommand(menu, CommandId::copyKeys, store, keys, opener);
        return;
    }
    addCommand(menu, CommandId::openInWindow, store, keys, opener);
    addCommand(menu, CommandId::openInBrowser, store, keys, opener);
    menu.addSeparator();
    for (const CommandId id : {CommandId::copyKeys, CommandId::copyLink, CommandId::copyBranch})
        addCommand(menu, id, store, keys, opener);
}
