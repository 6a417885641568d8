#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Windows that open wholly on their screen, however small it is: their first and least sizes fit the room the
// screen leaves, and they stand inside it.
namespace ScreenFit {

// Bounds the window's least and current sizes by what fits the room with the window manager's frame, and
// moves the window wholly inside the room, centred on `centre` as far as the edges allow.
void place(QWidget &window, const QRect &room, QPoint centre);

// The largest content that fits the room with the window manager's frame around it.
QSize fits(const QRect &room);

} // namespace ScreenFit
