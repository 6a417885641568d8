/*
 * Converts between the tracker's fixed text formats and Qt's date types. Reading is built from
 * small readers called at fixed positions: each checks its own bounds and characters and gives
 * nullopt on a mismatch, so the parsers need not measure the text first. readZone() takes all that
 * remains of the text, which is how trailing characters are refused. Parsed times come out in UTC,
 * while writing first moves the moment into the requested zone and then formats it with the C
 * locale.
 */
#include "services/JiraDate.h"

#include <QLocale>

#include <cstdlib>

namespace {

// Reads `count` ASCII digits at `pos`; anything else (other scripts' digits included) fails.
std::optional<int> digits(QStringView text, qsizetype pos, qsizetype count)
{
    if (pos < 0 || pos + count > text.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype i = pos; i < pos + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Callers ask for at most four digits, so the value cannot overflow an int.
        value = value * 10 + (c - u'0');
    }
    return value;
}

bool hasAt(QStringView text, qsizetype pos, char16_t c)
{
    return pos < text.size() && text[pos] == c;
}

// "yyyy-MM-dd" at the start of the text.
std::optional<QDate> readDay(QStringView text)
{
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto dayOfMonth = digits(text, 8, 2);
    if (!year || !month || !dayOfMonth || !hasAt(text, 4, u'-') || !hasAt(text, 7, u'-'))
        return std::nullopt;
    const QDate date(*year, *month, *dayOfMonth);
    // Digits alone would let "2025-02-30" through; the calendar check refuses it.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// "HH:mm:ss" at pos.
std::optional<QTime> readTime(QStringView text, qsizetype pos)
{
    const auto hour = digits(text, pos, 2);
    const auto minute = digits(text, pos + 3, 2);
    const auto second = digits(text, pos + 6, 2);
    if (!hour || !minute || !second || !hasAt(text, pos + 2, u':') || !hasAt(text, pos + 5, u':'))
        return std::nullopt;
    // A leap second, written as 60, is refused too.
    if (*hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    return QTime(*hour, *minute, *second);
}

enum class ZoneForms
{
    ColonOnly,
    ColonOrBasic,
};

// The rest of the text from pos is a zone designator: "Z", "+hh:mm", or also "+hhmm" when allowed.
// Gives the offset from UTC in seconds.
std::optional<int> readZone(QStringView text, qsizetype pos, ZoneForms forms)
{
    const QStringView zone = text.mid(pos);
    if (zone == u"Z")
        return 0;
    if (zone.size() != 5 && zone.size() != 6)
        return std::nullopt;
    const char16_t sign = zone[0].unicode();
    if (sign != u'+' && sign != u'-')
        return std::nullopt;
    const bool withColon = zone.size() == 6;
    // Six characters need the colon at index 3; five have no colon and pass only with
    // ColonOrBasic.
    if (withColon ? zone[3] != u':' : forms == ZoneForms::ColonOnly)
        return std::nullopt;
    const auto hours = digits(zone, 1, 2);
    const auto minutes = digits(zone, withColon ? 4 : 3, 2);
    if (!hours || !minutes || *hours > 23 || *minutes > 59)
        return std::nullopt;
    // "-05:30" gives (5 * 60 + 30) * 60 = 19800, returned as -19800.
    const int seconds = (*hours * 60 + *minutes) * 60;
    return sign == u'-' ? -seconds : seconds;
}

// Plain arithmetic on UTC: a QTimeZone cannot hold offsets beyond ±14 hours, which a text may still write.
QDateTime inUtc(QDate date, QTime time, int offsetSeconds)
{
    // The offset is subtracted because local time is UTC plus offset: 14:05:09 at +01:00 becomes
    // 13:05:09.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

// The internet date-time form without fraction: "2025-03-20T13:05:09Z" or with a "+01:00" offset.
std::optional<QDateTime> parseInternet(QStringView text)
{
    const auto date = readDay(text);
    if (!date || !hasAt(text, 10, u'T'))
        return std::nullopt;
    const auto time = readTime(text, 11);
    if (!time)
        return std::nullopt;
    const auto offset = readZone(text, 19, ZoneForms::ColonOnly);
    if (!offset)
        return std::nullopt;
    return inUtc(*date, *time, *offset);
}

} // namespace

namespace JiraDate {

QString full(const QDateTime &date, const QTimeZone &zone)
{
    const QDateTime local = date.toTimeZone(zone);
    // The offset in force at that very moment, daylight saving included; the format has no place
    // for seconds of offset.
    const int offsetMinutes = local.offsetFromUtc() / 60;
    const QChar sign = offsetMinutes < 0 ? u'-' : u'+';
    // The sign is written separately, since division and remainder would each keep it: -210
    // minutes gives '-', 210 / 60 = 3 and 210 % 60 = 30, so "-0330".
    const int magnitude = std::abs(offsetMinutes);
    return QLocale::c().toString(local, u"yyyy-MM-dd'T'HH:mm:ss.zzz") + sign +
           QStringLiteral("%1%2")
               .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
               .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

std::optional<QDateTime> parseFull(QStringView text)
{
    const auto date = readDay(text);
    if (!date || !hasAt(text, 10, u'T'))
        return std::nullopt;
    const auto time = readTime(text, 11);
    const auto millis = digits(text, 20, 3);
    if (!time || !hasAt(text, 19, u'.') || !millis)
        return std::nullopt;
    const auto offset = readZone(text, 23, ZoneForms::ColonOrBasic);
    if (!offset)
        return std::nullopt;
    // Adding at most 999 ms to a time no later than 23:59:59 cannot wrap past midnight, so the
    // date stays right.
    return inUtc(*date, time->addMSecs(*millis), *offset);
}

QString day(QDate date)
{
    return QLocale::c().toString(date, u"yyyy-MM-dd");
}

std::optional<QDate> parseDay(QStringView text)
{
    // readDay() looks only at the start of the text; without this check a full timestamp would
    // pass as a day.
    if (text.size() != 10)
        return std::nullopt;
    return readDay(text);
}

QString jql(const QDateTime &date, const QTimeZone &zone)
{
    return QLocale::c().toString(date.toTimeZone(zone), u"yyyy/MM/dd HH:mm");
}

std::optional<QDateTime> parse(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // A text fits at most one of the two forms: index 19 holds '.' in the full one and begins the
    // zone in the other.
    if (auto date = parseFull(*text))
        return date;
    return parseInternet(*text);
}

} // namespace JiraDate
