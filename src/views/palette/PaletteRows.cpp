/*
 * Builds the rows of the root list as values that carry their own action: found issues, commands
 * and places. Building a row reads what it shows from the store at that moment, while its action
 * runs later, when the row is activated. The actions hold the store weakly and do nothing once it
 * is gone, but hold the opener by plain pointer, so the opener must outlive them. From an issue
 * window, going to an issue or a place also brings up the main window, where the change of scope
 * or focus is meant to be seen.
 */
#include "views/palette/PaletteRows.h"

#include "models/ActivityPeriod.h"
#include "models/AppearanceMode.h"
#include "models/IssueScope.h"
#include "store/AppStore.h"
#include "store/CommandTable.h"
#include "store/PaletteMode.h"
#include "views/WindowOpener.h"
#include "views/components/ShortcutText.h"

#include <QKeySequence>
#include <QPointer>

namespace {

OptionIcon symbol(const QString &name)
{
    return OptionIcon{OptionIcon::Symbol{name}};
}

// The shape shared by the fixed places: no subtitle, no shortcut, and keepsOpen false, so
// PaletteModel::activate() closes the palette after the run.
OptionItem row(QString id, QString title, const QString &symbolName, std::function<void()> run)
{
    return OptionItem{std::move(id), std::move(title), std::nullopt, symbol(symbolName),
                      false,         std::nullopt,     false,        std::move(run)};
}

// Stands for the layout row, which offers the layout not shown.
constexpr std::optional<CommandId> layoutRow = std::nullopt;

// The action rows, in order; each is offered only for the targets its command needs.
const QList<std::optional<CommandId>> actionRows{
    CommandId::newIssue,        CommandId::changeStatus,    CommandId::changePriority, CommandId::assignTo,
    CommandId::assignToMe,      CommandId::labels,          CommandId::copyKeys,       CommandId::copyBranch,
    CommandId::copyLink,        CommandId::openInBrowser,   CommandId::openInWindow,   layoutRow,
    CommandId::toggleCompleted, CommandId::cycleAppearance, CommandId::reload,         CommandId::settings,
};

} // namespace

PaletteRows::PaletteRows(AppStore &store, WindowOpener &opener, std::optional<QString> issueWindow)
    : m_store(store)
    , m_opener(opener)
    , m_issueWindow(std::move(issueWindow))
{
}

std::function<void()> PaletteRows::revealMain() const
{
    // A function that does nothing, not an empty std::function, which would throw when called.
    // Callers can therefore call the result without a test.
    if (!m_issueWindow)
        return [] {};
    WindowOpener *opener = &m_opener;
    return [opener] { opener->showMainWindow(); };
}

OptionItem PaletteRows::issueItem(const Issue &issue) const
{
    const QPointer<AppStore> store(&m_store);
    // PaletteModel::handleKey() looks for this prefix on Ctrl+Return and cuts it off to get the
    // key of the issue to open in its own window. The two spellings must stay the same.
    return OptionItem{QStringLiteral("issue:") + issue.key,
                      issue.summary,
                      issue.key,
                      OptionIcon{OptionIcon::Status{issue.status}},
                      false,
                      std::nullopt,
                      false,
                      [store, key = issue.key, reveal = revealMain()] {
                          if (!store)
                              return;
                          store->setFocusedKey(key);
                          store->setInspectorKey(key);
                          reveal();
                      }};
}

OptionItem PaletteRows::commandItem(CommandId id, const QStringList &targets) const
{
    const Command &command = CommandTable::of(id);
    // An empty hint becomes an absent shortcut in the item below, not an empty text.
    const QString hint = ShortcutText::hint(command);
    const QPointer<AppStore> store(&m_store);
    WindowOpener *opener = &m_opener;
    return OptionItem{command.paletteId,
                      CommandTable::title(id, m_store),
                      std::nullopt,
                      symbol(command.symbol),
                      false,
                      hint.isEmpty() ? std::nullopt : std::optional<QString>(hint),
                      command.keepsPaletteOpen,
                      [store, opener, id, targets, window = m_issueWindow] {
                          // The targets were copied when the row was built, so the command acts on
                          // the issues it was offered for even if the store's targets change
                          // before the run.
                          if (store)
                              store->run(id, CommandSurface::palette, targets, opener->forCommands(window));
                      }};
}

QList<OptionItem> PaletteRows::actionItems() const
{
    // Read once for the whole list, so that the offer test and the action of each row work on the
    // same issues.
    const QStringList targets = CommandTable::targetsIn(m_issueWindow, m_store);
    QList<OptionItem> rows;
    for (const std::optional<CommandId> &row : actionRows) {
        // The one entry without a command is the layout row: while the board is shown it becomes
        // showList, otherwise showBoard.
        const CommandId id =
            row.value_or(m_store.layout() == LayoutMode::board ? CommandId::showList : CommandId::showBoard);
        if (CommandTable::isOffered(id, targets))
            rows.append(commandItem(id, targets));
    }
    return rows;
}

QList<OptionItem> PaletteRows::navigationItems() const
{
    const QPointer<AppStore> store(&m_store);
    const std::function<void()> reveal = revealMain();
    // Makes the action for a fixed scope. The scope is captured by value, since the action
    // outlives this call.
    const auto go = [store, reveal](IssueScope scope) {
        return [store, reveal, scope] {
            if (!store)
                return;
            store->select(scope);
            reveal();
        };
    };
    // The team-wide preference is read when the row runs, not when it was built.
    const auto activity = [store, reveal](ActivityRange range, int offset) {
        // The offset counts periods from the current one: 0 is this week or month, -1 the one
        // before.
        return [store, reveal, range, offset] {
            if (!store)
                return;
            store->select(IssueScope::activity(ActivityPeriod{range, offset, store->activityTeamWide()}));
            reveal();
        };
    };

    // The order matters: without a query PaletteModel keeps only the first six places. These seven
    // rows come first, so last month and the projects appear only once something is typed.
    QList<OptionItem> rows{
        row(QStringLiteral("go-mine"), QStringLiteral("Mes tickets"), QStringLiteral("tray.full"),
            go(IssueScope::myIssues())),
        row(QStringLiteral("go-recent"), QStringLiteral("Récemment consultés"), QStringLiteral("clock"),
            go(IssueScope::recent())),
        row(QStringLiteral("go-reported"), QStringLiteral("Créés par moi"),
            QStringLiteral("square.and.pencil"), go(IssueScope::reported())),
        row(QStringLiteral("go-this-week"), QStringLiteral("Activité · Cette semaine"),
            QStringLiteral("calendar"), activity(ActivityRange::week, 0)),
        row(QStringLiteral("go-last-week"), QStringLiteral("Activité · Semaine dernière"),
            QStringLiteral("calendar.badge.clock"), activity(ActivityRange::week, -1)),
        row(QStringLiteral("go-this-month"), QStringLiteral("Activité · Ce mois-ci"),
            QStringLiteral("calendar"), activity(ActivityRange::month, 0)),
        row(QStringLiteral("go-last-month"), QStringLiteral("Activité · Le mois dernier"),
            QStringLiteral("calendar"), activity(ActivityRange::month, -1)),
    };
    // A project gives two rows, one for all its issues and one for its active sprint. A project
    // with key ABC gets the ids go-ABC and go-ABC-sprint; they must differ because
    // PaletteListModel compares ids to tell whether the list changed.
    for (const Project &project : m_store.projects()) {
        rows.append(OptionItem{QStringLiteral("go-") + project.key, project.name, project.key,
                               OptionIcon{OptionIcon::Project{project}}, false, std::nullopt, false,
                               go(IssueScope::project(project.key, ProjectView::all))});
        rows.append(OptionItem{QStringLiteral("go-") + project.key + QStringLiteral("-sprint"),
                               project.name + QStringLiteral(" · Sprint actif"), project.key,
                               symbol(QStringLiteral("arrow.triangle.2.circlepath")), false, std::nullopt,
                               false, go(IssueScope::project(project.key, ProjectView::active))});
    }
    return rows;
}
