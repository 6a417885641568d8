#pragma once

#include <QPointer>
#include <QWidget>

class QWindow;

// Tells which top-level window hosts a view, read when needed: it follows the view into another window, and
// reads as absent once the view (and with it a window closed for good) is gone. It holds the view weakly.
class WindowReader
{
public:
    explicit WindowReader(QWidget *view);

    // The top-level widget the view is in; none once the view is gone.
    QWidget *window() const;
    // The platform window that receives that window's events; none before it is first shown.
    QWindow *windowHandle() const;

private:
    QPointer<QWidget> m_view;
};
