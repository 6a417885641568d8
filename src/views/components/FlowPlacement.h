#pragma once

#include <QList>
#include <QPoint>
#include <QSize>

#include <optional>

// Where a flow of items goes, left to right, wrapping onto new lines like words in a paragraph. Every item
// keeps its ideal size: nothing shrinks to fit. Items of a line are aligned at its top and the line is as
// tall as its tallest item. The first item of a line never wraps, so an item wider than the width takes a
// line of its own and sticks out on the right.
struct FlowPlacement
{
    // The top-left corner of each item, in order, from the origin of the flow.
    QList<QPoint> positions;
    // The room the flow needs: its width is capped at the available width, and no gap follows the last
    // line.
    QSize size;

    // `availableWidth` absent: one line, however long. An item moves to the next line only when it would end
    // strictly beyond the available width.
    static FlowPlacement of(const QList<QSize> &idealSizes, std::optional<int> availableWidth, int spacing,
                            int lineSpacing);

    bool operator==(const FlowPlacement &) const = default;
};
