#pragma once

#include "models/Attachment.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class AppStore;
class AttachmentPreviewer;

// What the parts of one issue detail share: the previewer that shows its attachments, the issue's
// attachments and the signed-in user's id. Owned by the detail and handed by pointer to its sections and
// renderers; outside a detail the pointer is null, meaning no previewer, no attachments and no user.
class DetailContext : public QObject
{
    Q_OBJECT

public:
    // With a store, the user id follows the store's signed-in user.
    explicit DetailContext(const AppStore *store = nullptr, QObject *parent = nullptr);

    AttachmentPreviewer *previewer() const { return m_previewer; }
    void setPreviewer(AttachmentPreviewer *previewer);

    const QList<Attachment> &attachments() const { return m_attachments; }
    void setAttachments(const QList<Attachment> &attachments);

    const std::optional<QString> &currentUserId() const { return m_currentUserId; }
    void setCurrentUserId(const std::optional<QString> &id);

Q_SIGNALS:
    void attachmentsChanged();
    void currentUserIdChanged();

private:
    AttachmentPreviewer *m_previewer = nullptr;
    QList<Attachment> m_attachments;
    std::optional<QString> m_currentUserId;
};
