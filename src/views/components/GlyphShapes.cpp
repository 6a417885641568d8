/*
 * Computes outlines from a rectangle alone, in Qt's coordinates where y grows downwards; nothing
 * is drawn or kept.
 */
#include "views/components/GlyphShapes.h"

#include <cmath>
#include <numbers>

namespace GlyphShapes {

int pieSliceSegments(double fraction)
{
    // At least two segments, so that a tiny fraction still has an arc: 0.25 gives 18, 0.01 gives 2
    // instead of 0.
    return std::max(2, static_cast<int>(std::floor(fraction * 72)));
}

QPainterPath pieSlice(const QRectF &rect, double fraction)
{
    const QPointF centre = rect.center();
    const double radius = std::min(rect.width(), rect.height()) / 2;
    const int segments = pieSliceSegments(fraction);
    QPainterPath path(centre);
    for (int i = 0; i <= segments; ++i) {
        // Starts at -π/2, straight up; with y downwards, growing angles run clockwise. A fraction
        // of 0.25 ends at angle 0, 3 o'clock.
        const double angle = -std::numbers::pi / 2 + fraction * 2 * std::numbers::pi * i / segments;
        path.lineTo(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
    }
    path.closeSubpath();
    return path;
}

QPainterPath check(const QRectF &rect)
{
    const double w = rect.width(), h = rect.height();
    // In a 20 × 20 rectangle at the origin the tick runs (0, 11), (7.2, 17.6), (20, 2.4).
    QPainterPath path(QPointF(rect.left(), rect.center().y() + 0.05 * h));
    path.lineTo(rect.left() + 0.36 * w, rect.bottom() - 0.12 * h);
    path.lineTo(rect.right(), rect.top() + 0.12 * h);
    return path;
}

QPainterPath cross(const QRectF &rect)
{
    QPainterPath path(rect.topLeft());
    path.lineTo(rect.bottomRight());
    // Moves without drawing; a line here would join the diagonals along the right side.
    path.moveTo(rect.topRight());
    path.lineTo(rect.bottomLeft());
    return path;
}

} // namespace GlyphShapes
