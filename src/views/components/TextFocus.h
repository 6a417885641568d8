#pragma once

class QKeyEvent;
class QWidget;

// Where a click leaves the keyboard. Qt hands a mouse press's focus, before any widget sees the press, to the
// nearest widget under the pointer whose policy takes clicks, walking up from the one clicked: a click on a
// label, a scroll bar or blank space would take the keyboard from the text being written to the container
// around it, where letters are commands. A container that takes the keyboard on a click therefore leaves
// Qt's walk (its policy takes no clicks) and calls takeOnClick from its own press handler, which sees only
// the presses its children let through: blank space and labels do, scroll bars and controls do not.
namespace TextFocus {

// Any widget the user types text into, read-only text views included: keys move its caret or select, and
// are never the window's commands.
bool takesText(const QWidget *widget);

// A text being written: a field that takes text and is not read-only.
bool isWritten(const QWidget *widget);

// Marks a read-only text the program draws itself (Qt's own text views are known without it). Its text is
// selected with the mouse and copied with the keyboard, so it may hold the keyboard: a character typed
// there, after a selection the user forgot, is a mistake in a text and never one of the window's commands,
// while the window's other keys (Escape, Tab, the arrows, the shortcuts) act as they do anywhere.
void markReadOnlyText(QWidget &widget);

// Whether the key belongs to the focused widget as text and must not reach the window's commands: every key
// of a widget that takes text, a typed character (a letter, a digit, a sign, a space, without Ctrl, Alt or
// Meta) in a marked read-only text.
bool keepsKey(const QWidget *focus, const QKeyEvent &event);

// A key that types a character: printable text, with no Ctrl, Alt or Meta held.
bool typesCharacter(const QKeyEvent &event);

// Gives the widget the keyboard as a click does, unless the keyboard of its window is in a text being
// written.
void takeOnClick(QWidget &widget);

} // namespace TextFocus
