#pragma once

#include "models/Issue.h"
#include "models/IssueScope.h"
#include "models/IssueStatus.h"
#include "models/IssueType.h"
#include "models/JiraUser.h"
#include "models/Project.h"
#include "store/Grouping.h"
#include "store/IssueFilters.h"
#include "store/IssueGroup.h"
#include "store/IssueSlice.h"
#include "store/Ordering.h"

#include <QCollator>
#include <QFlags>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The lists that the issues screen draws, derived from the store's fields: the visible issues, the list's
// groups, the board's columns, both keyboard orders and the value lists of the filter menu.
//
// They are redrawn on every keystroke of the search field, so each is kept until one of its inputs changes
// and rebuilt only when read again. Whatever does not depend on the typed text (folded search texts,
// filtering by the menu, ordering) is kept across keystrokes: a keystroke only scans the ordered issues
// that passed the menu (only those on screen when the text grows), and the screen is told only when the
// visible issues really changed.
class IssueLists
{
public:
    enum class Output
    {
        visibleIssues = 0x1,
        groups = 0x2,
        boardColumns = 0x4,
        listKeys = 0x8,
        boardKeys = 0x10,
        availableStatuses = 0x20,
        availableAssignees = 0x40,
        availableLabels = 0x80,
        availableTypes = 0x100,
    };
    Q_DECLARE_FLAGS(Outputs, Output)

    // Names are compared under the user's locale as it is when the lists are made.
    IssueLists();

    // Each setter returns the lists that may have changed; an input equal to the current one changes none.
    Outputs setIssues(const QList<Issue> &issues);
    // The loaded issues after a local edit of the issues at the given rows: the same issues in the same
    // order, only those changed. Only what is derived from those rows is made again.
    Outputs editIssues(const QList<Issue> &issues, const QList<qsizetype> &rows);
    Outputs setScope(const IssueScope &scope);
    Outputs setShowCompleted(bool showCompleted);
    Outputs setFilters(const IssueFilters &filters);
    Outputs setFilterText(const QString &filterText);
    Outputs setOrdering(Ordering ordering);
    Outputs setGrouping(Grouping grouping);
    Outputs setCollapsedGroups(const QSet<QString> &collapsedGroups);
    Outputs setMe(const std::optional<JiraUser> &me);
    Outputs setProjects(const QList<Project> &projects);
    Outputs setProjectDetails(const QMap<QString, Project> &projectDetails);
    // Visited in key order wherever the first workflow holding a status decides.
    Outputs setProjectStatuses(const QMap<QString, QList<IssueStatus>> &projectStatuses);
    // Only their labels are used.
    Outputs setDetails(const QMap<QString, Issue> &details);
    Outputs setMyOpenIssues(const QList<Issue> &myOpenIssues);

    // The loaded issues without the hidden completed ones and those refused by the filter menu or the search
    // text, in list order.
    const IssueSlice &visibleIssues() const;
    // The list's groups for the grouping, in display order; none without visible issues.
    const QList<IssueGroup> &groups() const;
    // The board's status columns, left to right.
    const QList<IssueGroup> &boardColumns() const;
    // Keys of the visible issues in drawing order: the list's groups that are not collapsed, or every board
    // column.
    const QStringList &listKeys() const;
    const QStringList &boardKeys() const;

    // One status per status group of the loaded issues, in board order.
    const QList<IssueStatus> &availableStatuses() const;
    // The assignees of the loaded issues, one per user id, by name.
    const QList<JiraUser> &availableAssignees() const;
    // Every label of the loaded issues, the detailed issues and the user's open issues, each once.
    const QStringList &availableLabels() const;
    // The issue types of the loaded issues, one per name, by name.
    const QList<IssueType> &availableTypes() const;

    // Whether a's list group comes before b's: work in progress first (done first in an activity scope),
    // then the higher progress, the workflow rank and the name.
    bool listOrder(const IssueStatus &a, const IssueStatus &b) const;
    // Whether a's board column comes before b's: category in declaration order, then the lower progress,
    // the workflow rank and the name.
    bool boardOrder(const IssueStatus &a, const IssueStatus &b) const;
    // The position of the status's group in the first cached workflow that holds it, else 999.
    int statusRank(const IssueStatus &status) const;
    // Whether the loaded issue at `row` has the folded query in its key, summary, a label or its assignee's
    // name, from the texts folded once per issue.
    bool loadedIssueMatches(int row, QStringView foldedQuery) const;

private:
    // What the search matches, folded once per loaded issue and kept while the issue's texts stay the same.
    struct SearchText
    {
        QString key;
        QString summary;
        QStringList labels;
        std::optional<QString> assigneeName;
        QString foldedKey;
        QString foldedSummary;
        QStringList foldedLabels;
        QString foldedAssigneeName;

        // Whether it was folded from the issue's texts as they are now.
        bool isOf(const Issue &issue) const;
        static SearchText of(const Issue &issue);
    };
    // What ordering and grouping read of one loaded issue, in the loaded order.
    struct Row
    {
        int statusGroup = 0;
        int assignee = 0;
        int project = 0;
        int level = 0;
        bool closed = false;
        qint64 updated = 0;
        qint64 created = 0;
        qint64 latestActivity = 0;
        qint64 number = 0;
    };
    // Distinct texts numbered in order of appearance, so that grouping never hashes a text per issue.
    struct Interned
    {
        QStringList texts;
        QHash<QString, int> numbers;
        int number(const QString &text);
    };
    struct GroupBucket
    {
        int firstRow = 0;
        QList<int> rows;
    };

    // Numbers the issue's texts as it goes.
    Row rowOf(const Issue &issue);
    void fillSearchBuffer();
    void orderProjects();
    Outputs visibleChanged(bool reorder);
    Outputs invalidate(Outputs outputs);
    void computeOrdered() const;
    void computeVisible() const;
    // Keeps the candidates, ordered rows that passed the menu, that the query matches.
    void computeVisible(const QList<int> &candidates) const;
    bool matchesQuery(int row) const;
    IssueSlice issuesOf(const QList<int> &rows) const;
    std::vector<GroupBucket> bucketsBy(int Row::*field, int count) const;
    QList<IssueGroup> statusGroups() const;
    QList<IssueGroup> assigneeGroups() const;
    QList<IssueGroup> priorityGroups() const;
    QList<IssueGroup> projectGroups() const;
    std::optional<Project> project(const QString &key) const;
    int localizedCompare(const QString &a, const QString &b) const;

    QCollator m_collator;

    QList<Issue> m_issues;
    std::vector<Row> m_rows;
    QList<SearchText> m_searchTexts;
    // The folded texts of all rows end to end, each followed by a separator, so that a keystroke scans one
    // block of memory; row r's texts run from m_searchStarts[r] to m_searchStarts[r + 1].
    QString m_searchBuffer;
    std::vector<qsizetype> m_searchStarts;
    Interned m_statusGroups;
    Interned m_assignees;
    Interned m_projects;
    // Plain-order rank of each project key number.
    std::vector<int> m_projectOrder;

    bool m_activity = false;
    std::optional<QString> m_scopeProjectKey;
    bool m_showCompleted = true;
    IssueFilters m_filters;
    QString m_query;
    // Such a query could match across two texts of the search buffer, so it is matched text by text.
    bool m_queryHasSeparator = false;
    Ordering m_ordering = Ordering::priority;
    Grouping m_grouping = Grouping::status;
    QSet<QString> m_collapsedGroups;
    std::optional<JiraUser> m_me;
    QList<Project> m_projectList;
    QMap<QString, Project> m_projectDetails;
    QMap<QString, QList<IssueStatus>> m_projectStatuses;
    QHash<QString, int> m_statusRanks;
    QStringList m_detailLabels;
    QStringList m_openIssueLabels;

    // The rows that pass the completed rule and the filter menu, ordered; then those the query keeps.
    mutable QList<int> m_ordered;
    mutable bool m_orderedValid = false;
    mutable QList<int> m_visible;
    mutable bool m_visibleValid = false;
    mutable QString m_visibleQuery;

    mutable Outputs m_valid;
    mutable IssueSlice m_visibleIssues;
    mutable QList<IssueGroup> m_groups;
    mutable QList<IssueGroup> m_boardColumns;
    mutable QStringList m_listKeys;
    mutable QStringList m_boardKeys;
    mutable QList<IssueStatus> m_availableStatuses;
    mutable QList<JiraUser> m_availableAssignees;
    mutable QStringList m_availableLabels;
    mutable QList<IssueType> m_availableTypes;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(IssueLists::Outputs)
