#pragma once

#include <QRectF>

class QPainter;
class QPalette;

// The translucent capsule that chips, counters and small groups of controls sit on: the window's base colour
// at partial opacity with a hairline border, darkened a little under the pointer and more while pressed.
namespace GlassCapsule {

enum class State
{
    rest,
    hovered,
    pressed,
};

void paint(QPainter &painter, const QRectF &rect, const QPalette &palette, State state = State::rest);

} // namespace GlassCapsule
