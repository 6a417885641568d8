#include "app/DesktopApplication.h"
#include "views/components/AccessibleFactory.h"

#include <QAccessible>
#include <QKeyEvent>

#include <memory>

DesktopApplication::DesktopApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // Before any window is made, so that no scroll area, field or list is read through Qt's own interface.
    AccessibleFactory::install();
}

bool DesktopApplication::notify(QObject *receiver, QEvent *event)
{
    // Qt asks the window whether a shortcut is overridden before it delivers a key press from the system, and
    // matches the shortcut at once when it is not. Overridden here, the key comes as a plain key press
    // instead: the bridge holds it behind the keys typed before it and hands it back to the focused widget,
    // where Qt matches the shortcut as it does for any key handed on.
    if (event->type() == QEvent::ShortcutOverride && event->spontaneous() && receiver->isWindowType() &&
        QAccessible::isActive()) {
        m_putOff = static_cast<QKeyEvent *>(event)->keyCombination();
        event->accept();
        return true;
    }
    // A key press the bridge did not hold comes straight to the widget: handed on there, as the bridge's are,
    // its shortcut is matched now, before any later key.
    if (event->type() == QEvent::KeyPress && event->spontaneous() && receiver->isWidgetType() && m_putOff &&
        *m_putOff == static_cast<QKeyEvent *>(event)->keyCombination()) {
        m_putOff.reset();
        const std::unique_ptr<QKeyEvent> handedOn(static_cast<QKeyEvent *>(event)->clone());
        const bool handled = sendEvent(receiver, handedOn.get());
        event->setAccepted(handedOn->isAccepted());
        return handled;
    }
    return QApplication::notify(receiver, event);
}
