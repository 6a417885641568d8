/*
 * Paints one named symbol in the middle of a fixed square widget. The setters only store a value
 * and ask for a repaint; the position and the colour are worked out in paintEvent.
 */
#include "views/components/SymbolView.h"

#include "views/theme/Symbols.h"

#include <QPainter>

SymbolView::SymbolView(const QString &name, Tone tone, int side, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_tone(std::move(tone))
    , m_symbolSide(side)
{
    setFixedSize(side, side);
}

void SymbolView::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    update();
}

void SymbolView::setTone(const Tone &tone)
{
    if (tone == m_tone)
        return;
    m_tone = tone;
    update();
}

// Changes the drawing and not the widget, which keeps the side given at construction: a symbol of
// 16 in a widget of 24 is drawn from 4 to 20.
void SymbolView::setSymbolSide(int side)
{
    m_symbolSide = side;
    update();
}

void SymbolView::paintEvent(QPaintEvent *)
{
    if (m_name.isEmpty())
        return;
    QPainter painter(this);
    const QPointF centre = QRectF(rect()).center();
    Symbols::paint(
        painter,
        QRectF(centre.x() - m_symbolSide / 2.0, centre.y() - m_symbolSide / 2.0, m_symbolSide, m_symbolSide),
        m_name, m_tone.in(palette()));
}
