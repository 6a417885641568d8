/*
 * Tests an issue against five sets: all the sets that hold something must accept it, while the
 * values inside one set are alternatives, so filters with nothing chosen let every issue through.
 */
#include "store/IssueFilters.h"

bool IssueFilters::isEmpty() const
{
    return statuses.isEmpty() && priorities.isEmpty() && assignees.isEmpty() && labels.isEmpty() &&
           types.isEmpty();
}

bool IssueFilters::matches(const Issue &issue) const
{
    if (!statuses.isEmpty() && !statuses.contains(issue.status.groupKey()))
        return false;
    if (!priorities.isEmpty() &&
        !priorities.contains(issue.priority ? issue.priority->level : PriorityLevel::none))
        return false;
    if (!assignees.isEmpty() && !assignees.contains(issue.assignee ? issue.assignee->id : unassigned()))
        return false;
    if (!labels.isEmpty()) {
        // With "a" and "b" chosen, an issue labelled "c", "b" passes at its second label.
        bool shared = false;
        for (const QString &label : issue.labels) {
            if (labels.contains(label)) {
                shared = true;
                break;
            }
        }
        if (!shared)
            return false;
    }
    if (!types.isEmpty() && !types.contains(issue.type ? issue.type->name : QString()))
        return false;
    return true;
}
