/*
 * Places and draws a popup panel around one content widget. The constructor fixes the width and
 * lets the layout drive the height; `open()` then measures, positions and shows the panel. Hiding
 * it emits `closed()`, and closing it also deletes it, so callers must not keep a plain pointer
 * past that.
 */
#include "views/components/Popover.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int border = 1;

} // namespace

Popover::Popover(QWidget *anchor, QWidget *content, int width)
    : QFrame(anchor, Qt::Popup | Qt::FramelessWindowHint)
    , m_anchor(anchor)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(border, border, border, border);
    column->setSpacing(0);
    // The panel's height follows its content; its width never changes.
    column->setSizeConstraint(QLayout::SetFixedSize);
    // The border takes one pixel on each side: a width of 300 leaves 298 for the content.
    content->setFixedWidth(width - 2 * border);
    column->addWidget(content);
}

void Popover::open()
{
    // The size has to be settled first, because the centring and clamping below use `width()` and
    // `height()`.
    adjustSize();
    QPoint topLeft(0, 0);
    QRect available;
    if (m_anchor) {
        const QPoint below = m_anchor->mapToGlobal(QPoint(m_anchor->width() / 2, m_anchor->height()));
        topLeft = QPoint(below.x() - width() / 2, below.y() + gapBelowAnchor);
        if (const QScreen *screen = m_anchor->screen())
            available = screen->availableGeometry();
    }
    // Across, it stays within the anchor's window where it fits there, so that it never runs past the
    // window's edge; and within the screen in any case.
    if (m_anchor) {
        const QRect window = m_anchor->window()->geometry();
        // `QRect::right()` is left + width - 1, hence the + 1. A window from x = 100, 800 wide,
        // lets a 300 wide panel start at 600 at most.
        if (window.width() >= width())
            topLeft.setX(std::clamp(topLeft.x(), window.left(), window.right() + 1 - width()));
    }
    if (available.isValid()) {
        // `std::clamp` needs its low bound not above its high one. For a panel wider than the
        // screen, `std::max` makes both equal and the left edge wins.
        topLeft.setX(std::clamp(topLeft.x(), available.left(),
                                std::max(available.left(), available.right() + 1 - width())));
        topLeft.setY(std::clamp(topLeft.y(), available.top(),
                                std::max(available.top(), available.bottom() + 1 - height())));
    }
    move(topLeft);
    show();
}

void Popover::mousePressEvent(QMouseEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    // Qt replays the press that closes a popup to the widget beneath. On the anchor, that would
    // press the button again and reopen the panel.
    if (!rect().contains(event->position().toPoint()) && m_anchor &&
        m_anchor->rect().contains(m_anchor->mapFromGlobal(global)))
        setAttribute(Qt::WA_NoMouseReplay);
    QFrame::mousePressEvent(event);
}

void Popover::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    Q_EMIT closed();
}

void Popover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    QColor hairline = palette().color(QPalette::WindowText);
    hairline.setAlphaF(0.15);
    painter.setPen(QPen(hairline, border));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the pen on the outermost pixels, so the whole hairline falls
    // inside the widget.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
