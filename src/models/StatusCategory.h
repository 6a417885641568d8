#pragma once

#include <QHashFunctions>
#include <QList>

#include <optional>

// The broad state of a workflow status. Cases are ordered so that sorting by category puts the backlog first.
enum class StatusCategory
{
    backlog = 0,
    todo = 1,
    inProgress = 2,
    done = 3,
    cancelled = 4,
};

int toRaw(StatusCategory category);
std::optional<StatusCategory> statusCategoryFromRaw(int raw);
// Every case, in declaration order.
const QList<StatusCategory> &allStatusCategories();

// Finished one way or another: done or cancelled.
bool isClosed(StatusCategory category);
// Where issues of the category stand when work under way comes first, then what is next, then the backlog,
// unlike the declaration order that the board follows.
int workRank(StatusCategory category);

inline size_t qHash(StatusCategory category, size_t seed = 0)
{
    return qHash(toRaw(category), seed);
}
