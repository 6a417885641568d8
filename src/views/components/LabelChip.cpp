/*
 * Measures and draws a label chip, as a widget or straight through a painter. The size comes from
 * the same font and paddings that place the dot and the name, so the two must change together. A
 * new name goes through the accessible name, the layout and the repaint.
 */
#include "views/components/LabelChip.h"

#include "views/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal dotSize = 7;
constexpr qreal spacing = 5;
constexpr qreal horizontalPadding = 7;
constexpr qreal verticalPadding = 2.5;

QFont chipFont()
{
    return Theme::font(11.5, QFont::Medium);
}

} // namespace

LabelChip::LabelChip(QString name, QWidget *parent)
    : QWidget(parent)
    , m_name(std::move(name))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    describe();
}

void LabelChip::setName(QString name)
{
    if (name == m_name)
        return;
    m_name = std::move(name);
    describe();
    updateGeometry();
    update();
}

QSize LabelChip::sizeHint() const
{
    return sizeFor(m_name);
}

void LabelChip::describe()
{
    setAccessibleName(m_name);
}

void LabelChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_name, palette());
}

QSize LabelChip::sizeFor(const QString &name)
{
    const QFontMetricsF metrics(chipFont());
    // A name 40.2 wide gives 14 + 7 + 5 + 40.2 = 66.2, which is rounded up to 67.
    const qreal width = horizontalPadding * 2 + dotSize + spacing + metrics.horizontalAdvance(name);
    const qreal height = verticalPadding * 2 + std::max(dotSize, metrics.height());
    return {qCeil(width), qCeil(height)};
}

void LabelChip::paint(QPainter &painter, const QRectF &rect, const QString &name, const QPalette &palette)
{
    const QSizeF size = sizeFor(name);
    const QRectF chip(rect.topLeft(), size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::labelColor(name));
    painter.drawEllipse(
        QRectF(chip.left() + horizontalPadding, chip.center().y() - dotSize / 2, dotSize, dotSize));
    painter.setFont(chipFont());
    painter.setPen(Theme::text(palette, TextStyle::secondary));
    // The text begins 7 + 7 + 5 = 19 from the chip's left edge, just past the dot and its gap.
    const QRectF textRect = chip.adjusted(horizontalPadding + dotSize + spacing, 0, -horizontalPadding, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    // The outline lies inside the chip's bounds.
    painter.setPen(QPen(Theme::primary(palette, 0.12), 1));
    // The brush still holds the label's colour; left in place, it would fill the capsule over the
    // dot and the name.
    painter.setBrush(Qt::NoBrush);
    // A pen 1 wide straddles its path, hence the half-pixel inset.
    const QRectF outline = chip.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(outline, outline.height() / 2, outline.height() / 2);
    painter.restore();
}
