/*
 * Paints a glyph through the caller's function onto a transparent square image.
 */
#include "views/components/MenuImage.h"

#include <QPainter>

namespace MenuImage {

QImage render(const std::function<void(QPainter &, const QRectF &)> &paintGlyph)
{
    const int side = glyphSize + 2 * padding;
    QImage image(qRound(side * scale), qRound(side * scale), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // Set before painting so that the painter works in logical units: 16 a side, on 32 pixels.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintGlyph(painter, QRectF(padding, padding, glyphSize, glyphSize));
    return image;
}

} // namespace MenuImage
