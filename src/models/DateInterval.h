#pragma once

#include <QDateTime>
#include <QHashFunctions>

// A span of time: start included, end excluded.
struct DateInterval
{
    QDateTime start;
    QDateTime end;

    bool contains(const QDateTime &date) const { return start <= date && date < end; }

    bool operator==(const DateInterval &) const = default;
};

inline size_t qHash(const DateInterval &interval, size_t seed = 0)
{
    return qHashMulti(seed, interval.start, interval.end);
}
