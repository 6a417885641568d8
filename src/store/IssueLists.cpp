/*
 * Derives the issue list, its groups, the board columns, the key sequences and the filter choices
 * from the loaded issues, on demand and cached. A setter stores an input, clears the valid bits of
 * the outputs it affects and returns them; a getter rebuilds its output when the bit is clear.
 * Visible rows come in two cached stages: first closed and filtered-out issues are dropped and the
 * rest sorted, then the text query is applied. Both stages hold row numbers, so the per-issue
 * tables must stay aligned with the issue list.
 */
#include "store/IssueLists.h"

#include "models/Text.h"
#include "store/PlainTextOrder.h"

#include <QLocale>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

using Output = IssueLists::Output;
using Outputs = IssueLists::Outputs;

// Everything drawn from the visible issues.
constexpr Outputs fromVisible =
    Output::visibleIssues | Output::groups | Output::boardColumns | Output::listKeys | Output::boardKeys;
// The list's keys are read from its groups, so they can never outlive them.
constexpr Outputs fromGroups = Output::groups | Output::listKeys;
// The board's keys are read from its columns in the same way.
constexpr Outputs fromColumns = Output::boardColumns | Output::boardKeys;
constexpr Outputs everything = fromVisible | Output::availableStatuses | Output::availableAssignees |
                               Output::availableLabels | Output::availableTypes;

// A status group that no cached workflow lists ranks after all the listed ones.
constexpr int unrankedStatus = 999;
// Size of the table that priorityGroups indexes by raw level, so raw levels have to lie between 0
// and 4.
constexpr int priorityLevelCount = 5;

// An invalid date sorts before every valid one, as QDateTime compares them.
qint64 instant(const QDateTime &date)
{
    // The sorts by date put the newest first, so an issue without a valid date ends up last.
    return date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

QString priorityTitle(PriorityLevel level)
{
    switch (level) {
    case PriorityLevel::urgent:
        return u"Urgente"_qs;
    case PriorityLevel::high:
        return u"Haute"_qs;
    case PriorityLevel::medium:
        return u"Moyenne"_qs;
    case PriorityLevel::low:
        return u"Basse"_qs;
    case PriorityLevel::none:
        return u"Aucune priorité"_qs;
    }
    Q_UNREACHABLE();
    return {};
}

// Ends each folded text in the search buffer. A query without it can only match inside one text.
constexpr char16_t textSeparator = u'\0';

// Plain containment of a non-empty query; it runs for every loaded issue at every keystroke, where the
// library's general search spends more on setting up than on searching these short texts.
bool contains(QStringView text, QStringView query)
{
    const qsizetype length = query.size();
    // Also keeps the pointer arithmetic below valid: with a longer query, the last start would lie
    // before the text.
    if (length > text.size())
        return false;
    const char16_t *at = text.utf16();
    // The last position where the whole query still fits: for 5 characters and a query of 3 it is
    // index 2, so three starts are tried.
    const char16_t *last = at + (text.size() - length);
    const char16_t *wanted = query.utf16();
    for (; at <= last; ++at) {
        // Reads the first query character unchecked, which is why the query must not be empty;
        // computeVisible handles the empty query before any row is tested.
        if (*at != wanted[0])
            continue;
        qsizetype matched = 1;
        while (matched < length && at[matched] == wanted[matched])
            ++matched;
        if (matched == length)
            return true;
    }
    return false;
}

QStringList labelsOf(const QList<Issue> &issues)
{
    // Duplicates and order are kept: the result serves to detect a change, and availableLabels
    // removes the duplicates later.
    QStringList labels;
    for (const Issue &issue : issues)
        labels += issue.labels;
    return labels;
}

} // namespace

// Numbers are given in order of first appearance, so a number is also the index of its text in the
// list: "x", "y", "x" give 0, 1, 0. Tables sized by the number of texts can therefore be indexed
// directly.
int IssueLists::Interned::number(const QString &text)
{
    const auto found = numbers.constFind(text);
    if (found != numbers.constEnd())
        return *found;
    const int next = int(texts.size());
    texts.append(text);
    numbers.insert(text, next);
    return next;
}

IssueLists::IssueLists()
    : m_collator(QLocale())
{
}

// Rebuilds every per-issue table for a new list. Folding the search texts is avoided where an
// issue with the same id still has the same texts.
IssueLists::Outputs IssueLists::setIssues(const QList<Issue> &issues)
{
    // Shared storage proves that nothing changed without comparing any issue. An equal list with
    // storage of its own goes through the whole rebuild.
    if (issues.isSharedWith(m_issues))
        return {};
    // The texts folded for the list before, found by issue id. A local edit changes issues in place, so the
    // rows line up one for one and no lookup table is needed; a reload may move, add or drop issues.
    QList<SearchText> previousTexts = std::move(m_searchTexts);
    // The sizes are compared first because std::equal is given no end for the second list and
    // would read past it.
    const bool sameRows = issues.size() == m_issues.size() &&
                          std::equal(issues.cbegin(), issues.cend(), m_issues.cbegin(),
                                     [](const Issue &a, const Issue &b) { return a.id == b.id; });
    QHash<QString, qsizetype> previousRowById;
    if (!sameRows) {
        previousRowById.reserve(m_issues.size());
        for (qsizetype row = 0; row < m_issues.size(); ++row)
            previousRowById.insert(m_issues[row].id, row);
    }
    // The previous list had to stay until here, since its ids tell which old row belongs to which
    // issue.
    m_issues = issues;
    m_rows.clear();
    m_rows.reserve(issues.size());
    m_searchTexts.clear();
    m_searchTexts.reserve(issues.size());
    // Numbering starts again from zero, which drops the texts that no loaded issue holds any more;
    // rowOf fills the tables anew in the loop below.
    m_statusGroups = {};
    m_assignees = {};
    m_projects = {};
    for (qsizetype index = 0; index < issues.size(); ++index) {
        const Issue &issue = issues[index];
        // -1 marks an issue that was not in the previous list.
        const qsizetype previousRow = sameRows ? index : previousRowById.value(issue.id, -1);
        // The same id is not enough: a renamed or relabelled issue would otherwise still be found
        // by its old texts.
        if (previousRow >= 0 && previousTexts[previousRow].isOf(issue))
            m_searchTexts.append(std::move(previousTexts[previousRow]));
        else
            m_searchTexts.append(SearchText::of(issue));
        m_rows.push_back(rowOf(issue));
    }
    // Both calls need the finished loop: the buffer joins all the search texts, and the ranks
    // cover all the project keys that rowOf has numbered.
    fillSearchBuffer();
    orderProjects();
    // No comparison with the former visible rows is made here, unlike in visibleChanged: equal row
    // numbers may now stand for other or edited issues.
    m_orderedValid = false;
    m_visibleValid = false;
    return invalidate(everything);
}

// Refreshes only the rows named, so the caller must name each row whose issue changed, and each
// one must be a position in the new list. A list of another length is handed to setIssues.
IssueLists::Outputs IssueLists::editIssues(const QList<Issue> &issues, const QList<qsizetype> &rows)
{
    if (issues.isSharedWith(m_issues))
        return {};
    if (issues.size() != m_issues.size())
        return setIssues(issues);
    m_issues = issues;
    // Numbering only ever adds texts, so a larger count after the loop means that a project key
    // was met for the first time.
    const qsizetype projectCount = m_projects.texts.size();
    bool textsChanged = false;
    for (const qsizetype row : rows) {
        const Issue &issue = m_issues[row];
        if (!m_searchTexts[row].isOf(issue)) {
            m_searchTexts[row] = SearchText::of(issue);
            textsChanged = true;
        }
        // Numbers of texts no issue holds any more stay behind unused: every list is built from the rows.
        m_rows[row] = rowOf(issue);
    }
    // The texts lie end to end in one buffer, so a change of length in one issue moves the start
    // of all those after it; the buffer is refilled as a whole.
    if (textsChanged)
        fillSearchBuffer();
    // A new project has no rank yet, and sorting by key would read past the end of the rank table.
    if (m_projects.texts.size() != projectCount)
        orderProjects();
    m_orderedValid = false;
    m_visibleValid = false;
    return invalidate(everything);
}

// Compares the unfolded texts, so an unchanged issue costs no folding. The optional name tells an
// unassigned issue from an assignee whose name is empty.
bool IssueLists::SearchText::isOf(const Issue &issue) const
{
    return key == issue.key && summary == issue.summary && labels == issue.labels &&
           assigneeName == (issue.assignee ? std::optional<QString>(issue.assignee->name) : std::nullopt);
}

IssueLists::SearchText IssueLists::SearchText::of(const Issue &issue)
{
    // Keeps each text twice: as it came, for isOf to compare later, and folded, for the search.
    // The query is folded by the same function in setFilterText, without which the two could not
    // be compared character by character.
    SearchText text;
    text.key = issue.key;
    text.summary = issue.summary;
    text.labels = issue.labels;
    if (issue.assignee)
        text.assigneeName = issue.assignee->name;
    text.foldedKey = Text::fold(issue.key);
    text.foldedSummary = Text::fold(issue.summary);
    for (const QString &label : issue.labels)
        text.foldedLabels.append(Text::fold(label));
    if (text.assigneeName)
        text.foldedAssigneeName = Text::fold(*text.assigneeName);
    return text;
}

// Reduces an issue to the numbers that sorting and grouping need. It also adds unknown texts to
// the three numbering tables, so a caller that may introduce a project has to bring the project
// ranks up to date afterwards.
IssueLists::Row IssueLists::rowOf(const Issue &issue)
{
    Row row;
    row.statusGroup = m_statusGroups.number(issue.status.groupKey());
    // Unassigned issues share the number of the empty text, which assigneeGroups recognises by
    // that empty id.
    row.assignee = m_assignees.number(issue.assignee ? issue.assignee->id : QString());
    row.project = m_projects.number(issue.projectKey);
    // The raw level is both the sort value and the bucket index; a missing priority counts as
    // none, as it does in the filters.
    row.level = toRaw(issue.priority ? issue.priority->level : PriorityLevel::none);
    row.closed = isClosed(issue.status.category());
    row.updated = instant(issue.updated);
    row.created = instant(issue.created);
    const std::optional<ActivityEvent> last = issue.lastActivity();
    // An issue without recorded activity takes its update time, so an activity scope can still
    // place it.
    row.latestActivity = last ? instant(last->date) : row.updated;
    row.number = issue.number();
    return row;
}

// Joins all folded texts and notes where each issue begins. Two issues with the texts "a-1", "fix"
// and "a-2", "bug", without labels or assignee, take 8 characters each, separators included, which
// gives the starts 0, 8 and 16.
void IssueLists::fillSearchBuffer()
{
    m_searchBuffer.clear();
    m_searchStarts.clear();
    m_searchStarts.reserve(m_searchTexts.size() + 1);
    for (const SearchText &text : std::as_const(m_searchTexts)) {
        m_searchStarts.push_back(m_searchBuffer.size());
        for (const QString *folded : {&text.foldedKey, &text.foldedSummary})
            m_searchBuffer.append(*folded).append(textSeparator);
        for (const QString &label : text.foldedLabels)
            m_searchBuffer.append(label).append(textSeparator);
        // An unassigned issue has no name to match.
        if (text.assigneeName)
            m_searchBuffer.append(text.foldedAssigneeName).append(textSeparator);
    }
    // One entry more than there are issues: the end of the last one, so that matchesQuery can read
    // the start of the next row for any row.
    m_searchStarts.push_back(m_searchBuffer.size());
}

// Gives each project number its rank in key order, so that sorting issues by key compares integers
// instead of texts.
void IssueLists::orderProjects()
{
    const int projectCount = int(m_projects.texts.size());
    // Each key is converted once here rather than at every comparison of the sort.
    QStringList comparableKeys;
    for (const QString &key : std::as_const(m_projects.texts))
        comparableKeys.append(PlainTextOrder::comparable(key));
    std::vector<int> byKey(projectCount);
    std::iota(byKey.begin(), byKey.end(), 0);
    std::stable_sort(byKey.begin(), byKey.end(), [&comparableKeys](int a, int b) {
        return PlainTextOrder::lessComparable(comparableKeys[a], comparableKeys[b]);
    });
    m_projectOrder.assign(projectCount, 0);
    for (int position = 0; position < projectCount; ++position) {
        // Keys that differ only by canonical equivalence share a rank.
        const bool tied =
            position > 0 && comparableKeys[byKey[position]] == comparableKeys[byKey[position - 1]];
        // byKey maps a position to a project number, and this writes the inverse. Sorted keys A,
        // B, B, C get the ranks 0, 1, 1, 3: a tie takes the rank before it, and the next key its
        // own position.
        m_projectOrder[byKey[position]] = tied ? m_projectOrder[byKey[position - 1]] : position;
    }
}

IssueLists::Outputs IssueLists::setScope(const IssueScope &scope)
{
    const bool activity = std::holds_alternative<IssueScope::Activity>(scope.value);
    const auto *project = std::get_if<IssueScope::Project>(&scope.value);
    const std::optional<QString> projectKey = project ? std::optional<QString>(project->key) : std::nullopt;
    Outputs changed;
    // The project of the scope only decides which workflow columns the board starts with, so the
    // list and its groups stay valid.
    if (projectKey != m_scopeProjectKey) {
        m_scopeProjectKey = projectKey;
        changed |= invalidate(fromColumns);
    }
    if (activity != m_activity) {
        m_activity = activity;
        // The completed rule, the order of the issues and the order of the status groups all change.
        changed |= invalidate(fromGroups | fromColumns);
        // Adds the outputs drawn from the visible issues when their rows or order really differ;
        // the groups and columns above are out of date even when they do not.
        changed |= visibleChanged(true);
    }
    return changed;
}

IssueLists::Outputs IssueLists::setShowCompleted(bool showCompleted)
{
    if (showCompleted == m_showCompleted)
        return {};
    m_showCompleted = showCompleted;
    // Completed workflow columns come and go even when no issue does.
    return invalidate(fromColumns) | visibleChanged(true);
}

IssueLists::Outputs IssueLists::setFilters(const IssueFilters &filters)
{
    if (filters == m_filters)
        return {};
    m_filters = filters;
    // A changed filter can bring issues back, so the first stage starts again from all rows.
    return visibleChanged(true);
}

IssueLists::Outputs IssueLists::setFilterText(const QString &filterText)
{
    const QString query = Text::fold(Text::trimWhitespace(filterText));
    // Compared in the trimmed and folded form, so an input that comes down to the same query costs
    // no search.
    if (query == m_query)
        return {};
    m_query = query;
    // In the joined buffer such a query could match across two texts, so matchesQuery then
    // searches them one by one.
    m_queryHasSeparator = query.contains(textSeparator);
    // The query acts after the sort, so the ordered rows are kept.
    return visibleChanged(false);
}

IssueLists::Outputs IssueLists::setOrdering(Ordering ordering)
{
    if (ordering == m_ordering)
        return {};
    // Stored under an activity scope too: leaving that scope computes the order again and then
    // uses it.
    m_ordering = ordering;
    // Activity scopes are ordered by latest activity whatever the preference.
    if (m_activity)
        return {};
    return visibleChanged(true);
}

IssueLists::Outputs IssueLists::setGrouping(Grouping grouping)
{
    if (grouping == m_grouping)
        return {};
    m_grouping = grouping;
    // The board always has status columns, so a change of grouping leaves it alone.
    return invalidate(fromGroups);
}

IssueLists::Outputs IssueLists::setCollapsedGroups(const QSet<QString> &collapsedGroups)
{
    if (collapsedGroups == m_collapsedGroups)
        return {};
    m_collapsedGroups = collapsedGroups;
    // Collapsed groups remain among the groups with all their issues; only the keys of the list
    // skip them.
    return invalidate(Output::listKeys);
}

IssueLists::Outputs IssueLists::setMe(const std::optional<JiraUser> &me)
{
    if (me == m_me)
        return {};
    m_me = me;
    // The user only affects the order of assignee groups. Under another grouping nothing is out of
    // date, and a later switch to assignees rebuilds the groups with the value stored here.
    return m_grouping == Grouping::assignee ? invalidate(fromGroups) : Outputs();
}

IssueLists::Outputs IssueLists::setProjects(const QList<Project> &projects)
{
    if (projects == m_projectList)
        return {};
    m_projectList = projects;
    // Project records only give project groups their title and payload, so other groupings ignore
    // the change.
    return m_grouping == Grouping::project ? invalidate(fromGroups) : Outputs();
}

IssueLists::Outputs IssueLists::setProjectDetails(const QMap<QString, Project> &projectDetails)
{
    if (projectDetails == m_projectDetails)
        return {};
    m_projectDetails = projectDetails;
    return m_grouping == Grouping::project ? invalidate(fromGroups) : Outputs();
}

IssueLists::Outputs IssueLists::setProjectStatuses(const QMap<QString, QList<IssueStatus>> &projectStatuses)
{
    if (projectStatuses == m_projectStatuses)
        return {};
    m_projectStatuses = projectStatuses;
    m_statusRanks.clear();
    for (const QList<IssueStatus> &workflow : projectStatuses) {
        for (qsizetype position = 0; position < workflow.size(); ++position) {
            // The first workflow that lists a group decides its rank, at the group's first position there.
            if (!m_statusRanks.contains(workflow[position].groupKey()))
                m_statusRanks.insert(workflow[position].groupKey(), int(position));
        }
    }
    // Ranks order the board and the status choices whatever the grouping, but the list's groups
    // only when it is grouped by status.
    Outputs changed = fromColumns | Output::availableStatuses;
    if (m_grouping == Grouping::status)
        changed |= fromGroups;
    return invalidate(changed);
}

IssueLists::Outputs IssueLists::setDetails(const QMap<QString, Issue> &details)
{
    QStringList labels;
    for (const Issue &issue : details)
        labels += issue.labels;
    // Only the labels of the details are used here, so any other change in them leaves every
    // output valid.
    if (labels == m_detailLabels)
        return {};
    m_detailLabels = labels;
    return invalidate(Output::availableLabels);
}

IssueLists::Outputs IssueLists::setMyOpenIssues(const QList<Issue> &myOpenIssues)
{
    const QStringList labels = labelsOf(myOpenIssues);
    if (labels == m_openIssueLabels)
        return {};
    m_openIssueLabels = labels;
    return invalidate(Output::availableLabels);
}

// Brings the visible rows up to date after a change of scope, filter, order or query. Pass true
// when the first stage is affected too, false when only the query changed.
IssueLists::Outputs IssueLists::visibleChanged(bool reorder)
{
    if (reorder)
        m_orderedValid = false;
    // No rows have been computed since the issues last changed, so there is nothing to compare
    // with and the work is left to the next getter.
    if (!m_visibleValid)
        return invalidate(fromVisible);
    // The screen already drew these issues: tell it only when the new list differs.
    const QList<int> previous = m_visible;
    // A longer query keeps only issues that the shorter one kept: typing scans what is on screen.
    const bool narrowing = !reorder && m_query.contains(m_visibleQuery);
    // Going from "fi" to "fix" scans the rows kept for "fi"; going back to "fi", or on to "bug",
    // scans all ordered rows again. The previous rows are a separate copy because computeVisible
    // replaces the member.
    if (narrowing)
        computeVisible(previous);
    else
        computeVisible();
    // Compared by hand: Qt's own comparison hands memcmp a null pointer when one empty list has storage and
    // the other has none.
    if (std::equal(m_visible.cbegin(), m_visible.cend(), previous.cbegin(), previous.cend()))
        return {};
    return invalidate(fromVisible);
}

IssueLists::Outputs IssueLists::invalidate(Outputs outputs)
{
    // Only the bits are cleared: the old value stays in its cache until the getter is next called.
    m_valid &= ~outputs;
    return outputs;
}

void IssueLists::computeOrdered() const
{
    m_ordered.clear();
    // An activity scope lists finished issues whatever the preference says; boardColumns applies
    // the same condition to its columns.
    const bool hideClosed = !m_showCompleted && !m_activity;
    const bool filtering = !m_filters.isEmpty();
    for (int row = 0; row < int(m_rows.size()); ++row) {
        if (hideClosed && m_rows[row].closed)
            continue;
        if (filtering && !m_filters.matches(m_issues[row]))
            continue;
        m_ordered.push_back(row);
    }
    // Stable sorts: issues that compare equal keep the backend's order.
    auto sortBy = [this](auto before) {
        std::stable_sort(m_ordered.begin(), m_ordered.end(),
                         [this, &before](int a, int b) { return before(m_rows[a], m_rows[b]); });
    };
    if (m_activity) {
        sortBy([](const Row &a, const Row &b) { return a.latestActivity > b.latestActivity; });
    } else {
        switch (m_ordering) {
        case Ordering::priority:
            // The lowest raw level comes first, then the latest update: levels 1, 0, 1 updated at
            // 10, 5, 20 come out as level 0, then level 1 at 20, then level 1 at 10.
            sortBy([](const Row &a, const Row &b) {
                return a.level < b.level || (a.level == b.level && a.updated > b.updated);
            });
            break;
        case Ordering::updated:
            sortBy([](const Row &a, const Row &b) { return a.updated > b.updated; });
            break;
        case Ordering::created:
            sortBy([](const Row &a, const Row &b) { return a.created > b.created; });
            break;
        case Ordering::key:
            // The number decides within a project, and also between projects whose keys share a
            // rank.
            sortBy([this](const Row &a, const Row &b) {
                const int projectA = m_projectOrder[a.project];
                const int projectB = m_projectOrder[b.project];
                return projectA < projectB || (projectA == projectB && a.number < b.number);
            });
            break;
        // The rows stay in the order in which the issues were given.
        case Ordering::manual:
            break;
        }
    }
    m_orderedValid = true;
}

void IssueLists::computeVisible() const
{
    // Every change that affects the first stage clears this flag, so a pure query change reuses
    // the sorted rows.
    if (!m_orderedValid)
        computeOrdered();
    computeVisible(m_ordered);
}

// The candidates must already be in display order and include every row that can match: either the
// whole first stage, or the rows kept by a query that the new one contains.
void IssueLists::computeVisible(const QList<int> &candidates) const
{
    if (m_query.isEmpty()) {
        m_visible = candidates;
    } else {
        // Filtering an ordered list keeps it ordered, so a keystroke never sorts again.
        QList<int> kept;
        for (int row : candidates) {
            if (matchesQuery(row))
                kept.push_back(row);
        }
        m_visible = std::move(kept);
    }
    // Remembered so that visibleChanged can tell whether the next query narrows this one.
    m_visibleQuery = m_query;
    m_visibleValid = true;
}

bool IssueLists::matchesQuery(int row) const
{
    if (!m_queryHasSeparator) {
        // A single scan of the issue's stretch of the buffer covers its key, summary, labels and
        // assignee name together.
        const qsizetype start = m_searchStarts[row];
        return contains(QStringView(m_searchBuffer).sliced(start, m_searchStarts[row + 1] - start), m_query);
    }
    return loadedIssueMatches(row, m_query);
}

bool IssueLists::loadedIssueMatches(int row, QStringView foldedQuery) const
{
    const SearchText &text = m_searchTexts[row];
    if (contains(text.foldedKey, foldedQuery) || contains(text.foldedSummary, foldedQuery))
        return true;
    for (const QString &label : text.foldedLabels) {
        if (contains(label, foldedQuery))
            return true;
    }
    // An unassigned issue has no name to match.
    return text.assigneeName && contains(text.foldedAssigneeName, foldedQuery);
}

IssueSlice IssueLists::issuesOf(const QList<int> &rows) const
{
    return IssueSlice(m_issues, rows);
}

// Splits the visible rows by one numbered field in a single pass; count must be greater than every
// value of that field. Buckets come in the order of their first row, and rows keep the visible
// order: the values 2, 0, 2 in rows 4, 7, 9 give one bucket with 4 and 9, then one with 7.
std::vector<IssueLists::GroupBucket> IssueLists::bucketsBy(int Row::*field, int count) const
{
    std::vector<int> bucketOf(count, -1);
    std::vector<GroupBucket> buckets;
    for (int row : std::as_const(m_visible)) {
        // A reference, so the assignment below also records the new bucket in the table for later
        // rows.
        int &bucket = bucketOf[m_rows[row].*field];
        if (bucket < 0) {
            bucket = int(buckets.size());
            buckets.push_back(GroupBucket{row, {}});
        }
        buckets[bucket].rows.push_back(row);
    }
    return buckets;
}

const IssueSlice &IssueLists::visibleIssues() const
{
    // The pattern of the getters: test the bit, bring what the output is built from up to date,
    // rebuild, set the bit. The returned reference is to the cache, so its content changes when a
    // later call rebuilds it.
    if (!m_valid.testFlag(Output::visibleIssues)) {
        if (!m_visibleValid)
            computeVisible();
        m_visibleIssues = issuesOf(m_visible);
        m_valid |= Output::visibleIssues;
    }
    return m_visibleIssues;
}

const QList<IssueGroup> &IssueLists::groups() const
{
    if (!m_valid.testFlag(Output::groups)) {
        if (!m_visibleValid)
            computeVisible();
        // Without this case an ungrouped list with no visible issue would still show its single
        // group, empty.
        if (m_visible.isEmpty()) {
            m_groups.clear();
        } else {
            switch (m_grouping) {
            case Grouping::status:
                m_groups = statusGroups();
                break;
            case Grouping::assignee:
                m_groups = assigneeGroups();
                break;
            case Grouping::priority:
                m_groups = priorityGroups();
                break;
            case Grouping::project:
                m_groups = projectGroups();
                break;
            case Grouping::none:
                m_groups = {
                    IssueGroup{u"all"_qs, u"Tous les tickets"_qs, IssueGroup::All{}, issuesOf(m_visible)}};
                break;
            }
        }
        m_valid |= Output::groups;
    }
    return m_groups;
}

QList<IssueGroup> IssueLists::statusGroups() const
{
    // The numbering may hold texts left over from edited issues; they get no bucket, since only
    // values met in a visible row do.
    std::vector<GroupBucket> buckets = bucketsBy(&Row::statusGroup, int(m_statusGroups.texts.size()));
    // The first issue met with a group key gives the status that stands for the group.
    std::stable_sort(buckets.begin(), buckets.end(), [this](const GroupBucket &a, const GroupBucket &b) {
        return listOrder(m_issues[a.firstRow].status, m_issues[b.firstRow].status);
    });
    QList<IssueGroup> groups;
    for (const GroupBucket &bucket : buckets) {
        const IssueStatus &status = m_issues[bucket.firstRow].status;
        groups.append(IssueGroup{u"s:"_qs + status.groupKey(), status.label(), IssueGroup::Status{status},
                                 issuesOf(bucket.rows)});
    }
    return groups;
}

QList<IssueGroup> IssueLists::assigneeGroups() const
{
    std::vector<GroupBucket> buckets = bucketsBy(&Row::assignee, int(m_assignees.texts.size()));
    // The signed-in user first, the unassigned issues last, everyone else by name.
    auto place = [this](const GroupBucket &bucket) {
        // The interned id is empty exactly when the row was numbered without an assignee id, which
        // puts the unassigned issues last.
        const QString &id = m_assignees.texts[m_rows[bucket.firstRow].assignee];
        if (m_me && id == m_me->id)
            return 0;
        return id.isEmpty() ? 2 : 1;
    };
    std::stable_sort(buckets.begin(), buckets.end(), [&](const GroupBucket &a, const GroupBucket &b) {
        const int placeA = place(a);
        const int placeB = place(b);
        if (placeA != placeB)
            return placeA < placeB;
        // Names are compared only at place 1, which also guards the access to the assignee: a
        // bucket of unassigned issues never has that place.
        return placeA == 1 &&
               localizedCompare(m_issues[a.firstRow].assignee->name, m_issues[b.firstRow].assignee->name) < 0;
    });
    QList<IssueGroup> groups;
    for (const GroupBucket &bucket : buckets) {
        const std::optional<JiraUser> &user = m_issues[bucket.firstRow].assignee;
        groups.append(IssueGroup{u"a:"_qs + (user ? user->id : QString()),
                                 user ? user->name : u"Non assigné"_qs, IssueGroup::Assignee{user},
                                 issuesOf(bucket.rows)});
    }
    return groups;
}

QList<IssueGroup> IssueLists::priorityGroups() const
{
    std::vector<GroupBucket> buckets = bucketsBy(&Row::level, priorityLevelCount);
    // A plain sort is enough, as no two buckets have the same level.
    std::sort(buckets.begin(), buckets.end(), [this](const GroupBucket &a, const GroupBucket &b) {
        return m_rows[a.firstRow].level < m_rows[b.firstRow].level;
    });
    QList<IssueGroup> groups;
    for (const GroupBucket &bucket : buckets) {
        const int raw = m_rows[bucket.firstRow].level;
        const PriorityLevel level = priorityLevelFromRaw(raw).value_or(PriorityLevel::none);
        groups.append(IssueGroup{u"p:"_qs + QString::number(raw), priorityTitle(level),
                                 IssueGroup::Priority{level}, issuesOf(bucket.rows)});
    }
    return groups;
}

QList<IssueGroup> IssueLists::projectGroups() const
{
    std::vector<GroupBucket> buckets = bucketsBy(&Row::project, int(m_projects.texts.size()));
    // Projects of equal rank keep the order in which they first appear in the visible list.
    std::stable_sort(buckets.begin(), buckets.end(), [this](const GroupBucket &a, const GroupBucket &b) {
        return m_projectOrder[m_rows[a.firstRow].project] < m_projectOrder[m_rows[b.firstRow].project];
    });
    QList<IssueGroup> groups;
    for (const GroupBucket &bucket : buckets) {
        const QString &key = m_projects.texts[m_rows[bucket.firstRow].project];
        // Without a record the key serves as title, and the group carries no project.
        const std::optional<Project> known = project(key);
        groups.append(IssueGroup{u"j:"_qs + key, known ? known->name : key, IssueGroup::Project{known},
                                 issuesOf(bucket.rows)});
    }
    return groups;
}

std::optional<Project> IssueLists::project(const QString &key) const
{
    // A detailed record takes precedence over the one in the project list.
    const auto detailed = m_projectDetails.constFind(key);
    if (detailed != m_projectDetails.constEnd())
        return *detailed;
    for (const Project &candidate : m_projectList) {
        if (candidate.key == key)
            return candidate;
    }
    return std::nullopt;
}

const QList<IssueGroup> &IssueLists::boardColumns() const
{
    if (m_valid.testFlag(Output::boardColumns))
        return m_boardColumns;
    if (!m_visibleValid)
        computeVisible();

    struct Column
    {
        IssueStatus status;
        QList<int> rows;
    };
    std::vector<Column> columns;
    // A group key keeps the first status entered for it: the project's own status, else the first visible
    // issue's.
    std::vector<int> columnOfGroup(m_statusGroups.texts.size(), -1);
    QSet<QString> workflowOnlyGroups;
    // In a project's scope its workflow is entered first, so a status without any visible issue
    // still gets a column, an empty one.
    if (m_scopeProjectKey) {
        for (const IssueStatus &status : m_projectStatuses.value(*m_scopeProjectKey)) {
            // -1 when no loaded issue has had this group. Such a status cannot index
            // columnOfGroup, so a set guards against entering it twice, and no row can ever fall
            // into its column.
            const int group = m_statusGroups.numbers.value(status.groupKey(), -1);
            if (group >= 0) {
                if (columnOfGroup[group] < 0) {
                    columnOfGroup[group] = int(columns.size());
                    columns.push_back(Column{status, {}});
                }
            } else if (!workflowOnlyGroups.contains(status.groupKey())) {
                workflowOnlyGroups.insert(status.groupKey());
                columns.push_back(Column{status, {}});
            }
        }
    }
    for (int row : std::as_const(m_visible)) {
        // A reference again: a group absent from the workflow gets its column at its first visible
        // issue, and the next rows find it.
        int &column = columnOfGroup[m_rows[row].statusGroup];
        if (column < 0) {
            column = int(columns.size());
            columns.push_back(Column{m_issues[row].status, {}});
        }
        columns[column].rows.push_back(row);
    }
    // The workflow was entered with its closed statuses too, so they are taken out here. This has
    // to follow the filling, because erasing and sorting move the columns and the indices in
    // columnOfGroup no longer hold.
    if (!m_showCompleted && !m_activity) {
        std::erase_if(columns, [](const Column &column) { return isClosed(column.status.category()); });
    }
    std::stable_sort(columns.begin(), columns.end(),
                     [this](const Column &a, const Column &b) { return boardOrder(a.status, b.status); });

    m_boardColumns.clear();
    for (const Column &column : columns) {
        // The same id as the status group of the list has, so a column and its group can be
        // matched.
        m_boardColumns.append(IssueGroup{u"s:"_qs + column.status.groupKey(), column.status.label(),
                                         IssueGroup::Status{column.status}, issuesOf(column.rows)});
    }
    m_valid |= Output::boardColumns;
    return m_boardColumns;
}

const QStringList &IssueLists::listKeys() const
{
    if (!m_valid.testFlag(Output::listKeys)) {
        m_listKeys.clear();
        // The keys follow the groups from top to bottom; groups() first rebuilds itself if needed.
        for (const IssueGroup &group : groups()) {
            if (m_collapsedGroups.contains(group.id))
                continue;
            m_listKeys += group.issues.keys();
        }
        m_valid |= Output::listKeys;
    }
    return m_listKeys;
}

const QStringList &IssueLists::boardKeys() const
{
    if (!m_valid.testFlag(Output::boardKeys)) {
        m_boardKeys.clear();
        // Column after column; collapsed groups of the list have no effect here.
        for (const IssueGroup &column : boardColumns()) {
            m_boardKeys += column.issues.keys();
        }
        m_valid |= Output::boardKeys;
    }
    return m_boardKeys;
}

const QList<IssueStatus> &IssueLists::availableStatuses() const
{
    if (!m_valid.testFlag(Output::availableStatuses)) {
        m_availableStatuses.clear();
        std::vector<bool> seen(m_statusGroups.texts.size(), false);
        // Walks all loaded issues, not the visible ones, so choosing a filter does not remove the
        // other choices. The first issue of a group supplies the status that is offered.
        for (int row = 0; row < int(m_rows.size()); ++row) {
            if (seen[m_rows[row].statusGroup])
                continue;
            seen[m_rows[row].statusGroup] = true;
            m_availableStatuses.append(m_issues[row].status);
        }
        std::stable_sort(m_availableStatuses.begin(), m_availableStatuses.end(),
                         [this](const IssueStatus &a, const IssueStatus &b) { return boardOrder(a, b); });
        m_valid |= Output::availableStatuses;
    }
    return m_availableStatuses;
}

const QList<JiraUser> &IssueLists::availableAssignees() const
{
    if (!m_valid.testFlag(Output::availableAssignees)) {
        m_availableAssignees.clear();
        std::vector<bool> seen(m_assignees.texts.size(), false);
        for (int row = 0; row < int(m_rows.size()); ++row) {
            // The assignee is tested first because the row of an unassigned issue has a number as
            // well, that of the empty id, and there is no user to append.
            if (!m_issues[row].assignee || seen[m_rows[row].assignee])
                continue;
            seen[m_rows[row].assignee] = true;
            m_availableAssignees.append(*m_issues[row].assignee);
        }
        std::stable_sort(
            m_availableAssignees.begin(), m_availableAssignees.end(),
            [this](const JiraUser &a, const JiraUser &b) { return localizedCompare(a.name, b.name) < 0; });
        m_valid |= Output::availableAssignees;
    }
    return m_availableAssignees;
}

const QStringList &IssueLists::availableLabels() const
{
    if (!m_valid.testFlag(Output::availableLabels)) {
        m_availableLabels.clear();
        QSet<QString> seen;
        // Labels that differ only in case are different labels.
        auto add = [&](const QStringList &labels) {
            for (const QString &label : labels) {
                if (!seen.contains(label)) {
                    seen.insert(label);
                    m_availableLabels.append(label);
                }
            }
        };
        for (const Issue &issue : m_issues)
            add(issue.labels);
        // Labels known only from opened details or from the user's own open issues are offered
        // too; the shared set keeps each label to one entry.
        add(m_detailLabels);
        add(m_openIssueLabels);
        std::stable_sort(m_availableLabels.begin(), m_availableLabels.end(),
                         [this](const QString &a, const QString &b) { return localizedCompare(a, b) < 0; });
        m_valid |= Output::availableLabels;
    }
    return m_availableLabels;
}

const QList<IssueType> &IssueLists::availableTypes() const
{
    if (!m_valid.testFlag(Output::availableTypes)) {
        m_availableTypes.clear();
        QSet<QString> seen;
        for (const Issue &issue : m_issues) {
            // Types of different projects that share a name are offered once.
            if (!issue.type || seen.contains(issue.type->name))
                continue;
            seen.insert(issue.type->name);
            // The first issue met supplies the record. The name is enough to tell types apart,
            // since the filter compares names only.
            m_availableTypes.append(*issue.type);
        }
        std::stable_sort(
            m_availableTypes.begin(), m_availableTypes.end(),
            [this](const IssueType &a, const IssueType &b) { return localizedCompare(a.name, b.name) < 0; });
        m_valid |= Output::availableTypes;
    }
    return m_availableTypes;
}

// Order of status groups in the list: category, then progress, then workflow rank, then name. Each
// step is reached only when the ones before it are equal.
bool IssueLists::listOrder(const IssueStatus &a, const IssueStatus &b) const
{
    if (a.category() != b.category()) {
        // An activity recap shows what was finished first.
        if (m_activity && (a.category() == StatusCategory::done || b.category() == StatusCategory::done))
            return a.category() == StatusCategory::done;
        return workRank(a.category()) < workRank(b.category());
    }
    const double progressA = a.progress();
    const double progressB = b.progress();
    // Within a category the most advanced status comes first: 0.75 stands before 0.25. The board
    // does the opposite.
    if (progressA != progressB)
        return progressA > progressB;
    const int rankA = statusRank(a);
    const int rankB = statusRank(b);
    if (rankA != rankB)
        return rankA < rankB;
    return localizedCompare(a.name(), b.name()) < 0;
}

// Order of the columns from left to right: categories by raw value, and within a category the
// least advanced first, so that work moves to the right. Rank and name settle the rest as in
// listOrder.
bool IssueLists::boardOrder(const IssueStatus &a, const IssueStatus &b) const
{
    if (a.category() != b.category())
        return toRaw(a.category()) < toRaw(b.category());
    const double progressA = a.progress();
    const double progressB = b.progress();
    if (progressA != progressB)
        return progressA < progressB;
    const int rankA = statusRank(a);
    const int rankB = statusRank(b);
    if (rankA != rankB)
        return rankA < rankB;
    return localizedCompare(a.name(), b.name()) < 0;
}

int IssueLists::statusRank(const IssueStatus &status) const
{
    // Statuses outside every cached workflow all get the same rank, so their names decide between
    // them.
    return m_statusRanks.value(status.groupKey(), unrankedStatus);
}

int IssueLists::localizedCompare(const QString &a, const QString &b) const
{
    // Negative, zero or positive, as the collator of the locale in force at construction orders
    // the two texts.
    return m_collator.compare(a, b);
}
