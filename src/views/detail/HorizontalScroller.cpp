/*
 * Moves a child widget sideways behind a narrower parent. Wheel motion goes through setOffset(),
 * while resizes and the content's layout changes go through placeContent(), which sizes the child
 * again; both keep the offset in range.
 */
#include "views/detail/HorizontalScroller.h"

#include <QEvent>
#include <QWheelEvent>

#include <algorithm>

HorizontalScroller::HorizontalScroller(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
{
    m_content->setParent(this);
    m_content->installEventFilter(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    placeContent();
}

int HorizontalScroller::maximumOffset() const
{
    return std::max(0, m_content->width() - width());
}

void HorizontalScroller::setOffset(int offset)
{
    // With content 900 wide in 600, the maximum is 300, so 350 becomes 300.
    const int bounded = std::clamp(offset, 0, maximumOffset());
    if (bounded == m_offset)
        return;
    m_offset = bounded;
    m_content->move(-m_offset, 0);
}

QSize HorizontalScroller::sizeHint() const
{
    return m_content->sizeHint();
}

QSize HorizontalScroller::minimumSizeHint() const
{
    // No minimum width, so a layout may make this narrower than the content.
    return QSize(0, m_content->sizeHint().height());
}

bool HorizontalScroller::eventFilter(QObject *watched, QEvent *event)
{
    // No layout manages the content, so its changes of size are caught here.
    if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        placeContent();
    }
    return QWidget::eventFilter(watched, event);
}

void HorizontalScroller::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

void HorizontalScroller::wheelEvent(QWheelEvent *event)
{
    QPoint delta = event->pixelDelta();
    // A usual wheel notch is 120, giving 60 pixels.
    if (delta.isNull())
        delta = event->angleDelta() / 2;
    int sideways = delta.x();
    if (sideways == 0 && (event->modifiers() & Qt::ShiftModifier))
        sideways = delta.y();
    if (sideways == 0 || maximumOffset() == 0) {
        event->ignore();
        return;
    }
    // A positive delta moves the content right, which lowers the offset.
    setOffset(m_offset - sideways);
    event->accept();
}

void HorizontalScroller::placeContent()
{
    const QSize wanted = m_content->sizeHint();
    const int contentWidth = std::max(wanted.width(), width());
    // contentWidth is at least width(), so the bounds never cross.
    m_offset = std::clamp(m_offset, 0, contentWidth - width());
    m_content->setGeometry(-m_offset, 0, contentWidth, wanted.height());
}
