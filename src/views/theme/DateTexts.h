#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The French texts of an age and of a due date, whatever the machine's locale. The current time is passed
// in, so that a view gives the store's clock and a test a fixed one; days are those of the local time zone.
namespace DateTexts {

// "à l'instant" under a minute (a date in the future too), then "12 min", "5 h", "3 j", then from a week
// on the day and abbreviated month ("3 oct.").
QString compactRelative(const QDateTime &date, const QDateTime &now);

// "Aujourd'hui", "Demain" or "Hier", else the day and abbreviated month.
QString dueLabel(QDate due, const QDateTime &now);
QString dueLabel(const QDateTime &due, const QDateTime &now);

// The day number and abbreviated French month name ("3 oct.").
QString dayAndMonth(QDate date);

// A moment with an abbreviated date and a short time, in local time: "12 mars 2026 à 09:30".
QString abbreviatedDateTime(const QDateTime &date);

} // namespace DateTexts
