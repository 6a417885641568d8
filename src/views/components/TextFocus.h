#pragma once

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

// Gives the widget the keyboard as a click does, unless the keyboard of its window is in a text being
// written.
void takeOnClick(QWidget &widget);

} // namespace TextFocus
