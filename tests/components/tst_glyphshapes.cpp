/*
 * Checks the outlines and stroke widths of small glyphs by comparing path elements, one by one,
 * with coordinates worked out by hand for simple rectangles. The path tests build a shape, read
 * its elements by index and compare them with a small tolerance. That ties them to the order in
 * which points are added as well as to the look: a shape drawn alike from other elements would
 * fail. The line width test is a plain table of sizes and widths.
 */
#include "views/components/GlyphShapes.h"
#include "views/components/StatusIcon.h"

#include <QtTest>

#include <numbers>

namespace {

// The tolerance is absolute, so it also works where the expected coordinate is 0 and sine or
// cosine leaves a tiny remainder such as 6e-17.
bool near(const QPointF &a, const QPointF &b)
{
    return qAbs(a.x() - b.x()) < 1e-9 && qAbs(a.y() - b.y()) < 1e-9;
}

// The index must be below elementCount(), which is why most tests compare the count before they
// read points.
QPointF point(const QPainterPath &path, int index)
{
    const QPainterPath::Element element = path.elementAt(index);
    return {element.x, element.y};
}

} // namespace

class GlyphShapesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows fix the step at 72 segments to a full turn, 5 degrees each: 0.75 × 72 = 54. The
    // sliver would need 1.44 and is expected to get 2.
    void pieSlice_segmentsAndEnd_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("segments");
        QTest::addColumn<QPointF>("end");
        // In a 10 × 10 square at the origin: 12 o'clock is (5, 0), 6 o'clock (5, 10), 9 o'clock (0, 5).
        QTest::newRow("half") << 0.5 << 36 << QPointF(5, 10);
        QTest::newRow("three quarters") << 0.75 << 54 << QPointF(0, 5);
        QTest::newRow("full turn") << 1.0 << 72 << QPointF(5, 0);
        QTest::newRow("a sliver") << 0.02 << 2
                                  << QPointF(5 + 5 * std::sin(0.04 * std::numbers::pi),
                                             5 - 5 * std::cos(0.04 * std::numbers::pi));
    }
    void pieSlice_segmentsAndEnd()
    {
        QFETCH(double, fraction);
        QFETCH(int, segments);
        QFETCH(QPointF, end);
        QCOMPARE(GlyphShapes::pieSliceSegments(fraction), segments);
        const QPainterPath path = GlyphShapes::pieSlice(QRectF(0, 0, 10, 10), fraction);
        // From the centre, n + 1 points along the arc, then back to the centre.
        QCOMPARE(path.elementCount(), segments + 3);
        QVERIFY(path.elementAt(0).isMoveTo());
        QVERIFY(near(point(path, 0), QPointF(5, 5)));
        QVERIFY(near(point(path, 1), QPointF(5, 0)));
        // Element 0 is the centre and element 1 the top, so the arc's last point is at segments +
        // 1. For half a turn that is element 37, at (5, 10).
        QVERIFY2(near(point(path, segments + 1), end), qPrintable(QStringLiteral("%1, %2")
                                                                      .arg(point(path, segments + 1).x())
                                                                      .arg(point(path, segments + 1).y())));
        QVERIFY(near(point(path, segments + 2), QPointF(5, 5)));
    }

    void pieSlice_emptyForZero()
    {
        // Even an empty slice keeps two segments, so the path has its usual layout with all arc
        // points in one place.
        QCOMPARE(GlyphShapes::pieSliceSegments(0), 2);
        const QPainterPath path = GlyphShapes::pieSlice(QRectF(0, 0, 10, 10), 0);
        // Every point of the arc is 12 o'clock: a line from the centre up, enclosing nothing.
        QCOMPARE(path.boundingRect(), QRectF(5, 0, 0, 5));
        QVERIFY(!path.contains(QPointF(5, 2)));
    }

    void pieSlice_runsClockwiseFromTheTop()
    {
        const QPainterPath path = GlyphShapes::pieSlice(QRectF(0, 0, 10, 10), 0.25);
        // A quarter turn in screen coordinates ends at 3 o'clock, through the upper right.
        QVERIFY(near(point(path, 19), QPointF(10, 5)));
        // A quarter has 18 segments, so element 10 lies 9 segments or 45 degrees along, near (8.5,
        // 1.5). An arc running the other way round to 3 o'clock would fail here though its end
        // matched.
        QVERIFY(point(path, 10).x() > 5 && point(path, 10).y() < 5);
    }

    // In 20 × 10 the circle takes its diameter, 10, from the height and is centred at (10, 5).
    // Half a turn therefore runs from (10, 0) to (10, 10).
    void pieSlice_usesTheSmallerSide()
    {
        const QPainterPath path = GlyphShapes::pieSlice(QRectF(0, 0, 20, 10), 0.5);
        QVERIFY(near(point(path, 1), QPointF(10, 0)));
        QVERIFY(near(point(path, 37), QPointF(10, 10)));
    }

    // A rectangle off the origin and with unequal sides shows up a forgotten offset or swapped
    // width and height. The first point is at 0.55 of the height, for instance: 20 + 0.55 × 20 =
    // 31.
    void check_points()
    {
        const QPainterPath path = GlyphShapes::check(QRectF(10, 20, 10, 20));
        QCOMPARE(path.elementCount(), 3);
        QVERIFY(near(point(path, 0), QPointF(10, 31)));
        QVERIFY(near(point(path, 1), QPointF(13.6, 37.6)));
        QVERIFY(near(point(path, 2), QPointF(20, 22.4)));
        QVERIFY(path.elementAt(1).isLineTo() && path.elementAt(2).isLineTo());
    }

    void cross_isTwoSeparateDiagonals()
    {
        const QPainterPath path = GlyphShapes::cross(QRectF(2, 4, 10, 6));
        QCOMPARE(path.elementCount(), 4);
        // The second moveTo lifts the pen; with a lineTo there, the right edge would be drawn
        // between the diagonals.
        QVERIFY(path.elementAt(0).isMoveTo() && path.elementAt(2).isMoveTo());
        QVERIFY(near(point(path, 0), QPointF(2, 4)));
        QVERIFY(near(point(path, 1), QPointF(12, 10)));
        QVERIFY(near(point(path, 2), QPointF(12, 4)));
        QVERIFY(near(point(path, 3), QPointF(2, 10)));
    }

    // The width is a tenth of the size but at least 1.2: size 10 would give 1.0 and is held at
    // 1.2, while 12.5 gives 1.25.
    void statusLineWidth_bySize_data()
    {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<qreal>("width");
        QTest::newRow("menu and rows") << 14.0 << 1.4;
        QTest::newRow("held at its least") << 10.0 << 1.2;
        QTest::newRow("just above") << 12.5 << 1.25;
        QTest::newRow("large") << 32.0 << 3.2;
    }
    void statusLineWidth_bySize()
    {
        QFETCH(qreal, size);
        QFETCH(qreal, width);
        QCOMPARE(StatusIcon::lineWidth(size), width);
    }
};

// The moc output is included after the class because Q_OBJECT stands in a .cpp file, and the
// generated code needs the full class definition.
QTEST_MAIN(GlyphShapesTest)
#include "tst_glyphshapes.moc"
