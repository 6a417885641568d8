/*
 * Checks the short French date texts: ages, due days, day with month, and full date with time.
 * Both the date and "now" are passed in, so the results don't hang on the day the tests run, but
 * they do depend on the local time zone, which initTestCase() sets to Paris before the data
 * functions run. The default locale is made American there, so that a text taking its language
 * from it would fail.
 */
#include "views/theme/DateTexts.h"

#include <QTimeZone>
#include <QtTest>

#include <ctime>

namespace {

QDateTime paris(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone("Europe/Paris"));
}

} // namespace

class DateTextsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // tzset() makes the C library read the variable again; setting it alone may leave an
        // earlier zone in use.
        qputenv("TZ", "Europe/Paris");
        tzset();
        // The texts are French whatever the machine's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Ages are cut down to whole units, not rounded, and after seven days the text becomes a date.
    // Counted from 15 October at noon, 604,800 s is 8 October and 31 days is 14 September.
    void compactRelative_boundaries_data()
    {
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << 59LL << u"à l'instant"_qs;
        QTest::newRow("59.9 s") << -1LL << u"à l'instant"_qs;
        QTest::newRow("60 s") << 60LL << u"1 min"_qs;
        QTest::newRow("59 min 59 s") << 3599LL << u"59 min"_qs;
        QTest::newRow("1 h") << 3600LL << u"1 h"_qs;
        QTest::newRow("23 h 59") << 86340LL << u"23 h"_qs;
        QTest::newRow("1 day") << 86400LL << u"1 j"_qs;
        // 604,800 - 3,600 = 601,200 s is one hour short of seven days, so it still reads as six.
        QTest::newRow("6 days 23 h") << 604800LL - 3600 << u"6 j"_qs;
        QTest::newRow("7 days") << 604800LL << u"8 oct."_qs;
        QTest::newRow("a month") << 31LL * 86400 << u"14 sept."_qs;
        // A date in the future, as from a clock that runs ahead, reads as just now rather than as
        // a negative age.
        QTest::newRow("an hour ahead") << -3600LL << u"à l'instant"_qs;
    }
    void compactRelative_boundaries()
    {
        QFETCH(qint64, ageSeconds);
        QFETCH(QString, text);
        const QDateTime now = paris(2026, 10, 15, 12, 0);
        // -1 stands for just under a minute, to show that the age is not rounded up.
        const QDateTime date = ageSeconds == -1 ? now.addMSecs(-59'900) : now.addSecs(-ageSeconds);
        QCOMPARE(DateTexts::compactRelative(date, now), text);
        // The same instants given in UTC must read alike, since the text falls back to a local day
        // for older dates.
        QCOMPARE(DateTexts::compactRelative(date.toUTC(), now.toUTC()), text);
    }

    void dueLabel_dates_data()
    {
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        const QDateTime evening = paris(2026, 10, 15, 21, 30);
        QTest::newRow("today, earlier") << paris(2026, 10, 15, 0, 5) << evening << u"Aujourd'hui"_qs;
        QTest::newRow("today, later") << paris(2026, 10, 15, 23, 59) << evening << u"Aujourd'hui"_qs;
        // Days are compared by the calendar and not by elapsed time: this is only two and a half
        // hours after 21:30, yet it is tomorrow.
        QTest::newRow("tomorrow") << paris(2026, 10, 16, 0, 0) << evening << u"Demain"_qs;
        QTest::newRow("yesterday") << paris(2026, 10, 14, 23, 59) << evening << u"Hier"_qs;
        QTest::newRow("in two days") << paris(2026, 10, 17, 9, 0) << evening << u"17 oct."_qs;
        QTest::newRow("two days ago") << paris(2026, 10, 13, 9, 0) << evening << u"13 oct."_qs;
        // 22:30 UTC is already the 16th in Paris.
        QTest::newRow("local day, not UTC")
            << QDateTime(QDate(2026, 10, 16), QTime(8, 0), Qt::UTC)
            << QDateTime(QDate(2026, 10, 15), QTime(22, 30), Qt::UTC) << u"Aujourd'hui"_qs;
        QTest::newRow("across a year")
            << paris(2027, 1, 1, 10, 0) << paris(2026, 12, 31, 10, 0) << u"Demain"_qs;
    }
    void dueLabel_dates()
    {
        QFETCH(QDateTime, due);
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QCOMPARE(DateTexts::dueLabel(due, now), text);
        // The overload that takes a bare date must agree with the one above, once the due time is
        // turned into its local day.
        QCOMPARE(DateTexts::dueLabel(due.toLocalTime().date(), now), text);
    }

    void dayAndMonth_isFrench_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("février") << QDate(2026, 2, 1) << u"1 févr."_qs;
        QTest::newRow("mai") << QDate(2026, 5, 31) << u"31 mai"_qs;
        QTest::newRow("août") << QDate(2026, 8, 15) << u"15 août"_qs;
        QTest::newRow("décembre") << QDate(2026, 12, 3) << u"3 déc."_qs;
    }
    void dayAndMonth_isFrench()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(DateTexts::dayAndMonth(date), text);
    }

    // The age column's help text: the abbreviated date and the short time of the user's locale, local time.
    void abbreviatedDateTime_isTheDateAndShortTime()
    {
        // Holds the default locale in force at this point. It is put back before the comparison,
        // because a failing QCOMPARE returns at once and would leave French set for later tests.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        const QString text =
            DateTexts::abbreviatedDateTime(QDateTime(QDate(2026, 3, 12), QTime(8, 30), QTimeZone::utc()));
        QLocale::setDefault(before);
        // Paris is one hour ahead of UTC on 12 March, before summer time, so 08:30 becomes 09:30.
        QCOMPARE(text, u"12 mars 2026 à 09:30"_qs);
    }
};

QTEST_APPLESS_MAIN(DateTextsTest)
#include "tst_datetexts.moc"
