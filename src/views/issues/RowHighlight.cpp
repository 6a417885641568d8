/*
 * Reduces a row's four states to one fill by testing them from strongest to weakest.
 */
#include "RowHighlight.h"

RowHighlight rowHighlight(bool checked, bool inspected, bool focused, bool hovered)
{
    if (checked)
        return RowHighlight::checked;
    if (inspected)
        return RowHighlight::inspected;
    if (focused || hovered)
        return RowHighlight::hovered;
    return RowHighlight::none;
}
