/*
 * Converts the period length to and from its raw text; reading searches the listed cases through
 * toRaw, so a case missing from the list is never recognised.
 */
#include "models/ActivityRange.h"

QString toRaw(ActivityRange value)
{
    switch (value) {
    case ActivityRange::week:
        return QStringLiteral("week");
    case ActivityRange::month:
        return QStringLiteral("month");
    }
    Q_UNREACHABLE();
}

std::optional<ActivityRange> activityRangeFromRaw(QStringView raw)
{
    for (const ActivityRange value : allActivityRanges()) {
        if (toRaw(value) == raw)
            return value;
    }
    return std::nullopt;
}

// Built on the first call, then shared by reference.
const QList<ActivityRange> &allActivityRanges()
{
    static const QList<ActivityRange> all = {ActivityRange::week, ActivityRange::month};
    return all;
}
