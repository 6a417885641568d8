/*
 * Words a moment as an age and a due date as a day relative to today. Moments are brought to local
 * time before their day is read, since one moment can fall on different days in different zones.
 * Both wordings fall back on the same day-and-month text.
 */
#include "views/theme/DateTexts.h"

#include "models/FrenchDates.h"

#include <cmath>

namespace DateTexts {

QString compactRelative(const QDateTime &date, const QDateTime &now)
{
    // The tests run from the shortest span up and each count is cut, not rounded: 7 100 seconds
    // are 1.97 hours and read "1 h".
    const double elapsed = static_cast<double>(date.msecsTo(now)) / 1000.0;
    if (elapsed < 60)
        return QStringLiteral("à l'instant");
    if (elapsed < 3600)
        return QString::number(static_cast<qint64>(std::trunc(elapsed / 60))) + QStringLiteral(" min");
    if (elapsed < 86400)
        return QString::number(static_cast<qint64>(std::trunc(elapsed / 3600))) + QStringLiteral(" h");
    if (elapsed < 604800)
        return QString::number(static_cast<qint64>(std::trunc(elapsed / 86400))) + QStringLiteral(" j");
    return dayAndMonth(date.toLocalTime().date());
}

QString dueLabel(QDate due, const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    if (due == today)
        return QStringLiteral("Aujourd'hui");
    if (due == today.addDays(1))
        return QStringLiteral("Demain");
    if (due == today.addDays(-1))
        return QStringLiteral("Hier");
    return dayAndMonth(due);
}

QString dueLabel(const QDateTime &due, const QDateTime &now)
{
    return dueLabel(due.toLocalTime().date(), now);
}

QString abbreviatedDateTime(const QDateTime &date)
{
    return FrenchDates::abbreviatedDateTime(date.toLocalTime());
}

QString dayAndMonth(QDate date)
{
    return FrenchDates::format(date, u"d MMM");
}

} // namespace DateTexts
