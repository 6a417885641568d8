/*
 * Centres a glyph and a busy wheel as one stack, placing both again at each resize.
 */
#include "views/shell/LaunchView.h"

#include "views/components/AppGlyph.h"
#include "views/components/BusyIndicator.h"

namespace {

constexpr qreal glyphSize = 64;
constexpr int spacing = 14;

} // namespace

LaunchView::LaunchView(QWidget *parent)
    : QWidget(parent)
    , m_glyph(new AppGlyph(glyphSize, this))
    , m_indicator(new BusyIndicator(this))
{
}

QRect LaunchView::glyphTile() const
{
    // glyphRect() is in the glyph widget's own coordinates; adding its position gives this view's.
    return m_glyph->glyphRect().translated(m_glyph->pos()).toRect();
}

QRect LaunchView::indicatorRect() const
{
    return m_indicator->geometry();
}

// Laid out by hand: the glyph's shadow spills past its tile, and the spacing is measured from the tile.
void LaunchView::resizeEvent(QResizeEvent *)
{
    const int tile = int(glyphSize);
    const QSize wheel = m_indicator->sizeHint();
    const int stack = tile + spacing + wheel.height();
    const int top = (height() - stack) / 2;
    const QPointF tileOffset = m_glyph->glyphRect().topLeft();
    // Moves the widget back by the tile's offset inside it: with an offset of (10, 10), a tile due
    // at (268, 200) puts the widget at (258, 190).
    m_glyph->move(QPoint((width() - tile) / 2, top) - tileOffset.toPoint());
    m_indicator->setGeometry((width() - wheel.width()) / 2, top + tile + spacing, wheel.width(),
                             wheel.height());
}
