#include "store/AppStore.h"

#include "platform/Failure.h"
#include "services/Cancellation.h"
#include "services/IssueService.h"
#include "services/JiraError.h"

#include <algorithm>

namespace {

// The transition that leads to the status itself, else the first that leads into its group.
const WorkflowTransition *chooseTransition(const QList<WorkflowTransition> &offered,
                                           const IssueStatus &wanted)
{
    const auto byId =
        std::find_if(offered.cbegin(), offered.cend(),
                     [&](const WorkflowTransition &transition) { return transition.to.id() == wanted.id(); });
    if (byId != offered.cend())
        return &*byId;
    const auto byGroup =
        std::find_if(offered.cbegin(), offered.cend(), [&](const WorkflowTransition &transition) {
            return transition.to.groupKey() == wanted.groupKey();
        });
    return byGroup != offered.cend() ? &*byGroup : nullptr;
}

QString describe(const std::exception &error)
{
    if (const auto *failure = dynamic_cast<const Failure *>(&error))
        return failure->localizedDescription();
    return QString::fromUtf8(error.what());
}

} // namespace

void AppStore::setStatus(const IssueStatus &status, const QStringList &keys)
{
    const std::shared_ptr<IssueService> service = m_service;
    if (!service)
        return;
    // Every issue shows its new status at once, in one change; each then finds its own transition.
    const QDateTime stamped = m_environment.now();
    QHash<QString, IssueChange> changes;
    QList<Issue> snapshots;
    for (const QString &key : keys) {
        const Issue *current = issueRecord(key);
        // Statuses of one group are the same status to the user: an issue in the group is already there. A
        // key listed twice finds the new status in place the second time.
        if (!current || changes.contains(key) || current->status.groupKey() == status.groupKey())
            continue;
        changes.insert(key, [status, stamped](Issue &issue) {
            issue.status = status;
            issue.updated = stamped;
        });
        snapshots.append(*current);
    }
    mutate(changes);
    for (const Issue &snapshot : std::as_const(snapshots)) {
        beginEdit(snapshot.key);
        spawn(transition(service, snapshot, status, stamped));
    }
}

QCoro::Task<> AppStore::transition(std::shared_ptr<IssueService> service, Issue snapshot, IssueStatus status,
                                   QDateTime stamped)
{
    const QString key = snapshot.key;
    const QPointer<AppStore> self(this);
    const quint64 session = m_session;
    // Whether the store is still there and in the session this change was made in: the answers of an ended
    // session belong to another site's issues, whatever their keys.
    const auto current = [&] { return self && self->m_session == session; };
    bool failed = false;
    std::optional<QString> refusal;
    try {
        QCoro::Task<QList<WorkflowTransition>> offeredCall = service->transitions(key);
        const QList<WorkflowTransition> offered = co_await std::move(offeredCall);
        if (!current())
            co_return;
        const WorkflowTransition *chosen = chooseTransition(offered, status);
        if (!chosen)
            throw JiraError::transitionUnavailable(status.name());
        const WorkflowTransition transition = *chosen;
        QCoro::Task<> performCall = service->perform(transition, key);
        co_await std::move(performCall);
        if (!current())
            co_return;

        // After a match by group the issue is in the backend's status of that group, not the one asked for.
        mutate(key, [&](Issue &issue) { issue.status = transition.to; });
        endEdit(key);
    } catch (const std::exception &error) {
        failed = true;
        if (!isCancellation(error))
            refusal = describe(error);
    }

    if (failed) {
        if (!current())
            co_return;
        // Put back only what this change still holds: a later change of the issue stays.
        mutate(key, [&](Issue &issue) {
            if (issue.status == status)
                issue.status = snapshot.status;
            if (issue.updated == stamped)
                issue.updated = snapshot.updated;
        });
        if (refusal)
            toast(*refusal, QStringLiteral("exclamationmark.triangle.fill"), true);
        endEdit(key);
        co_return;
    }

    // The workflow has moved on: the detail view and the status picker read the transitions from here.
    std::optional<QList<WorkflowTransition>> refreshed;
    try {
        QCoro::Task<QList<WorkflowTransition>> refreshCall = service->transitions(key);
        refreshed = co_await std::move(refreshCall);
    } catch (const std::exception &) {
        // Not reported: the change itself went through; the transitions are read again with the details.
    }
    if (!current())
        co_return;
    modify(
        m_transitions,
        [&](QMap<QString, QList<WorkflowTransition>> &transitions) {
            if (refreshed)
                transitions.insert(key, *refreshed);
            else
                transitions.remove(key);
        },
        &AppStore::transitionsChanged);
}
