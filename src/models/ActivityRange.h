#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The length of an activity period: a calendar week or month.
enum class ActivityRange
{
    week,
    month,
};

QString toRaw(ActivityRange value);
// The case whose raw text is exactly this one (case-sensitive), else none.
std::optional<ActivityRange> activityRangeFromRaw(QStringView raw);
// Every case, in declaration order.
const QList<ActivityRange> &allActivityRanges();

inline size_t qHash(ActivityRange value, size_t seed = 0)
{
    return qHash(toRaw(value), seed);
}
