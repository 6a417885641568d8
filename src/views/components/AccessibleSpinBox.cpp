/*
 * Presents a QSpinBox to an accessibility client both as a number and as editable text. The number
 * side (current value, maximum, minimum) talks to the spin box itself. The text side passes each
 * call to m_field, an AccessibleLineEdit wrapped around the line edit inside the box, so both
 * kinds of field answer text questions alike. forClass() must find that inner line edit before an
 * object is made, since the forwarding methods use it unchecked.
 */
#include "views/components/AccessibleSpinBox.h"

#include "views/components/AccessibleLineEdit.h"

#include <QLineEdit>
#include <QSpinBox>

// The field's interface is made directly and owned here, so it lives as long as this object. The
// box must already contain a line edit: a null one would be dereferenced at the first text call.
AccessibleSpinBox::AccessibleSpinBox(QSpinBox *box)
    : QAccessibleWidget(box, QAccessible::SpinBox)
    , m_field(std::make_unique<AccessibleLineEdit>(box->findChild<QLineEdit *>()))
{
    addControllingSignal(u"valueChanged(int)"_qs);
}

// Destroying m_field needs the complete AccessibleLineEdit type, which is included here.
AccessibleSpinBox::~AccessibleSpinBox() = default;

QAccessibleInterface *AccessibleSpinBox::forClass(const QString &className, QObject *object)
{
    if (className != u"QSpinBox")
        return nullptr;
    auto *box = qobject_cast<QSpinBox *>(object);
    // A null result covers both an object that is no QSpinBox and a box without a line edit.
    return box && box->findChild<QLineEdit *>() ? new AccessibleSpinBox(box) : nullptr;
}

QSpinBox *AccessibleSpinBox::spinBox() const
{
    return static_cast<QSpinBox *>(object());
}

// The value as text carries the prefix and suffix: a box at 5 with suffix " px" reads "5 px" here,
// while currentValue() gives 5.
QString AccessibleSpinBox::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return spinBox()->text();
    return QAccessibleWidget::text(t);
}

void *AccessibleSpinBox::interface_cast(QAccessible::InterfaceType t)
{
    // The value and text interfaces are bases of this object, not of m_field, so a client's text
    // calls enter through the forwarding methods below.
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (t == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

QVariant AccessibleSpinBox::currentValue() const
{
    return spinBox()->value();
}

// A value that does not convert becomes 0, and the box then clamps to its range: 15 in a box of 0
// to 10 sets 10.
void AccessibleSpinBox::setCurrentValue(const QVariant &value)
{
    spinBox()->setValue(value.toInt());
}

QVariant AccessibleSpinBox::maximumValue() const
{
    return spinBox()->maximum();
}

QVariant AccessibleSpinBox::minimumValue() const
{
    return spinBox()->minimum();
}

QVariant AccessibleSpinBox::minimumStepSize() const
{
    // Qt's interface reads a property a spin box does not have, and a client has always read no step.
    return {};
}

// From here down the offsets refer to the inner field's text, in which prefix and suffix count as
// characters.
void AccessibleSpinBox::addSelection(int startOffset, int endOffset)
{
    m_field->addSelection(startOffset, endOffset);
}

QString AccessibleSpinBox::attributes(int offset, int *startOffset, int *endOffset) const
{
    return m_field->attributes(offset, startOffset, endOffset);
}

int AccessibleSpinBox::cursorPosition() const
{
    return m_field->cursorPosition();
}

// The inner field maps from its own corner to the screen, so its place within the box is already
// accounted for.
QRect AccessibleSpinBox::characterRect(int offset) const
{
    return m_field->characterRect(offset);
}

int AccessibleSpinBox::selectionCount() const
{
    return m_field->selectionCount();
}

int AccessibleSpinBox::offsetAtPoint(const QPoint &point) const
{
    return m_field->offsetAtPoint(point);
}

void AccessibleSpinBox::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    m_field->selection(selectionIndex, startOffset, endOffset);
}

// A separate overload from text(QAccessible::Text) above: this one cuts a range out of the field's
// text.
QString AccessibleSpinBox::text(int startOffset, int endOffset) const
{
    return m_field->text(startOffset, endOffset);
}

// Going through the field means these three lookups use LineTextSpans here as well, not Qt's
// default walk.
QString AccessibleSpinBox::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int *startOffset, int *endOffset) const
{
    return m_field->textBeforeOffset(offset, boundaryType, startOffset, endOffset);
}

QString AccessibleSpinBox::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int *startOffset, int *endOffset) const
{
    return m_field->textAfterOffset(offset, boundaryType, startOffset, endOffset);
}

QString AccessibleSpinBox::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int *startOffset, int *endOffset) const
{
    return m_field->textAtOffset(offset, boundaryType, startOffset, endOffset);
}

void AccessibleSpinBox::removeSelection(int selectionIndex)
{
    m_field->removeSelection(selectionIndex);
}

void AccessibleSpinBox::setCursorPosition(int position)
{
    m_field->setCursorPosition(position);
}

void AccessibleSpinBox::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    m_field->setSelection(selectionIndex, startOffset, endOffset);
}

// For "5 px" this is 4, the same text the offsets run over.
int AccessibleSpinBox::characterCount() const
{
    return m_field->characterCount();
}

void AccessibleSpinBox::scrollToSubstring(int startIndex, int endIndex)
{
    m_field->scrollToSubstring(startIndex, endIndex);
}

// This and the two edits below change the line edit's text and do not go through setValue(),
// unlike setCurrentValue().
void AccessibleSpinBox::deleteText(int startOffset, int endOffset)
{
    m_field->deleteText(startOffset, endOffset);
}

void AccessibleSpinBox::insertText(int offset, const QString &text)
{
    m_field->insertText(offset, text);
}

void AccessibleSpinBox::replaceText(int startOffset, int endOffset, const QString &text)
{
    m_field->replaceText(startOffset, endOffset, text);
}
