#include "store/AppStore.h"

#include "models/Text.h"
#include "platform/Failure.h"
#include "services/Cancellation.h"
#include "services/IssueService.h"
#include "services/adf/ADFMarkdownDocument.h"
#include "store/PlainTextOrder.h"

#include <QSet>

#include <algorithm>

namespace {

// Users in order of relevance, each id once: the first place a user is met is the one kept.
class Candidates
{
public:
    void add(const std::optional<JiraUser> &user)
    {
        if (user)
            add(*user);
    }
    void add(const JiraUser &user)
    {
        if (m_ids.contains(user.id))
            return;
        m_ids.insert(user.id);
        m_users.append(user);
    }
    QList<JiraUser> take() { return std::move(m_users); }

private:
    QSet<QString> m_ids;
    QList<JiraUser> m_users;
};

QString describe(const std::exception &error)
{
    if (const auto *failure = dynamic_cast<const Failure *>(&error))
        return failure->localizedDescription();
    return QString::fromUtf8(error.what());
}

} // namespace

ADFNode AppStore::documentFrom(const QString &markdown, const QList<JiraUser> &mentionable)
{
    return ADFMarkdown::document(markdown).linkingMentions(mentionable);
}

QCoro::Task<bool> AppStore::addComment(QString markdown, QString key, bool isInternal,
                                       QList<JiraUser> mentions)
{
    const std::shared_ptr<IssueService> service = m_service;
    if (!service)
        co_return false;
    // The writer's own picks come first, so they win over a candidate of the same name.
    const ADFNode body = documentFrom(markdown, mentions + mentionCandidates(key, std::nullopt));

    const QPointer<AppStore> self(this);
    const quint64 session = m_session;
    std::optional<Comment> posted;
    std::optional<UnsentWork> failed;
    std::optional<QString> refusal;
    {
        const UnsentWork unsent = UnsentWork(key, isInternal ? QStringLiteral(u"une note interne")
                                                             : QStringLiteral(u"un commentaire"))
                                      .withComment(DetailDrafts::Comment{markdown, isInternal, {}});
        SendUnderWay sending(*this, session, unsent);
        try {
            QCoro::Task<Comment> call = service->addComment(key, body, isInternal);
            posted = co_await std::move(call);
        } catch (const std::exception &error) {
            if (!sending.keepIfUntold(error)) {
                failed = unsent.failedWith(error);
                if (!isCancellation(error))
                    refusal = describe(error);
            }
        }
    }
    // An answer of an ended session belongs to another site's issues, whatever their keys.
    if (!self || self->m_session != session)
        co_return posted.has_value();
    if (!posted) {
        // It stays in the issue's comment field, as a text the site has not taken.
        if (failed)
            self->returnText(*failed);
        if (refusal)
            self->toast(*refusal, QStringLiteral("exclamationmark.triangle.fill"), true);
        co_return false;
    }
    self->modify(
        self->m_comments, [&](QMap<QString, QList<Comment>> &comments) { comments[key].append(*posted); },
        &AppStore::commentsChanged);
    co_return true;
}

QCoro::Task<bool> AppStore::sendComment(QString key, bool isInternal)
{
    const std::optional<DetailDrafts::Comment> draft = drafts(key).comment;
    const std::pair<QString, QString> entry{m_site, key};
    if (!draft || m_commentsInFlight.contains(entry))
        co_return false;
    const QString trimmed = Text::trimWhitespace(draft->text);
    if (trimmed.isEmpty())
        co_return false;
    m_commentsInFlight.insert(entry, draft->text);
    // Sent again: should it not arrive, the send keeps it, not the draft.
    if (const auto returned = m_returned.find(entry); returned != m_returned.end()) {
        returned->comment.reset();
        if (returned->isEmpty())
            m_returned.erase(returned);
    }
    Q_EMIT commentSendingChanged(key);

    const QPointer<AppStore> self(this);
    const quint64 session = m_session;
    const bool posted = co_await addComment(trimmed, key, isInternal, draft->mentions);
    if (!self)
        co_return posted;
    self->m_commentsInFlight.remove(entry);
    Q_EMIT self->commentSendingChanged(key);
    // An ended session took its drafts with it.
    if (!posted || self->m_session != session)
        co_return posted;
    if (isInternal)
        self->toast(QStringLiteral("Note interne ajoutée"), QStringLiteral("lock.fill"), false);
    else
        self->toast(QStringLiteral("Commentaire envoyé"), QStringLiteral("checkmark.circle.fill"), false);
    // Only what was sent goes: text typed, and people picked, while the comment was on its way stay.
    self->editDrafts(key, [&draft](DetailDrafts &drafts) {
        if (!drafts.comment || !drafts.comment->text.startsWith(draft->text))
            return;
        drafts.comment->text.remove(0, draft->text.size());
        drafts.comment->mentions.removeIf(
            [&draft](const JiraUser &user) { return draft->mentions.contains(user); });
        if (Text::trimWhitespace(drafts.comment->text).isEmpty())
            drafts.comment.reset();
    });
    co_return true;
}

bool AppStore::isSendingComment(const QString &key) const
{
    return m_commentsInFlight.contains({m_site, key});
}

std::optional<QString> AppStore::commentBeingSent(const QString &key) const
{
    const auto sent = m_commentsInFlight.constFind({m_site, key});
    if (sent == m_commentsInFlight.cend())
        return std::nullopt;
    return *sent;
}

QList<JiraUser> AppStore::mentionCandidates(const std::optional<QString> &key,
                                            const std::optional<QString> &projectKey) const
{
    Candidates candidates;
    const std::optional<Issue> found = key ? issue(*key) : std::nullopt;
    if (found) {
        candidates.add(found->assignee);
        candidates.add(found->reporter);
        for (const Comment &comment : m_comments.value(found->key))
            candidates.add(comment.author);
    }
    std::optional<QString> project = projectKey;
    if (!project && found)
        project = found->projectKey;
    if (project) {
        for (const JiraUser &user : m_assignables.value(*project))
            candidates.add(user);
    }
    for (const JiraUser &user : availableAssignees())
        candidates.add(user);
    // Known users in plain name order, independent of the desktop's language.
    QList<JiraUser> known = m_knownUsers.values();
    std::stable_sort(known.begin(), known.end(), [](const JiraUser &a, const JiraUser &b) {
        return PlainTextOrder::less(a.name, b.name);
    });
    for (const JiraUser &user : std::as_const(known))
        candidates.add(user);
    candidates.add(m_me);
    return candidates.take();
}

QCoro::Task<QList<JiraUser>> AppStore::searchUsers(QString query)
{
    const std::shared_ptr<IssueService> service = m_service;
    if (!service)
        co_return {};
    const QPointer<AppStore> self(this);
    const quint64 session = m_session;
    QList<JiraUser> found;
    try {
        QCoro::Task<QList<JiraUser>> call = service->searchUsers(query);
        found = co_await std::move(call);
    } catch (const std::exception &) {
        // Remote suggestions are a bonus: without them the composer still offers the local candidates.
        co_return {};
    }
    // Users of an ended session's site must not become candidates on another site.
    if (!self || self->m_session != session)
        co_return {};
    for (const JiraUser &user : std::as_const(found))
        self->m_knownUsers.insert(user.id, user);
    co_return found;
}
