/*
 * Reads and edits a QLineEdit on behalf of an accessibility client. A client gets the object from
 * forClass(), then interface_cast() hands out its text and editable-text sides. The object keeps
 * no copy of the text or caret: its answers come from the live widget through lineEdit(). Queries
 * about text around an offset pass the whole text to LineTextSpans, and spanText() turns the
 * resulting span into a string and two offsets. Edits build a new string and put it back with
 * QLineEdit::setText().
 */
#include "views/components/AccessibleLineEdit.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QTextLayout>
#include <QValidator>

AccessibleLineEdit::AccessibleLineEdit(QLineEdit *edit)
    : QAccessibleWidget(edit, QAccessible::EditableText)
{
    // Objects connected to these signals are reported to a client as controlled by this field.
    addControllingSignal(u"textChanged(const QString&)"_qs);
    addControllingSignal(u"returnPressed()"_qs);
}

// The name must match exactly, so a subclass is served when Qt asks again with its base class
// name. The new object passes to the caller.
QAccessibleInterface *AccessibleLineEdit::forClass(const QString &className, QObject *object)
{
    if (className != u"QLineEdit")
        return nullptr;
    auto *edit = qobject_cast<QLineEdit *>(object);
    return edit ? new AccessibleLineEdit(edit) : nullptr;
}

// The cast is unchecked: the constructor accepts nothing but a QLineEdit, and the widget must
// still be alive when this runs.
QLineEdit *AccessibleLineEdit::lineEdit() const
{
    return static_cast<QLineEdit *>(object());
}

QString AccessibleLineEdit::text(QAccessible::Text t) const
{
    QString value;
    // A field that hides what is typed tells only how long it is.
    if (t == QAccessible::Value && lineEdit()->echoMode() == QLineEdit::Normal)
        value = lineEdit()->text();
    else if (t == QAccessible::Value && lineEdit()->echoMode() != QLineEdit::NoEcho)
        value = QString(lineEdit()->text().size(), u'*');
    // Other kinds of text, an empty field and a NoEcho field arrive here with nothing yet and take
    // the base class's answer. The placeholder stands in as description when that answer is empty
    // too.
    if (value.isEmpty())
        value = QAccessibleWidget::text(t);
    if (value.isEmpty() && t == QAccessible::Description)
        value = lineEdit()->placeholderText();
    return value;
}

void AccessibleLineEdit::setText(QAccessible::Text t, const QString &text)
{
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    // A validator may rewrite the string it is given, so it works on a copy, and the rewritten
    // copy is what the field receives. Intermediate counts as refusal: with an integer range of 10
    // to 99, "5" leaves the field as it was.
    QString newText = text;
    if (const QValidator *validator = lineEdit()->validator()) {
        int position = 0;
        if (validator->validate(newText, position) != QValidator::Acceptable)
            return;
    }
    lineEdit()->setText(newText);
}

QAccessible::State AccessibleLineEdit::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    if (lineEdit()->isReadOnly())
        state.readOnly = true;
    // Any mode but Normal counts as a password field, NoEcho included.
    if (lineEdit()->echoMode() != QLineEdit::Normal)
        state.passwordEdit = true;
    state.selectableText = true;
    return state;
}

void *AccessibleLineEdit::interface_cast(QAccessible::InterfaceType t)
{
    // The cast to the exact base must come before the conversion to void*: with several base
    // classes each has its own address within the object, and the caller casts back blindly.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (t == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

// A line edit holds a single selection, so adding one replaces what was selected.
void AccessibleLineEdit::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

QString AccessibleLineEdit::attributes(int offset, int *startOffset, int *endOffset) const
{
    // A line edit's text has no attributes of its own.
    *startOffset = *endOffset = offset;
    return {};
}

int AccessibleLineEdit::cursorPosition() const
{
    return lineEdit()->cursorPosition();
}

QRect AccessibleLineEdit::characterRect(int offset) const
{
    // Empty for a hidden field or an offset at or past the end, which then gives a null rectangle.
    // What gets past is in Normal mode, so an offset means the same character in displayText().
    const QString character = text(offset, offset + 1);
    if (character.isEmpty())
        return {};
    // Where the field lays out the character, from the start of its text, as Qt measures it.
    QTextLayout layout(lineEdit()->displayText(), lineEdit()->font());
    // This is a copy, so it has to be set back on the layout before beginLayout() to have effect.
    QTextOption option = layout.textOption();
    option.setTextDirection(lineEdit()->layoutDirection());
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QFontMetrics metrics(lineEdit()->font());
    QRect rect(int(line.cursorToX(offset)), lineEdit()->textMargins().top(),
               metrics.horizontalAdvance(character), metrics.height());
    // Moves the rectangle from widget to screen coordinates and keeps its size.
    rect.moveTo(lineEdit()->mapToGlobal(rect.topLeft()));
    return rect;
}

int AccessibleLineEdit::selectionCount() const
{
    return lineEdit()->hasSelectedText() ? 1 : 0;
}

int AccessibleLineEdit::offsetAtPoint(const QPoint &point) const
{
    return lineEdit()->cursorPositionAt(lineEdit()->mapFromGlobal(point));
}

// The end is exclusive: three characters selected from offset 2 give 2 and 5. An index other than
// 0 gives 0 and 0.
void AccessibleLineEdit::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0)
        return;
    *startOffset = lineEdit()->selectionStart();
    *endOffset = *startOffset + int(lineEdit()->selectedText().size());
}

// The end is exclusive here too: 1 to 3 of "hello" is "el".
QString AccessibleLineEdit::text(int startOffset, int endOffset) const
{
    if (startOffset > endOffset || !showsText())
        return {};
    return lineEdit()->text().mid(startOffset, endOffset - startOffset);
}

bool AccessibleLineEdit::showsText() const
{
    return lineEdit()->echoMode() == QLineEdit::Normal;
}

// The offsets are written even when the span is empty and the string is null, so a caller can read
// them in either case.
QString AccessibleLineEdit::spanText(LineTextSpans::Span span, int *startOffset, int *endOffset) const
{
    *startOffset = span.start;
    *endOffset = span.end;
    return span.end > span.start ? text(span.start, span.end) : QString();
}

QString AccessibleLineEdit::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int *startOffset, int *endOffset) const
{
    // A hidden field reports a default span without its text ever reaching LineTextSpans.
    if (!showsText())
        return spanText({}, startOffset, endOffset);
    return spanText(LineTextSpans::before(text(0, characterCount()), offset, boundaryType), startOffset,
                    endOffset);
}

QString AccessibleLineEdit::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int *startOffset, int *endOffset) const
{
    if (!showsText())
        return spanText({}, startOffset, endOffset);
    return spanText(LineTextSpans::after(text(0, characterCount()), offset, boundaryType), startOffset,
                    endOffset);
}

QString AccessibleLineEdit::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int *startOffset, int *endOffset) const
{
    if (!showsText())
        return spanText({}, startOffset, endOffset);
    return spanText(LineTextSpans::at(text(0, characterCount()), offset, boundaryType), startOffset,
                    endOffset);
}

void AccessibleLineEdit::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        lineEdit()->deselect();
}

void AccessibleLineEdit::setCursorPosition(int position)
{
    lineEdit()->setCursorPosition(position);
}

// QLineEdit wants a start and a length, so offsets 2 and 5 become start 2, length 3.
void AccessibleLineEdit::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        lineEdit()->setSelection(startOffset, endOffset - startOffset);
}

// Gives the real length for a hidden field as well, matching the number of asterisks where text()
// shows them.
int AccessibleLineEdit::characterCount() const
{
    return int(lineEdit()->text().size());
}

// Each caret move scrolls the field to show the caret. The start goes last, so it is the end that
// stays in view when the span is wider than the field, and the caret is left at the start.
void AccessibleLineEdit::scrollToSubstring(int startIndex, int endIndex)
{
    lineEdit()->setCursorPosition(endIndex);
    lineEdit()->setCursorPosition(startIndex);
}

// Removing 1 to 3 from "hello" leaves "hlo". Like the two methods below, this replaces the whole
// text, so the caret goes to the end and the selection and undo history are cleared.
void AccessibleLineEdit::deleteText(int startOffset, int endOffset)
{
    lineEdit()->setText(lineEdit()->text().remove(startOffset, endOffset - startOffset));
}

void AccessibleLineEdit::insertText(int offset, const QString &text)
{
    lineEdit()->setText(lineEdit()->text().insert(offset, text));
}

void AccessibleLineEdit::replaceText(int startOffset, int endOffset, const QString &text)
{
    lineEdit()->setText(lineEdit()->text().replace(startOffset, endOffset - startOffset, text));
}
