#include "app/DesktopApplication.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QWidget>

#include <chrono>

namespace {

// The bridge gives a key up after 100 ms without an answer from the reader and hands it on; a key still not
// back well after that was kept by the reader.
constexpr std::chrono::seconds keptByTheReader(2);

bool isKey(const QEvent *event)
{
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

} // namespace

DesktopApplication::DesktopApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool DesktopApplication::holdsKeys()
{
    while (!m_held.empty() && m_held.front().hasExpired())
        m_held.pop_front();
    return !m_held.empty();
}

bool DesktopApplication::notify(QObject *receiver, QEvent *event)
{
    if (receiver->isWindowType()) {
        // A key the system delivers to a window goes on to a widget, unless a filter keeps it.
        if (isKey(event) && event->spontaneous()) {
            const bool outer = m_reachedWidget;
            m_reachedWidget = false;
            const bool handled = QApplication::notify(receiver, event);
            // Only the bridge of a listening accessibility client holds keys; the program's own key handling
            // also takes keys at the window, which must change nothing for everyone else.
            if (!m_reachedWidget && QAccessible::isActive()) {
                m_held.emplace_back(keptByTheReader);
                if (event->type() == QEvent::KeyPress && m_waiting &&
                    *m_waiting == static_cast<QKeyEvent *>(event)->keyCombination())
                    m_waiting.reset();
            }
            m_reachedWidget = outer;
            return handled;
        }
        // The bridge hands a held key back to the window it came to.
        if (isKey(event) && !m_held.empty())
            m_held.pop_front();
        // Asked before a key press is delivered: a shortcut overridden here comes as a plain key press, which
        // the bridge holds behind the others and hands back to the focused widget, where Qt matches it.
        if (event->type() == QEvent::ShortcutOverride && event->spontaneous() && holdsKeys()) {
            m_waiting = static_cast<QKeyEvent *>(event)->keyCombination();
            event->accept();
            return true;
        }
        return QApplication::notify(receiver, event);
    }
    if (isKey(event) && event->spontaneous() && receiver->isWidgetType()) {
        m_reachedWidget = true;
        // The bridge stopped holding keys meanwhile: the key press whose shortcut waited came straight here.
        // Posted again, it is matched as the bridge's own keys are.
        auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::KeyPress && m_waiting && *m_waiting == key->keyCombination()) {
            m_waiting.reset();
            postEvent(receiver, key->clone());
            return true;
        }
    }
    return QApplication::notify(receiver, event);
}
