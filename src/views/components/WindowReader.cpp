/*
 * Both lookups start from the weak pointer, so a destroyed view gives null instead of a dangling
 * window.
 */
#include "views/components/WindowReader.h"

WindowReader::WindowReader(QWidget *view)
    : m_view(view)
{
}

QWidget *WindowReader::window() const
{
    return m_view ? m_view->window() : nullptr;
}

QWindow *WindowReader::windowHandle() const
{
    QWidget *top = window();
    return top ? top->windowHandle() : nullptr;
}
