#pragma once

#include "store/OptionItem.h"

#include <QPalette>
#include <QRect>

class QPainter;

// Draws one row of a picker or of the command palette: its icon, title and subtitle, then, on the right, a
// check mark for the current value and the row's digit key.
class OptionRow
{
public:
    static constexpr int height = 32;
    static constexpr int padding = 10;
    static constexpr int spacing = 10;
    static constexpr int checkSide = 11;

    // `showsShortcut` false leaves the digit key out, for a list where the digits do not run rows now.
    // `wrapsTitle`: the title is shown whole, on as many lines as the rectangle holds (heightFor()), rather
    // than cut short on one.
    static void paint(QPainter &painter, const QRect &rect, const OptionItem &item, bool highlighted,
                      const QPalette &palette, bool showsShortcut = true, bool wrapsTitle = false);
    // The height of the row at that width: `height`, or more for a title that wraps onto several lines.
    static int heightFor(const OptionItem &item, int width, bool showsShortcut, bool wrapsTitle);
};
