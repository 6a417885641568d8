#pragma once

#include "store/OptionIcon.h"

#include <QPalette>
#include <QRectF>

class QPainter;

// The glyph before a picker row's title, drawn centred in a 20-pixel square whatever its kind: a status,
// a priority, a user's avatar (or the unassigned ring), a label's dot, an issue type, a project badge, a
// named symbol, or nothing.
class OptionIconView
{
public:
    static constexpr int side = 20;

    // Sizes of the glyphs inside the square, by kind.
    static constexpr int statusSize = 14;
    static constexpr int prioritySize = 14;
    static constexpr int avatarSize = 18;
    static constexpr int labelDotSize = 8;
    static constexpr int typeSize = 12;
    static constexpr int projectSize = 16;
    static constexpr int symbolSize = 13;

    // Draws the icon centred in `frame`. A user's photo is drawn once the shared image loader has it; until
    // then the initials stand in, and the loader's `imageReady` says when to paint again.
    static void paint(QPainter &painter, const QRectF &frame, const OptionIcon &icon,
                      const QPalette &palette);
};
