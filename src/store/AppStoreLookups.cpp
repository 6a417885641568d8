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

} // namespace

std::optional<Issue> AppStore::issue(const QString &key) const
{
    if (const auto detail = m_details.constFind(key); detail != m_details.cend())
        return *detail;
    if (auto listed = firstWithKey(m_issues, key))
        return listed;
    return firstWithKey(m_myOpenIssues, key);
}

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
    const auto &project = std::get<IssueScope::Project>(m_scope.value);
    const std::optional<Project> known = this->project(project.key);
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

std::optional<IssueScope> AppStore::sidebarSelection() const
{
    IssueScope shown = m_scope;
    if (auto *activity = std::get_if<IssueScope::Activity>(&shown.value))
        activity->period.teamWide = false;
    return shown;
}

void AppStore::setSidebarSelection(std::optional<IssueScope> scope)
{
    if (!scope)
        return;
    if (auto *activity = std::get_if<IssueScope::Activity>(&scope->value))
        activity->period.teamWide = m_activityTeamWide;
    select(std::move(*scope));
}

void AppStore::connectLookupSignals()
{
    for (auto input : {&AppStore::scopeChanged, &AppStore::projectsChanged, &AppStore::projectDetailsChanged})
        connect(this, input, this, &AppStore::scopeTitleChanged);
    connect(this, &AppStore::scopeChanged, this, &AppStore::sidebarSelectionChanged);
}
