/*
 * Gives table cells their font, decides which are shaded, and paints a cell as a translucent fill
 * with a thin border over it.
 */
#include "views/detail/ADFTableStyle.h"

#include "views/theme/Theme.h"

#include <QPainter>
#include <QPalette>

namespace ADFTableStyle {

namespace {

constexpr int cellFontSize = 12;
constexpr qreal shadeOpacity = 0.05;
constexpr qreal borderOpacity = 0.1;
constexpr qreal borderWidth = 0.5;

} // namespace

QFont cellFont(bool header)
{
    return Theme::font(cellFontSize, header ? QFont::DemiBold : QFont::Normal);
}

bool isShaded(bool header, qsizetype row)
{
    return header || row == 0;
}

void paintCell(QPainter &painter, const QRectF &cell, bool shaded, const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (shaded)
        painter.fillRect(cell, Theme::primary(palette, shadeOpacity));
    painter.setPen(QPen(Theme::primary(palette, borderOpacity), borderWidth));
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so the rectangle shrinks by half the pen, 0.25 on each
    // side, and the 0.5 line stays inside the cell.
    const qreal inset = borderWidth / 2;
    painter.drawRect(cell.adjusted(inset, inset, -inset, -inset));
    painter.restore();
}

} // namespace ADFTableStyle
