/*
 * Checks the activity header, its counters and the badge for an issue's latest event, with French
 * texts and data built around one fixed instant in Paris. The table-driven tests pass that data to
 * static functions and compare plain results. The header tests go through a store instead: they
 * set its scope, act on the real widgets, then read both the scope and the labels. The time zone
 * and locale are set before the first test, and motion is turned back on after each one.
 */
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "views/components/GlassButton.h"
#include "views/components/SegmentedPicker.h"
#include "views/issues/ActivityBadge.h"
#include "views/issues/ActivityHeader.h"
#include "views/issues/StatPill.h"
#include "views/theme/Motion.h"

#include <QLabel>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <QtTest>

#include <ctime>

Q_DECLARE_METATYPE(ActivityPeriod)
Q_DECLARE_METATYPE(ActivityEvent)

namespace {

// Globals of one source file are built in the order written: eventDate is built with paris, and
// french takes it too, so this line has to come first.
const QTimeZone paris("Europe/Paris");
// Thursday 20 March 2025, 9:30 in Paris.
const QDateTime eventDate(QDate(2025, 3, 20), QTime(9, 30), paris);

const UserCalendar french{[] { return eventDate; }, QLocale(QLocale::French, QLocale::France), paris};

ActivityPeriod week(int offset, bool teamWide = false)
{
    return ActivityPeriod{ActivityRange::week, offset, teamWide};
}

ActivityPeriod month(int offset, bool teamWide = false)
{
    return ActivityPeriod{ActivityRange::month, offset, teamWide};
}

// The angle brackets matter: the plain description must keep them, while the help text must turn
// them into entities.
const JiraUser marie{u"u-marie"_qs, u"Marie <Curie>"_qs, std::nullopt, std::nullopt};

ActivityEvent statusChange(std::optional<QString> from, QString to, std::optional<JiraUser> author = marie)
{
    // Events carry UTC times, here 8:30, so a badge that reads 09:30 proves the conversion to the
    // calendar's zone.
    return ActivityEvent{eventDate.toUTC(), std::move(author),
                         ActivityEvent::Status{std::move(from), std::move(to)}};
}

// An empty `to` means that the issue was left with nobody, and an empty author is written as
// "Quelqu'un".
ActivityEvent assignment(std::optional<QString> to, std::optional<JiraUser> author = marie)
{
    return ActivityEvent{eventDate.toUTC(), std::move(author), ActivityEvent::Assignee{std::move(to)}};
}

ActivityEvent creation(std::optional<JiraUser> author = marie)
{
    return ActivityEvent{eventDate.toUTC(), std::move(author), ActivityEvent::Created{}};
}

// An issue with `count` events in the period: earlier creations, then the event described.
Issue issueWith(const ActivityEvent &latest, int count)
{
    Issue made;
    made.key = u"WEB-7"_qs;
    made.id = u"id-WEB-7"_qs;
    made.projectKey = u"WEB"_qs;
    made.summary = u"Ticket"_qs;
    // Events go from oldest to newest. With a count of 3 the loop adds creations two days and one
    // day before `latest`, which then comes last; a count of 1 or less skips the loop and leaves
    // `latest` alone.
    for (int earlier = count - 1; earlier > 0; --earlier)
        made.activity.append(
            ActivityEvent{latest.date.addDays(-earlier), std::nullopt, ActivityEvent::Created{}});
    made.activity.append(latest);
    return made;
}

// The status names of the tests' project: "Livré" is its own, the others the tracker's usual names.
IssueStatus resolve(const QString &name, const QString &)
{
    return IssueStatus::guessed(name);
}

} // namespace

class ActivityHeaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // tzset makes the C library read TZ again, so it has to come after the variable is set.
        // Both are process-wide, as is the default locale below.
        qputenv("TZ", "Europe/Paris");
        tzset();
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    // Runs after each test function and each data row, even a failed one. The counter test turns
    // motion off and a failed check returns at once, so restoring it in that test would not be
    // enough.
    void cleanup() { Motion::setEnabled(true); }

    // A counter's value and what it says are the new ones at once; on screen the digits roll to it and the
    // capsule takes the new number's width, as it would have without motion.
    void pill_rollsToTheNewValue()
    {
        // With motion off the counter settles at once, which gives the reference width for two
        // digits without any waiting.
        Motion::setEnabled(false);
        StatPill still(u"checkmark.circle.fill"_qs, Tone(TextStyle::secondary), u"terminés"_qs);
        still.setValue(10);
        QCOMPARE(still.rollProgress(), 1.0);
        const QSize ten = still.sizeHint();

        QWidget window;
        auto *pill =
            new StatPill(u"checkmark.circle.fill"_qs, Tone(TextStyle::secondary), u"terminés"_qs, &window);
        // Set while motion is still off, so that the later change from 9 to 10 is the only roll in
        // progress.
        pill->setValue(9);
        window.resize(300, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize nine = pill->sizeHint();
        Motion::setEnabled(true);
        pill->setValue(10);
        QCOMPARE(pill->value(), 10);
        QCOMPARE(pill->accessibleName(), u"10 terminés"_qs);
        // The event loop has not run since setValue, so the roll cannot be over yet. The size hint
        // stays that of one digit until it is, then becomes the width measured on `still`.
        QVERIFY(pill->rollProgress() < 1.0);
        QCOMPARE(pill->sizeHint(), nine);
        QTRY_COMPARE(pill->rollProgress(), 1.0);
        QCOMPARE(pill->sizeHint(), ten);

        // A change the header does not animate (the people count alone) is drawn at once.
        pill->setValue(9, false);
        QCOMPARE(pill->rollProgress(), 1.0);
        QCOMPARE(pill->sizeHint(), nine);
    }

    void navigation_neverPassesThePresent_data()
    {
        QTest::addColumn<ActivityPeriod>("from");
        QTest::addColumn<ActivityPeriod>("back");
        QTest::addColumn<ActivityPeriod>("forward");
        QTest::addColumn<ActivityPeriod>("asMonth");
        QTest::addColumn<ActivityPeriod>("teamWide");

        QTest::newRow("this week") << week(0) << week(-1) << week(0) << month(0) << week(0, true);
        // A change of range keeps the offset as a number: one week ago becomes one month ago, not
        // the month which holds that week.
        QTest::newRow("last week") << week(-1) << week(-2) << week(0) << month(-1) << week(-1, true);
        QTest::newRow("three months ago, team")
            << month(-3, true) << month(-4, true) << month(-2, true) << month(-3, true) << month(-3, true);
        // One step back from 2 gives 1, which is still ahead, so the result is capped at 0. A cap
        // applied before the step would give -1 instead.
        QTest::newRow("a period in the future is brought back")
            << week(2) << week(0) << week(0) << month(0) << week(0, true);
    }

    void navigation_neverPassesThePresent()
    {
        QFETCH(ActivityPeriod, from);
        QFETCH(ActivityPeriod, back);
        QFETCH(ActivityPeriod, forward);
        QFETCH(ActivityPeriod, asMonth);
        QFETCH(ActivityPeriod, teamWide);
        QCOMPARE(ActivityHeader::stepped(from, -1), back);
        QCOMPARE(ActivityHeader::stepped(from, 1), forward);
        QCOMPARE(ActivityHeader::withRange(from, ActivityRange::month), asMonth);
        QCOMPARE(ActivityHeader::withTeam(from, true), teamWide);
        QCOMPARE(ActivityHeader::withTeam(from, false).teamWide, false);
    }

    void header_arrowsStepThroughPeriodsOfTheStoreScope()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        store->setScope(IssueScope::activity(week(0)));
        ActivityHeader header(*store);

        QCOMPARE(header.titleLabel().text(), u"Cette semaine"_qs);
        QCOMPARE(header.rangeLabel().text(), u"du 17 mars au 23 mars 2025"_qs);
        QVERIFY(header.previousButton().isEnabled());
        QVERIFY(!header.nextButton().isEnabled());
        QCOMPARE(header.previousButton().toolTip(), u"Semaine précédente"_qs);
        QCOMPARE(header.nextButton().toolTip(), u"Semaine suivante"_qs);

        header.previousButton().click();
        QCOMPARE(store->scope(), IssueScope::activity(week(-1)));
        QCOMPARE(header.titleLabel().text(), u"Semaine dernière"_qs);
        QVERIFY(header.nextButton().isEnabled());

        header.rangePicker().setFocus();
        // The Right key moves the picker from week to month. The offset of -1 survives, so the
        // title goes from last week to last month.
        QTest::keyClick(&header.rangePicker(), Qt::Key_Right);
        QCOMPARE(store->scope(), IssueScope::activity(month(-1)));
        QCOMPARE(header.titleLabel().text(), u"Le mois dernier"_qs);
        QCOMPARE(header.previousButton().toolTip(), u"Mois précédent"_qs);
        QCOMPARE(header.nextButton().toolTip(), u"Mois suivant"_qs);

        header.nextButton().click();
        QCOMPARE(store->scope(), IssueScope::activity(month(0)));
        QVERIFY(!header.nextButton().isEnabled());
        QVERIFY(!store->activityTeamWide());
    }

    void header_teamChoiceKeepsThePeriodAndShowsThePeopleCount()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        store->setActivityTeamWide(true);
        store->setScope(IssueScope::activity(month(-2, true)));
        Issue touched = issueWith(statusChange(u"To Do"_qs, u"Done"_qs), 2);
        // The issue holds a creation on 19 March and a status change by marie on the 20th. Giving
        // the creation another author makes two people, one issue created and one finished; a move
        // straight to Done does not count as advanced as well.
        touched.activity.first().author = JiraUser{u"u-leo"_qs, u"Léo"_qs, std::nullopt, std::nullopt};
        store->setIssues({touched});
        ActivityHeader header(*store);
        // The period is January although the events are from March: the counters take the activity
        // the store holds for its issues and do not filter it by date.
        QCOMPARE(header.titleLabel().text(), u"Janvier 2025"_qs);
        QCOMPARE(header.finishedPill().value(), 1);
        QCOMPARE(header.advancedPill().value(), 0);
        QCOMPARE(header.createdPill().value(), 1);
        // The header is never shown, so isVisible would be false for the pill; isVisibleTo asks
        // whether it would show along with its parent.
        QVERIFY(header.peoplePill().isVisibleTo(&header));
        QCOMPARE(header.peoplePill().value(), 2);

        // The first segment is the narrow choice and the second the team. The month offset of -2
        // has to survive both clicks.
        QTest::mouseClick(&header.teamPicker(), Qt::LeftButton, {},
                          header.teamPicker().segmentRect(0).center());
        QCOMPARE(store->scope(), IssueScope::activity(month(-2)));
        QVERIFY(!store->activityTeamWide());
        QVERIFY(!header.peoplePill().isVisibleTo(&header));
        QCOMPARE(header.titleLabel().text(), u"Janvier 2025"_qs);

        QTest::mouseClick(&header.teamPicker(), Qt::LeftButton, {},
                          header.teamPicker().segmentRect(1).center());
        QCOMPARE(store->scope(), IssueScope::activity(month(-2, true)));
        QVERIFY(store->activityTeamWide());
        QVERIFY(header.peoplePill().isVisibleTo(&header));
    }

    void header_outsideAnActivityScopeDoesNothing()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        store->setScope(IssueScope::activity(week(-1, true)));
        ActivityHeader header(*store);
        // The header was built on an activity scope and outlives it, so its buttons must cope with
        // a scope that has no period to step or to sum up.
        store->setScope(IssueScope::myIssues());

        header.previousButton().click();
        header.recapButton().click();
        QCOMPARE(store->scope(), IssueScope::myIssues());
        QVERIFY(harness.copied.isEmpty());
    }

    void badge_describesTheLatestEvent_data()
    {
        QTest::addColumn<ActivityEvent>("event");
        QTest::addColumn<int>("events");
        QTest::addColumn<QString>("text");

        const QString when = u", jeudi 20 mars à 09:30"_qs;
        const QString by = u" par Marie <Curie>"_qs + when;
        QTest::newRow("status, alone")
            << statusChange(u"In Progress"_qs, u"Livré"_qs) << 1 << u"En cours → Livré"_qs + by;
        QTest::newRow("status, one other")
            << statusChange(u"To Do"_qs, u"Done"_qs) << 2
            << u"À faire → Terminé"_qs + by + u"\n+ 1 autre évènement sur la période"_qs;
        // The count of others is the number of events less one: 5 events give 4 others in the
        // plural, 2 give 1 in the singular, and a single event adds no second line.
        QTest::newRow("status, four others, no known start")
            << statusChange(std::nullopt, u"In Progress"_qs) << 5
            << u"? → En cours"_qs + by + u"\n+ 4 autres évènements sur la période"_qs;
        QTest::newRow("assignment, alone") << assignment(u"Léa"_qs) << 1 << u"Assigné à Léa"_qs + by;
        QTest::newRow("unassignment, one other")
            << assignment(std::nullopt) << 2
            << u"Assigné à personne"_qs + by + u"\n+ 1 autre évènement sur la période"_qs;
        QTest::newRow("assignment without author, four others")
            << assignment(u"Léa"_qs, std::nullopt) << 5
            << u"Assigné à Léa par Quelqu'un"_qs + when + u"\n+ 4 autres évènements sur la période"_qs;
        QTest::newRow("creation, alone") << creation() << 1 << u"Créé"_qs + by;
        QTest::newRow("creation without author, one other")
            << creation(std::nullopt) << 2
            << u"Créé par Quelqu'un"_qs + when + u"\n+ 1 autre évènement sur la période"_qs;
        QTest::newRow("creation, four others")
            << creation() << 5 << u"Créé"_qs + by + u"\n+ 4 autres évènements sur la période"_qs;
    }

    void badge_describesTheLatestEvent()
    {
        QFETCH(ActivityEvent, event);
        QFETCH(int, events);
        QFETCH(QString, text);
        const Issue issue = issueWith(event, events);
        QCOMPARE(ActivityBadge::description(issue, event, resolve, french), text);
    }

    void badge_dayIsTheAbbreviatedWeekdayAndDayInTheUserZone_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("morning") << eventDate << u"jeu. 20"_qs;
        // 23:30 UTC on the 20th is already the 21st in Paris.
        QTest::newRow("late evening UTC")
            << QDateTime(QDate(2025, 3, 20), QTime(23, 30), Qt::UTC) << u"ven. 21"_qs;
    }

    void badge_dayIsTheAbbreviatedWeekdayAndDayInTheUserZone()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, text);
        QCOMPARE(ActivityBadge::dayText(date, french), text);
    }

    void badge_helpEscapesNamesAndIsEmptyWithoutEvents()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        Issue issue = issueWith(creation(), 1);
        // Unlike the description, the help text has the name escaped, so `<Curie>` cannot be read
        // as a tag.
        QVERIFY(ActivityBadge::help(*store, issue).contains(u"Marie &lt;Curie&gt;"_qs));
        issue.activity.clear();
        QVERIFY(ActivityBadge::help(*store, issue).isEmpty());
    }
};

QTEST_MAIN(ActivityHeaderTest)
#include "tst_activityheader.moc"
