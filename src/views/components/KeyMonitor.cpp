#include "views/components/KeyMonitor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

KeyMonitor::KeyMonitor(QWidget *view, Handler handler)
    : QObject(view)
    , m_view(view)
    , m_window(view)
    , m_handler(std::move(handler))
{
    view->installEventFilter(this);
    if (view->isVisible())
        install();
}

KeyMonitor::~KeyMonitor()
{
    remove();
}

bool KeyMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::Show)
            install();
        else if (event->type() == QEvent::Hide)
            remove();
        return false;
    }
    // A key press reaches the platform window first, then each widget it is handed to: taking it only at
    // the window sees each key once.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType() || !isForMyWindow(watched))
        return false;
    return m_handler(static_cast<const QKeyEvent &>(*event));
}

void KeyMonitor::install()
{
    if (m_installed)
        return;
    qApp->installEventFilter(this);
    m_installed = true;
}

void KeyMonitor::remove()
{
    if (!m_installed)
        return;
    qApp->removeEventFilter(this);
    m_installed = false;
}

bool KeyMonitor::isForMyWindow(QObject *watched) const
{
    QWindow *mine = m_window.windowHandle();
    if (!mine)
        return false;
    // A keyboard grab or an open popup takes the key, whatever window reported it.
    if (QWidget *grabber = QWidget::keyboardGrabber())
        return grabber->window()->windowHandle() == mine;
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->windowHandle() == mine;
    return watched == mine;
}
