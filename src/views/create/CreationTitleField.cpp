#include "views/create/CreationTitleField.h"

#include "models/Text.h"

#include <QKeyEvent>
#include <QMimeData>

CreationTitleField::CreationTitleField(QWidget *parent)
    : QPlainTextEdit(parent)
{
}

void CreationTitleField::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Return is the sheet's shortcut to create; it never reaches here as a line break.
    const bool lineBreak = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                           !(event->modifiers() & Qt::ControlModifier);
    if (lineBreak) {
        focusNextChild();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CreationTitleField::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText())
        return;
    insertPlainText(Text::oneLine(source->text()));
}
