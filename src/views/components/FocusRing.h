#pragma once

class QCoreApplication;
class QPainter;
class QPainterPath;
class QPalette;
class QWidget;

// Where the keyboard is, on every control that paints itself: a ring in the accent colour along the
// control's edge, white on a control filled with the accent. It shows only while the keyboard brought the
// focus there (Tab, Shift+Tab, a shortcut): the window remembers that until the next click, so a control
// focused by a click draws no ring.
class FocusRing
{
public:
    // Makes a press of the pointer end the keyboard's turn in its window (Qt keeps it until the next Tab);
    // the application calls it once, a second call changes nothing.
    static void followPointer(QCoreApplication &application);
    static bool shows(const QWidget &widget);
    // Strokes the ring along the shape, inside the widget's rectangle.
    static void paint(QPainter &painter, const QPainterPath &shape, bool onAccent = false);
    // Rings the widget when it shows one; true when it did.
    static bool paintIfShown(QPainter &painter, const QWidget &widget, const QPainterPath &shape,
                             bool onAccent = false);
};
