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

    static void paint(QPainter &painter, const QRect &rect, const OptionItem &item, bool highlighted,
                      const QPalette &palette);
};
