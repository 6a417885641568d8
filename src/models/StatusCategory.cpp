/*
 * Converts status categories to and from raw numbers, tells closed ones from open ones and ranks
 * them by how current their work is.
 */
#include "models/StatusCategory.h"

int toRaw(StatusCategory category)
{
    return static_cast<int>(category);
}

std::optional<StatusCategory> statusCategoryFromRaw(int raw)
{
    // Relies on the cases running without gaps from backlog to cancelled, so 0 to 4 are accepted
    // and anything else yields none.
    if (raw < toRaw(StatusCategory::backlog) || raw > toRaw(StatusCategory::cancelled))
        return std::nullopt;
    return static_cast<StatusCategory>(raw);
}

const QList<StatusCategory> &allStatusCategories()
{
    static const QList<StatusCategory> all{StatusCategory::backlog, StatusCategory::todo,
                                           StatusCategory::inProgress, StatusCategory::done,
                                           StatusCategory::cancelled};
    return all;
}

bool isClosed(StatusCategory category)
{
    return category == StatusCategory::done || category == StatusCategory::cancelled;
}

int workRank(StatusCategory category)
{
    // Lower ranks sort first. Both closed categories come after the three open ones, in line with
    // isClosed().
    switch (category) {
    case StatusCategory::inProgress:
        return 0;
    case StatusCategory::todo:
        return 1;
    case StatusCategory::backlog:
        return 2;
    case StatusCategory::done:
        return 3;
    case StatusCategory::cancelled:
        return 4;
    }
    // Only a value outside the enum gets here; it ranks last, beside cancelled.
    return 4;
}
