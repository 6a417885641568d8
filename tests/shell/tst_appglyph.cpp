#include "views/components/AppGlyph.h"
#include "views/shell/LaunchView.h"

#include <QPainter>
#include <QtTest>

namespace {

// The glyph of side 100 drawn with its tile at (60, 40), on a transparent picture with room for its shadow.
QImage drawn()
{
    QImage picture(220, 200, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    AppGlyph::paint(painter, QRectF(60, 40, 100, 100));
    return picture;
}

} // namespace

class AppGlyphTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void measuresScaleWithTheSide_data()
    {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<qreal>("corner");
        QTest::addColumn<qreal>("symbol");
        QTest::addColumn<qreal>("shadowRadius");
        QTest::addColumn<qreal>("shadowOffset");
        QTest::newRow("100") << 100.0 << 26.0 << 46.0 << 20.0 << 8.0;
        QTest::newRow("launch screen") << 64.0 << 16.64 << 29.44 << 12.8 << 5.12;
        QTest::newRow("sign-in card") << 76.0 << 19.76 << 34.96 << 15.2 << 6.08;
    }
    void measuresScaleWithTheSide()
    {
        QFETCH(qreal, size);
        QFETCH(qreal, corner);
        QFETCH(qreal, symbol);
        QFETCH(qreal, shadowRadius);
        QFETCH(qreal, shadowOffset);
        const AppGlyph::Geometry measures = AppGlyph::geometry(size);
        QCOMPARE(measures.cornerRadius, corner);
        QCOMPARE(measures.symbolSize, symbol);
        QCOMPARE(measures.shadowRadius, shadowRadius);
        QCOMPARE(measures.shadowOffset, shadowOffset);
        QCOMPARE(measures.symbolShadowRadius, 0.04 * size);
        QCOMPARE(measures.symbolShadowOffset, 0.02 * size);
    }

    void theTileRunsFromBlueToViolet()
    {
        const QImage picture = drawn();
        // Just inside the top left and bottom right corners, along the diagonal, clear of the symbol.
        const QColor topLeft = picture.pixelColor(72, 52);
        const QColor bottomRight = picture.pixelColor(148, 128);
        QCOMPARE(topLeft.alpha(), 255);
        QCOMPARE(bottomRight.alpha(), 255);
        QVERIFY(topLeft.blue() > topLeft.red());
        QVERIFY(bottomRight.blue() > bottomRight.red());
        // Lighter and greener at the start, deeper violet at the end.
        QVERIFY(topLeft.green() > bottomRight.green() + 40);
        QVERIFY(topLeft.lightness() > bottomRight.lightness());
    }

    void theSymbolIsWhiteAtTheCentre()
    {
        const QColor centre = drawn().pixelColor(110, 90);
        QVERIFY2(centre.red() > 220 && centre.green() > 220 && centre.blue() > 220,
                 qPrintable(centre.name()));
    }

    void theCornersAreRounded()
    {
        const QImage picture = drawn();
        // The tile's corner point lies outside the curve of radius 26: only shadow is drawn there.
        QVERIFY(picture.pixelColor(61, 41).alpha() < 128);
        QCOMPARE(picture.pixelColor(61, 90).alpha(), 255);
    }

    void theShadowFallsBelow()
    {
        const QImage picture = drawn();
        const int above = picture.pixelColor(110, 40 - 6).alpha();
        const int below = picture.pixelColor(110, 140 + 6).alpha();
        QVERIFY2(below > above, qPrintable(QStringLiteral("%1 %2").arg(below).arg(above)));
        QVERIFY(below > 0);
        // Coloured like the tile, not grey.
        const QColor shade = picture.pixelColor(110, 146);
        QVERIFY(shade.blue() > shade.green());
        // And it fades out within the room the widget leaves for it.
        const QMarginsF room = AppGlyph::shadowMargins(100);
        QCOMPARE(picture.pixelColor(110, int(140 + room.bottom()) + 2).alpha(), 0);
    }

    void theWidgetLeavesRoomForTheShadow()
    {
        const AppGlyph glyph(64);
        const QRectF tile = glyph.glyphRect();
        QCOMPARE(tile.size(), QSizeF(64, 64));
        QVERIFY(tile.left() > 0 && tile.top() > 0);
        QVERIFY(glyph.width() - tile.right() > 0);
        // More room below than above, since the shadow falls down.
        QVERIFY(glyph.height() - tile.bottom() > tile.top());
    }

    void theLaunchScreenCentresGlyphAndWheel_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("default window") << QSize(1320, 840);
        QTest::newRow("smallest window") << QSize(940, 580);
    }
    void theLaunchScreenCentresGlyphAndWheel()
    {
        QFETCH(QSize, window);
        LaunchView launch;
        launch.resize(window);
        launch.show();
        const QRect tile = launch.glyphTile();
        const QRect wheel = launch.indicatorRect();
        QCOMPARE(tile.size(), QSize(64, 64));
        QCOMPARE(wheel.top() - tile.bottom() - 1, 14);
        QVERIFY(qAbs(tile.center().x() - window.width() / 2) <= 1);
        QVERIFY(qAbs(wheel.center().x() - window.width() / 2) <= 1);
        // The stack as a whole sits at mid-height.
        QVERIFY(qAbs((tile.top() + wheel.bottom() + 1) / 2 - window.height() / 2) <= 1);
    }

    void theIconDrawsTheGlyphAtEachSizeAsked_data()
    {
        QTest::addColumn<int>("side");
        for (const int side : {16, 32, 48, 64, 128, 256})
            QTest::addRow("%d", side) << side;
    }
    void theIconDrawsTheGlyphAtEachSizeAsked()
    {
        QFETCH(int, side);
        const QIcon icon = AppGlyph::icon();
        QVERIFY(!icon.isNull());
        const QImage drawn = icon.pixmap(QSize(side, side)).toImage();
        QCOMPARE(drawn.size(), QSize(side, side));
        QCOMPARE(drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 AppGlyph::image(side).convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // The tile fills the middle; the corners hold at most its faint shadow.
        QCOMPARE(drawn.pixelColor(side / 2, side * 7 / 16).alpha(), 255);
        QVERIFY(drawn.pixelColor(0, 0).alpha() < 64);
    }
};

QTEST_MAIN(AppGlyphTest)
#include "tst_appglyph.moc"
