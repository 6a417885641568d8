#include "store/AppStore.h"

#include "models/Text.h"
#include "platform/Failure.h"
#include "services/Cancellation.h"
#include "services/IssueService.h"

#include <QCoro/QCoroSignal>
#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>
#include <utility>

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

void AppStore::commit(const QString &key, Issue before, IssueRollback rollback, EditOperation operation,
                      UnsentWork unsent, WrittenText text)
{
    const std::shared_ptr<IssueService> service = m_service;
    if (!service)
        return;
    enqueueWrite(key, {std::move(before), std::move(rollback),
                       [service, operation = std::move(operation)] { return operation(*service); }, m_session,
                       std::move(unsent), text});
}

void AppStore::enqueueWrite(const QString &key, IssueWrite write)
{
    beginEdit(key);
    const WrittenIssue issue{m_site, key};
    std::shared_ptr<IssueWrites> &writes = m_writes[issue];
    if (writes) {
        writes->queue.append(std::move(write));
        return;
    }
    writes = std::make_shared<IssueWrites>(IssueWrites{{std::move(write)}, false});
    spawn(sendWrites(this, issue, writes));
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

QCoro::Task<> AppStore::sendWrites(QPointer<AppStore> store, WrittenIssue issue,
                                   std::shared_ptr<IssueWrites> writes)
{
    const QString key = issue.second;
    while (!writes->queue.isEmpty()) {
        std::optional<UnsentWork> failed;
        std::optional<QString> message;
        try {
            // The write stays first in the queue while it is sent: a write queued meanwhile goes after it.
            const std::function<QCoro::Task<>()> send = writes->queue.first().send;
            co_await send();
        } catch (const std::exception &error) {
            failed = writes->queue.first().unsent.failedWith(error);
            if (!isCancellation(error))
                message = describe(error);
        }
        // The end's bound came first and kept it, with those after it: nothing more goes out.
        if (writes->abandoned)
            co_return;
        const IssueWrite done = writes->queue.takeFirst();
        if (!store)
            continue;
        // The user wrote that text again since this write went out, and that later write is waiting or on
        // its way: it is their last word, and this one is over whatever the site answered.
        const bool overtaken =
            done.text != WrittenText::none &&
            std::any_of(writes->queue.cbegin(), writes->queue.cend(), [&done](const IssueWrite &later) {
                return later.session == done.session && later.text == done.text;
            });
        // Nothing on screen can tell it any more: it waits for the next session on its site and account.
        if (failed && !overtaken && store->isUntold(done.session))
            store->keepUnsent(done.session, {*failed});
        // After a data reset the copies belong to another session, maybe another site: they are not the issue
        // this write changed, even where the key is the same.
        if (store->m_session != done.session)
            continue;
        if (failed) {
            store->mutate(key, [&](Issue &issue) { done.rollback(issue, done.before); });
            // A later write found the issue with this one's value: should it be refused too, it puts back
            // what the site still holds.
            for (IssueWrite &later : writes->queue) {
                if (later.session == done.session)
                    done.rollback(later.before, done.before);
            }
            if (!store->m_ending) {
                // The user's title or description stays theirs: the next edit starts from it.
                const bool returnsText = done.unsent.title || done.unsent.description;
                if (returnsText && failed && !overtaken)
                    store->returnText(*failed);
                // Named, since every window shows the toast and the text no longer shows on the issue.
                if (message)
                    store->toast(returnsText ? key + QStringLiteral(u"\u00A0: ") + *message : *message,
                                 errorSymbol, true);
            }
        }
        store->endEdit(key);
    }
    if (!store || store->m_writes.value(issue) != writes)
        co_return;
    store->m_writes.remove(issue);
    store->settleWhenIdle();
}

AppStore::SendUnderWay::SendUnderWay(AppStore &store, quint64 session, UnsentWork unsent)
    : m_store(&store)
    , m_id(++store.m_lastSendId)
{
    store.m_sendsUnderWay.insert(m_id, Sending{session, std::move(unsent), {}});
}

AppStore::SendUnderWay::~SendUnderWay()
{
    // Gone already when the end's bound kept it.
    if (!m_store)
        return;
    const auto sending = m_store->m_sendsUnderWay.find(m_id);
    if (sending == m_store->m_sendsUnderWay.end())
        return;
    const Sending done = *sending;
    m_store->m_sendsUnderWay.erase(sending);
    // Answered: what was written after it still waits to be kept.
    m_store->keepUnsent(done.session, done.after);
    m_store->settleWhenIdle();
}

bool AppStore::SendUnderWay::keepIfUntold(const std::exception &error)
{
    if (!m_store)
        return true;
    const auto sending = m_store->m_sendsUnderWay.find(m_id);
    if (sending == m_store->m_sendsUnderWay.end())
        return true;
    // Shown, it goes back to its field with what follows it there, both kept with that field.
    const QList<UnsentWork> after = std::exchange(sending->after, {});
    if (!m_store->isUntold(sending->session))
        return false;
    m_store->keepUnsent(sending->session, QList<UnsentWork>{sending->unsent.failedWith(error)} + after);
    return true;
}

void AppStore::settleWhenIdle()
{
    if (m_writes.isEmpty() && m_sendsUnderWay.isEmpty())
        Q_EMIT writesSettled();
}

QCoro::Task<> AppStore::writesSent()
{
    const QPointer<AppStore> self(this);
    while (self && (!self->m_writes.isEmpty() || !self->m_sendsUnderWay.isEmpty()))
        co_await qCoro(self.data(), &AppStore::writesSettled);
}

// Every rollback below restores its field only where the copy still holds what its own edit set, so a later
// edit of the same field that the backend accepted is not undone by an earlier one that it refused.

void AppStore::setPriority(const IssuePriority &priority, const QStringList &keys)
{
    const std::optional<IssuePriority> after = priority;
    QHash<QString, IssueChange> changes;
    QList<Issue> edits;
    for (const QString &key : keys) {
        const Issue *current = issueRecord(key);
        // A key listed twice finds the new priority already in place the second time.
        if (!current || changes.contains(key) || (current->priority && current->priority->id == priority.id))
            continue;
        changes.insert(key, [after](Issue &issue) { issue.priority = after; });
        edits.append(*current);
    }
    mutate(changes);
    for (const Issue &before : std::as_const(edits)) {
        const QString key = before.key;
        commit(
            key, before,
            [after](Issue &issue, const Issue &was) {
                if (issue.priority == after)
                    issue.priority = was.priority;
            },
            [key, priority](IssueService &service) {
                return service.update(key, IssueFieldUpdate::priority(priority));
            },
            UnsentWork(key, QStringLiteral(u"la priorité ") + UnsentWork::named(priority.displayName())));
    }
}

void AppStore::assign(const std::optional<JiraUser> &user, const QStringList &keys)
{
    QHash<QString, IssueChange> changes;
    QList<Issue> edits;
    for (const QString &key : keys) {
        const Issue *current = issueRecord(key);
        if (!current || changes.contains(key) || idOf(current->assignee) == idOf(user))
            continue;
        changes.insert(key, [user](Issue &issue) { issue.assignee = user; });
        edits.append(*current);
    }
    mutate(changes);
    for (const Issue &before : std::as_const(edits)) {
        const QString key = before.key;
        commit(
            key, before,
            [user](Issue &issue, const Issue &was) {
                if (issue.assignee == user)
                    issue.assignee = was.assignee;
            },
            [key, user](IssueService &service) { return service.assign(key, user); },
            UnsentWork(key, user ? QStringLiteral(u"l'assignation à ") + Text::oneLine(user->name)
                                 : QStringLiteral(u"le retrait de l'assignation")));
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
    QList<std::pair<Issue, QStringList>> sent;
    for (const auto &edit : edits) {
        const QString &key = edit.first;
        const Issue *current = issueRecord(key);
        if (!current || changes.contains(key))
            continue;
        const QStringList labels = edit.second;
        changes.insert(key, [labels](Issue &issue) { issue.labels = labels; });
        sent.append({*current, labels});
    }
    mutate(changes);
    // What the site is told is only what this edit changes from the list shown: a label someone else added or
    // took away on the site meanwhile stays so.
    const auto missingFrom = [](const QStringList &labels, const QStringList &others) {
        QStringList missing;
        for (const QString &label : labels) {
            if (!others.contains(label) && !missing.contains(label))
                missing.append(label);
        }
        return missing;
    };
    for (const auto &edit : std::as_const(sent)) {
        const Issue &before = edit.first;
        const QStringList labels = edit.second;
        const QString key = before.key;
        const QStringList added = missingFrom(labels, before.labels);
        const QStringList removed = missingFrom(before.labels, labels);
        commit(
            key, before,
            [labels](Issue &issue, const Issue &was) {
                if (issue.labels == labels)
                    issue.labels = was.labels;
            },
            [key, added, removed](IssueService &service) {
                return service.update(key, IssueFieldUpdate::labels(added, removed));
            },
            UnsentWork(key, labels.isEmpty() ? QStringLiteral(u"le retrait des étiquettes")
                                             : QStringLiteral(u"les étiquettes ") +
                                                   UnsentWork::named(labels.join(u", "))));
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
    const Issue *current = issueRecord(key);
    const Issue before = current ? *current : Issue();
    mutate(key, [&](Issue &issue) { issue.attachments.removeIf(hasIt); });
    // The attachment comes back at the end, and only to copies that do not hold it again already.
    commit(
        key, before,
        [attachment, hasIt](Issue &issue, const Issue &) {
            if (std::none_of(issue.attachments.cbegin(), issue.attachments.cend(), hasIt))
                issue.attachments.append(attachment);
        },
        [id](IssueService &service) { return service.deleteAttachment(id); },
        UnsentWork(key, QStringLiteral(u"la suppression de la pièce jointe ") +
                            UnsentWork::named(attachment.filename)));
}
