/*
 * Paints a button that shows a field name, its value and a cross on a glass capsule. setTexts is
 * the one way in for the texts; it refreshes the accessible name, the layout and the picture
 * together. sizeHint adds up the same paddings, gaps and text widths that paintEvent then walks
 * from left to right, so the two must change together. The click itself is left to whoever
 * connects to the button's signal.
 */
#include "ActiveFilterChip.h"

#include "views/components/FocusRing.h"
#include "views/components/GlassPainter.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal horizontalPadding = 10;
constexpr qreal verticalPadding = 5;
constexpr qreal gap = 5;
constexpr qreal crossSize = 9;

QFont chipFont()
{
    return Theme::font(12, QFont::Medium);
}

} // namespace

ActiveFilterChip::ActiveFilterChip(QWidget *parent)
    : QAbstractButton(parent)
{
    // Reached with Tab, but a mouse click does not take the focus from where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Repainted as the pointer comes and goes: the glass shades under it.
    setAttribute(Qt::WA_Hover);
}

void ActiveFilterChip::setTexts(const QString &field, const QString &value)
{
    if (field == m_field && value == m_value)
        return;
    m_field = field;
    m_value = value;
    // The texts stay out of the button's own text, where an "&" would make a keyboard shortcut.
    setAccessibleName(field + QLatin1Char(' ') + value);
    updateGeometry();
    update();
}

QSize ActiveFilterChip::sizeHint() const
{
    const QFontMetricsF metrics(chipFont());
    // A field of 40 and a value of 60 give 20 + 40 + 5 + 60 + 5 + 9 = 139 pixels.
    const qreal width = 2 * horizontalPadding + metrics.horizontalAdvance(m_field) + gap +
                        metrics.horizontalAdvance(m_value) + gap + crossSize;
    return QSize(qCeil(width), qCeil(metrics.height() + 2 * verticalPadding));
}

QSize ActiveFilterChip::minimumSizeHint() const
{
    // Equal to the hint, so a layout short of room cannot squeeze the chip and cut its texts.
    return sizeHint();
}

void ActiveFilterChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    GlassPainter::paint(painter, GlassPainter::capsule(rect()), palette(),
                        {GlassPainter::Material::control, GlassPainter::stateOf(isDown(), underMouse()),
                         false, FocusRing::shows(*this)});

    const QFont font = chipFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    qreal x = horizontalPadding;
    const QRectF line(0, 0, width(), height());
    // Draws one text at x, then moves x past it and the gap. The extra pixel in the rectangle is
    // slack for the text only; x leaves it out, so that the positions still add up to sizeHint's
    // width.
    const auto drawText = [&](const QString &text, TextStyle style) {
        const qreal advance = metrics.horizontalAdvance(text);
        painter.setPen(Theme::text(palette(), style));
        painter.drawText(QRectF(x, line.top(), advance + 1, line.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        x += advance + gap;
    };
    drawText(m_field, TextStyle::secondary);
    drawText(m_value, TextStyle::primary);
    // Both calls have moved x on by now: with texts of 40 and 60 it is 120, so the cross ends at
    // 129, one padding short of the 139 hinted.
    Symbols::paint(painter, QRectF(x, (height() - crossSize) / 2, crossSize, crossSize), u"xmark",
                   Theme::text(palette(), TextStyle::secondary));
}
