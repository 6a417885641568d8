/*
 * Paints one capsule in layers whose order matters: translucent base fill, then a shade of the
 * text colour unless at rest, then the hairline on top, between a save and a restore of the
 * caller's painter.
 */
#include "views/components/GlassCapsule.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

void GlassCapsule::paint(QPainter &painter, const QRectF &rect, const QPalette &palette, State state)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1-pixel line straddles the edge, so half a pixel is taken off each side to keep it
    // inside: 100 × 24 becomes 99 × 23, radius 11.5.
    const QRectF capsule = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = capsule.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(capsule, radius, radius);

    const QColor text = palette.color(QPalette::WindowText);
    QColor fill = palette.color(QPalette::Base);
    fill.setAlphaF(0.6);
    painter.fillPath(shape, fill);
    if (state != State::rest) {
        QColor shade = text;
        shade.setAlphaF(state == State::pressed ? 0.12 : 0.06);
        painter.fillPath(shape, shade);
    }
    QColor hairline = text;
    hairline.setAlphaF(0.14);
    painter.setPen(QPen(hairline, 1));
    painter.drawPath(shape);
    painter.restore();
}
