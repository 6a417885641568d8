/*
 * Drives the due date chip through its life: the title and red it draws, its popover opening on a
 * day, and the change it sends when that day is validated, saved with Return, dropped with Escape
 * or removed. ChipOnStore builds a session, puts one issue in the store and passes store changes
 * back to the chip. The helpers then read the outcome from two sides: datesSent from the calls the
 * backend recorded, drawsRed from the pixels. A test must see open() succeed before it touches the
 * calendar or sends a key.
 */
#include "views/detail/DueDateChip.h"
#include "views/theme/DateTexts.h"

#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QCalendarWidget>
#include <QPointer>
#include <QtTest>

#include <memory>

// Lets an IssueStatus travel through the QVariant-based columns of a data-driven test.
Q_DECLARE_METATYPE(IssueStatus)

namespace {

const IssueStatus inProgress(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs);
const IssueStatus done(u"5"_qs, u"Terminé"_qs, u"done"_qs);
// Shares its third argument with done but not its name, so the two rows expecting no lateness show
// that a closed issue is recognised by that third argument.
const IssueStatus cancelled(u"6"_qs, u"Abandonné"_qs, u"done"_qs);

Issue dueOn(std::optional<QDate> due, const IssueStatus &status = inProgress)
{
    Issue issue;
    issue.id = u"id-1"_qs;
    issue.key = u"WEB-1"_qs;
    issue.summary = u"Réparer la connexion"_qs;
    issue.projectKey = u"WEB"_qs;
    issue.status = status;
    issue.dueDate = due;
    return issue;
}

// The due dates sent to the backend, in order; an absent one removes the date.
QList<std::optional<QDate>> datesSent(const FakeIssueService &backend)
{
    QList<std::optional<QDate>> sent;
    for (const FakeIssueService::Call &call : backend.calls()) {
        // Other recorded operations may carry no field update, so they are passed over before the
        // arguments are read.
        if (call.operation != u"update"_qs)
            continue;
        const auto update = call.arguments.at(1).value<IssueFieldUpdate>();
        // An update of another field gives a null pointer here and adds nothing, whereas a removed
        // date adds an entry holding nullopt.
        if (const auto *due = std::get_if<IssueFieldUpdate::DueDate>(&update.change))
            sent.append(due->dueDate);
    }
    return sent;
}

// Whether the chip draws anything in the red of a late date.
bool drawsRed(DueDateChip &chip)
{
    // Twice the size with a pixel ratio of 2: the chip keeps its logical size and fills the image,
    // with finer strokes to sample.
    QImage image(chip.size() * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    chip.render(&image);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // One pixel is enough. The alpha bound drops faint, blended edges; an opaque (230,
            // 100, 100) counts as red, while (230, 120, 100) does not.
            if (pixel.alpha() > 200 && pixel.red() > 220 && pixel.green() < 110 && pixel.blue() < 110)
                return true;
        }
    }
    return false;
}

// The chip of WEB-1 in a shown window, on a ready session of the scripted backend; the detail's part of
// following the store is played by hand.
struct ChipOnStore
{
    // The order of these members matters: the store is built on the harness, and destruction runs
    // backwards, so the window takes the chip with it while the store still exists.
    StoreHarness harness;
    StoreInSession store{harness};
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    DueDateChip *chip;

    explicit ChipOnStore(const Issue &issue)
    {
        store.setIssues({issue});
        chip = new DueDateChip(store, issue, window.get());
        chip->move(10, 10);
        chip->resize(chip->sizeHint());
        // The chip is the context object, so the connection ends with it. An issue that has left
        // the store leaves the chip as it was.
        QObject::connect(&store, &AppStore::issuesChanged, chip, [this] {
            if (const std::optional<Issue> now = store.issue(u"WEB-1"_qs))
                chip->update(*now);
        });
        window->resize(300, 60);
    }

    // Can be called again after a closing: the window is shown the first time, then each call
    // clicks the chip. False means that a window was not exposed in time or that the click
    // presented nothing.
    bool open()
    {
        if (!window->isVisible()) {
            window->show();
            if (!QTest::qWaitForWindowExposed(window.get()))
                return false;
        }
        chip->click();
        return chip->isPresented() && QTest::qWaitForWindowExposed(chip->popover());
    }

    // Needs an open popover, as the window handle exists once its native window does. Going
    // through the window lets the key reach whatever has the focus there.
    void key(Qt::Key key)
    {
        QTest::sendKeyEvent(QTest::Click, chip->popover()->windowHandle(), key, QString(), Qt::NoModifier);
    }
};

} // namespace

class DueDateChipTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titleAndLateness_data()
    {
        QTest::addColumn<int>("dueInDays");
        QTest::addColumn<IssueStatus>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("overdue");
        // 1000 stands for no date.
        QTest::newRow("none") << 1000 << inProgress << u"Échéance"_qs << false;
        QTest::newRow("today") << 0 << inProgress << u"Aujourd'hui"_qs << false;
        QTest::newRow("tomorrow") << 1 << inProgress << u"Demain"_qs << false;
        QTest::newRow("yesterday, open") << -1 << inProgress << u"Hier"_qs << true;
        QTest::newRow("yesterday, done") << -1 << done << u"Hier"_qs << false;
        QTest::newRow("yesterday, cancelled") << -1 << cancelled << u"Hier"_qs << false;
        // Counted from 16 March 2026: 40 days back is 4 February, and 11 days ahead in the next
        // row is 27 March.
        QTest::newRow("another day, past") << -40 << inProgress << u"4 févr."_qs << true;
        QTest::newRow("another day, ahead") << 11 << inProgress << u"27 mars"_qs << false;
    }

    void titleAndLateness()
    {
        QFETCH(int, dueInDays);
        QFETCH(IssueStatus, status);
        QFETCH(QString, title);
        QFETCH(bool, overdue);
        // Late in the evening: a date due today stays on time, whatever the hour.
        const QDateTime now(QDate(2026, 3, 16), QTime(23, 59));
        const std::optional<QDate> due =
            dueInDays == 1000 ? std::nullopt : std::optional<QDate>(now.date().addDays(dueInDays));
        // Both functions take the current moment as an argument, which lets the expected titles be
        // fixed strings.
        QCOMPARE(DueDateChip::titleFor(due, now), title);
        QCOMPARE(DueDateChip::isOverdue(dueOn(due, status), now.date()), overdue);

        // On screen, against the real day: the same title, and the calendar red only when late.
        const std::optional<QDate> realDue =
            due ? std::optional<QDate>(QDate::currentDate().addDays(dueInDays)) : std::nullopt;
        ChipOnStore on(dueOn(realDue, status));
        QCOMPARE(on.chip->title(), DueDateChip::titleFor(realDue, QDateTime::currentDateTime()));
        QCOMPARE(drawsRed(*on.chip), overdue);
    }

    void withoutADateThePanelOpensOnTodayAndValidatesIt()
    {
        ChipOnStore on(dueOn(std::nullopt));
        QVERIFY(on.open());
        QCOMPARE(on.chip->calendar()->selectedDate(), QDate::currentDate());
        // With no date stored there is nothing to remove, so the button is absent, not merely
        // disabled.
        QVERIFY(!on.chip->removeButton());
        QCOMPARE(on.chip->validateButton()->text(), u"Valider"_qs);
        on.chip->validateButton()->click();
        // Closed in the same step, the new date shown at once.
        QVERIFY(!on.chip->isPresented());
        QCOMPARE(datesSent(*on.harness.backend), (QList<std::optional<QDate>>{QDate::currentDate()}));
        QCOMPARE(on.chip->title(), u"Aujourd'hui"_qs);
    }

    void returnSavesThePickedDay()
    {
        const QDate due = QDate::currentDate().addDays(20);
        ChipOnStore on(dueOn(due));
        QVERIFY(on.open());
        QCOMPARE(on.chip->calendar()->selectedDate(), due);
        on.chip->calendar()->setSelectedDate(due.addDays(3));
        on.key(Qt::Key_Return);
        // The key goes through the window's event handling, so the closing is waited for, unlike
        // after a direct click on a button.
        QTRY_VERIFY(!on.chip->isPresented());
        QCOMPARE(datesSent(*on.harness.backend), (QList<std::optional<QDate>>{due.addDays(3)}));
        QCOMPARE(on.store.issue(u"WEB-1"_qs)->dueDate, std::optional<QDate>(due.addDays(3)));
        QCOMPARE(on.chip->title(), DateTexts::dueLabel(due.addDays(3), QDateTime::currentDateTime()));
    }

    void anyOtherClosingForgetsThePickedDay()
    {
        const QDate due = QDate::currentDate().addDays(20);
        ChipOnStore on(dueOn(due));
        QVERIFY(on.open());
        on.chip->calendar()->setSelectedDate(due.addDays(5));
        on.key(Qt::Key_Escape);
        QTRY_VERIFY(!on.chip->isPresented());
        // Moving the selection in the calendar is no save by itself.
        QVERIFY(datesSent(*on.harness.backend).isEmpty());
        // The next opening starts again from the stored date.
        QVERIFY(on.open());
        QCOMPARE(on.chip->calendar()->selectedDate(), due);
    }

    void removeClearsTheDate()
    {
        ChipOnStore on(dueOn(QDate::currentDate().addDays(-3)));
        QVERIFY(drawsRed(*on.chip));
        QVERIFY(on.open());
        QAbstractButton *remove = on.chip->removeButton();
        QVERIFY(remove);
        QCOMPARE(remove->text(), u"Retirer"_qs);
        remove->click();
        QVERIFY(!on.chip->isPresented());
        // One entry without a date, which is not the same as an empty list: the removal did reach
        // the backend.
        QCOMPARE(datesSent(*on.harness.backend), (QList<std::optional<QDate>>{std::nullopt}));
        QCOMPARE(on.chip->title(), u"Échéance"_qs);
        QVERIFY(!drawsRed(*on.chip));
    }
};

QTEST_MAIN(DueDateChipTest)
#include "tst_duedatechip.moc"
