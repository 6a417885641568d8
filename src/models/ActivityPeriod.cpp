#include "models/ActivityPeriod.h"

#include "models/FrenchDates.h"

#include <utility>

namespace {

// The first day of the week or month holding `day`, and the first day of the next one. Only days and months
// are counted, never seconds, so a week across a daylight-saving change still runs midnight to midnight.
std::pair<QDate, QDate> unitAround(QDate day, ActivityRange range, const QLocale &locale)
{
    if (range == ActivityRange::month) {
        const QDate first(day.year(), day.month(), 1);
        return {first, first.addMonths(1)};
    }
    const int daysIntoWeek = (day.dayOfWeek() - int(locale.firstDayOfWeek()) + 7) % 7;
    const QDate first = day.addDays(-daysIntoWeek);
    return {first, first.addDays(7)};
}

QDate shifted(QDate first, ActivityRange range, int offset)
{
    return range == ActivityRange::month ? first.addMonths(offset) : first.addDays(qint64(offset) * 7);
}

// "mars 2025" → "Mars 2025": every word starts with a capital, the rest is lower case.
QString capitalizedWords(const QString &text)
{
    QString result = text.toLower();
    bool wordStart = true;
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (result[i].isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            // A letter outside the basic plane is two code units: capitalise the pair together.
            const qsizetype length = result[i].isHighSurrogate() && i + 1 < result.size() ? 2 : 1;
            result.replace(i, length, result.mid(i, length).toUpper());
            i += length - 1;
            wordStart = false;
        }
    }
    return result;
}

} // namespace

DateInterval ActivityPeriod::interval(const UserCalendar &calendar) const
{
    const QDateTime now = calendar.now();
    const QDate today = now.toTimeZone(calendar.zone).date();
    if (!today.isValid())
        return DateInterval{now, now.addSecs(86400)};
    const auto base = unitAround(today, range, calendar.locale);
    const QDate target = shifted(base.first, range, offset);
    const auto period = target.isValid() ? unitAround(target, range, calendar.locale) : base;
    // startOfDay also copes with zones whose clocks skip midnight.
    return DateInterval{period.first.startOfDay(calendar.zone), period.second.startOfDay(calendar.zone)};
}

QString ActivityPeriod::title(const UserCalendar &calendar) const
{
    if (range == ActivityRange::week) {
        if (offset == 0)
            return QStringLiteral("Cette semaine");
        if (offset == -1)
            return QStringLiteral("Semaine dernière");
        const QDate start = interval(calendar).start.toTimeZone(calendar.zone).date();
        return QStringLiteral("Semaine du ") + FrenchDates::format(start, u"d MMMM");
    }
    if (offset == 0)
        return QStringLiteral("Ce mois-ci");
    if (offset == -1)
        return QStringLiteral("Le mois dernier");
    const QDate start = interval(calendar).start.toTimeZone(calendar.zone).date();
    return capitalizedWords(FrenchDates::format(start, u"MMMM yyyy"));
}

QString ActivityPeriod::rangeLabel(const UserCalendar &calendar) const
{
    const DateInterval span = interval(calendar);
    const QDate first = span.start.toTimeZone(calendar.zone).date();
    const QDate last = span.end.addSecs(-1).toTimeZone(calendar.zone).date();
    return QStringLiteral("du ") + FrenchDates::format(first, u"d MMM") + QStringLiteral(" au ") +
           FrenchDates::abbreviatedDate(last);
}
