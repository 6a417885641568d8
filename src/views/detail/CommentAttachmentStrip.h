#pragma once

#include "models/Attachment.h"
#include "models/Comment.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

class DetailContext;
class FlowLayout;
class RemoteImage;

// The issue attachments a comment refers to and does not already show inline: its own attachments first,
// then those its links point to (an attachment address, or exactly an attachment's content address), each
// once, without those drawn by media nodes of its body and without ids the issue no longer has.
QList<Attachment> referencedAttachments(const Comment &comment, const QList<Attachment> &attachments);

// One chip of the strip: a small picture or file icon, the file name cut in the middle and the size.
class AttachmentChip : public QAbstractButton
{
    Q_OBJECT

public:
    AttachmentChip(const Attachment &attachment, QWidget *parent = nullptr);

    const Attachment &attachment() const { return m_attachment; }
    bool showsPicture() const { return m_picture != nullptr; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    int textWidth() const;

    Attachment m_attachment;
    RemoteImage *m_picture = nullptr;
};

// Under a comment of the issue detail, the attachments it refers to (see referencedAttachments) as a
// wrapping row of chips; a click previews one through the detail's previewer. It takes no room when there
// is nothing to show, and follows the attachments (an upload, a deletion) and the comment.
class CommentAttachmentStrip : public QWidget
{
    Q_OBJECT

public:
    CommentAttachmentStrip(const Comment &comment, DetailContext *context, QWidget *parent = nullptr);

    void setComment(const Comment &comment);
    QList<AttachmentChip *> chips() const;

private:
    void build();
    void showIfAny();

    Comment m_comment;
    QPointer<DetailContext> m_context;
    FlowLayout *m_flow;
    QList<Attachment> m_shown;
};
