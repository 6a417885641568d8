#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;
class QPalette;

// The one "glass" of the interface, for every capsule-like control and floating panel: a translucent fill
// of the window's colours with a hairline edge, shaded under the pointer and more while pressed; prominent
// glass is filled with the accent instead. There is no blur: glass that floats over content (toasts, the
// selection bar) is more opaque than glass that sits on the window (chips, counters, round buttons). Colours
// are read from the palette and the theme at each paint, so glass follows the accent and the appearance.
class GlassPainter
{
public:
    enum class Material
    {
        // Controls on the window: chips, counters, badges, round buttons.
        control,
        // Panels over the content: toasts, the selection bar.
        floating,
    };
    enum class State
    {
        rest,
        hovered,
        pressed,
    };
    struct Look
    {
        Material material = Material::control;
        State state = State::rest;
        // Filled with the accent chosen now; its edge and the text on it are white.
        bool prominent = false;
        // Ringed as FocusRing rings: the keyboard brought the focus to the control.
        bool focused = false;
    };

    // The shapes glass takes, inset by half a pixel so that the hairline stays inside the rectangle.
    static QPainterPath capsule(const QRectF &rect);
    static QPainterPath roundedRect(const QRectF &rect, qreal radius);
    static QPainterPath circle(const QRectF &rect);

    static void paint(QPainter &painter, const QPainterPath &shape, const QPalette &palette,
                      const Look &look);
    // Prominent glass in another colour than the accent (read by the caller when it paints).
    static void paint(QPainter &painter, const QPainterPath &shape, const QPalette &palette, const Look &look,
                      const QColor &prominentColour);
    // Control glass at rest.
    static void paint(QPainter &painter, const QPainterPath &shape, const QPalette &palette);
    // The state of a control from whether it is pressed and under the pointer.
    static State stateOf(bool pressed, bool hovered);
};
