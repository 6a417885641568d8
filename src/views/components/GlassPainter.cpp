/*
 * Builds the outlines of glass surfaces and paints them in layers. A caller makes a shape,
 * describes its look and calls one of the paint overloads; the shorter ones supply a default look
 * or the current accent and end in the longest, which does the drawing. Nothing is kept between
 * calls, so a change of palette or accent shows at the next repaint.
 */
#include "views/components/GlassPainter.h"

#include "views/components/FocusRing.h"
#include "views/theme/Theme.h"

#include <QPainter>
#include <QPalette>

namespace {

// Alpha values from 0 to 1. Prominent glass uses its own fill and hairline values whatever its
// material; the two shades are shared by all looks.
constexpr qreal controlOpacity = 0.6;
constexpr qreal floatingOpacity = 0.92;
constexpr qreal prominentOpacity = 0.85;
constexpr qreal hairlineOpacity = 0.14;
constexpr qreal floatingHairlineOpacity = 0.16;
constexpr qreal prominentHairlineOpacity = 0.35;
constexpr qreal hoverShade = 0.06;
constexpr qreal pressedShade = 0.12;

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

} // namespace

// The radius is half the inset height, which makes the ends half circles as long as the rectangle
// is at least as wide as it is high.
QPainterPath GlassPainter::capsule(const QRectF &rect)
{
    const QRectF inside = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(inside, inside.height() / 2, inside.height() / 2);
    return shape;
}

QPainterPath GlassPainter::roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath shape;
    shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    return shape;
}

// The largest circle that fits, centred: a 40 × 26 rectangle gives a diameter of 25 around (20,
// 13).
QPainterPath GlassPainter::circle(const QRectF &rect)
{
    const qreal side = std::min(rect.width(), rect.height()) - 1.0;
    QPainterPath shape;
    shape.addEllipse(QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side));
    return shape;
}

// Pressed wins over hovered, since a pressed control is usually under the pointer too.
GlassPainter::State GlassPainter::stateOf(bool pressed, bool hovered)
{
    return pressed ? State::pressed : hovered ? State::hovered : State::rest;
}

void GlassPainter::paint(QPainter &painter, const QPainterPath &shape, const QPalette &palette)
{
    paint(painter, shape, palette, Look());
}

void GlassPainter::paint(QPainter &painter, const QPainterPath &shape, const QPalette &palette,
                         const Look &look)
{
    paint(painter, shape, palette, look, Theme::accent());
}

// The given colour counts only when the look is prominent; otherwise the fill comes from the
// palette.
void GlassPainter::paint(QPainter &painter, const QPainterPath &shape, const QPalette &palette,
                         const Look &look, const QColor &prominentColour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette.color(QPalette::WindowText);
    const bool floating = look.material == Material::floating;
    if (look.prominent)
        painter.fillPath(shape, withAlpha(prominentColour, prominentOpacity));
    else
        painter.fillPath(shape, withAlpha(palette.color(floating ? QPalette::Window : QPalette::Base),
                                          floating ? floatingOpacity : controlOpacity));
    // Laid over the fill, prominent or not, so its strength adds to whatever is beneath it.
    if (look.state != State::rest)
        painter.fillPath(shape, withAlpha(text, look.state == State::pressed ? pressedShade : hoverShade));
    const QColor hairline = look.prominent
                                ? withAlpha(Qt::white, prominentHairlineOpacity)
                                : withAlpha(text, floating ? floatingHairlineOpacity : hairlineOpacity);
    painter.strokePath(shape, QPen(hairline, 1));
    // Drawn last, so that neither the fill nor the hairline covers the ring.
    if (look.focused)
        FocusRing::paint(painter, shape, look.prominent);
    painter.restore();
}
