/*
 * Builds the sidebar's rows from the store and brings them into the list with as little
 * disturbance as possible. rows() only reads the store and makes a whole new list; setRows()
 * compares that list with the one on show, then either resets the model or announces just the rows
 * that differ. The model listens to nothing itself, so its owner has to pass the one to the other
 * when the store changes. rowOf() goes the other way, from a scope to the row to select for it.
 */
#include "views/shell/SidebarModel.h"

#include "store/AppStore.h"

#include <algorithm>

namespace {

// A header has no scope, which makes it unselectable and leaves its title as the only thing
// isSameRow() can tell it by.
SidebarRow header(const QString &title)
{
    return {SidebarRow::Kind::header, title, {}, std::nullopt, std::nullopt, 0};
}

SidebarRow scopeRow(const QString &title, const QString &symbol, IssueScope scope, int badge = 0)
{
    return {SidebarRow::Kind::scope, title, symbol, std::move(scope), std::nullopt, badge};
}

// The offset counts weeks from the current one: 0 is this week, -1 the week before.
SidebarRow week(const QString &title, const QString &symbol, int offset)
{
    return scopeRow(title, symbol, IssueScope::activity(ActivityPeriod{ActivityRange::week, offset, false}));
}

// A project's row, then its sprint and backlog while the scope on screen is one of its views.
void appendProject(QList<SidebarRow> &rows, const Project &project, const IssueScope &shown)
{
    rows.append({SidebarRow::Kind::project,
                 project.name,
                 {},
                 IssueScope::project(project.key, ProjectView::all),
                 project,
                 0});
    // A scope of another kind, such as the user's own issues, gives null here and the project
    // keeps its single row. Any view of the project unfolds it, so both sub-rows stay while the
    // user moves between them.
    const auto *onScreen = std::get_if<IssueScope::Project>(&shown.value);
    if (!onScreen || onScreen->key != project.key)
        return;
    rows.append({SidebarRow::Kind::projectView, QStringLiteral("Sprint actif"),
                 QStringLiteral("arrow.triangle.2.circlepath"),
                 IssueScope::project(project.key, ProjectView::active), project, 0});
    rows.append({SidebarRow::Kind::projectView, QStringLiteral("Backlog"), QStringLiteral("archivebox"),
                 IssueScope::project(project.key, ProjectView::backlog), project, 0});
}

} // namespace

SidebarModel::SidebarModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

QList<SidebarRow> SidebarModel::rows(const AppStore &store)
{
    QList<SidebarRow> rows{
        scopeRow(QStringLiteral("Mes tickets"), QStringLiteral("tray.full"), IssueScope::myIssues(),
                 int(store.myOpenIssues().size())),
        scopeRow(QStringLiteral("Récemment consultés"), QStringLiteral("clock"), IssueScope::recent()),
        scopeRow(QStringLiteral("Créés par moi"), QStringLiteral("square.and.pencil"),
                 IssueScope::reported()),
        header(QStringLiteral("Activité")),
        week(QStringLiteral("Cette semaine"), QStringLiteral("calendar"), 0),
        week(QStringLiteral("Semaine dernière"), QStringLiteral("calendar.badge.clock"), -1),
    };

    const QList<Project> &projects = store.projects();
    const QStringList &favorites = store.favoriteProjects();
    QList<Project> favored;
    // Walking the favourites rather than the projects keeps the favourites' own order. A key that
    // matches no loaded project is skipped, and if none matches, the "Favoris" heading is left out
    // too.
    for (const QString &key : favorites) {
        const auto found = std::find_if(projects.cbegin(), projects.cend(),
                                        [&](const Project &project) { return project.key == key; });
        if (found != projects.cend())
            favored.append(*found);
    }
    if (!favored.isEmpty()) {
        rows.append(header(QStringLiteral("Favoris")));
        for (const Project &project : std::as_const(favored))
            appendProject(rows, project, store.scope());
    }

    rows.append(header(QStringLiteral("Projets")));
    for (const Project &project : projects) {
        // A favourite is not repeated here: with projects A, B and C and B as favourite, the rows
        // read "Favoris", B, "Projets", A, C.
        if (!favorites.contains(project.key))
            appendProject(rows, project, store.scope());
    }
    // This looks at all the projects, not at those left after the favourites: when every project
    // is a favourite, none is missing and no status text is added.
    if (projects.isEmpty()) {
        rows.append({SidebarRow::Kind::status,
                     store.loadError() ? QStringLiteral("Aucun projet") : QStringLiteral("Chargement…"),
                     {},
                     std::nullopt,
                     std::nullopt,
                     0});
    }
    return rows;
}

void SidebarModel::setRows(QList<SidebarRow> rows)
{
    // Lists of different lengths compare as different, so past this test both can be read with the
    // same row number.
    const bool sameRows = std::equal(m_rows.cbegin(), m_rows.cend(), rows.cbegin(), rows.cend(),
                                     [](const SidebarRow &a, const SidebarRow &b) { return a.isSameRow(b); });
    if (!sameRows) {
        // A reset makes the view drop its selection and current row, so the caller has to select
        // again afterwards. Opening a project from "Mes tickets" comes here, since its two
        // sub-rows are new.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    // The rows are the same ones, perhaps with other contents. If the count of "Mes tickets" goes
    // from 4 to 5, only row 0 is replaced and announced, and the selection is untouched.
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row) == rows.at(row))
            continue;
        m_rows[row] = rows.at(row);
        Q_EMIT dataChanged(index(row), index(row));
    }
}

int SidebarModel::rowOf(const IssueScope &scope) const
{
    // Headers and the status text cannot match: an empty optional is never equal to a scope.
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                    [&](const SidebarRow &row) { return row.scope == scope; });
    return found == m_rows.cend() ? -1 : int(found - m_rows.cbegin());
}

int SidebarModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: the rows themselves have no children, so a valid parent counts none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SidebarRow &row = m_rows.at(index.row());
    // The delegate paints from row() and asks here only for KindRole, to choose a height.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.title;
    case KindRole:
        return int(row.kind);
    case SymbolRole:
        return row.symbol;
    case BadgeRole:
        return row.badge;
    default:
        return {};
    }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return Qt::NoItemFlags;
    // Headers and the status text are passed over by the keyboard and cannot be chosen.
    return m_rows.at(index.row()).isSelectable() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
