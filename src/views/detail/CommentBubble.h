#pragma once

#include "models/Comment.h"

#include <QWidget>

class ADFContentView;
class Avatar;
class CommentAttachmentStrip;
class DetailContext;
class QHBoxLayout;
class QVBoxLayout;
class ToneLabel;
class VisibilityTag;

// One comment of the activity: its author's avatar and name, its age (the full date in the tool tip), who
// may read it, its body (selectable) and the attachments it refers to. Notes are tinted and edged in the
// internal-note colour, replies faintly shaded. It only displays, and is updated in place: a bubble whose
// text is being selected keeps its selection when the store sends the same comment again.
class CommentBubble : public QWidget
{
    Q_OBJECT

public:
    CommentBubble(const Comment &comment, bool serviceDesk, DetailContext *context,
                  QWidget *parent = nullptr);

    void update(const Comment &comment, bool serviceDesk);
    const Comment &comment() const { return m_comment; }
    bool isNote() const;

    QString authorText() const;
    QString dateText() const;
    QString dateHelp() const;
    VisibilityTag *tag() const { return m_tag; }
    // Null for a comment without body.
    ADFContentView *body() const { return m_body; }
    // The attachments the comment refers to, below the body.
    CommentAttachmentStrip *attachmentStrip() const { return m_strip; }

    // "mardi 3 mars 2026 à 09:30": the long date and the short time, in local time.
    static QString fullDate(const QDateTime &date);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showBody(const Comment &comment);
    // Puts the tag after the date when the whole of it holds there, on its own line under them otherwise.
    void placeTag();

    Comment m_comment;
    bool m_serviceDesk;
    DetailContext *m_context;
    Avatar *m_avatar;
    ToneLabel *m_author;
    ToneLabel *m_date;
    VisibilityTag *m_tag;
    QVBoxLayout *m_column;
    QHBoxLayout *m_header;
    QHBoxLayout *m_tagRow;
    ADFContentView *m_body = nullptr;
    CommentAttachmentStrip *m_strip;
};
