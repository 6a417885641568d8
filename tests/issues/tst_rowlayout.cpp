/*
 * Checks the geometry and state rules of one issue row without painting anything. Helpers build a
 * row's inputs and a set of fake text measures, layoutRow() turns both and a width into
 * rectangles, and the tests compare those rectangles or pass them on to hitTest(). Since the
 * measures depend on text length alone, the expected coordinates are exact and the same on every
 * machine. The remaining tests cover the precedence of row highlights and the overdue rule, which
 * need no layout.
 */
#include "views/issues/DueBadge.h"
#include "views/issues/RowHighlight.h"
#include "views/issues/RowLayout.h"

#include <QtTest>

Q_DECLARE_METATYPE(RowInputs)
Q_DECLARE_METATYPE(RowLayout::Labels)
Q_DECLARE_METATYPE(RowLayout::Due)
Q_DECLARE_METATYPE(RowZone)
Q_DECLARE_METATYPE(RowHighlight)
Q_DECLARE_METATYPE(RowDensity)

namespace {

// Texts measured by their length, so that every width below can be worked out by hand.
RowMetrics fixedMetrics()
{
    // Returns a measuring function that keeps its own copy of the width, so it stays valid after
    // fixedMetrics() has returned.
    const auto perCharacter = [](qreal width) {
        return [width](const QString &text) { return width * text.size(); };
    };
    // The members are filled by position and the measuring functions look alike, so reordering
    // RowMetrics could still compile while shifting every expected width. The fifth measures a
    // label chip: 20 of fixed width plus 6 per character, so "ui" is 32 wide and "api" 38.
    return {perCharacter(7),
            perCharacter(6),
            perCharacter(6),
            perCharacter(6),
            [](const QString &label) { return 20 + 6.0 * label.size(); },
            {},
            {}};
}

QStringList labels(int count)
{
    // The order matters to the expected widths, since the first two labels are the ones shown as
    // chips. A count above five would still give five.
    const QStringList all{u"ui"_qs, u"api"_qs, u"web"_qs, u"ios"_qs, u"ops"_qs};
    return all.mid(0, count);
}

// Priority, key (50 wide), labels, due date, assignee and age shown, as by default: with labels and a due
// date the row's fixed part is 310 wide, so a width w leaves w − 310 to the title, labels and due badge.
RowInputs inputs(int labelCount, bool due, const QString &summary = u"Short"_qs,
                 std::optional<QString> parent = std::nullopt)
{
    RowInputs row;
    row.keyWidth = 50;
    row.summary = summary;
    row.parentSummary = std::move(parent);
    row.labels = labels(labelCount);
    // Without this the due text stays unset and the row gets no badge. The text has 11 characters,
    // so it measures 66.
    if (due)
        row.dueText = u"Aujourd'hui"_qs;
    return row;
}

// Every element shown lies inside the padded row, left of the next one.
void verifyInOrder(const RowLayout &layout, qreal width)
{
    // Walks the elements from left to right and remembers where the last visible one ended. A
    // failed check leaves this helper but not the calling test, so call it last.
    qreal previousRight = RowLayout::padding;
    for (const QRectF &rect : {layout.checkbox, layout.priority, layout.key, layout.status, layout.title,
                               layout.labels, layout.due, layout.assignee, layout.updated}) {
        // Hidden elements have an empty rectangle; comparing its left edge would report an overlap
        // that isn't there.
        if (rect.isEmpty())
            continue;
        // The 0.01 absorbs floating-point rounding where elements touch.
        QVERIFY2(rect.left() >= previousRight - 0.01, "elements overlap");
        previousRight = rect.right();
    }
    QVERIFY(previousRight <= width - RowLayout::padding + 0.01);
}

} // namespace

class RowLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void elementsTakeTheFirstFormThatFits_data()
    {
        QTest::addColumn<RowInputs>("row");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<RowLayout::Labels>("labelsForm");
        QTest::addColumn<int>("marks");
        QTest::addColumn<bool>("more");
        QTest::addColumn<RowLayout::Due>("dueForm");
        QTest::addColumn<bool>("withParent");

        using L = RowLayout::Labels;
        using D = RowLayout::Due;
        // Widths fall from 1000 to 490 so that each shorter form is reached. The forms shrink
        // separately: the due badge can be compact while the labels are still chips.
        QTest::newRow("wide, no labels, no due date")
            << inputs(0, false) << 1000.0 << L::none << 0 << false << D::none << false;
        QTest::newRow("wide, two labels, due today")
            << inputs(2, true) << 1000.0 << L::chips << 2 << false << D::full << false;
        // Two chips are drawn even with room for more, and the other 5 − 2 = 3 labels are gathered
        // in the "+3" mark.
        QTest::newRow("wide, five labels: two chips and +3")
            << inputs(5, true) << 1000.0 << L::chips << 2 << true << D::full << false;
        // The width leaves 550 − 310 = 240. Dots stop at four and get no "+" mark, so the fifth
        // label is not shown at all.
        QTest::newRow("medium, five labels: four dots, compact due")
            << inputs(5, true) << 550.0 << L::dots << 4 << false << D::compact << false;
        // Here 560 − 310 = 250 is left. Chips of 74 and a full badge of 96 would leave 80 to the
        // title, and the badge gives way before the chips do.
        QTest::newRow("medium, two labels: chips, compact due")
            << inputs(2, true) << 560.0 << L::chips << 2 << false << D::compact << false;
        // With 490 − 310 = 180 left, the labels go completely while the compact badge stays.
        QTest::newRow("narrow: no labels at all, compact due")
            << inputs(5, true) << 490.0 << L::none << 0 << false << D::compact << false;
        QTest::newRow("long summary with parent, wide")
            << inputs(0, false, QString(20, u's'), u"Parentxxxx"_qs) << 1000.0 << L::none << 0 << false
            << D::none << true;
        // Without labels and badge two gaps of 10 fall away, so 290 is fixed and 600 leaves 310 to
        // the title. The 40-character summary takes most of that, and the parent is dropped rather
        // than the summary shortened for it.
        QTest::newRow("long summary with parent, narrow: summary alone")
            << inputs(0, false, QString(40, u's'), u"Parentxxxx"_qs) << 600.0 << L::none << 0 << false
            << D::none << false;
    }

    void elementsTakeTheFirstFormThatFits()
    {
        QFETCH(RowInputs, row);
        QFETCH(qreal, width);
        QFETCH(RowLayout::Labels, labelsForm);
        QFETCH(int, marks);
        QFETCH(bool, more);
        QFETCH(RowLayout::Due, dueForm);
        QFETCH(bool, withParent);
        const RowLayout layout = layoutRow(row, width, fixedMetrics());
        QCOMPARE(layout.labelsForm, labelsForm);
        QCOMPARE(layout.labelMarks.size(), marks);
        // The "+n" mark is kept apart from the label marks, so it doesn't add to their count: five
        // labels as chips give two marks and a non-empty rectangle.
        QCOMPARE(!layout.moreLabels.isEmpty(), more);
        QCOMPARE(layout.dueForm, dueForm);
        QCOMPARE(!layout.parent.isEmpty(), withParent);
        QVERIFY(layout.summary.width() <= layout.title.width() + 0.01);
        verifyInOrder(layout, width);
    }

    void fixedElementsSitAtTheirPlaces()
    {
        const RowLayout layout = layoutRow(inputs(2, true), 1000, fixedMetrics());
        // Each left edge is the previous right edge plus the spacing of 10: 12 + 14 + 10 = 36 for
        // the priority, 36 + 22 + 10 = 68 for the key, and so on up to the title at 160.
        QCOMPARE(layout.checkbox, QRectF(12, 12, 14, 14));
        QCOMPARE(layout.priority, QRectF(36, 8, 22, 22));
        QCOMPARE(layout.key, QRectF(68, 0, 50, 38));
        QCOMPARE(layout.status, QRectF(128, 8, 22, 22));
        QCOMPARE(layout.title.left(), 160.0);
        // From the right: age 54, assignee, due badge 14 + 12 + 4 + 66, chips 32 + 4 + 38.
        QCOMPARE(layout.updated, QRectF(934, 0, 54, 38));
        QCOMPARE(layout.assignee, QRectF(902, 8, 22, 22));
        QCOMPARE(layout.due.width(), 96.0);
        // Reached from the right: 1000 − 12 − 54 = 934 for the age, 934 − 10 − 22 = 902 for the
        // assignee, and 10 less for the end of the badge.
        QCOMPARE(layout.due.right(), 892.0);
        QCOMPARE(layout.labels.width(), 74.0);
        // The title keeps what is left, the spacer its 12 at least.
        QVERIFY(layout.labels.left() - layout.title.right() >=
                2 * RowLayout::spacing + RowLayout::spacerMinimum);
    }

    void heightFollowsDensity_data()
    {
        QTest::addColumn<RowDensity>("density");
        QTest::addColumn<int>("height");
        QTest::newRow("compact") << RowDensity::compact << 31;
        QTest::newRow("comfortable") << RowDensity::comfortable << 38;
    }

    void heightFollowsDensity()
    {
        QFETCH(RowDensity, density);
        QFETCH(int, height);
        RowInputs row = inputs(2, true);
        row.density = density;
        const RowLayout layout = layoutRow(row, 800, fixedMetrics());
        QCOMPARE(layout.height, height);
        // Dividing by 2.0 keeps the half: at height 31 the status is centred on 15.5, which
        // integer division would turn into 15.
        QCOMPARE(layout.status.center().y(), height / 2.0);
    }

    void hiddenElementsTakeNoPlace()
    {
        RowInputs row = inputs(2, true);
        // All seven display switches are off. The check box and status have none, so they stay, as
        // does the title.
        row.display = DisplayProperties{false, false, false, false, false, false, false};
        const RowLayout layout = layoutRow(row, 800, fixedMetrics());
        QVERIFY(layout.priority.isEmpty() && layout.key.isEmpty() && layout.type.isEmpty());
        QVERIFY(layout.assignee.isEmpty() && layout.updated.isEmpty() && layout.due.isEmpty());
        QCOMPARE(layout.labelsForm, RowLayout::Labels::none);
        // The status moves up to where the priority was, 12 + 14 + 10 = 36; a hidden element gives
        // up its gap as well as its width.
        QCOMPARE(layout.status.left(), 36.0);
        // Even with nothing to the right, the title leaves the padding, the minimum spacer and one
        // gap free, ending at 766.
        QCOMPARE(layout.title.right(), 800.0 - 12 - 12 - 10);
    }

    void hitTestFindsTheZone_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<RowZone>("zone");
        // The points refer to the 1000-wide row whose coordinates are checked in
        // fixedElementsSitAtTheirPlaces(). Key, title and age have no zone of their own and count
        // as the row.
        QTest::newRow("check box") << QPointF(19, 19) << RowZone::checkbox;
        QTest::newRow("priority") << QPointF(47, 19) << RowZone::priority;
        QTest::newRow("key") << QPointF(90, 19) << RowZone::row;
        QTest::newRow("status") << QPointF(139, 19) << RowZone::status;
        QTest::newRow("status frame edge") << QPointF(128.5, 8.5) << RowZone::status;
        QTest::newRow("title") << QPointF(300, 19) << RowZone::row;
        QTest::newRow("assignee") << QPointF(913, 19) << RowZone::assignee;
        QTest::newRow("age") << QPointF(960, 19) << RowZone::row;
        QTest::newRow("padding") << QPointF(3, 19) << RowZone::row;
        // The status frame covers y from 8 to 30, so a point at the right x but y = 3 belongs to
        // the row: zones don't reach over the full height.
        QTest::newRow("above the status frame") << QPointF(139, 3) << RowZone::row;
    }

    void hitTestFindsTheZone()
    {
        QFETCH(QPointF, point);
        QFETCH(RowZone, zone);
        QCOMPARE(hitTest(layoutRow(inputs(2, true), 1000, fixedMetrics()), point), zone);
    }

    void highlightTakesTheFirstMatchingState_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("inspected");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<RowHighlight>("expected");
        QTest::newRow("nothing") << false << false << false << false << RowHighlight::none;
        QTest::newRow("hovered") << false << false << false << true << RowHighlight::hovered;
        // Keyboard focus has no look of its own and shares the hover highlight.
        QTest::newRow("focused") << false << false << true << false << RowHighlight::hovered;
        // Several states can hold at once; checked wins over inspected, and inspected over focus
        // and hover.
        QTest::newRow("inspected over focused") << false << true << true << true << RowHighlight::inspected;
        QTest::newRow("checked over everything") << true << true << true << true << RowHighlight::checked;
        QTest::newRow("checked alone") << true << false << false << false << RowHighlight::checked;
    }

    void highlightTakesTheFirstMatchingState()
    {
        QFETCH(bool, checked);
        QFETCH(bool, inspected);
        QFETCH(bool, focused);
        QFETCH(bool, hovered);
        QFETCH(RowHighlight, expected);
        QCOMPARE(rowHighlight(checked, inspected, focused, hovered), expected);
    }

    void overdueOnlyBeforeTodayAndOpen_data()
    {
        QTest::addColumn<QDate>("due");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("overdue");
        // Today is fixed and passed in, so the result doesn't depend on the clock. The same date
        // is repeated in the test below and both must change together.
        const QDate today(2025, 3, 20);
        QTest::newRow("today") << today << false << false;
        QTest::newRow("yesterday") << today.addDays(-1) << false << true;
        // Same day and month, one year earlier: this fails if the year is left out of the
        // comparison.
        QTest::newRow("last year") << today.addYears(-1) << false << true;
        QTest::newRow("yesterday, closed issue") << today.addDays(-1) << true << false;
        QTest::newRow("tomorrow") << today.addDays(1) << false << false;
    }

    void overdueOnlyBeforeTodayAndOpen()
    {
        QFETCH(QDate, due);
        QFETCH(bool, closed);
        QFETCH(bool, overdue);
        QCOMPARE(DueBadge::isOverdue(due, closed, QDate(2025, 3, 20)), overdue);
    }
};

// No application object is created, since text is measured by the fake functions and nothing here
// needs real fonts or an event loop. A test that does would need QTEST_MAIN.
QTEST_APPLESS_MAIN(RowLayoutTest)
#include "tst_rowlayout.moc"
