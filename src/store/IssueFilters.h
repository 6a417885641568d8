#pragma once

#include "models/Issue.h"
#include "models/PriorityLevel.h"

#include <QHashFunctions>
#include <QSet>
#include <QString>

// The list's filters: an issue stays when it matches every set that is not empty.
struct IssueFilters
{
    // Status group keys.
    QSet<QString> statuses;
    QSet<PriorityLevel> priorities;
    // Assignee ids; unassigned issues are selected by the id "__unassigned__".
    QSet<QString> assignees;
    QSet<QString> labels;
    // Issue type names.
    QSet<QString> types;

    // The assignee id that stands for an issue without assignee; the menu shows it as "Non assigné".
    static QString unassigned() { return QStringLiteral("__unassigned__"); }

    bool isEmpty() const;
    // An issue without priority counts as PriorityLevel::none, one without type as the empty type name; an
    // issue needs only one of the chosen labels.
    bool matches(const Issue &issue) const;

    bool operator==(const IssueFilters &) const = default;
};

inline size_t qHash(const IssueFilters &filters, size_t seed = 0)
{
    return qHashMulti(seed, filters.statuses, filters.priorities, filters.assignees, filters.labels,
                      filters.types);
}
