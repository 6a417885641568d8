#pragma once

#include <QImage>

#include <functional>

#include <QRectF>

class QPainter;

// Renders a glyph for a menu item: drawn at 14 pixels, padded by 1 on every side, at twice the resolution so
// that it stays sharp on dense screens.
namespace MenuImage {

constexpr int glyphSize = 14;
constexpr int padding = 1;
constexpr qreal scale = 2.0;

QImage render(const std::function<void(QPainter &, const QRectF &)> &paintGlyph);

} // namespace MenuImage
