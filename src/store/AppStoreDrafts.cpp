#include "store/AppStore.h"

DetailDrafts AppStore::drafts(const QString &key) const
{
    return m_drafts.value({m_site, key});
}

void AppStore::keepTitleDraft(const QString &key, std::optional<DetailDrafts::Title> draft)
{
    editDrafts(key, [&draft](DetailDrafts &drafts) { drafts.title = std::move(draft); });
}

void AppStore::keepDescriptionDraft(const QString &key, std::optional<QString> markdown)
{
    editDrafts(key, [&markdown](DetailDrafts &drafts) { drafts.description = std::move(markdown); });
}

void AppStore::keepCommentDraft(const QString &key, std::optional<DetailDrafts::Comment> draft)
{
    editDrafts(key, [&draft](DetailDrafts &drafts) { drafts.comment = std::move(draft); });
}

// Views that go with an ended session may still tell what they hold: only a ready session keeps drafts.
void AppStore::editDrafts(const QString &key, const std::function<void(DetailDrafts &)> &change)
{
    if (m_phase != Phase::ready)
        return;
    const std::pair<QString, QString> entry{m_site, key};
    const DetailDrafts before = m_drafts.value(entry);
    DetailDrafts drafts = before;
    change(drafts);
    if (drafts == before)
        return;
    // A text that came back and is now sent again, saved or cleared no longer waits for the user.
    if (const auto returned = m_returned.find(entry); returned != m_returned.end()) {
        if (!drafts.title)
            returned->title.reset();
        if (!drafts.description)
            returned->description.reset();
        if (!drafts.comment)
            returned->comment.reset();
        if (returned->isEmpty())
            m_returned.erase(returned);
    }
    if (drafts.isEmpty())
        m_drafts.remove(entry);
    else
        m_drafts.insert(entry, std::move(drafts));
    Q_EMIT draftsChanged(key);
}

void AppStore::dropDrafts(const QString &key)
{
    m_returned.remove({m_site, key});
    if (m_drafts.remove({m_site, key}))
        Q_EMIT draftsChanged(key);
}
