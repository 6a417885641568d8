#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <optional>

// The tracker's date formats. They are fixed, locale-independent texts; times are written in the given time
// zone, the system's unless a caller (a test) fixes another one.
namespace JiraDate {

// The tracker's timestamps: "2025-03-20T14:05:09.123+0100".
QString full(const QDateTime &date, const QTimeZone &zone = QTimeZone::systemTimeZone());
// Reads exactly the form above. The zone may also be written "+01:00" or "Z".
std::optional<QDateTime> parseFull(QStringView text);

// Calendar days, such as due dates: "2025-03-20".
QString day(QDate date);
std::optional<QDate> parseDay(QStringView text);

// Dates written into JQL queries, in local time: "2025/03/20 14:05".
QString jql(const QDateTime &date, const QTimeZone &zone = QTimeZone::systemTimeZone());

// A timestamp from the tracker: the full form, else an internet date-time without fraction
// ("2025-03-20T13:05:09Z", "2025-03-20T14:05:09+01:00"); absent for anything else, a bare day included.
// The result is in UTC.
std::optional<QDateTime> parse(const std::optional<QString> &text);

} // namespace JiraDate
