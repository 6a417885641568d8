#pragma once

#include "views/components/LineTextSpans.h"

#include <QAccessibleWidget>

class QLineEdit;

// What an accessibility client reads of a one-line field: Qt's own answers, but for the character, word,
// sentence or line at, before or after an offset, which are read from `LineTextSpans`. Qt 6.4 answers those
// three questions with a generic walk that never returns when it starts at the end of the text: a screen
// reader asks for the word at the caret after each key typed, and the caret then sits at the end, so the
// window froze for good in every field the user typed in. A field that hides what is typed answers nothing,
// as Qt's does.
class AccessibleLineEdit : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface
{
public:
    explicit AccessibleLineEdit(QLineEdit *edit);

    // The interface for an object asked under one of its class names; none for any other class.
    static QAccessibleInterface *forClass(const QString &className, QObject *object);

    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    void addSelection(int startOffset, int endOffset) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;
    int cursorPosition() const override;
    QRect characterRect(int offset) const override;
    int selectionCount() const override;
    int offsetAtPoint(const QPoint &point) const override;
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    void removeSelection(int selectionIndex) override;
    void setCursorPosition(int position) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int characterCount() const override;
    void scrollToSubstring(int startIndex, int endIndex) override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    QLineEdit *lineEdit() const;
    // Whether the field shows what is typed; one that hides it tells no span of it.
    bool showsText() const;
    QString spanText(LineTextSpans::Span span, int *startOffset, int *endOffset) const;
};
