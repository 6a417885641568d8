#pragma once

#include <QRectF>
#include <QString>

class QFontMetricsF;
class QPainter;

// Draws a number that changes in place, the way a counter rolls: the characters that differ roll upwards,
// the old ones out over the top and the new ones in from below, fading as they go; the characters that stay
// stand still. Both numbers line up on their last character, at the right edge of the space they take.
class RollingDigits
{
public:
    // `progress` runs from 0 (the old number) to 1 (the new one). The text is drawn in the painter's font
    // and pen, vertically centred in `rect`, from its left edge, and clipped to it.
    static void paint(QPainter &painter, const QRectF &rect, const QString &from, const QString &to,
                      qreal progress);
    // The width the changing number takes at that point: it moves from the old width to the new one.
    static qreal width(const QFontMetricsF &metrics, const QString &from, const QString &to, qreal progress);
};
