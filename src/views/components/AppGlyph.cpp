#include "views/components/AppGlyph.h"

#include "views/components/AlphaBlur.h"

#include <QHash>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

namespace {

// The gradient's ends, from the top left corner to the bottom right one.
const QColor tileTop = QColor::fromRgbF(0.45f, 0.50f, 0.95f);
const QColor tileBottom = QColor::fromRgbF(0.33f, 0.24f, 0.75f);
const QColor glowColour = QColor::fromRgbF(0.30f, 0.25f, 0.80f, 0.35f);
const QColor symbolShadowColour = QColor::fromRgbF(0.f, 0.f, 0.f, 0.25f);

// The box radius whose three blurs in a row come closest to a Gaussian blur of standard deviation sigma.
int boxRadius(qreal sigma)
{
    return qMax(1, int(std::lround(std::sqrt(4.0 * sigma * sigma + 1.0) / 2.0)));
}

// Draws the shape's shadow: the shape blurred, tinted and moved down.
void paintShadow(QPainter &painter, const QPainterPath &shape, const QColor &colour, qreal radius,
                 qreal offset)
{
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal sigma = radius / 2.0;
    const QRectF area = shape.boundingRect().adjusted(-3 * sigma, -3 * sigma, 3 * sigma, 3 * sigma);
    QImage mask((area.size() * scale).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.scale(scale, scale);
        maskPainter.translate(-area.topLeft());
        maskPainter.fillPath(shape, Qt::black);
    }
    if (sigma > 0)
        AlphaBlur::blur(mask, boxRadius(sigma * scale));
    {
        QPainter tint(&mask);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(mask.rect(), colour);
    }
    mask.setDevicePixelRatio(scale);
    painter.drawImage(area.topLeft() + QPointF(0, offset), mask);
}

// The stack of three layers seen from above, in a unit square: a flat tile on top and two layer edges under
// it.
QPainterPath stackSymbol()
{
    QPainterPath top;
    top.moveTo(0.50, 0.07);
    top.lineTo(0.94, 0.29);
    top.lineTo(0.50, 0.51);
    top.lineTo(0.06, 0.29);
    top.closeSubpath();
    QPainterPathStroker rounding;
    rounding.setWidth(0.06);
    rounding.setJoinStyle(Qt::RoundJoin);
    QPainterPath symbol = top.united(rounding.createStroke(top));

    QPainterPathStroker edge;
    edge.setWidth(0.085);
    edge.setJoinStyle(Qt::RoundJoin);
    edge.setCapStyle(Qt::RoundCap);
    for (const qreal drop : {0.0, 0.15}) {
        QPainterPath layer;
        layer.moveTo(0.08, 0.45 + drop);
        layer.lineTo(0.50, 0.66 + drop);
        layer.lineTo(0.92, 0.45 + drop);
        symbol = symbol.united(edge.createStroke(layer));
    }
    return symbol;
}

// The glyph as an icon, drawn at a size only when that size is first asked for: the window system asks for
// the few it shows, and drawing every usual size up front would delay the first window by milliseconds.
class GlyphIconEngine : public QIconEngine
{
public:
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        if (side <= 0)
            return {};
        auto drawn = m_drawn.constFind(side);
        if (drawn == m_drawn.cend())
            drawn = m_drawn.insert(side, QPixmap::fromImage(AppGlyph::image(side)));
        return *drawn;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap drawn = pixmap((QSizeF(rect.size()) * scale).toSize(), mode, state);
        const QSize side(qMin(rect.width(), rect.height()), qMin(rect.width(), rect.height()));
        painter->drawPixmap(
            QRect(rect.topLeft() + QPoint(rect.width() - side.width(), rect.height() - side.height()) / 2,
                  side),
            drawn);
    }

    // None: it is drawn at whatever size is asked.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {}; }

    QIconEngine *clone() const override { return new GlyphIconEngine(*this); }
    QString key() const override { return QStringLiteral("AppGlyph"); }

private:
    QHash<int, QPixmap> m_drawn;
};

} // namespace

AppGlyph::Geometry AppGlyph::geometry(qreal size)
{
    return {0.26 * size, 0.46 * size, 0.04 * size, 0.02 * size, 0.2 * size, 0.08 * size};
}

QMarginsF AppGlyph::shadowMargins(qreal size)
{
    const Geometry measures = geometry(size);
    // The blur reaches about one and a half radius past the tile.
    const qreal reach = 1.5 * measures.shadowRadius;
    return {reach, qMax(0.0, reach - measures.shadowOffset), reach, reach + measures.shadowOffset};
}

void AppGlyph::paint(QPainter &painter, const QRectF &square)
{
    const qreal size = square.width();
    const Geometry measures = geometry(size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath tile;
    tile.addRoundedRect(square, measures.cornerRadius, measures.cornerRadius);
    paintShadow(painter, tile, glowColour, measures.shadowRadius, measures.shadowOffset);

    QLinearGradient fill(square.topLeft(), square.bottomRight());
    fill.setColorAt(0, tileTop);
    fill.setColorAt(1, tileBottom);
    painter.fillPath(tile, fill);

    // The glass: a light sheen fading down from the top edge and a fine bright rim.
    QLinearGradient sheen(square.topLeft(), square.bottomLeft());
    sheen.setColorAt(0, QColor(255, 255, 255, 70));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 12));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(tile, sheen);
    const qreal rim = qMax(0.5, size / 128);
    painter.setPen(QPen(QColor(255, 255, 255, 60), rim));
    painter.drawRoundedRect(square.adjusted(rim / 2, rim / 2, -rim / 2, -rim / 2),
                            measures.cornerRadius - rim / 2, measures.cornerRadius - rim / 2);

    const QRectF symbolBox(square.center() - QPointF(measures.symbolSize, measures.symbolSize) / 2,
                           QSizeF(measures.symbolSize, measures.symbolSize));
    QTransform place;
    place.translate(symbolBox.left(), symbolBox.top());
    place.scale(symbolBox.width(), symbolBox.height());
    // Uniting the strokes costs more than all the rest of the drawing: the unit shape is made once.
    static const QPainterPath unitSymbol = stackSymbol();
    const QPainterPath symbol = place.map(unitSymbol);
    paintShadow(painter, symbol, symbolShadowColour, measures.symbolShadowRadius,
                measures.symbolShadowOffset);
    QLinearGradient white(symbolBox.topLeft(), symbolBox.bottomLeft());
    white.setColorAt(0, Qt::white);
    white.setColorAt(1, QColor(232, 234, 250));
    painter.fillPath(symbol, white);

    painter.restore();
}

QImage AppGlyph::image(int side)
{
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // The tile shrinks so that its shadow stays inside the picture.
    const QMarginsF room = shadowMargins(1.0);
    const qreal tile = side / (1.0 + qMax(room.left() + room.right(), room.top() + room.bottom()));
    const QMarginsF margins = shadowMargins(tile);
    const qreal left = (side - tile) / 2;
    const qreal top = (side - (tile + margins.top() + margins.bottom())) / 2 + margins.top();
    QPainter painter(&picture);
    paint(painter, QRectF(left, top, tile, tile));
    return picture;
}

QIcon AppGlyph::icon()
{
    return QIcon(new GlyphIconEngine);
}

AppGlyph::AppGlyph(qreal size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

QRectF AppGlyph::glyphRect() const
{
    const QMarginsF margins = shadowMargins(m_size);
    return QRectF(margins.left(), margins.top(), m_size, m_size);
}

QSize AppGlyph::sizeHint() const
{
    const QMarginsF margins = shadowMargins(m_size);
    return QSizeF(m_size + margins.left() + margins.right(), m_size + margins.top() + margins.bottom())
        .toSize();
}

void AppGlyph::paintEvent(QPaintEvent *)
{
    const qreal scale = devicePixelRatioF();
    if (m_cache.isNull() || !qFuzzyCompare(m_cache.devicePixelRatio(), scale)) {
        m_cache = QPixmap((QSizeF(size()) * scale).toSize());
        m_cache.setDevicePixelRatio(scale);
        m_cache.fill(Qt::transparent);
        QPainter cachePainter(&m_cache);
        paint(cachePainter, glyphRect());
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_cache);
}
