/*
 * Decides whether a key or a click belongs to a text or to the window around it. The answers come
 * from the widget's class, its read-only state and a mark stored on the widget itself. keepsKey is
 * the question for keys, takeOnClick the action for clicks, and both rest on the smaller tests.
 */
#include "views/components/TextFocus.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace {

// A dynamic property, so a widget of any class can carry the mark; on an unmarked one it reads as
// false.
constexpr char readOnlyTextProperty[] = "kestreluxReadOnlyText";

} // namespace

// A null widget gives false, as each cast of null is null. A combo box counts only while it is
// editable.
bool TextFocus::takesText(const QWidget *widget)
{
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
        qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
        qobject_cast<const QKeySequenceEdit *>(widget))
        return true;
    const auto *combo = qobject_cast<const QComboBox *>(widget);
    return combo && combo->isEditable();
}

bool TextFocus::isWritten(const QWidget *widget)
{
    if (!takesText(widget))
        return false;
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    // Reached by key sequence editors and editable combo boxes, which count as written without a
    // further test.
    return true;
}

void TextFocus::markReadOnlyText(QWidget &widget)
{
    widget.setProperty(readOnlyTextProperty, true);
}

bool TextFocus::typesCharacter(const QKeyEvent &event)
{
    // Shift is left out on purpose: a capital letter is still a typed character.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event.text();
    // Return, Tab, Escape and Backspace carry control characters: they are keys, not text.
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); });
}

bool TextFocus::keepsKey(const QWidget *focus, const QKeyEvent &event)
{
    // A text widget keeps each key, shortcuts and arrows included, before the key itself is looked
    // at.
    if (takesText(focus))
        return true;
    return focus && focus->property(readOnlyTextProperty).toBool() && typesCharacter(event);
}

void TextFocus::takeOnClick(QWidget &widget)
{
    // The window's own focus counts, not the application's: the click may be the one activating the window.
    if (!isWritten(widget.window()->focusWidget()))
        widget.setFocus(Qt::MouseFocusReason);
}
