#include "store/AppStore.h"

#include "platform/Failure.h"
#include "services/Cancellation.h"
#include "services/IssueService.h"

#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>

namespace {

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
    mutate(QHash<QString, IssueChange>{{key, change}});
}

void AppStore::mutate(const QHash<QString, IssueChange> &changes)
{
    if (changes.isEmpty())
        return;
    // Positions are read before any change: a change never moves a key.
    using Positions = QList<std::pair<qsizetype, const IssueChange *>>;
    const auto positionsOf = [&](const auto &rowOf) {
        Positions positions;
        for (auto change = changes.cbegin(); change != changes.cend(); ++change) {
            if (const std::optional<qsizetype> row = rowOf(change.key()))
                positions.append({*row, &change.value()});
        }
        return positions;
    };
    const auto changeAt = [](const Positions &positions) {
        return [&positions](QList<Issue> &issues) {
            for (const auto &[row, change] : positions)
                (*change)(issues[row]);
        };
    };

    const QScopedValueRollback mutating(m_mutating, true);
    bool changed = false;
    const Positions listed = positionsOf([this](const QString &key) { return issueRow(key); });
    if (!listed.isEmpty()) {
        QList<qsizetype> rows;
        rows.reserve(listed.size());
        for (const auto &[row, change] : listed)
            rows.append(row);
        m_editedRows = std::move(rows);
        modify(m_issues, changeAt(listed), &AppStore::issuesChanged);
        m_editedRows.reset();
        changed = true;
    }
    QStringList detailed;
    for (auto change = changes.cbegin(); change != changes.cend(); ++change) {
        if (m_details.contains(change.key()))
            detailed.append(change.key());
    }
    if (!detailed.isEmpty()) {
        modify(
            m_details,
            [&](QMap<QString, Issue> &details) {
                for (const QString &key : std::as_const(detailed))
                    changes.value(key)(details[key]);
            },
            &AppStore::detailsChanged);
        changed = true;
    }
    const Positions open = positionsOf([this](const QString &key) { return openIssueRow(key); });
    if (!open.isEmpty()) {
        modify(m_myOpenIssues, changeAt(open), &AppStore::myOpenIssuesChanged);
        changed = true;
    }
    // Untracked: each cached list is changed where it holds one of the issues, and nobody is told.
    for (auto cached = m_scopeCache.begin(); cached != m_scopeCache.end(); ++cached) {
        const QList<Issue> &issues = std::as_const(*cached);
        QSet<QString> seen;
        Positions positions;
        for (qsizetype row = 0; row < issues.size(); ++row) {
            const auto change = changes.constFind(issues[row].key);
            if (change == changes.cend() || seen.contains(change.key()))
                continue;
            seen.insert(change.key());
            positions.append({row, &change.value()});
        }
        if (!positions.isEmpty())
            changeAt(positions)(*cached);
    }
    if (changed)
        Q_EMIT pickerOptionsChanged();
}

void AppStore::commit(const QString &key, IssueChange rollback, EditOperation operation)
{
    if (!m_service)
        return;
    beginEdit(key);
    spawn(sendEdit(this, m_session, m_service, key, std::move(rollback), std::move(operation)));
}

void AppStore::beginEdit(const QString &key)
{
    ++m_editsInFlight[key];
    ++m_editMoments[key];
}

void AppStore::endEdit(const QString &key)
{
    ++m_editMoments[key];
    if (--m_editsInFlight[key] > 0)
        return;
    m_editsInFlight.remove(key);
    if (m_detailsToReread.remove(key))
        spawn(loadDetails(key));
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
    if (!store || store->m_session != session)
        co_return;
    if (refused) {
        store->mutate(key, rollback);
        if (message)
            store->toast(*message, errorSymbol, true);
    }
    store->endEdit(key);
}

// Every rollback below restores its field only where the copy still holds what its own edit set, so a later
// edit of the same field that the backend accepted is not undone by an earlier one that it refused.

void AppStore::setPriority(const IssuePriority &priority, const QStringList &keys)
{
    const std::optional<IssuePriority> after = priority;
    QHash<QString, IssueChange> changes;
    QList<std::pair<QString, std::optional<IssuePriority>>> edits;
    for (const QString &key : keys) {
        const Issue *current = issueRecord(key);
        // A key listed twice finds the new priority already in place the second time.
        if (!current || changes.contains(key) || (current->priority && current->priority->id == priority.id))
            continue;
        changes.insert(key, [after](Issue &issue) { issue.priority = after; });
        edits.append({key, current->priority});
    }
    mutate(changes);
    for (const auto &edit : std::as_const(edits)) {
        const QString key = edit.first;
        const std::optional<IssuePriority> before = edit.second;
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
    QHash<QString, IssueChange> changes;
    QList<std::pair<QString, std::optional<JiraUser>>> edits;
    for (const QString &key : keys) {
        const Issue *current = issueRecord(key);
        if (!current || changes.contains(key) || idOf(current->assignee) == idOf(user))
            continue;
        changes.insert(key, [user](Issue &issue) { issue.assignee = user; });
        edits.append({key, current->assignee});
    }
    mutate(changes);
    for (const auto &edit : std::as_const(edits)) {
        const QString key = edit.first;
        const std::optional<JiraUser> before = edit.second;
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
    editLabels({{key, labels}});
}

void AppStore::editLabels(const QList<std::pair<QString, QStringList>> &edits)
{
    QHash<QString, IssueChange> changes;
    struct Sent
    {
        QString key;
        QStringList before;
        QStringList labels;
    };
    QList<Sent> sent;
    for (const auto &edit : edits) {
        const QString &key = edit.first;
        const Issue *current = issueRecord(key);
        if (!current || changes.contains(key))
            continue;
        const QStringList labels = edit.second;
        changes.insert(key, [labels](Issue &issue) { issue.labels = labels; });
        sent.append({key, current->labels, labels});
    }
    mutate(changes);
    for (const Sent &edit : std::as_const(sent)) {
        const QString key = edit.key;
        const QStringList before = edit.before;
        const QStringList labels = edit.labels;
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
}

void AppStore::toggleLabel(const QString &label, const QStringList &keys)
{
    QList<const Issue *> targets;
    QSet<QString> seen;
    for (const QString &key : keys) {
        const Issue *target = issueRecord(key);
        if (target && !seen.contains(key)) {
            seen.insert(key);
            targets.append(target);
        }
    }
    if (targets.isEmpty())
        return;
    const bool everyOneHasIt = std::all_of(targets.cbegin(), targets.cend(), [&](const Issue *target) {
        return target->labels.contains(label);
    });
    QList<std::pair<QString, QStringList>> edits;
    for (const Issue *target : std::as_const(targets)) {
        QStringList labels = target->labels;
        if (everyOneHasIt) {
            labels.removeAll(label);
        } else {
            if (labels.contains(label))
                continue;
            labels.append(label);
        }
        edits.append({target->key, labels});
    }
    editLabels(edits);
}

void AppStore::addLabel(const QString &label, const QStringList &keys)
{
    QList<std::pair<QString, QStringList>> edits;
    for (const QString &key : keys) {
        const Issue *target = issueRecord(key);
        if (!target || target->labels.contains(label))
            continue;
        edits.append({key, target->labels + QStringList{label}});
    }
    editLabels(edits);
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
