#pragma once

class QKeyEvent;
class QWidget;

// The keys a control the keyboard reached keeps for itself, as on every desktop: Space and Return press a
// button, a chip, a switch or a tile, and the arrows move within a group (a segmented control, a tab bar, a
// slider, a set of buttons of which one only is on). Keys with Ctrl, Alt or Meta are shortcuts, never a
// control's.
namespace ControlKeys {

// Marks a control of several items that the arrows move through (rows painted in one widget, say).
void markGroup(QWidget &control);

// True when the focused widget, which takes the keyboard by Tab, keeps the key.
bool keeps(const QWidget *focus, const QKeyEvent &event);

// Return and Enter press a focused button as Space does (Qt leaves them to a dialog's default button);
// true when the key pressed it. A push button that is a dialog's default, or would become one, keeps Qt's
// own handling.
bool pressWithReturn(QWidget *focus, const QKeyEvent &event);

// A button busy with what it started is disabled meanwhile, and a disabled control hands the keyboard on to
// the next one, which the next Return would press. While the button is busy, the holder keeps the keyboard
// the button had; once the work has ended and the button shows whether it can be pressed again, the keyboard
// goes back to it, or to the fallback when it stays disabled. Each does nothing where the keyboard is not.
void holdWhileBusy(const QWidget &button, QWidget &holder);
void giveBackAfterBusy(QWidget &button, const QWidget &holder, QWidget &fallback);

// Makes Return and Enter press the focused button anywhere in the view's window, for a view whose window has
// no key handling of its own to do it (a dialog, a secondary window, the sign-in page).
void pressButtonsWithReturn(QWidget &view);

} // namespace ControlKeys
