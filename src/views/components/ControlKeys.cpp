/*
 * Decides which key presses belong to the focused control and lets Return click a focused button.
 * keeps() only answers, while pressWithReturn() acts; pressButtonsWithReturn() feeds the latter
 * with whatever widget has the focus when the key arrives. holdWhileBusy() and giveBackAfterBusy()
 * are a pair around a button's work: the first must run before the button is disabled, since
 * disabling moves the focus away from it.
 */
#include "views/components/ControlKeys.h"

#include "views/components/KeyMonitor.h"
#include "views/components/SegmentedPicker.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>

namespace {

constexpr char groupProperty[] = "kestreluxArrowGroup";
constexpr Qt::KeyboardModifiers shortcutModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool movesWithArrows(const QWidget *widget)
{
    if (qobject_cast<const SegmentedPicker *>(widget) || qobject_cast<const QTabBar *>(widget) ||
        qobject_cast<const QAbstractSlider *>(widget) || widget->property(groupProperty).toBool())
        return true;
    // A lone button has no neighbour to move to, so the arrows count only for auto-exclusive
    // buttons and members of an exclusive QButtonGroup.
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    return button && (button->autoExclusive() || (button->group() && button->group()->exclusive()));
}

bool isReturn(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

} // namespace

namespace ControlKeys {

void markGroup(QWidget &control)
{
    control.setProperty(groupProperty, true);
}

bool keeps(const QWidget *focus, const QKeyEvent &event)
{
    // Shift and the keypad flag are not in the mask, so Shift+Space and the keypad's Enter are
    // kept, while Ctrl+Space is not.
    if (!focus || !(focus->focusPolicy() & Qt::TabFocus) || (event.modifiers() & shortcutModifiers))
        return false;
    switch (event.key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return movesWithArrows(focus);
    default:
        return false;
    }
}

bool pressWithReturn(QWidget *focus, const QKeyEvent &event)
{
    auto *button = qobject_cast<QAbstractButton *>(focus);
    if (!button || !isReturn(event) || (event.modifiers() & shortcutModifiers) || !button->isEnabled() ||
        !(button->focusPolicy() & Qt::TabFocus))
        return false;
    if (const auto *push = qobject_cast<const QPushButton *>(button);
        push && (push->autoDefault() || push->isDefault()))
        return false;
    // The click comes a moment later, when the animation releases the button: clicked() has not
    // fired yet on return.
    button->animateClick();
    return true;
}

void pressButtonsWithReturn(QWidget &view)
{
    new KeyMonitor(
        &view, [](const QKeyEvent &event) { return pressWithReturn(QApplication::focusWidget(), event); });
}

void holdWhileBusy(const QWidget &button, QWidget &holder)
{
    // The window's focusWidget() is asked rather than hasFocus(), so the hand-over works in an
    // inactive window too.
    if (button.window()->focusWidget() == &button)
        holder.setFocus(Qt::OtherFocusReason);
}

void giveBackAfterBusy(QWidget &button, const QWidget &holder, QWidget &fallback)
{
    if (holder.window()->focusWidget() == &holder)
        (button.isEnabled() ? button : fallback).setFocus(Qt::OtherFocusReason);
}

} // namespace ControlKeys
