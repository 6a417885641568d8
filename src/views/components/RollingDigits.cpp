/*
 * Blends two strings character by character, pairing them from their last characters backwards.
 * paint() takes its right edge from width(), so a caller that places text at width() for the same
 * progress meets the edge of the digits. Nothing is kept between calls: the caller supplies the
 * progress for each frame.
 */
#include "views/components/RollingDigits.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

qreal RollingDigits::width(const QFontMetricsF &metrics, const QString &from, const QString &to,
                           qreal progress)
{
    // Clamped because an animation may run past its ends. From 20 to 30 wide, a progress of 0.25
    // gives 20 * 0.75 + 30 * 0.25 = 22.5.
    const qreal shown = std::clamp(progress, 0.0, 1.0);
    return metrics.horizontalAdvance(from) * (1 - shown) + metrics.horizontalAdvance(to) * shown;
}

void RollingDigits::paint(QPainter &painter, const QRectF &rect, const QString &from, const QString &to,
                          qreal progress)
{
    const QFontMetricsF metrics(painter.font());
    const qreal shown = std::clamp(progress, 0.0, 1.0);
    const qreal right = rect.left() + width(metrics, from, to, shown);
    // With an ascent of 12, a descent of 4 and a centre at 10, the baseline is 14 and the line
    // spans 2 to 18.
    const qreal baseline = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    const qreal travel = metrics.height();
    const qreal opacity = painter.opacity();
    painter.save();
    // The digits roll through the line's own height, not past it.
    painter.setClipRect(QRectF(rect.left() - 1, rect.center().y() - travel / 2, rect.width() + 2, travel),
                        Qt::IntersectClip);
    const qsizetype length = std::max(from.size(), to.size());
    // Each number is laid out from its own right edge; a character present in only one of them rolls alone.
    qreal fromRight = right, toRight = right;
    // From "9" to "10", the first step pairs 9 with 0, and the second pairs a null character with
    // 1.
    for (qsizetype fromEnd = 0; fromEnd < length; ++fromEnd) {
        const QChar before = fromEnd < from.size() ? from.at(from.size() - 1 - fromEnd) : QChar();
        const QChar after = fromEnd < to.size() ? to.at(to.size() - 1 - fromEnd) : QChar();
        const qreal beforeWidth = before.isNull() ? 0 : metrics.horizontalAdvance(before);
        const qreal afterWidth = after.isNull() ? 0 : metrics.horizontalAdvance(after);
        fromRight -= beforeWidth;
        toRight -= afterWidth;
        // Never both null here, since the loop ends at the longer string.
        if (before == after) {
            // Still: drawn where the changing width puts it.
            const qreal x = fromRight * (1 - shown) + toRight * shown;
            painter.drawText(QPointF(x, baseline), QString(after));
            continue;
        }
        if (!before.isNull()) {
            painter.setOpacity(opacity * (1 - shown));
            painter.drawText(QPointF(fromRight, baseline - travel * shown), QString(before));
        }
        if (!after.isNull()) {
            painter.setOpacity(opacity * shown);
            painter.drawText(QPointF(toRight, baseline + travel * (1 - shown)), QString(after));
        }
        // The next character may stand still, and must not inherit the fade.
        painter.setOpacity(opacity);
    }
    painter.restore();
}
