#include "store/AppStore.h"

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
    QHash<QString, ActivityEvent> moves;
    for (const Issue &snapshot : std::as_const(snapshots))
        moves.insert(
            snapshot.key,
            ActivityEvent{stamped, m_me, ActivityEvent::Status{snapshot.status.name(), status.name()}});
    addStatusActivity(moves);
    for (const Issue &snapshot : std::as_const(snapshots)) {
        // Put back only what this change still holds: a later change of the issue stays.
        const IssueRollback rollback = [status, stamped, move = moves.value(snapshot.key)](Issue &issue,
                                                                                           const Issue &was) {
            if (issue.status == status)
                issue.status = was.status;
            if (issue.updated == stamped)
                issue.updated = was.updated;
            removeStatusActivity(issue, move);
        };
        enqueueWrite(
            snapshot.key,
            {snapshot, rollback,
             [store = QPointer<AppStore>(this), session = m_session, service, key = snapshot.key, status] {
                 return transition(store, session, service, key, status);
             },
             m_session,
             UnsentWork(snapshot.key, QStringLiteral(u"le statut ") + UnsentWork::named(status.label()))});
    }
}

QCoro::Task<> AppStore::transition(QPointer<AppStore> store, quint64 session,
                                   std::shared_ptr<IssueService> service, QString key, IssueStatus status)
{
    // Whether the store is still there and in the session this change was made in: the answers of an ended
    // session belong to another site's issues, whatever their keys. The change itself is made all the same:
    // the user saw it made.
    const auto current = [&] { return store && store->m_session == session; };
    // Read now, not when the status was chosen: the writes made before this one may have moved the workflow.
    QCoro::Task<QList<WorkflowTransition>> offeredCall = service->transitions(key);
    const QList<WorkflowTransition> offered = co_await std::move(offeredCall);
    const WorkflowTransition *chosen = chooseTransition(offered, status);
    if (!chosen)
        throw JiraError::transitionUnavailable(status.name());
    const WorkflowTransition transition = *chosen;
    QCoro::Task<> performCall = service->perform(transition, key);
    co_await std::move(performCall);
    if (!current())
        co_return;

    // After a match by group the issue is in the backend's status of that group, not the one asked for; a
    // status chosen since stays.
    store->mutate(key, [&](Issue &issue) {
        if (issue.status == status)
            issue.status = transition.to;
    });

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
    store->modify(
        store->m_transitions,
        [&](QMap<QString, QList<WorkflowTransition>> &transitions) {
            if (refreshed)
                transitions.insert(key, *refreshed);
            else
                transitions.remove(key);
        },
        &AppStore::transitionsChanged);
}
