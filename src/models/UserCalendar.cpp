/*
 * Takes locale and zone once per call, but leaves the clock live.
 */
#include "models/UserCalendar.h"

UserCalendar UserCalendar::system()
{
    return UserCalendar{[] { return QDateTime::currentDateTimeUtc(); }, QLocale(),
                        QTimeZone::systemTimeZone()};
}
