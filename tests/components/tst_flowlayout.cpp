/*
 * Checks the flow arrangement at two levels. FlowPlacement::of is tested as a plain calculation,
 * from item sizes, an optional width and two gaps to positions and a total size. FlowLayout is
 * then tested on real widgets, where margins, hidden widgets and item ownership come into play.
 * The same arithmetic serves both levels, so the expected numbers of the layout tests can be
 * worked out from the rows of the placement test.
 */
#include "views/components/FlowLayout.h"
#include "views/components/FlowPlacement.h"

#include <QWidget>
#include <QtTest>

#include <optional>

namespace {

using Sizes = QList<QSize>;
using Points = QList<QPoint>;

// A widget that asks for exactly the given size.
class Block : public QWidget
{
public:
    Block(QSize ideal, QWidget *parent)
        : QWidget(parent)
        , m_ideal(ideal)
    {
    }
    QSize sizeHint() const override { return m_ideal; }

private:
    QSize m_ideal;
};

} // namespace

class FlowLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data()
    {
        QTest::addColumn<Sizes>("ideal");
        // No value means an unlimited width, which differs from 0, where each item gets a line of
        // its own.
        QTest::addColumn<std::optional<int>>("width");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("lineSpacing");
        QTest::addColumn<Points>("positions");
        QTest::addColumn<QSize>("size");

        QTest::newRow("empty, any width")
            << Sizes{} << std::optional<int>(120) << 8 << 6 << Points{} << QSize(0, 0);
        QTest::newRow("empty, zero width")
            << Sizes{} << std::optional<int>(0) << 8 << 6 << Points{} << QSize(0, 0);
        QTest::newRow("empty, open width")
            << Sizes{} << std::optional<int>() << 8 << 6 << Points{} << QSize(0, 0);
        // Each x is the previous x plus that item's width and the gap: 40 + 8 = 48, then 48 + 30 +
        // 8 = 86. The line ends at 86 + 50 = 136.
        QTest::newRow("open width: one line, no gap after the last")
            << Sizes{{40, 20}, {30, 24}, {50, 10}} << std::optional<int>() << 8 << 6
            << Points{{0, 0}, {48, 0}, {86, 0}} << QSize(136, 24);
        QTest::newRow("the last item ends exactly at the width: it stays")
            << Sizes{{40, 20}, {30, 20}, {50, 20}} << std::optional<int>(136) << 8 << 6
            << Points{{0, 0}, {48, 0}, {86, 0}} << QSize(136, 20);
        // The third item would end at 136, past 135, so it starts a line at 20 + 6 = 26. The first
        // line, 40 + 8 + 30 = 78, is then the widest.
        QTest::newRow("one pixel less: it wraps")
            << Sizes{{40, 20}, {30, 20}, {50, 20}} << std::optional<int>(135) << 8 << 6
            << Points{{0, 0}, {48, 0}, {0, 26}} << QSize(78, 46);
        // The item keeps its place at the left, but the reported width is held to the 100
        // available and not its own 200.
        QTest::newRow("the first item never wraps, even when wider than the width")
            << Sizes{{200, 20}, {30, 20}} << std::optional<int>(100) << 8 << 6 << Points{{0, 0}, {0, 26}}
            << QSize(100, 46);
        QTest::newRow("zero width: one item per line") << Sizes{{10, 10}, {10, 12}} << std::optional<int>(0)
                                                       << 4 << 2 << Points{{0, 0}, {0, 12}} << QSize(0, 24);
        // Two items fill a line exactly: 50 + 10 + 50 = 110. The lines start at 0, 20 + 6 = 26 and
        // 26 + 30 + 6 = 62, and the last ends at 62 + 20 = 82.
        QTest::newRow("a line is as tall as its tallest item; lines 20, 30 and 20 apart by 6 give 82")
            << Sizes{{50, 20}, {50, 10}, {50, 30}, {50, 5}, {50, 20}} << std::optional<int>(110) << 10 << 6
            << Points{{0, 0}, {60, 0}, {0, 26}, {60, 26}, {0, 62}} << QSize(110, 82);
        // The third item would end at 70 + 70 = 140, so it wraps. The lines are 65 and 70 wide,
        // and 70 is reported.
        QTest::newRow("width is the widest line, not the available width")
            << Sizes{{30, 10}, {30, 10}, {70, 10}} << std::optional<int>(100) << 5 << 0
            << Points{{0, 0}, {35, 0}, {0, 10}} << QSize(70, 20);
    }
    void placement()
    {
        QFETCH(Sizes, ideal);
        QFETCH(std::optional<int>, width);
        QFETCH(int, spacing);
        QFETCH(int, lineSpacing);
        QFETCH(Points, positions);
        QFETCH(QSize, size);

        const FlowPlacement placed = FlowPlacement::of(ideal, width, spacing, lineSpacing);

        QCOMPARE(placed.positions, positions);
        QCOMPARE(placed.size, size);
    }

    void layoutPlacesWidgetsAtTheirSizeHintsWithinItsMargins()
    {
        QWidget host;
        auto *flow = new FlowLayout(8, 6, &host);
        flow->setContentsMargins(5, 4, 5, 4);
        auto *first = new Block({40, 20}, &host);
        auto *hidden = new Block({500, 500}, &host);
        auto *second = new Block({30, 24}, &host);
        auto *third = new Block({50, 10}, &host);
        for (QWidget *block : {first, hidden, second, third})
            flow->addWidget(block);
        // Its 500 by 500 size would upset every number below if the layout still made room for it.
        hidden->hide();

        QCOMPARE(flow->sizeHint(), QSize(136 + 10, 24 + 8));
        QCOMPARE(flow->heightForWidth(135 + 10), 24 + 6 + 10 + 8);

        flow->setGeometry(QRect(0, 0, 135 + 10, 100));

        QCOMPARE(first->geometry(), QRect(5, 4, 40, 20));
        QCOMPARE(second->geometry(), QRect(53, 4, 30, 24));
        QCOMPARE(third->geometry(), QRect(5, 34, 50, 10));
        // The hidden block takes no room but is still an item. takeAt hands the item to the
        // caller, who deletes it; the widget itself still belongs to the host.
        QCOMPARE(flow->count(), 4);
        delete flow->takeAt(1);
        QCOMPARE(flow->count(), 3);
        QCOMPARE(flow->takeAt(3), nullptr);
    }

    void aWindowTakesTheHeightItsWidthNeeds()
    {
        QWidget host;
        auto *flow = new FlowLayout(10, 6, &host);
        // These are the blocks of the placement row that gives 82. The same result here also shows
        // that a new FlowLayout has no margins of its own.
        for (int height : {20, 10, 30, 5, 20})
            flow->addWidget(new Block({50, height}, &host));
        host.resize(110, 10);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QCOMPARE(flow->heightForWidth(110), 82);
        // A widget passes this question to its layout, so this checks the link between host and
        // layout, not the arithmetic again.
        QCOMPARE(host.heightForWidth(110), 82);
    }
};

QTEST_MAIN(FlowLayoutTest)
#include "tst_flowlayout.moc"
