#pragma once

#include <QPainterPath>
#include <QRectF>

// The shapes the status glyph is made of, as paths for a rectangle; their users stroke or fill them.
namespace GlyphShapes {

// A sector from 12 o'clock running clockwise over `fraction` of a full turn, as a polygon of
// max(2, ⌊fraction × 72⌋) straight segments from the centre. The fraction is not clamped: 0 gives an empty
// sector, more than 1 runs past a full turn.
QPainterPath pieSlice(const QRectF &rect, double fraction);
// Number of straight segments along the arc of a sector.
int pieSliceSegments(double fraction);
// A tick: one open polyline of two segments.
QPainterPath check(const QRectF &rect);
// The rectangle's two diagonals, as two separate segments.
QPainterPath cross(const QRectF &rect);

} // namespace GlyphShapes
