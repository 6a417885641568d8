/*
 * Checks JiraDate in both directions: reading tracker timestamps and days, and writing the full,
 * JQL and day forms. Reading is strict and yields an empty optional for text outside the accepted
 * forms; an accepted timestamp becomes a UTC value whatever its offset. The writers for the full
 * and day forms are also checked by reading their result back or comparing it with the text read.
 */
#include "services/JiraDate.h"

#include <QtTest>

namespace {

// Builds expected instants directly from numbers, so they don't depend on the parser under test or
// on the machine's zone.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

} // namespace

class JiraDateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<std::optional<QDateTime>>("expected");
        // Stands for a refusal in the rows below.
        const std::optional<QDateTime> none;
        // The offset is subtracted to reach UTC: 14:05 at +0100 is 13:05.
        QTest::newRow("full form with basic offset") << std::optional(u"2025-03-20T14:05:09.123+0100"_qs)
                                                     << std::optional(utc(2025, 3, 20, 13, 5, 9, 123));
        // Subtracting a negative offset adds it, minutes included: 08:35 plus 4:30 is 13:05.
        QTest::newRow("full form with negative half-hour offset")
            << std::optional(u"2025-03-20T08:35:09.000-0430"_qs) << std::optional(utc(2025, 3, 20, 13, 5, 9));
        QTest::newRow("full form with colon offset") << std::optional(u"2025-03-20T14:05:09.123+01:00"_qs)
                                                     << std::optional(utc(2025, 3, 20, 13, 5, 9, 123));
        QTest::newRow("full form with Z") << std::optional(u"2025-03-20T13:05:09.123Z"_qs)
                                          << std::optional(utc(2025, 3, 20, 13, 5, 9, 123));
        QTest::newRow("internet form with Z, no fraction")
            << std::optional(u"2025-03-20T13:05:09Z"_qs) << std::optional(utc(2025, 3, 20, 13, 5, 9));
        QTest::newRow("internet form with colon offset")
            << std::optional(u"2025-03-20T14:05:09+01:00"_qs) << std::optional(utc(2025, 3, 20, 13, 5, 9));
        // Converting can change the day, the month and the year: 00:30 less one hour is 23:30 on
        // 31 December 2024.
        QTest::newRow("date crosses midnight into UTC") << std::optional(u"2025-01-01T00:30:00.000+0100"_qs)
                                                        << std::optional(utc(2024, 12, 31, 23, 30, 0));
        // 14:05 less 15 hours is 23:05 the day before. Such an offset is applied, not refused.
        QTest::newRow("full form with an offset beyond fourteen hours")
            << std::optional(u"2025-03-20T14:05:09.123+1500"_qs)
            << std::optional(utc(2025, 3, 19, 23, 5, 9, 123));
        // 13:05 plus 23:30 is 36:35, which is 12:35 on the next day.
        QTest::newRow("internet form with an offset beyond fourteen hours")
            << std::optional(u"2025-03-20T13:05:09-23:30"_qs) << std::optional(utc(2025, 3, 21, 12, 35, 9));
        QTest::newRow("bare day is not a date-time") << std::optional(u"2025-03-20"_qs) << none;
        QTest::newRow("absent text") << std::optional<QString>() << none;
        QTest::newRow("empty text") << std::optional(QString()) << none;
        QTest::newRow("no zone") << std::optional(u"2025-03-20T13:05:09"_qs) << none;
        QTest::newRow("no zone with fraction") << std::optional(u"2025-03-20T13:05:09.123"_qs) << none;
        // The fraction has three digits or is left out altogether; nothing between is read.
        QTest::newRow("two fraction digits") << std::optional(u"2025-03-20T13:05:09.12Z"_qs) << none;
        // An offset without a colon is accepted only beside a fraction, so the two forms can't be
        // mixed freely.
        QTest::newRow("internet form with basic offset")
            << std::optional(u"2025-03-20T14:05:09+0100"_qs) << none;
        // The whole text must match: no space is trimmed before it and nothing may follow it.
        QTest::newRow("leading space") << std::optional(u" 2025-03-20T13:05:09Z"_qs) << none;
        QTest::newRow("trailing text") << std::optional(u"2025-03-20T13:05:09Zx"_qs) << none;
        QTest::newRow("space for T") << std::optional(u"2025-03-20 13:05:09Z"_qs) << none;
        QTest::newRow("month 13") << std::optional(u"2025-13-20T13:05:09Z"_qs) << none;
        // The shape is right and only the calendar rules it out, so matching digits is not enough;
        // the day must not roll over into March.
        QTest::newRow("30 February") << std::optional(u"2025-02-30T13:05:09.000+0000"_qs) << none;
        QTest::newRow("hour 24") << std::optional(u"2025-03-20T24:00:00Z"_qs) << none;
        QTest::newRow("leap second") << std::optional(u"2025-03-20T13:05:60Z"_qs) << none;
        // Digits here must be ASCII, even though other scripts have decimal digits of their own.
        QTest::newRow("non-ASCII digits")
            << std::optional(u"\u0662\u0660\u0662\u0665-03-20T13:05:09Z"_qs) << none;
        // The offset's minutes stop at 59; 0160 isn't read as two hours.
        QTest::newRow("offset minutes out of range")
            << std::optional(u"2025-03-20T13:05:09.000+0160"_qs) << none;
    }
    void parse()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(std::optional<QDateTime>, expected);
        const std::optional<QDateTime> parsed = JiraDate::parse(text);
        // Presence is compared first, so the dereference below is reached only when both hold a
        // value.
        QCOMPARE(parsed.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(*parsed, *expected);
            // QDateTime equality compares instants, so a value kept in another zone would still
            // pass the line above.
            QCOMPARE(parsed->timeSpec(), Qt::UTC);
        }
    }

    void fullForm_writesTheZoneOffset_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Paris in winter")
            << utc(2025, 3, 20, 13, 5, 9, 123) << "Europe/Paris"_qba << u"2025-03-20T14:05:09.123+0100"_qs;
        // Summer time gives +0200 where winter gave +0100, so the offset depends on the date as
        // well as the zone. The 7 ms are padded to three digits.
        QTest::newRow("Paris in summer")
            << utc(2025, 7, 1, 8, 0, 0, 7) << "Europe/Paris"_qba << u"2025-07-01T10:00:00.007+0200"_qs;
        // Daylight time already applies there on 20 March: 13:05 less 2:30 is 10:35.
        QTest::newRow("negative offset with minutes")
            << utc(2025, 3, 20, 13, 5, 9) << "America/St_Johns"_qba << u"2025-03-20T10:35:09.000-0230"_qs;
        QTest::newRow("UTC") << utc(2025, 3, 20, 13, 5, 9) << "UTC"_qba << u"2025-03-20T13:05:09.000+0000"_qs;
    }
    void fullForm_writesTheZoneOffset()
    {
        QFETCH(QDateTime, date);
        QFETCH(QByteArray, zone);
        QFETCH(QString, expected);
        const QString written = JiraDate::full(date, QTimeZone(zone));
        QCOMPARE(written, expected);
        // The written offset brings back the same instant, milliseconds included.
        QCOMPARE(JiraDate::parse(written), std::optional(date));
    }

    void jqlForm_isLocalTimeToTheMinute()
    {
        const QTimeZone paris("Europe/Paris");
        // 23:00:59 UTC is 00:00:59 the next day in Paris. The seconds are dropped, not rounded,
        // which would give 00:01. The text carries no offset, so the zone passed in decides its
        // meaning.
        QCOMPARE(JiraDate::jql(utc(2025, 3, 16, 23, 0, 59), paris), u"2025/03/17 00:00"_qs);
        QCOMPARE(JiraDate::jql(utc(2025, 7, 1, 8, 5, 0), paris), u"2025/07/01 10:05"_qs);
    }

    void dayForm_data()
    {
        QTest::addColumn<QString>("text");
        // An invalid QDate stands for a refusal, which saves an optional column.
        QTest::addColumn<QDate>("expected");
        QTest::newRow("plain day") << u"2025-03-20"_qs << QDate(2025, 3, 20);
        QTest::newRow("leap day") << u"2024-02-29"_qs << QDate(2024, 2, 29);
        QTest::newRow("no leap day in 2025") << u"2025-02-29"_qs << QDate();
        // Month and day need two digits, so that the text read and the text written stay
        // identical.
        QTest::newRow("single-digit month") << u"2025-3-20"_qs << QDate();
        QTest::newRow("with a time") << u"2025-03-20T00:00:00Z"_qs << QDate();
        QTest::newRow("slashes") << u"2025/03/20"_qs << QDate();
        QTest::newRow("empty") << QString() << QDate();
    }
    void dayForm()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        const std::optional<QDate> parsed = JiraDate::parseDay(text);
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(*parsed, expected);
            // The day form is its own inverse: writing the parsed day gives back the exact text.
            QCOMPARE(JiraDate::day(*parsed), text);
        }
    }
};

QTEST_APPLESS_MAIN(JiraDateTest)
#include "tst_jiradate.moc"
