/*
 * Writes dates and times through one shared French locale, with the date-and-time texts joined
 * from the separate date and time functions, so a changed pattern shows in both.
 */
#include "models/FrenchDates.h"

namespace FrenchDates {

const QLocale &locale()
{
    static const QLocale french(QLocale::French, QLocale::France);
    return french;
}

QString format(QDate date, QStringView pattern)
{
    return locale().toString(date, pattern);
}

QString longDate(QDate date)
{
    return format(date, u"d MMMM yyyy");
}

QString abbreviatedDate(QDate date)
{
    return format(date, u"d MMM yyyy");
}

QString shortTime(QTime time)
{
    return locale().toString(time, u"HH:mm");
}

QString longDateTime(const QDateTime &moment)
{
    // The date and time are read in the moment's own time zone.
    return longDate(moment.date()) + QStringLiteral(" à ") + shortTime(moment.time());
}

QString abbreviatedDateTime(const QDateTime &moment)
{
    return abbreviatedDate(moment.date()) + QStringLiteral(" à ") + shortTime(moment.time());
}

} // namespace FrenchDates
