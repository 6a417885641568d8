#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTime>

// Every date and time Kestrelux writes or shows in a control, in French whatever language the desktop runs
// in: month and weekday names, the long and abbreviated dates, the hour. A moment is written as given:
// callers bring it into the user's time zone first. The week's first day stays the desktop's.
namespace FrenchDates {

// French as written in France: what date controls (calendars) are given.
const QLocale &locale();

// The date in a QLocale pattern ("ddd d", "MMMM yyyy"), with French names.
QString format(QDate date, QStringView pattern);
// "15 décembre 2026".
QString longDate(QDate date);
// "15 déc. 2026".
QString abbreviatedDate(QDate date);
// "04:49": hours and minutes, never seconds.
QString shortTime(QTime time);
// "15 décembre 2026 à 04:49".
QString longDateTime(const QDateTime &moment);
// "15 déc. 2026 à 04:49".
QString abbreviatedDateTime(const QDateTime &moment);

} // namespace FrenchDates
