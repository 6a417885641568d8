#pragma once

#include <QPoint>
#include <QWidget>
#include <QWindow>
#include <QtTest>

namespace DividerDrag {

// A splitter's divider pressed at its middle and dragged sideways by the pointer, as a person does: the
// events go through the window, which keeps the button held between them.
inline void by(QWidget *handle, int pixels)
{
    QWindow *window = handle->window()->windowHandle();
    const QPoint middle = handle->mapTo(handle->window(), handle->rect().center());
    const QPoint end = middle + QPoint(pixels, 0);
    QTest::mousePress(window, Qt::LeftButton, {}, middle);
    QTest::mouseMove(window, middle + QPoint(pixels / 2, 0));
    QTest::mouseMove(window, end);
    QTest::mouseRelease(window, Qt::LeftButton, {}, end);
}

} // namespace DividerDrag
