#pragma once

class QStyle;

// The style every control is drawn in: Fusion, which draws the light and dark looks from their palettes,
// with disabled texts drawn flat (Fusion etches them with the palette's light colour, which the light look
// hides but the dark look shows as a pale shadow under every disabled menu row), and the application's own
// symbols for the few standard icons its controls ask for.
namespace AppStyle {
// A new style, for QApplication::setStyle (which takes it).
QStyle *create();
} // namespace AppStyle
