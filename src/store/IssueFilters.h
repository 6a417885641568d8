#pragma once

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

    bool operator==(const IssueFilters &) const = default;
};

inline size_t qHash(const IssueFilters &filters, size_t seed = 0)
{
    return qHashMulti(seed, filters.statuses, filters.priorities, filters.assignees, filters.labels,
                      filters.types);
}
