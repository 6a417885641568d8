/*
 * A fixed-size round button that paints itself from the base class's pressed state, the pointer
 * and the keyboard focus: glass first, then the symbol over it. It keeps no state of its own
 * beyond the symbol's name.
 */
#include "views/components/GlassCircleButton.h"

#include "views/components/FocusRing.h"
#include "views/components/GlassPainter.h"
#include "views/theme/Symbols.h"

#include <QPainter>

GlassCircleButton::GlassCircleButton(const QString &symbol, const QString &toolTip, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    setToolTip(toolTip);
    // With no text set on the button, the tool tip also serves as the name that assistive tools
    // read.
    setAccessibleName(toolTip);
    setCursor(Qt::PointingHandCursor);
    // Repainted as the pointer comes and goes: the glass shades under it.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GlassCircleButton::sizeHint() const
{
    return {diameter, diameter};
}

void GlassCircleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath circle = GlassPainter::circle(rect());
    GlassPainter::paint(painter, circle, palette(),
                        {GlassPainter::Material::control, GlassPainter::stateOf(isDown(), underMouse()),
                         false, FocusRing::shows(*this)});

    const qreal glyph = 14;
    // Centred on the circle rather than laid out from the corner: at 26 × 26 the centre is (13,
    // 13), so the glyph spans 6 to 20 both ways.
    const QPointF centre = circle.boundingRect().center();
    Symbols::paint(painter, QRectF(centre.x() - glyph / 2, centre.y() - glyph / 2, glyph, glyph), m_symbol,
                   palette().color(QPalette::WindowText));
}
