/*
 * Checks how a week or month, given as an offset from the present, becomes a pair of dates and
 * French texts. Tests build a calendar from a clock, a locale and a time zone, then ask the period
 * for its interval, title or label. Because the clock is passed in, results don't depend on the
 * day the tests run, except in the system calendar test, which brackets the real time. The rows
 * concentrate on edges: daylight saving changes, the new year, short months and the first day of
 * the week.
 */
#include "models/ActivityPeriod.h"

#include <QtTest>

namespace {

// Built on the first call and then reused. The name is looked up in the time zone data Qt has
// available, so that data must include this zone.
const QTimeZone &paris()
{
    static const QTimeZone zone("Europe/Paris");
    return zone;
}

// Leaving out the time gives local midnight, the form in which the tables write period starts and
// ends.
QDateTime parisTime(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), paris());
}

// The clock keeps its own copy of the given moment, so it returns the same value however often it
// is read. In the French locale weeks begin on Monday.
UserCalendar frenchCalendarAt(const QDateTime &now)
{
    return UserCalendar{[now] { return now; }, QLocale(QLocale::French, QLocale::France), paris()};
}

} // namespace

class ActivityPeriodTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void periods_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<ActivityRange>("range");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("rangeLabel");
        // 20 March 2025 falls in the week that starts on Monday 17 March; negative offsets count
        // whole weeks or months back from there.
        const QDateTime thursday = parisTime(2025, 3, 20, 15, 30);
        const auto week = ActivityRange::week;
        const auto month = ActivityRange::month;

        // The end is the first midnight after the period, while the label names the last day
        // inside it: an end of 24 March reads "23 mars".
        QTest::newRow("this week") << thursday << week << 0 << parisTime(2025, 3, 17)
                                   << parisTime(2025, 3, 24) << u"Cette semaine"_qs
                                   << u"du 17 mars au 23 mars 2025"_qs;
        QTest::newRow("last week") << thursday << week << -1 << parisTime(2025, 3, 10)
                                   << parisTime(2025, 3, 17) << u"Semaine dernière"_qs
                                   << u"du 10 mars au 16 mars 2025"_qs;
        // The current and previous periods have set wordings; from two back, the title is made
        // from the start date.
        QTest::newRow("two weeks ago")
            << thursday << week << -2 << parisTime(2025, 3, 3) << parisTime(2025, 3, 10)
            << u"Semaine du 3 mars"_qs << u"du 3 mars au 9 mars 2025"_qs;
        // The title spells the month out, "février", while the label shortens it to "févr.".
        QTest::newRow("three weeks ago, previous month")
            << thursday << week << -3 << parisTime(2025, 2, 24) << parisTime(2025, 3, 3)
            << u"Semaine du 24 février"_qs << u"du 24 févr. au 2 mars 2025"_qs;
        QTest::newRow("this month") << thursday << month << 0 << parisTime(2025, 3, 1)
                                    << parisTime(2025, 4, 1) << u"Ce mois-ci"_qs
                                    << u"du 1 mars au 31 mars 2025"_qs;
        QTest::newRow("last month") << thursday << month << -1 << parisTime(2025, 2, 1)
                                    << parisTime(2025, 3, 1) << u"Le mois dernier"_qs
                                    << u"du 1 févr. au 28 févr. 2025"_qs;
        // French month names are written in lower case, so the capital J has to be added for the
        // title.
        QTest::newRow("two months ago, capitalised")
            << thursday << month << -2 << parisTime(2025, 1, 1) << parisTime(2025, 2, 1) << u"Janvier 2025"_qs
            << u"du 1 janv. au 31 janv. 2025"_qs;
        QTest::newRow("a year ago") << thursday << month << -12 << parisTime(2024, 3, 1)
                                    << parisTime(2024, 4, 1) << u"Mars 2024"_qs
                                    << u"du 1 mars au 31 mars 2024"_qs;
        // The label's single year is that of the last day, 4 January 2026, although the week
        // starts in 2025.
        QTest::newRow("week across the new year")
            << parisTime(2026, 1, 2, 9) << week << 0 << parisTime(2025, 12, 29) << parisTime(2026, 1, 5)
            << u"Cette semaine"_qs << u"du 29 déc. au 4 janv. 2026"_qs;
        QTest::newRow("week across the new year, seen a week later")
            << parisTime(2026, 1, 8, 9) << week << -1 << parisTime(2025, 12, 29) << parisTime(2026, 1, 5)
            << u"Semaine dernière"_qs << u"du 29 déc. au 4 janv. 2026"_qs;
        // The exclusive end is already in 2026, yet the label says 2025: its year comes from 31
        // December, the last day included.
        QTest::newRow("last month across the new year")
            << parisTime(2026, 1, 15) << month << -1 << parisTime(2025, 12, 1) << parisTime(2026, 1, 1)
            << u"Le mois dernier"_qs << u"du 1 déc. au 31 déc. 2025"_qs;
        QTest::newRow("two months ago across the new year")
            << parisTime(2026, 1, 15) << month << -2 << parisTime(2025, 11, 1) << parisTime(2025, 12, 1)
            << u"Novembre 2025"_qs << u"du 1 nov. au 30 nov. 2025"_qs;
        QTest::newRow("week with the spring change")
            << parisTime(2025, 3, 27, 12) << week << 0 << parisTime(2025, 3, 24) << parisTime(2025, 3, 31)
            << u"Cette semaine"_qs << u"du 24 mars au 30 mars 2025"_qs;
        // The week of 24 March has 167 hours. Going back a fixed 168 from midnight on 31 March
        // would land at 23:00 on Sunday 23 March, so the step has to be made in calendar days.
        QTest::newRow("stepping back over the spring change")
            << parisTime(2025, 4, 2, 12) << week << -1 << parisTime(2025, 3, 24) << parisTime(2025, 3, 31)
            << u"Semaine dernière"_qs << u"du 24 mars au 30 mars 2025"_qs;
        // The opposite case: this week has 169 hours, and going back 168 from midnight on 27
        // October would land at 01:00 on the 20th instead of midnight.
        QTest::newRow("stepping back over the autumn change")
            << parisTime(2025, 10, 29, 12) << week << -1 << parisTime(2025, 10, 20) << parisTime(2025, 10, 27)
            << u"Semaine dernière"_qs << u"du 20 oct. au 26 oct. 2025"_qs;
        QTest::newRow("Sunday evening belongs to the week that began on Monday")
            << parisTime(2025, 3, 23, 23, 59) << week << 0 << parisTime(2025, 3, 17) << parisTime(2025, 3, 24)
            << u"Cette semaine"_qs << u"du 17 mars au 23 mars 2025"_qs;
        // 23:30 UTC on Sunday is 00:30 on Monday in Paris, so the moment must be moved to the
        // calendar's zone before its week is chosen.
        QTest::newRow("local Monday while UTC is still Sunday")
            << QDateTime(QDate(2025, 3, 23), QTime(23, 30), QTimeZone::utc()) << week << 0
            << parisTime(2025, 3, 24) << parisTime(2025, 3, 31) << u"Cette semaine"_qs
            << u"du 24 mars au 30 mars 2025"_qs;
        // February has no 31st, so keeping the day number while stepping back a month can't work
        // here; the result must still be the whole of February.
        QTest::newRow("end of a 31-day month stepping back into February")
            << parisTime(2025, 3, 31, 12) << month << -1 << parisTime(2025, 2, 1) << parisTime(2025, 3, 1)
            << u"Le mois dernier"_qs << u"du 1 févr. au 28 févr. 2025"_qs;
    }
    void periods()
    {
        QFETCH(QDateTime, now);
        QFETCH(ActivityRange, range);
        QFETCH(int, offset);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, title);
        QFETCH(QString, rangeLabel);
        const ActivityPeriod period{range, offset, false};
        const UserCalendar calendar = frenchCalendarAt(now);
        const DateInterval interval = period.interval(calendar);
        QCOMPARE(interval.start, start);
        QCOMPARE(interval.end, end);
        // Date-times compare equal when they are the same instant, whatever zone they are held in,
        // so both ends are converted to Paris before their clock time is read.
        QCOMPARE(interval.start.toTimeZone(paris()).time(), QTime(0, 0));
        QCOMPARE(interval.end.toTimeZone(paris()).time(), QTime(0, 0));
        QCOMPARE(period.title(calendar), title);
        QCOMPARE(period.rangeLabel(calendar), rangeLabel);
        // The team flag changes what is fetched, never the dates or texts.
        const ActivityPeriod team{range, offset, true};
        QCOMPARE(team.interval(calendar), interval);
        QCOMPARE(team.title(calendar), title);
    }

    void daylightSavingWeeks_areCalendarWeeksNotFixedHours_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<ActivityRange>("range");
        QTest::addColumn<int>("offset");
        QTest::addColumn<qint64>("hours");
        QTest::newRow("ordinary week") << parisTime(2025, 3, 20) << ActivityRange::week << 0 << qint64(168);
        QTest::newRow("spring week is one hour short")
            << parisTime(2025, 3, 27) << ActivityRange::week << 0 << qint64(167);
        QTest::newRow("autumn week is one hour long")
            << parisTime(2025, 10, 29) << ActivityRange::week << -1 << qint64(169);
        // March has 31 days and loses an hour to the spring change: 31 * 24 - 1 = 743 hours.
        QTest::newRow("March loses an hour")
            << parisTime(2025, 4, 15) << ActivityRange::month << -1 << qint64(31 * 24 - 1);
    }
    void daylightSavingWeeks_areCalendarWeeksNotFixedHours()
    {
        QFETCH(QDateTime, now);
        QFETCH(ActivityRange, range);
        QFETCH(int, offset);
        QFETCH(qint64, hours);
        const DateInterval interval = ActivityPeriod{range, offset, false}.interval(frenchCalendarAt(now));
        // Counts elapsed seconds rather than calendar days, which makes the missing or extra hour
        // visible: 167 hours are 601200 seconds.
        QCOMPARE(interval.start.secsTo(interval.end), hours * 3600);
    }

    void firstWeekday_followsTheLocale()
    {
        const QDateTime thursday = parisTime(2025, 3, 20, 15);
        // Same moment and zone as a French calendar would get, with a locale whose weeks begin on
        // Sunday, so the start moves from 17 to 16 March.
        const UserCalendar american{[thursday] { return thursday; },
                                    QLocale(QLocale::English, QLocale::UnitedStates), paris()};
        const DateInterval interval = ActivityPeriod{ActivityRange::week, 0, false}.interval(american);
        QCOMPARE(interval.start, parisTime(2025, 3, 16));
        QCOMPARE(interval.end, parisTime(2025, 3, 23));
    }

    void clock_isReadOnEveryCall()
    {
        QDateTime now = parisTime(2025, 3, 20, 12);
        // The clock captures the variable by reference, so changing it below changes what the
        // calendar reports without building a new one.
        const UserCalendar calendar{[&now] { return now; }, QLocale(QLocale::French, QLocale::France),
                                    paris()};
        const ActivityPeriod period{ActivityRange::week, 0, false};
        QCOMPARE(period.interval(calendar).start, parisTime(2025, 3, 17));
        // One minute into the next Monday, the same period object gives the new week: it holds an
        // offset, not dates.
        now = parisTime(2025, 3, 24, 0, 1);
        QCOMPARE(period.interval(calendar).start, parisTime(2025, 3, 24));
        QCOMPARE(period.rangeLabel(calendar), u"du 24 mars au 30 mars 2025"_qs);
    }

    void systemCalendar_followsTheDefaultLocaleZoneAndClock()
    {
        // Set before the calendar is asked for, so its locale can be compared with a known one
        // instead of the machine's. The default applies to the whole process.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        const UserCalendar calendar = UserCalendar::system();
        QCOMPARE(calendar.locale.name(), u"fr_FR"_qs);
        QCOMPARE(calendar.locale.firstDayOfWeek(), Qt::Monday);
        QCOMPARE(calendar.zone, QTimeZone::systemTimeZone());
        // The real clock can't be compared with a fixed value, so its reading has to fall between
        // two taken around it.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const QDateTime now = calendar.now();
        QVERIFY(before <= now && now <= QDateTime::currentDateTimeUtc());
    }

    void intervalContains_startButNotEnd()
    {
        // The interval includes its start and excludes its end, so midnight on 24 March belongs to
        // the next week alone.
        const DateInterval interval =
            ActivityPeriod{ActivityRange::week, 0, false}.interval(frenchCalendarAt(parisTime(2025, 3, 20)));
        QVERIFY(interval.contains(parisTime(2025, 3, 17)));
        QVERIFY(interval.contains(parisTime(2025, 3, 23, 23, 59)));
        QVERIFY(!interval.contains(parisTime(2025, 3, 24)));
        QVERIFY(!interval.contains(parisTime(2025, 3, 16, 23, 59)));
    }

    void equalityAndHash_coverEveryField()
    {
        const ActivityPeriod base{ActivityRange::week, -1, false};
        QCOMPARE(base, (ActivityPeriod{ActivityRange::week, -1, false}));
        QCOMPARE(qHash(base, 7), qHash(ActivityPeriod{ActivityRange::week, -1, false}, 7));
        // The other three entries each differ from the base in one field. A field ignored by both
        // equality and the hash would merge two of them, and the size would fall below four.
        const QSet<ActivityPeriod> distinct{base,
                                            {ActivityRange::month, -1, false},
                                            {ActivityRange::week, -2, false},
                                            {ActivityRange::week, -1, true}};
        QCOMPARE(distinct.size(), 4);
        // Each of these values occurs somewhere in the set, but never together, so the lookup must
        // fail.
        QVERIFY(!distinct.contains({ActivityRange::month, -2, true}));
    }
};

// Dates, locales and time zones are used here without an application object, so none is created.
QTEST_APPLESS_MAIN(ActivityPeriodTest)
#include "tst_activityperiod.moc"
