/*
 * Checks that symbol names lead to visible, correctly coloured pictures. Each name is followed
 * from its code point to a glyph outline in the font resource, and then to the pixels that Symbols
 * draws. The other tests look at single pixels or at the opaque share of an image to verify tint,
 * size, device pixel ratio, the disabled look and caching. Unknown names must warn and leave
 * nothing drawn.
 */
#include "views/theme/Symbols.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QtTest>

namespace {

// The share of a picture's pixels that are opaque enough to be seen.
double coverage(const QImage &image)
{
    int seen = 0;
    // Faint antialiased edges stay out of the count, as a pixel needs an alpha above 128. In an
    // image of 24 by 24 pixels, a share above 0.03 means at least 18 of the 576.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            seen += image.pixelColor(x, y).alpha() > 128;
    // A null image gives 0.0 / 0, which is NaN and fails any comparison with a threshold, so a
    // picture that was not drawn cannot pass.
    return double(seen) / (image.width() * image.height());
}

} // namespace

class SymbolsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyName_hasAGlyphInTheEmbeddedFont_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList names = Symbols::names();
        // A lower bound rather than an exact count: adding symbols keeps this passing, while a
        // list that comes back short or empty fails before any row is made.
        QVERIFY(names.size() >= 93);
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyName_hasAGlyphInTheEmbeddedFont()
    {
        QFETCH(QString, name);
        // Checked against the font file the application carries, not against the table.
        QFile file(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QRawFont font(file.readAll(), 24);
        QVERIFY(font.isValid());
        const auto point = Symbols::codePoint(name);
        // The code point has to be present before it is dereferenced below.
        QVERIFY(point);
        QVERIFY2(font.supportsCharacter(*point), qPrintable(QString::number(*point, 16)));
        // Going through UCS-4 keeps a code point beyond U+FFFF intact: it becomes a surrogate pair
        // in the QString and must still yield one glyph.
        const char32_t characters[] = {*point};
        const auto glyphs = font.glyphIndexesForString(QString::fromUcs4(characters, 1));
        QCOMPARE(glyphs.size(), 1);
        // A font can map a character to a blank glyph, so the outline is checked as well as the
        // mapping.
        QVERIFY(!font.pathForGlyph(glyphs.first()).isEmpty());
        QVERIFY(coverage(Symbols::pixmap(name, Qt::black, 24).toImage()) > 0.03);
    }

    void names_coverWhatTheViewsUse()
    {
        for (const char *name : {"paperclip", "sparkles", "bolt.fill", "bookmark.fill", "ladybug.fill",
                                 "checkmark.square.fill", "arrow.turn.down.right", "circle.fill",
                                 "hand.point.up.left", "square.stack.3d.up.fill", "number"})
            QVERIFY2(Symbols::codePoint(QString::fromLatin1(name)), name);
    }

    void unknownName_drawsNothing()
    {
        // The expectation must be set before the call that warns. It covers one message, and the
        // test fails if that message does not come, so icon, pixmap and paint each have to warn.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Unknown symbol \"no.such.symbol\""));
        QVERIFY(Symbols::icon(u"no.such.symbol"_qs, Qt::red).isNull());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Unknown symbol"));
        QVERIFY(Symbols::pixmap(u"no.such.symbol", Qt::red, 16).isNull());
        QImage canvas(16, 16, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Unknown symbol"));
        // The lookup is case-sensitive: "paperclip" is a known name, and the capital makes this
        // one unknown.
        Symbols::paint(painter, canvas.rect(), u"Paperclip", Qt::red);
        painter.end();
        QCOMPARE(coverage(canvas), 0.0);
    }

    void tint_givesTheAskedColour_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("red, 1x") << QColor(Qt::red) << 1.0;
        QTest::newRow("accent, 2x") << QColor(94, 106, 210) << 2.0;
        QTest::newRow("grey, 1.5x") << QColor(143, 143, 143) << 1.5;
    }
    void tint_givesTheAskedColour()
    {
        QFETCH(QColor, colour);
        QFETCH(qreal, ratio);
        const QPixmap picture = Symbols::pixmap(u"circle.fill", colour, 20, ratio);
        QCOMPARE(picture.devicePixelRatio(), ratio);
        // The width is counted in device pixels: 20 at a ratio of 1.5 gives 30, and at 2.0 gives
        // 40.
        QCOMPARE(picture.width(), qCeil(20 * ratio));
        const QImage image = picture.toImage();
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2).rgba(), colour.rgba());
        // The disc is centred in its square: its corners stay clear.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1).alpha(), 0);
    }

    void icon_drawsAtAnySizeAndRatio()
    {
        const QIcon icon = Symbols::icon(u"circle.fill"_qs, Qt::blue, 16);
        QVERIFY(!icon.isNull());
        // The icon reports only its nominal size, although it is asked below for smaller and
        // larger ones.
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
        for (const int side : {12, 16, 64}) {
            const QImage image = icon.pixmap(QSize(side, side), 2.0).toImage();
            QCOMPARE(image.size(), QSize(side * 2, side * 2));
            // The centre in device pixels is (side, side), since the image is twice as wide as the
            // side asked for: a side of 12 gives 24 pixels with the centre at 12.
            QCOMPARE(image.pixelColor(side, side), QColor(Qt::blue));
        }
        const QImage disabled = icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage();
        QVERIFY(disabled.pixelColor(8, 8).alpha() < 128);
    }

    void pixmaps_areCached()
    {
        const QPixmap first = Symbols::pixmap(u"paperclip", Qt::darkGreen, 18, 2.0);
        const QPixmap second = Symbols::pixmap(u"paperclip", Qt::darkGreen, 18, 2.0);
        // Equal cache keys mean that both pixmaps share the same data, so the second call did not
        // draw again.
        QCOMPARE(first.cacheKey(), second.cacheKey());
        // The colour has to be part of the cache's key, or a dark red request would get the dark
        // green picture.
        QVERIFY(Symbols::pixmap(u"paperclip", Qt::darkRed, 18, 2.0).cacheKey() != first.cacheKey());
    }
};

QTEST_MAIN(SymbolsTest)
#include "tst_symbols.moc"
