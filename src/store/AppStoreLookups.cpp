/*
 * Answers questions about single issues, projects, statuses and the current scope from what the
 * store already holds, without asking the service. Each lookup tries its sources in a fixed order
 * and takes the first hit, so the order decides which copy wins. Row indexes and resolved statuses
 * are built on demand and remembered between calls, which makes them depend on being dropped when
 * their sources change. connectLookupSignals() does this for the statuses and also passes on
 * changes of the title and the sidebar selection.
 */
#include "store/AppStore.h"

#include "models/Text.h"
#include "models/UserCalendar.h"

#include <algorithm>

namespace {

template<typename T>
std::optional<T> firstWithKey(const QList<T> &list, const QString &key)
{
    const auto found =
        std::find_if(list.cbegin(), list.cend(), [&](const T &item) { return item.key == key; });
    if (found == list.cend())
        return std::nullopt;
    return *found;
}

std::optional<IssueStatus> statusInGroup(const QList<IssueStatus> &statuses, const QString &groupKey)
{
    const auto found = std::find_if(statuses.cbegin(), statuses.cend(),
                                    [&](const IssueStatus &status) { return status.groupKey() == groupKey; });
    if (found == statuses.cend())
        return std::nullopt;
    return *found;
}

std::optional<IssueStatus> statusOfIssueInGroup(const QList<Issue> &issues, const QString &groupKey)
{
    const auto found = std::find_if(issues.cbegin(), issues.cend(),
                                    [&](const Issue &issue) { return issue.status.groupKey() == groupKey; });
    if (found == issues.cend())
        return std::nullopt;
    return found->status;
}

// Each key's first position in the list.
QHash<QString, qsizetype> rowsByKey(const QList<Issue> &issues)
{
    QHash<QString, qsizetype> rows;
    rows.reserve(issues.size());
    // Walking backwards lets an earlier row overwrite a later one: for the keys A, B, A the entry
    // for A is first 2 and ends as 0.
    for (qsizetype row = issues.size() - 1; row >= 0; --row)
        rows.insert(issues[row].key, row);
    return rows;
}

// Builds the index on the first question and reuses it afterwards. It must be reset whenever
// issues are added, removed or moved, or it will answer with rows of the former order; a change
// that leaves keys and positions alone does not harm it.
std::optional<qsizetype> rowOf(const QList<Issue> &issues, std::optional<QHash<QString, qsizetype>> &rows,
                               const QString &key)
{
    if (!rows)
        rows = rowsByKey(issues);
    const auto found = rows->constFind(key);
    return found == rows->cend() ? std::nullopt : std::optional<qsizetype>(*found);
}

} // namespace

std::optional<qsizetype> AppStore::issueRow(const QString &key) const
{
    return rowOf(m_issues, m_issueRows, key);
}

std::optional<qsizetype> AppStore::openIssueRow(const QString &key) const
{
    return rowOf(m_myOpenIssues, m_openIssueRows, key);
}

// A loaded detail wins over the copy in the current list, and that one over the copy in the user's
// open issues. The pointer leads into one of these containers, so use it before any of them
// changes; issue() returns a copy that can be kept.
const Issue *AppStore::issueRecord(const QString &key) const
{
    if (const auto detail = m_details.constFind(key); detail != m_details.cend())
        return &*detail;
    if (const std::optional<qsizetype> row = issueRow(key))
        return &m_issues[*row];
    if (const std::optional<qsizetype> row = openIssueRow(key))
        return &m_myOpenIssues[*row];
    return nullptr;
}

std::optional<Issue> AppStore::issue(const QString &key) const
{
    if (const Issue *found = issueRecord(key))
        return *found;
    return std::nullopt;
}

// The separately loaded details win over the entry in the project list; an unknown key gives
// nullopt.
std::optional<Project> AppStore::project(const QString &key) const
{
    if (const auto loaded = m_projectDetails.constFind(key); loaded != m_projectDetails.cend())
        return *loaded;
    return firstWithKey(m_projects, key);
}

QString AppStore::scopeTitle() const
{
    static const QString separator = QStringLiteral(u" \u00B7 ");
    if (std::holds_alternative<IssueScope::MyIssues>(m_scope.value))
        return QStringLiteral("Mes tickets");
    if (std::holds_alternative<IssueScope::Recent>(m_scope.value))
        return QStringLiteral(u"Récemment consultés");
    if (std::holds_alternative<IssueScope::Reported>(m_scope.value))
        return QStringLiteral(u"Créés par moi");
    if (const auto *activity = std::get_if<IssueScope::Activity>(&m_scope.value)) {
        // A period further back is named after its start, counted from the store's clock like the recap's.
        const QString title = activity->period.title(calendar());
        return activity->period.teamWide ? title + separator + QStringLiteral(u"Équipe") : title;
    }
    // The four other kinds of scope have returned by now; std::get would throw for anything but a
    // project.
    const auto &project = std::get<IssueScope::Project>(m_scope.value);
    const std::optional<Project> known = this->project(project.key);
    // Until the project is known, its key stands in for the name.
    const QString name = known ? known->name : project.key;
    switch (project.view) {
    case ProjectView::all:
        return name;
    case ProjectView::active:
        return name + separator + QStringLiteral("Sprint actif");
    case ProjectView::backlog:
        return name + separator + QStringLiteral("Backlog");
    }
    return name;
}

IssueStatus AppStore::status(const QString &name, const QString &projectKey) const
{
    // Asked for every event of every row of an activity scope: each answer is kept until the statuses and
    // issues it was looked up in change.
    const std::pair<QString, QString> asked(name, projectKey);
    if (const auto known = m_statusesByName.constFind(asked); known != m_statusesByName.cend())
        return *known;
    // A guessed status is remembered too, and is looked up again once connectLookupSignals() has
    // emptied the cache.
    return *m_statusesByName.insert(asked, lookUpStatus(name, projectKey));
}

// Searches from the most specific source to the least: the issue's own project, the other
// projects, the loaded issues, the user's open issues. A name found nowhere still gets a status,
// by guessing from the name alone.
IssueStatus AppStore::lookUpStatus(const QString &name, const QString &projectKey) const
{
    // Group keys are folded names, so the comparison ignores case and accents; a name that is a synonym of a
    // canonical group matches only when it is that group's own key.
    const QString folded = Text::fold(name);
    if (const auto own = m_projectStatuses.constFind(projectKey); own != m_projectStatuses.cend()) {
        if (auto found = statusInGroup(*own, folded))
            return *found;
    }
    for (const QList<IssueStatus> &statuses : m_projectStatuses) {
        if (auto found = statusInGroup(statuses, folded))
            return *found;
    }
    if (auto found = statusOfIssueInGroup(m_issues, folded))
        return *found;
    if (auto found = statusOfIssueInGroup(m_myOpenIssues, folded))
        return *found;
    return IssueStatus::guessed(name);
}

// The sidebar does not tell personal from team activity, so the flag is cleared here and
// setSidebarSelection() puts the remembered choice back.
std::optional<IssueScope> AppStore::sidebarSelection() const
{
    IssueScope shown = m_scope;
    if (auto *activity = std::get_if<IssueScope::Activity>(&shown.value))
        activity->period.teamWide = false;
    return shown;
}

void AppStore::setSidebarSelection(std::optional<IssueScope> scope)
{
    // A cleared selection leaves the current scope as it is.
    if (!scope)
        return;
    if (auto *activity = std::get_if<IssueScope::Activity>(&scope->value))
        activity->period.teamWide = m_activityTeamWide;
    select(std::move(*scope));
}

void AppStore::connectLookupSignals()
{
    // Qt runs slots in the order they were connected. A listener that calls status() on one of
    // these signals gets fresh answers only if it was connected after this.
    for (auto input :
         {&AppStore::projectStatusesChanged, &AppStore::issuesChanged, &AppStore::myOpenIssuesChanged})
        connect(this, input, this, [this] { m_statusesByName.clear(); });
    for (auto input : {&AppStore::scopeChanged, &AppStore::projectsChanged, &AppStore::projectDetailsChanged})
        connect(this, input, this, &AppStore::scopeTitleChanged);
    connect(this, &AppStore::scopeChanged, this, &AppStore::sidebarSelectionChanged);
}
