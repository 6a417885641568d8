/*
 * Builds the list of commands once, on the first call to all(), and answers the lookups by
 * scanning that list. The list never changes afterwards: what varies with the moment (a title,
 * whether a command can run, the issues it acts on) is worked out on each call from the store
 * passed in. A command's Targets value links the functions: targets() turns it into issue keys,
 * and isOffered() judges a list of keys by the same value.
 */
#include "store/CommandTable.h"

#include "store/AppStore.h"

#include <algorithm>

namespace {

// Every place that says to select an issue first says it for the pickers.
constexpr CommandSurfaces everywhere = CommandSurface::menu | CommandSurface::key | CommandSurface::palette |
                                       CommandSurface::contextMenu | CommandSurface::selectionBar;

// Fills what the commands that open a picker have in common, so that they differ only in the
// arguments. menuTitle stays empty here, and makeTable() completes it at its end.
Command picker(CommandId id, PickerKind kind, const QString &title, const QString &shortTitle,
               const QString &symbol, const QString &key, const QString &paletteId)
{
    Command command;
    command.id = id;
    command.title = title;
    command.shortTitle = shortTitle;
    command.symbol = symbol;
    command.key = key;
    command.targets = Command::Targets::some;
    command.toastsWithoutTarget = everywhere;
    command.paletteId = paletteId;
    command.keepsPaletteOpen = true;
    command.picker = kind;
    return command;
}

// The order of the entries is the order all() hands out, so moving a block here moves its palette
// row.
QList<Command> makeTable()
{
    using Targets = Command::Targets;
    QList<Command> table;
    // Appends a command with the fields that nearly all of them need, and returns the entry inside
    // the list for the rest to be set. That reference holds only until the next append, which may
    // move the entries in memory: finish one command before adding another.
    const auto add = [&table](CommandId id, const QString &title, const QString &symbol,
                              const QString &paletteId) -> Command & {
        Command command;
        command.id = id;
        command.title = title;
        command.symbol = symbol;
        command.paletteId = paletteId;
        table.append(command);
        return table.last();
    };

    Command &newIssue = add(CommandId::newIssue, QStringLiteral("Nouveau ticket"),
                            QStringLiteral("square.and.pencil"), QStringLiteral("new"));
    newIssue.key = QStringLiteral("c");
    newIssue.shortcut = QKeySequence(Qt::CTRL | Qt::Key_N);

    table.append(picker(CommandId::changeStatus, PickerKind::status, QStringLiteral("Changer le statut…"),
                        QStringLiteral("Statut"), QStringLiteral("circle.dashed"), QStringLiteral("s"),
                        QStringLiteral("status")));
    table.append(picker(CommandId::changePriority, PickerKind::priority,
                        QStringLiteral("Changer la priorité…"), QStringLiteral("Priorité"),
                        QStringLiteral("chart.bar.fill"), QStringLiteral("p"), QStringLiteral("priority")));
    table.append(picker(CommandId::assignTo, PickerKind::assignee, QStringLiteral("Assigner à…"),
                        QStringLiteral("Assigner"), QStringLiteral("person.crop.circle"), QStringLiteral("a"),
                        QStringLiteral("assignee")));

    // The menu's entry ends without a word where the key says to select an issue first.
    Command &me = add(CommandId::assignToMe, QStringLiteral("M'assigner"),
                      QStringLiteral("person.fill.checkmark"), QStringLiteral("me"));
    me.key = QStringLiteral("i");
    me.targets = Targets::some;
    me.toastsWithoutTarget = CommandSurface::key;

    table.append(picker(CommandId::labels, PickerKind::labels, QStringLiteral("Étiquettes…"),
                        QStringLiteral("Étiquettes"), QStringLiteral("tag"), QStringLiteral("l"),
                        QStringLiteral("labels")));

    // The only one of the copies that takes several issues, hence the only one with a symbol and a
    // title for many.
    Command &copyKeys = add(CommandId::copyKeys, QStringLiteral("Copier la clé"), QStringLiteral("number"),
                            QStringLiteral("copy-key"));
    copyKeys.shortTitle = QStringLiteral("Copier");
    copyKeys.manySymbol = QStringLiteral("doc.on.doc");
    copyKeys.manyTitle = QStringLiteral("Copier les %1 clés");
    copyKeys.shortcut = QKeySequence(Qt::CTRL | Qt::Key_Period);
    copyKeys.targets = Targets::some;

    // The two copies on "." differ only by Shift.
    Command &branch = add(CommandId::copyBranch, QStringLiteral("Copier le nom de branche git"),
                          QStringLiteral("arrow.triangle.branch"), QStringLiteral("copy-branch"));
    branch.shortcut = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Period);
    branch.targets = Targets::one;

    Command &link = add(CommandId::copyLink, QStringLiteral("Copier le lien"), QStringLiteral("link"),
                        QStringLiteral("copy-link"));
    // Ctrl+Shift+, here and Ctrl+, for the settings differ only by Shift.
    link.shortcut = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Comma);
    link.targets = Targets::one;

    Command &browser = add(CommandId::openInBrowser, QStringLiteral("Ouvrir dans Jira"),
                           QStringLiteral("safari"), QStringLiteral("browser"));
    browser.shortcut = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O);
    browser.targets = Targets::one;

    // No menu entry: Ctrl+Return is the store's key.
    Command &window = add(CommandId::openInWindow, QStringLiteral("Ouvrir dans une nouvelle fenêtre"),
                          QStringLiteral("macwindow.on.rectangle"), QStringLiteral("window"));
    window.shortcut = QKeySequence(Qt::CTRL | Qt::Key_Return);
    window.targets = Targets::one;

    // The palette offers the layout that is not shown, under one row.
    Command &list = add(CommandId::showList, QStringLiteral("Afficher en liste"),
                        QStringLiteral("list.bullet"), QStringLiteral("layout"));
    list.shortTitle = QStringLiteral("Liste");
    list.key = QStringLiteral("1");
    list.shortcut = QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1);
    // The layout commands share the palette id "layout", so a palette id does not always lead back
    // to a single command.
    Command &board = add(CommandId::showBoard, QStringLiteral("Afficher en tableau"),
                         QStringLiteral("rectangle.split.3x1"), QStringLiteral("layout"));
    board.shortTitle = QStringLiteral("Tableau");
    board.key = QStringLiteral("2");
    board.shortcut = QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2);

    // The returned references are dropped: these two have no key or shortcut, and act on no issue.
    // Their texts here are not always what is shown, see title().
    add(CommandId::toggleCompleted, QStringLiteral("Masquer les tickets terminés"),
        QStringLiteral("checkmark.circle"), QStringLiteral("completed"));
    add(CommandId::cycleAppearance, QStringLiteral("Changer l'apparence"),
        QStringLiteral("circle.lefthalf.filled"), QStringLiteral("appearance"));

    Command &reload = add(CommandId::reload, QStringLiteral("Actualiser"), QStringLiteral("arrow.clockwise"),
                          QStringLiteral("reload"));
    reload.shortcut = QKeySequence(Qt::CTRL | Qt::Key_R);

    Command &settings = add(CommandId::settings, QStringLiteral("Réglages"), QStringLiteral("gear"),
                            QStringLiteral("settings"));
    settings.menuTitle = QStringLiteral("Réglages…");
    settings.shortcut = QKeySequence(Qt::CTRL | Qt::Key_Comma);

    // The empty palette id keeps the palette from listing itself. The preview and check commands
    // below are left out the same way.
    Command &palette = add(CommandId::palette, QStringLiteral("Palette de commandes…"),
                           QStringLiteral("magnifyingglass"), QString());
    palette.shortcut = QKeySequence(Qt::CTRL | Qt::Key_K);

    Command &preview =
        add(CommandId::togglePreview, QStringLiteral("Afficher l'aperçu"), QString(), QString());
    preview.shortcut = QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I);

    Command &check = add(CommandId::toggleCheck, QStringLiteral("Sélectionner"), QString(), QString());
    check.key = QStringLiteral("x");
    // toastsWithoutTarget stays empty, so pressing "x" with no focused issue ends without a word.
    check.targets = Targets::focused;

    // Runs after the last append so that it reaches every entry. Only the settings have a menu
    // title by then; the others take their plain title, and readers of menuTitle need no fallback.
    for (Command &command : table) {
        if (command.menuTitle.isEmpty())
            command.menuTitle = command.title;
    }
    return table;
}

} // namespace

namespace CommandTable {

const QList<Command> &all()
{
    // Built on first use and kept until the program ends, so the references given out by all() and
    // of() stay valid.
    static const QList<Command> table = makeTable();
    return table;
}

const Command &of(CommandId id)
{
    const QList<Command> &table = all();
    const auto found =
        std::find_if(table.cbegin(), table.cend(), [id](const Command &command) { return command.id == id; });
    // Holds because makeTable() has one entry for each CommandId. A new id needs its entry there:
    // release builds drop this check, and the next line would read past the end.
    Q_ASSERT(found != table.cend());
    return *found;
}

CommandId forPicker(PickerKind kind)
{
    for (const Command &command : all()) {
        // A command without a picker holds an empty optional, which equals no kind. The end of the
        // loop is declared unreachable, so each kind passed in must have its command in the table.
        if (command.picker == kind)
            return command.id;
    }
    Q_UNREACHABLE();
    return CommandId::changeStatus;
}

std::optional<CommandId> forKey(QStringView typed)
{
    if (typed.isEmpty())
        return std::nullopt;
    // The table's keys are stored in lower case, so "S" becomes "s" and finds changeStatus. The
    // whole text has to match: "ss" finds nothing.
    const QString lower = typed.toString().toLower();
    for (const Command &command : all()) {
        if (!command.key.isEmpty() && command.key == lower)
            return command.id;
    }
    return std::nullopt;
}

QString title(CommandId id, const AppStore &store)
{
    // The two toggles are named by what running them would do: while completed issues are shown,
    // the title reads "Masquer…". Reading of(id).title instead would miss the current state. A new
    // id falls to the default and shows its fixed title.
    switch (id) {
    case CommandId::togglePreview:
        return store.inspectorKey() ? QStringLiteral("Masquer l'aperçu")
                                    : QStringLiteral("Afficher l'aperçu");
    case CommandId::toggleCompleted:
        return store.showCompleted() ? QStringLiteral("Masquer les tickets terminés")
                                     : QStringLiteral("Afficher les tickets terminés");
    case CommandId::cycleAppearance:
        return of(id).title + QStringLiteral(" (") + label(store.appearance()) + QStringLiteral(")");
    default:
        return of(id).title;
    }
}

bool isEnabled(CommandId id, const AppStore &store, const std::optional<QString> &issueWindow)
{
    // Tested by id and first, because a new issue has Targets::none and the next test would let it
    // through.
    if (id == CommandId::newIssue)
        return store.phase() == AppStore::Phase::ready;
    // Without an issue window, a command on issues counts as enabled even when nothing is
    // selected; the lack of a target shows only when it runs.
    if (issueWindow && of(id).targets != Command::Targets::none)
        return store.phase() == AppStore::Phase::ready && store.issue(*issueWindow).has_value();
    return true;
}

QStringList targetsIn(const std::optional<QString> &issueWindow, const AppStore &store)
{
    // The window's key is returned without asking whether the store holds that issue; isEnabled()
    // makes that check.
    return issueWindow ? QStringList{*issueWindow} : store.actionTargets();
}

QStringList targets(CommandId id, const AppStore &store, const std::optional<QString> &issueWindow)
{
    switch (of(id).targets) {
    case Command::Targets::none:
        return {};
    // The focused issue comes from the store whatever issueWindow says.
    case Command::Targets::focused:
        if (const std::optional<QString> key = store.shownFocusedKey())
            return {*key};
        return {};
    case Command::Targets::some:
    // The list is not cut down for a command on one issue. With three issues selected, copyLink
    // gets three keys here, and isOffered() then refuses it.
    case Command::Targets::one:
        return targetsIn(issueWindow, store);
    }
    Q_UNREACHABLE();
    return {};
}

bool isOffered(CommandId id, const QStringList &targets)
{
    // With two keys, copyKeys is offered and copyBranch is not; with an empty list, only the
    // commands that act on nothing remain. The switch has no default, so a compiler can warn when
    // a new Targets value is not handled.
    switch (of(id).targets) {
    case Command::Targets::none:
        return true;
    case Command::Targets::some:
    case Command::Targets::focused:
        return !targets.isEmpty();
    case Command::Targets::one:
        return targets.size() == 1;
    }
    Q_UNREACHABLE();
    return false;
}

} // namespace CommandTable
