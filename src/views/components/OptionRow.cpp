/*
 * Lays out and paints one option row, working inwards from both ends: the icon on the left, the
 * digit key and the check mark on the right, the text in what remains. textArea() works out that
 * remainder for both heightFor() and paint(), so a wrapped title breaks at the same places when it
 * is measured and when it is drawn. The height must be asked for with the same width and flags as
 * the painting, or the lines will not fit the rectangle.
 */
#include "views/components/OptionRow.h"

#include "views/components/KeyCap.h"
#include "views/components/OptionIconView.h"
#include "views/theme/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr int minimumSpacer = 8;
constexpr qreal highlightRadius = 8;

// The mark of the current value: a tick as heavy as 11-pixel semibold text.
void paintCheckmark(QPainter &painter, const QRectF &box, const QColor &color)
{
    // The points are fractions of the box, so the tick scales with it: in an 11-pixel box it goes
    // from about (0.9, 6) down to (4.2, 9.4), then up to (10.1, 2).
    QPainterPath tick;
    tick.moveTo(box.left() + 0.08 * box.width(), box.top() + 0.55 * box.height());
    tick.lineTo(box.left() + 0.38 * box.width(), box.top() + 0.85 * box.height());
    tick.lineTo(box.left() + 0.92 * box.width(), box.top() + 0.18 * box.height());
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
}

QFont titleFont()
{
    return Theme::font(13);
}

// Where the title and subtitle go in a row: after the icon, and clear of what stands at the right end.
QRect textArea(const QRect &rect, const OptionItem &item, bool showsShortcut)
{
    const int left = rect.left() + OptionRow::padding + OptionIconView::side + OptionRow::spacing;
    // QRect::right() is the last pixel inside the rectangle, hence the 1 added to get the true
    // edge.
    int right = rect.right() + 1 - OptionRow::padding;
    if (item.shortcut && showsShortcut)
        right -= KeyCap::sizeFor(*item.shortcut).width() + OptionRow::spacing;
    if (item.isSelected)
        right -= OptionRow::checkSide + OptionRow::spacing;
    const int textRight = right - minimumSpacer - OptionRow::spacing;
    // A row too narrow for its marks yields an empty area, not a negative width.
    return QRect(left, rect.top(), std::max(0, textRight - left), rect.height());
}

// Lays the text out on lines of the width given, broken between words where it can and anywhere else (a
// label has no spaces); returns the height of its lines.
qreal layOutWrapped(QTextLayout &layout, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    // createLine() returns an invalid line once the text is used up. Each line needs its width
    // before its height can be read, and its position is the sum of the heights above it. The
    // lines stay in the layout, ready to be drawn.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

} // namespace

int OptionRow::heightFor(const OptionItem &item, int width, bool showsShortcut, bool wrapsTitle)
{
    if (!wrapsTitle)
        return height;
    const QFont font = titleFont();
    QTextLayout layout(item.title, font);
    const qreal lines =
        layOutWrapped(layout, textArea(QRect(0, 0, width, height), item, showsShortcut).width());
    // The room above and below a single line stays around several.
    return std::max(height, int(std::ceil(lines)) + height - QFontMetrics(font).height());
}

void OptionRow::paint(QPainter &painter, const QRect &rect, const OptionItem &item, bool highlighted,
                      const QPalette &palette, bool showsShortcut, bool wrapsTitle)
{
    // Matched by a restore() on both ways out, so that the pen, font and render hint set here do
    // not reach the next row.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (highlighted) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect), highlightRadius, highlightRadius);
        painter.fillPath(background, Theme::primary(palette, 0.09));
    }
    const qreal middle = rect.top() + rect.height() / 2.0;

    int left = rect.left() + padding;
    OptionIconView::paint(
        painter,
        QRectF(left, middle - OptionIconView::side / 2.0, OptionIconView::side, OptionIconView::side),
        item.icon, palette);
    left += OptionIconView::side + spacing;

    // From the right edge inwards: the digit key, the check mark, then the spacer that keeps the text off
    // them.
    int right = rect.right() + 1 - padding;
    if (item.shortcut && showsShortcut) {
        const QSize key = KeyCap::sizeFor(*item.shortcut);
        right -= key.width();
        KeyCap::paint(painter, QRectF(QPointF(right, middle - key.height() / 2.0), QSizeF(key)),
                      *item.shortcut, palette);
        right -= spacing;
    }
    if (item.isSelected) {
        right -= checkSide;
        paintCheckmark(painter, QRectF(right, middle - checkSide / 2.0, checkSide, checkSide),
                       Theme::text(palette, TextStyle::secondary));
        right -= spacing;
    }
    const QFont font = titleFont();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QRect titleRect = textArea(rect, item, showsShortcut);
    painter.setPen(Theme::text(palette, TextStyle::primary));
    if (wrapsTitle) {
        QTextLayout layout(item.title, font);
        const qreal lines = layOutWrapped(layout, titleRect.width());
        // Centres the block of lines: two lines of 16 pixels in a row of 48 start 8 pixels down,
        // as a single one does in a row of 32.
        layout.draw(&painter, QPointF(titleRect.left(), titleRect.top() + (titleRect.height() - lines) / 2));
        painter.restore();
        // A wrapped title uses the whole text area, so a subtitle is not drawn with it.
        return;
    }
    const QString title = metrics.elidedText(item.title, Qt::ElideRight, titleRect.width());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    const int textRight = titleRect.right() + 1;
    if (item.subtitle) {
        // Measured from the title as shortened, so the subtitle gets only what the title leaves:
        // with text from 40 to 272 and a title 100 pixels wide, it starts at 150 and has 122. A
        // title that fills the area leaves it no width.
        const int subtitleLeft = left + metrics.horizontalAdvance(title) + spacing;
        const QRect subtitleRect(subtitleLeft, rect.top(), std::max(0, textRight - subtitleLeft),
                                 rect.height());
        painter.setPen(Theme::text(palette, TextStyle::secondary));
        painter.drawText(subtitleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(*item.subtitle, Qt::ElideRight, subtitleRect.width()));
    }
    painter.restore();
}
