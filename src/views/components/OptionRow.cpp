#include "views/components/OptionRow.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int padding = 10;
constexpr int gap = 10;
constexpr int iconSide = 20;
constexpr int minimumSpacer = 8;
constexpr int checkSide = 11;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The mark of the current value: a tick as heavy as 11-pixel semibold text.
void paintCheckmark(QPainter &painter, const QRectF &box, const QColor &color)
{
    QPainterPath tick;
    tick.moveTo(box.left() + 0.08 * box.width(), box.top() + 0.55 * box.height());
    tick.lineTo(box.left() + 0.38 * box.width(), box.top() + 0.85 * box.height());
    tick.lineTo(box.left() + 0.92 * box.width(), box.top() + 0.18 * box.height());
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
}

} // namespace

void OptionRow::paint(QPainter &painter, const QRect &rect, const OptionItem &item, bool highlighted,
                      const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette.color(QPalette::WindowText);
    if (highlighted) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect), 8, 8);
        painter.fillPath(background, withAlpha(primary, 0.09));
    }

    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    const QFontMetrics metrics(font);

    int left = rect.left() + padding;
    left += iconSide + gap;
    int right = rect.right() + 1 - padding;
    if (item.isSelected) {
        right -= checkSide;
        paintCheckmark(painter,
                       QRectF(right, rect.center().y() - checkSide / 2.0 + 0.5, checkSide, checkSide),
                       withAlpha(primary, 0.55));
        right -= gap;
    }

    const int textRight = right - minimumSpacer;
    const QRect titleRect(left, rect.top(), std::max(0, textRight - left), rect.height());
    const QString title = metrics.elidedText(item.title, Qt::ElideRight, titleRect.width());
    painter.setPen(primary);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    if (item.subtitle) {
        const int subtitleLeft = left + metrics.horizontalAdvance(title) + gap;
        const QRect subtitleRect(subtitleLeft, rect.top(), std::max(0, textRight - subtitleLeft),
                                 rect.height());
        painter.setPen(withAlpha(primary, 0.55));
        painter.drawText(subtitleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(*item.subtitle, Qt::ElideRight, subtitleRect.width()));
    }
    painter.restore();
}
