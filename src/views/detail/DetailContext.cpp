/*
 * Stores values the detail's parts read and emits a change signal only when a list or id differs
 * from the stored one. The previewer is stored without a signal.
 */
#include "views/detail/DetailContext.h"

#include "store/AppStore.h"

DetailContext::DetailContext(const AppStore *store, QObject *parent)
    : QObject(parent)
{
    if (!store)
        return;
    const auto followUser = [this, store] {
        const std::optional<JiraUser> &me = store->me();
        setCurrentUserId(me ? std::optional<QString>(me->id) : std::nullopt);
    };
    // Run once by hand, because meChanged only reports changes after the connection. A signed-out
    // store gives nullopt.
    followUser();
    connect(store, &AppStore::meChanged, this, followUser);
}

void DetailContext::setPreviewer(AttachmentPreviewer *previewer)
{
    m_previewer = previewer;
}

void DetailContext::setAttachments(const QList<Attachment> &attachments)
{
    if (attachments == m_attachments)
        return;
    m_attachments = attachments;
    Q_EMIT attachmentsChanged();
}

void DetailContext::setCurrentUserId(const std::optional<QString> &id)
{
    if (id == m_currentUserId)
        return;
    m_currentUserId = id;
    Q_EMIT currentUserIdChanged();
}
