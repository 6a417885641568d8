#pragma once

// The fill behind an issue row: the first state that holds wins.
enum class RowHighlight
{
    none,
    // Focused or under the pointer.
    hovered,
    inspected,
    checked,
};

RowHighlight rowHighlight(bool checked, bool inspected, bool focused, bool hovered);
