/*
 * Checks that AlphaBlur::blur, which changes a shadow's mask in place, gives exactly the opacities
 * of a slow blur written straight from the definition. A table of small pictures goes through
 * both, and two more tests look at how a single dot spreads and at a radius of zero. The expected
 * values must be worked out before the blur runs, since it overwrites the picture they come from.
 */
#include "views/components/AlphaBlur.h"

#include <QPainter>
#include <QPainterPath>
#include <QtTest>

#include <vector>

namespace {

// The blur written out plainly, each value the sum of its whole window: three box blurs of `radius` in a
// row each way, zero beyond the edges, each result rounded down.
std::vector<int> referenceBlur(const QImage &mask, int radius)
{
    const int width = mask.width();
    const int height = mask.height();
    std::vector<int> alpha(std::size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            alpha[std::size_t(y * width + x)] = qAlpha(mask.pixel(x, y));
    // The bounds are tested before the index is formed: x = -1 would otherwise land on the last
    // pixel of the row above instead of counting as zero.
    const auto at = [&](const std::vector<int> &values, int x, int y) {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : values[std::size_t(y * width + x)];
    };
    for (int round = 0; round < 3; ++round) {
        // Across first, then down, in every round. The division drops its remainder at each pass,
        // so the order of the passes can change the result, and the comparison allows no
        // difference.
        for (const bool horizontal : {true, false}) {
            // A pass writes to a separate buffer because the windows of later pixels still need
            // the values from before the pass.
            std::vector<int> blurred(alpha.size());
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    int sum = 0;
                    for (int k = -radius; k <= radius; ++k)
                        sum += horizontal ? at(alpha, x + k, y) : at(alpha, x, y + k);
                    blurred[std::size_t(y * width + x)] = sum / (2 * radius + 1);
                }
            }
            alpha = blurred;
        }
    }
    return alpha;
}

QImage transparent(const QSize &size)
{
    // A new QImage holds undefined pixels, so the fill is what makes the rest of the mask zero.
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    return mask;
}

} // namespace

class AlphaBlurTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blursAsThreeBoxBlursEachWay_data()
    {
        QTest::addColumn<QImage>("mask");
        QTest::addColumn<int>("radius");

        QImage dot = transparent({31, 31});
        dot.setPixel(15, 15, qRgba(0, 0, 0, 255));
        // A radius of 3 is a window of 7: the first pass turns 255 into 36, the second 36 into 5,
        // so remainders matter from the start.
        QTest::newRow("a dot") << dot << 3;

        // A line blurred one way leaves its values in the blur's buffer; the other way's lines are shorter
        // and must not read them as their own.
        QImage wide = transparent({40, 8});
        QPainter(&wide).fillRect(8, 0, 5, 8, Qt::black);
        QTest::newRow("wide, a block near the left") << wide << 2;
        QImage tall = transparent({8, 40});
        QPainter(&tall).fillRect(0, 8, 8, 5, Qt::black);
        QTest::newRow("tall, a block near the top") << tall << 2;

        QImage rounded = transparent({24, 20});
        {
            // The inner block ends the painter before the image is copied into the table.
            QPainter painter(&rounded);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(0, 0, 24, 20), 6, 6);
            painter.fillPath(shape, QColor(0, 0, 0, 140));
        }
        QTest::newRow("a translucent rounded shape against the edges") << rounded << 4;

        QImage small = transparent({6, 5});
        QPainter(&small).fillRect(1, 1, 3, 2, Qt::black);
        // The window is 21 wide, so it covers the whole picture from any pixel: 3 × 255 / 21 = 36,
        // then 2 × 36 / 21 = 3 everywhere, and in the second round 6 × 3 / 21 = 0. The expected
        // result is an empty picture.
        QTest::newRow("a window wider than the picture") << small << 10;
        QTest::newRow("the widest window") << wide << 127;
    }

    void blursAsThreeBoxBlursEachWay()
    {
        QFETCH(QImage, mask);
        QFETCH(int, radius);
        const std::vector<int> expected = referenceBlur(mask, radius);

        AlphaBlur::blur(mask, radius);

        for (int y = 0; y < mask.height(); ++y) {
            for (int x = 0; x < mask.width(); ++x) {
                const QRgb pixel = mask.pixel(x, y);
                QVERIFY2(qAlpha(pixel) == expected[std::size_t(y * mask.width() + x)],
                         qPrintable(QStringLiteral("(%1, %2): %3 instead of %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(qAlpha(pixel))
                                        .arg(expected[std::size_t(y * mask.width() + x)])));
                // A shadow's mask: black, whatever its opacity.
                QCOMPARE(qRed(pixel) | qGreen(pixel) | qBlue(pixel), 0);
            }
        }
    }

    void aDotSpreadsEvenlyAndNoFurtherThanItsWindows()
    {
        QImage mask = transparent({41, 41});
        mask.setPixel(20, 20, qRgba(0, 0, 0, 255));
        AlphaBlur::blur(mask, 2);
        // Three windows of two on each side reach six pixels away at most; rounding down fades it sooner.
        QVERIFY(qAlpha(mask.pixel(20 + 4, 20)) > 0);
        // With a window of 5, the first round takes 255 to 51, then to 10. By the reference's
        // sums, the third leaves 1 at four pixels from the centre and already 0 at five, so seven
        // is well clear.
        QCOMPARE(qAlpha(mask.pixel(20 + 7, 20)), 0);
        QVERIFY(qAlpha(mask.pixel(20, 20)) < 255);
        for (int d = 1; d <= 6; ++d) {
            QCOMPARE(qAlpha(mask.pixel(20 - d, 20)), qAlpha(mask.pixel(20 + d, 20)));
            QCOMPARE(qAlpha(mask.pixel(20, 20 - d)), qAlpha(mask.pixel(20, 20 + d)));
            QVERIFY(qAlpha(mask.pixel(20 + d, 20)) <= qAlpha(mask.pixel(20 + d - 1, 20)));
        }
    }

    // A radius of 0 is a window of one pixel. The block is coloured, not black, so the comparison
    // also notices a blur that keeps the opacity but loses the colour.
    void noWindowLeavesThePictureAsItIs()
    {
        QImage mask = transparent({10, 10});
        QPainter(&mask).fillRect(2, 2, 4, 4, QColor(10, 20, 30, 200));
        const QImage before = mask;
        AlphaBlur::blur(mask, 0);
        QCOMPARE(mask, before);
    }
};

QTEST_MAIN(AlphaBlurTest)
#include "tst_alphablur.moc"
