#include "views/components/GlassCircleButton.h"

#include "views/theme/Symbols.h"

#include <QPainter>

GlassCircleButton::GlassCircleButton(const QString &symbol, const QString &toolTip, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GlassCircleButton::sizeHint() const
{
    return {diameter, diameter};
}

void GlassCircleButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void GlassCircleButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void GlassCircleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height()) - 1.0;
    const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);

    const QColor text = palette().color(QPalette::WindowText);
    QColor fill = palette().color(QPalette::Base);
    fill.setAlphaF(0.6f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    if (isDown() || m_hovered) {
        QColor shade = text;
        shade.setAlphaF(isDown() ? 0.14f : 0.07f);
        painter.setBrush(shade);
        painter.drawEllipse(circle);
    }
    QColor hairline = text;
    hairline.setAlphaF(hasFocus() ? 0.0f : 0.14f);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(hasFocus() ? QPen(palette().color(QPalette::Highlight), 2) : QPen(hairline, 1));
    painter.drawEllipse(circle);

    const qreal glyph = 14;
    Symbols::paint(painter,
                   QRectF(circle.center().x() - glyph / 2, circle.center().y() - glyph / 2, glyph, glyph),
                   m_symbol, text);
}
