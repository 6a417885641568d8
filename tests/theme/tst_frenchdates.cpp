/*
 * Checks that dates stay French across models, badges, tool tips, documents and the due date
 * calendar, while the default locale is the desktop's. A single fixed moment feeds them, so the
 * expected texts are constants, apart from the week range, whose start follows the locale. The
 * last test opens a real chip on a store and reads the calendar widget it presents.
 */
#include "models/ActivityPeriod.h"
#include "models/UserCalendar.h"
#include "services/adf/ADFMarkdown.h"
#include "views/detail/CommentBubble.h"
#include "views/detail/DueDateChip.h"
#include "views/issues/ActivityBadge.h"
#include "views/issues/DueBadge.h"
#include "views/theme/DateTexts.h"

#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QCalendarWidget>
#include <QTimeZone>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const QTimeZone paris("Europe/Paris");
// Tuesday 15 December 2026, 04:49:38 in Paris.
const QDateTime moment(QDate(2026, 12, 15), QTime(4, 49, 38), paris);

UserCalendar desktopCalendar()
{
    // The clock answers in UTC, 03:49:38 here, so a calendar that forgot its own zone would show
    // the wrong hour. QLocale() is the default locale at the time of the call.
    return UserCalendar{[] { return moment.toUTC(); }, QLocale(), paris};
}

// The week of the moment as the desktop's language starts it: on Sunday in American English, on Monday in
// French and in C.
QString weekRange()
{
    // The moment is a Tuesday, so its week began two days earlier, on the 13th, or one day
    // earlier, on the 14th.
    return QLocale().firstDayOfWeek() == Qt::Sunday ? u"du 13 déc. au 19 déc. 2026"_qs
                                                    : u"du 14 déc. au 20 déc. 2026"_qs;
}

} // namespace

// Every date Kestrelux writes, and its date control, is French whatever language the desktop runs in (this
// test runs again under LANG=en_US.UTF-8 and LANG=C.UTF-8); the week still starts where the desktop says.
class FrenchDatesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Paris");
        tzset();
        // Must run before any data function, because the rows there call the code and store its
        // texts as they are built.
        QLocale::setDefault(QLocale::system());
    }

    void dateTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const UserCalendar calendar = desktopCalendar();
        const ActivityPeriod thisWeek{ActivityRange::week, 0};
        QTest::newRow("activity range label") << thisWeek.rangeLabel(calendar) << weekRange();
        QTest::newRow("activity badge") << ActivityBadge::dayText(moment, calendar) << u"mar. 15"_qs;
        // Two months back from December 2026 is October.
        QTest::newRow("an earlier month's title")
            << ActivityPeriod{ActivityRange::month, -2}.title(calendar) << u"Octobre 2026"_qs;
        QTest::newRow("comment tool tip: long date, short time")
            << CommentBubble::fullDate(moment) << u"15 décembre 2026 à 04:49"_qs;
        QTest::newRow("due badge tool tip")
            << DueBadge::toolTip(moment.date()) << u"Échéance : 15 décembre 2026"_qs;
        QTest::newRow("last update check: no seconds")
            << DateTexts::abbreviatedDateTime(moment) << u"15 déc. 2026 à 04:49"_qs;
        QTest::newRow("due label") << DateTexts::dueLabel(QDate(2026, 12, 24), moment) << u"24 déc."_qs;
        ADFNode date(u"date"_qs);
        // A date node holds its time as a string of milliseconds since the epoch; the zone given
        // below decides which day that is.
        date.setAttribute(u"timestamp"_qs, JSONValue(QString::number(moment.toMSecsSinceEpoch())));
        QTest::newRow("date in a document")
            << ADFMarkdown::inlineMarkdown({date}, {paris}) << u"15 déc. 2026"_qs;
    }

    void dateTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void theRecapHeadingIsFrench()
    {
        const UserCalendar calendar = desktopCalendar();
        const ActivityPeriod thisWeek{ActivityRange::week, 0};
        QCOMPARE(thisWeek.title(calendar) + u" — "_qs + thisWeek.rangeLabel(calendar),
                 u"Cette semaine — "_qs + weekRange());
        // Three weeks back starts on 22 or 23 November depending on the first day of the week, so
        // only the parts common to both are checked.
        const ActivityPeriod earlier{ActivityRange::week, -3};
        QVERIFY(earlier.title(calendar).startsWith(u"Semaine du "_qs));
        QVERIFY(earlier.title(calendar).endsWith(u" novembre"_qs));
    }

    void theDueDateCalendarIsFrench()
    {
        StoreHarness harness;
        StoreInSession store{harness};
        Issue issue;
        issue.id = u"id-1"_qs;
        issue.key = u"WEB-1"_qs;
        issue.summary = u"Facturer"_qs;
        issue.projectKey = u"WEB"_qs;
        issue.dueDate = moment.date();
        store.setIssues({issue});
        QWidget window;
        auto *chip = new DueDateChip(store, issue, &window);
        window.resize(300, 60);
        window.show();
        // The chip is clicked only once its window is really on screen, as its calendar is
        // presented from there.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        chip->click();
        QVERIFY(chip->isPresented());
        QCalendarWidget *calendar = chip->calendar();
        QVERIFY(calendar);
        // This is the name Qt itself gives the month button inside QCalendarWidget; there is no
        // public accessor for it.
        auto *month = calendar->findChild<QToolButton *>(u"qt_calendar_monthbutton"_qs);
        QVERIFY(month);
        QCOMPARE(month->text(), u"décembre"_qs);
        // Qt numbers days from Monday as 1, whatever day the week starts on, so 2 is Tuesday.
        QCOMPARE(calendar->locale().dayName(2, QLocale::ShortFormat), u"mar."_qs);
        // The week starts where the desktop's language starts it.
        QCOMPARE(calendar->firstDayOfWeek(), QLocale::system().firstDayOfWeek());
    }
};

QTEST_MAIN(FrenchDatesTest)
#include "tst_frenchdates.moc"
