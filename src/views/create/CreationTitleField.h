#pragma once

#include <QPlainTextEdit>

// The creation sheet's title: one paragraph, as the tracker takes no line break in a summary. Return (and
// Enter) moves on to the next field, and pasted or dropped line breaks become spaces; the text may still
// wrap over several lines on screen.
class CreationTitleField : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit CreationTitleField(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
};
