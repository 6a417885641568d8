#include "store/AppStore.h"

#include "services/Cancellation.h"
#include "services/Failure.h"
#include "services/IssueService.h"

#include <algorithm>

namespace {

qsizetype indexOfKey(const QList<Issue> &issues, const QString &key)
{
    const auto found =
        std::find_if(issues.cbegin(), issues.cend(), [&](const Issue &issue) { return issue.key == key; });
    return found == issues.cend() ? -1 : found - issues.cbegin();
}

QString describe(const std::exception &error)
{
    if (const auto *failure = dynamic_cast<const Failure *>(&error))
        return failure->localizedDescription();
    return QString::fromUtf8(error.what());
}

std::optional<QString> idOf(const std::optional<JiraUser> &user)
{
    if (!user)
        return std::nullopt;
    return user->id;
}

const QString errorSymbol = QStringLiteral("exclamationmark.triangle.fill");

} // namespace

void AppStore::mutate(const QString &key, const IssueChange &change)
{
    if (const qsizetype at = indexOfKey(m_issues, key); at >= 0)
        modify(
            m_issues, [&](QList<Issue> &issues) { change(issues[at]); }, &AppStore::issuesChanged);
    if (m_details.contains(key))
        modify(
            m_details, [&](QMap<QString, Issue> &details) { change(details[key]); },
            &AppStore::detailsChanged);
    if (const qsizetype at = indexOfKey(m_myOpenIssues, key); at >= 0)
        modify(
            m_myOpenIssues, [&](QList<Issue> &issues) { change(issues[at]); },
            &AppStore::myOpenIssuesChanged);
    for (auto cached = m_scopeCache.begin(); cached != m_scopeCache.end(); ++cached) {
        if (const qsizetype at = indexOfKey(*cached, key); at >= 0)
            change((*cached)[at]);
    }
}

void AppStore::commit(const QString &key, IssueChange rollback, EditOperation operation)
{
    if (!m_service)
        return;
    spawn(sendEdit(this, m_session, m_service, key, std::move(rollback), std::move(operation)));
}

QCoro::Task<> AppStore::sendEdit(QPointer<AppStore> store, quint64 session,
                                 std::shared_ptr<IssueService> service, QString key, IssueChange rollback,
                                 EditOperation operation)
{
    bool refused = false;
    std::optional<QString> message;
    try {
        QCoro::Task<> call = operation(*service);
        co_await std::move(call);
    } catch (const std::exception &error) {
        refused = true;
        if (!isCancellation(error))
            message = describe(error);
    }
    // After a data reset the copies belong to another session, maybe another site: they are not the issues
    // this edit changed, even where the keys are the same.
    if (!refused || !store || store->m_session != session)
        co_return;
    store->mutate(key, rollback);
    if (message)
        store->toast(*message, errorSymbol, true);
}

// Every rollback below restores its field only where the copy still holds what its own edit set, so a later
// edit of the same field that the backend accepted is not undone by an earlier one that it refused.

void AppStore::setPriority(const IssuePriority &priority, const QStringList &keys)
{
    for (const QString &key : keys) {
        const std::optional<Issue> current = issue(key);
        if (!current || (current->priority && current->priority->id == priority.id))
            continue;
        const std::optional<IssuePriority> before = current->priority;
        const std::optional<IssuePriority> after = priority;
        mutate(key, [&](Issue &issue) { issue.priority = after; });
        commit(
            key,
            [before, after](Issue &issue) {
                if (issue.priority == after)
                    issue.priority = before;
            },
            [key, priority](IssueService &service) {
                return service.update(key, IssueFieldUpdate::priority(priority));
            });
    }
}

void AppStore::assign(const std::optional<JiraUser> &user, const QStringList &keys)
{
    for (const QString &key : keys) {
        const std::optional<Issue> current = issue(key);
        if (!current || idOf(current->assignee) == idOf(user))
            continue;
        const std::optional<JiraUser> before = current->assignee;
        mutate(key, [&](Issue &issue) { issue.assignee = user; });
        commit(
            key,
            [before, user](Issue &issue) {
                if (issue.assignee == user)
                    issue.assignee = before;
            },
            [key, user](IssueService &service) { return service.assign(key, user); });
    }
    // Started beside the assignments, not after them: the server may answer with the list of before.
    spawn(refreshMyIssues());
}

void AppStore::setLabels(const QStringList &labels, const QString &key)
{
    const std::optional<Issue> current = issue(key);
    if (!current)
        return;
    const QStringList before = current->labels;
    mutate(key, [&](Issue &issue) { issue.labels = labels; });
    commit(
        key,
        [before, labels](Issue &issue) {
            if (issue.labels == labels)
                issue.labels = before;
        },
        [key, labels](IssueService &service) {
            return service.update(key, IssueFieldUpdate::labels(labels));
        });
}

void AppStore::toggleLabel(const QString &label, const QStringList &keys)
{
    QList<Issue> targets;
    for (const QString &key : keys) {
        if (std::optional<Issue> target = issue(key))
            targets.append(std::move(*target));
    }
    if (targets.isEmpty())
        return;
    const bool everyOneHasIt = std::all_of(
        targets.cbegin(), targets.cend(), [&](const Issue &target) { return target.labels.contains(label); });
    for (const Issue &target : std::as_const(targets)) {
        QStringList labels = target.labels;
        if (everyOneHasIt) {
            labels.removeAll(label);
        } else {
            if (labels.contains(label))
                continue;
            labels.append(label);
        }
        setLabels(labels, target.key);
    }
}

void AppStore::deleteAttachment(const Attachment &attachment, const QString &key)
{
    const QString id = attachment.id;
    const auto hasIt = [id](const Attachment &candidate) { return candidate.id == id; };
    mutate(key, [&](Issue &issue) { issue.attachments.removeIf(hasIt); });
    // The attachment comes back at the end, and only to copies that do not hold it again already.
    commit(
        key,
        [attachment, hasIt](Issue &issue) {
            if (std::none_of(issue.attachments.cbegin(), issue.attachments.cend(), hasIt))
                issue.attachments.append(attachment);
        },
        [id](IssueService &service) { return service.deleteAttachment(id); });
}
