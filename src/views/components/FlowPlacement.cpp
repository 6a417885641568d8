/*
 * Places the items in one pass with a running corner, then reports the room they took.
 */
#include "views/components/FlowPlacement.h"

#include <algorithm>

FlowPlacement FlowPlacement::of(const QList<QSize> &idealSizes, std::optional<int> availableWidth,
                                int spacing, int lineSpacing)
{
    FlowPlacement placement;
    placement.positions.reserve(idealSizes.size());
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    int widest = 0;
    for (const QSize &ideal : idealSizes) {
        // Available width 100, spacing 10, items 40, 50 and 30 wide: the second ends at exactly
        // 100 and stays, the third would start at 110 and wraps.
        if (x > 0 && availableWidth && x + ideal.width() > *availableWidth) {
            y += lineHeight + lineSpacing;
            x = 0;
            lineHeight = 0;
        }
        placement.positions.append(QPoint(x, y));
        // Measured before the spacing is added, so no trailing gap counts.
        widest = std::max(widest, x + ideal.width());
        x += ideal.width() + spacing;
        lineHeight = std::max(lineHeight, ideal.height());
    }
    const int width = availableWidth ? std::min(*availableWidth, widest) : widest;
    placement.size = QSize(width, y + lineHeight);
    return placement;
}
