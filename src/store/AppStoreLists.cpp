/*
 * Keeps the derived lists in m_lists in step with the store and tells views which of them changed.
 * Each store signal handled through publishLists() hands the matching member to its setter, and
 * the setter's answer names the outputs that became different. publishLists() turns those flags
 * into the store's own signals, so a view hears only of lists that changed. Because the setter has
 * returned before the first signal goes out, a slot that reads m_lists meanwhile sees the finished
 * update.
 */
#include "store/AppStore.h"

using Output = IssueLists::Output;

void AppStore::connectLists()
{
    // This first fill drops the returned flags, so nothing is announced; later changes go through
    // the connections below.
    m_lists.setScope(m_scope);
    m_lists.setShowCompleted(m_showCompleted);
    m_lists.setFilters(m_filters);
    m_lists.setFilterText(m_filterText);
    m_lists.setOrdering(m_ordering);
    m_lists.setGrouping(m_grouping);
    m_lists.setCollapsedGroups(m_collapsedGroups);
    m_lists.setMe(m_me);
    m_lists.setProjects(m_projects);
    m_lists.setProjectDetails(m_projectDetails);
    m_lists.setProjectStatuses(m_projectStatuses);
    m_lists.setDetails(m_details);
    m_lists.setMyOpenIssues(m_myOpenIssues);
    m_lists.setIssues(m_issues);

    // Connected in the constructor, so the lists are up to date before any view hears of a change.
    connect(this, &AppStore::issuesChanged, this, [this] {
        // Taken at once, so that a list replaced while the edit is announced is read whole.
        const std::optional<QList<qsizetype>> edited = std::exchange(m_editedRows, std::nullopt);
        // Rows left in m_editedRows mean that only those positions of m_issues changed, as when
        // addStatusActivity() appends events; without them the whole list is handed over again.
        // The rows must therefore still point at the same issues when the signal arrives.
        publishLists(edited ? m_lists.editIssues(m_issues, *edited) : m_lists.setIssues(m_issues));
    });
    connect(this, &AppStore::scopeChanged, this, [this] { publishLists(m_lists.setScope(m_scope)); });
    connect(this, &AppStore::showCompletedChanged, this,
            [this] { publishLists(m_lists.setShowCompleted(m_showCompleted)); });
    connect(this, &AppStore::filtersChanged, this, [this] { publishLists(m_lists.setFilters(m_filters)); });
    connect(this, &AppStore::filterTextChanged, this,
            [this] { publishLists(m_lists.setFilterText(m_filterText)); });
    connect(this, &AppStore::orderingChanged, this,
            [this] { publishLists(m_lists.setOrdering(m_ordering)); });
    connect(this, &AppStore::groupingChanged, this,
            [this] { publishLists(m_lists.setGrouping(m_grouping)); });
    connect(this, &AppStore::collapsedGroupsChanged, this,
            [this] { publishLists(m_lists.setCollapsedGroups(m_collapsedGroups)); });
    connect(this, &AppStore::meChanged, this, [this] { publishLists(m_lists.setMe(m_me)); });
    connect(this, &AppStore::projectsChanged, this,
            [this] { publishLists(m_lists.setProjects(m_projects)); });
    connect(this, &AppStore::projectDetailsChanged, this,
            [this] { publishLists(m_lists.setProjectDetails(m_projectDetails)); });
    connect(this, &AppStore::projectStatusesChanged, this,
            [this] { publishLists(m_lists.setProjectStatuses(m_projectStatuses)); });
    connect(this, &AppStore::detailsChanged, this, [this] { publishLists(m_lists.setDetails(m_details)); });
    connect(this, &AppStore::myOpenIssuesChanged, this,
            [this] { publishLists(m_lists.setMyOpenIssues(m_myOpenIssues)); });
    // The keyboard walks the board's columns or the list's groups, whichever is drawn.
    connect(this, &AppStore::layoutChanged, this, &AppStore::flatVisibleKeysChanged);
}

void AppStore::publishLists(IssueLists::Outputs changed)
{
    if (changed.testFlag(Output::visibleIssues))
        Q_EMIT visibleIssuesChanged();
    if (changed.testFlag(Output::groups))
        Q_EMIT groupsChanged();
    if (changed.testFlag(Output::boardColumns))
        Q_EMIT boardColumnsChanged();
    // Only the keys of the layout being drawn count: on the board, a change that touches the list
    // keys alone emits nothing here. A later switch of layout is announced by the layoutChanged
    // connection instead.
    if (changed.testFlag(m_layout == LayoutMode::board ? Output::boardKeys : Output::listKeys))
        Q_EMIT flatVisibleKeysChanged();
    if (changed.testFlag(Output::availableStatuses))
        Q_EMIT availableStatusesChanged();
    if (changed.testFlag(Output::availableAssignees))
        Q_EMIT availableAssigneesChanged();
    if (changed.testFlag(Output::availableLabels))
        Q_EMIT availableLabelsChanged();
    if (changed.testFlag(Output::availableTypes))
        Q_EMIT availableTypesChanged();
}

const QStringList &AppStore::flatVisibleKeys() const
{
    // Chooses by the same layout test as publishLists(), so the signal and the keys read after it
    // belong together.
    return m_layout == LayoutMode::board ? m_lists.boardKeys() : m_lists.listKeys();
}
