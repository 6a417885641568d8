/*
 * Measures and paints the due-date capsule, and decides when a date counts as overdue. Callers
 * size the rectangle with width() and pass the same text and compact flag to paint(), since both
 * rely on the same paddings and font.
 */
#include "DueBadge.h"

#include "RowLayout.h"
#include "models/FrenchDates.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

bool DueBadge::isOverdue(QDate due, bool closed, QDate today)
{
    return !closed && due < today;
}

qreal DueBadge::width(const QString &text, bool compact)
{
    // A text 50 wide gives 7 + 12 + 4 + 50 + 7 = 80; compact drops the gap and the text, leaving
    // 26.
    return 7 + 12 + (compact ? 0 : 4 + QFontMetricsF(RowMetrics::dueFont()).horizontalAdvance(text)) + 7;
}

void DueBadge::paint(QPainter &painter, const QRectF &rect, const QString &text, bool overdue, bool compact,
                     const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor red(255, 59, 48);
    QColor outline = overdue ? red : Theme::primary(palette, 0.12);
    // Only the outline is softened; the symbol and text keep the full red.
    if (overdue)
        outline.setAlphaF(0.4);
    QPainterPath capsule;
    // Half a pixel in, so the stroke of 1 stays inside the rectangle.
    const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    capsule.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    painter.strokePath(capsule, QPen(outline, 1));
    const QColor ink = overdue ? red : Theme::text(palette, TextStyle::secondary);
    const QRectF icon(rect.left() + 7, rect.center().y() - 6, 12, 12);
    Symbols::paint(painter, icon, u"calendar", ink);
    if (!compact) {
        painter.setFont(RowMetrics::dueFont());
        painter.setPen(ink);
        // In a badge 80 wide the text starts at 23 and gets 51, one more than its measured 50, so
        // rounding does not clip it.
        painter.drawText(
            QRectF(icon.right() + 4, rect.top(), rect.right() - 7 - icon.right() - 4 + 1, rect.height()),
            Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    painter.restore();
}

QString DueBadge::toolTip(QDate due)
{
    return QStringLiteral("Échéance : ") + FrenchDates::longDate(due);
}
