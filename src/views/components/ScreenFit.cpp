#include "views/components/ScreenFit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace {

// The frame the window manager adds is not known before the window shows: room is left for a title bar and
// thin borders at the sides.
constexpr QSize frameAllowance(8, 40);

} // namespace

QSize ScreenFit::fits(const QRect &room)
{
    return (room.size() - frameAllowance).expandedTo(QSize(1, 1));
}

void ScreenFit::place(QWidget &window, const QRect &room, QPoint centre)
{
    // The least size the window's layout asks for, settled first: it may have changed since it was made (a
    // menu bar filled).
    QCoreApplication::sendPostedEvents(&window, QEvent::LayoutRequest);
    if (QLayout *layout = window.layout())
        layout->activate();
    const QSize fitting = fits(room);
    window.setMinimumSize(window.minimumSize().boundedTo(fitting));
    window.resize(window.size().boundedTo(fitting));
    QRect placed(QPoint(), window.size() + frameAllowance);
    placed.moveCenter(centre);
    placed.moveLeft(
        std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() + 1 - placed.width())));
    placed.moveTop(
        std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() + 1 - placed.height())));
    window.move(placed.topLeft());
}
