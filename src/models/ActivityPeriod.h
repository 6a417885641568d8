#pragma once

#include "models/ActivityRange.h"
#include "models/DateInterval.h"
#include "models/UserCalendar.h"

#include <QHashFunctions>
#include <QString>

// A calendar week or month relative to today, for the activity screens.
struct ActivityPeriod
{
    ActivityRange range = ActivityRange::week;
    // 0 is the current week or month, -1 the one before, and so on.
    int offset = 0;
    // The whole team's activity rather than the user's own; it changes what is fetched, not the dates.
    bool teamWide = false;

    // The calendar week (starting on the locale's first weekday) or month of the period, from midnight to
    // midnight in the user's time zone.
    DateInterval interval(const UserCalendar &calendar = UserCalendar::system()) const;
    // "Cette semaine", "Semaine dernière", "Semaine du 3 mars", "Ce mois-ci", "Le mois dernier", "Janvier
    // 2025".
    QString title(const UserCalendar &calendar = UserCalendar::system()) const;
    // The first and last day: "du 17 mars au 23 mars 2025".
    QString rangeLabel(const UserCalendar &calendar = UserCalendar::system()) const;

    bool operator==(const ActivityPeriod &) const = default;
};

inline size_t qHash(const ActivityPeriod &period, size_t seed = 0)
{
    return qHashMulti(seed, toRaw(period.range), period.offset, period.teamWide);
}
