/*
 * Builds the rows a picker offers for a set of issue keys, and announces when those rows may have
 * changed. options() resolves the keys to issues, gets the candidate values from statusOptions(),
 * priorityOptions(), assigneeOptions() or the available labels, and marks a row as current when
 * all the issues share its value. Each row carries an action that applies its value to the keys it
 * was built for. Where the preferred source for statuses or priorities is empty, the values are
 * gathered from issues already loaded.
 */
#include "store/AppStore.h"

#include <QCollator>
#include <QSet>

#include <algorithm>
#include <set>

namespace {

// The status, priority and digit rows answer to the digits 1 to 9; the rows after the ninth have no key.
std::optional<QString> digitShortcut(qsizetype index)
{
    // Index 0 gives "1" and index 8 gives "9"; from index 9 on there is no shortcut.
    if (index >= 9)
        return std::nullopt;
    return QString::number(index + 1);
}

// Statuses keyed by group, the first met standing for its group.
class StatusesByGroup
{
public:
    // Later statuses of a known group are dropped, so the order of the calls decides which name
    // and object represent the group.
    void enter(const IssueStatus &status)
    {
        if (m_groups.contains(status.groupKey()))
            return;
        m_groups.insert(status.groupKey());
        m_statuses.append(status);
    }
    bool isEmpty() const { return m_statuses.isEmpty(); }
    // Meant as the last call: the list is moved out but the groups stay recorded, so statuses of
    // those groups entered afterwards would be ignored.
    QList<IssueStatus> take() { return std::move(m_statuses); }

private:
    QSet<QString> m_groups;
    QList<IssueStatus> m_statuses;
};

// Project keys in a fixed order, so that the same inputs give the same options in every run.
std::set<QString> projectKeysOf(const QList<Issue> &targets)
{
    std::set<QString> keys;
    for (const Issue &target : targets)
        keys.insert(target.projectKey);
    return keys;
}

} // namespace

// Keys the store holds no issue for are skipped, so the result can be shorter than the input or
// empty.
QList<Issue> AppStore::targetsOf(const QStringList &keys) const
{
    QList<Issue> targets;
    for (const QString &key : keys) {
        if (std::optional<Issue> target = issue(key))
            targets.append(std::move(*target));
    }
    return targets;
}

// Offers one status per group, in board order. Known transitions are used only for a single issue;
// several issues, or one without transitions, get the statuses of all their projects together.
QList<IssueStatus> AppStore::statusOptions(const QStringList &keys) const
{
    const QList<Issue> targets = targetsOf(keys);
    StatusesByGroup statuses;
    const auto cached =
        targets.size() == 1 ? m_transitions.constFind(targets.first().key) : m_transitions.cend();
    // An empty list of transitions is treated like none at all, so the picker falls back to the
    // project's statuses.
    if (cached != m_transitions.cend() && !cached->isEmpty()) {
        // Where a lone issue can go now, as its workflow says; its project's other statuses may be out of
        // reach.
        statuses.enter(targets.first().status);
        for (const WorkflowTransition &transition : *cached)
            statuses.enter(transition.to);
    } else {
        for (const QString &projectKey : projectKeysOf(targets)) {
            for (const IssueStatus &status : m_projectStatuses.value(projectKey))
                statuses.enter(status);
        }
        // Reached when none of the projects has statuses loaded, and also when there are no
        // targets. The targets are added after the loaded issues because they may come from
        // elsewhere, such as the details, and their own status must have a row.
        if (statuses.isEmpty()) {
            for (const Issue &loaded : m_issues)
                statuses.enter(loaded.status);
            for (const Issue &target : targets)
                statuses.enter(target.status);
        }
    }
    QList<IssueStatus> ordered = statuses.take();
    std::stable_sort(ordered.begin(), ordered.end(),
                     [this](const IssueStatus &a, const IssueStatus &b) { return boardOrder(a, b); });
    return ordered;
}

QList<IssuePriority> AppStore::priorityOptions() const
{
    // The loaded priorities keep their given order; only the substitute gathered below is
    // deduplicated by id and sorted by level.
    if (!m_priorities.isEmpty())
        return m_priorities;
    QList<IssuePriority> used;
    QSet<QString> seen;
    for (const Issue &loaded : m_issues) {
        if (!loaded.priority || seen.contains(loaded.priority->id))
            continue;
        seen.insert(loaded.priority->id);
        used.append(*loaded.priority);
    }
    std::stable_sort(used.begin(), used.end(), [](const IssuePriority &a, const IssuePriority &b) {
        return toRaw(a.level) < toRaw(b.level);
    });
    return used;
}

QList<JiraUser> AppStore::assigneeOptions(const QStringList &keys) const
{
    // The map holds each user once and yields them by id, which gives the stable sort below a
    // fixed starting order: users whose names compare equal stay in id order.
    QMap<QString, JiraUser> users;
    for (const QString &projectKey : projectKeysOf(targetsOf(keys))) {
        for (const JiraUser &user : m_assignables.value(projectKey))
            users.insert(user.id, user);
    }
    // Users already entered from a project's assignable list keep that copy; this step and the
    // next only fill gaps.
    for (const JiraUser &user : availableAssignees()) {
        if (!users.contains(user.id))
            users.insert(user.id, user);
    }
    if (m_me && !users.contains(m_me->id))
        users.insert(m_me->id, *m_me);

    QList<JiraUser> ordered = users.values();
    // Without a known user this stays empty and equals no id, so nobody is put first and names
    // alone decide.
    const std::optional<QString> myId = m_me ? std::optional<QString>(m_me->id) : std::nullopt;
    QCollator collator;
    std::stable_sort(ordered.begin(), ordered.end(), [&](const JiraUser &a, const JiraUser &b) {
        const bool aIsMe = a.id == myId;
        const bool bIsMe = b.id == myId;
        // The two differ only when exactly one of them is the user, who then goes first; otherwise
        // names are compared by the collator's locale rules.
        if (aIsMe != bIsMe)
            return aIsMe;
        return collator.compare(a.name, b.name) < 0;
    });
    return ordered;
}

QList<OptionItem> AppStore::options(PickerKind kind, const QStringList &keys)
{
    const QList<Issue> targets = targetsOf(keys);
    // A row can outlive the store, so its action checks this guarded pointer before calling. The
    // values and keys are captured by copy and stay those the row was built with.
    const QPointer<AppStore> self(this);
    QList<OptionItem> rows;

    switch (kind) {
    case PickerKind::status: {
        // Collects the distinct values among the targets. Two issues in group a give {a}, and that
        // row is current; groups a and b give {a, b}, which equals no single row's set, so none
        // is. No targets leave the set empty, with the same result.
        QSet<QString> current;
        for (const Issue &target : targets)
            current.insert(target.status.groupKey());
        const QList<IssueStatus> statuses = statusOptions(keys);
        for (qsizetype index = 0; index < statuses.size(); ++index) {
            const IssueStatus &status = statuses[index];
            rows.append(OptionItem{QStringLiteral("status:") + status.groupKey(), status.label(),
                                   std::nullopt, OptionIcon{OptionIcon::Status{status}},
                                   current == QSet<QString>{status.groupKey()}, digitShortcut(index), false,
                                   [self, status, keys] {
                                       if (self)
                                           self->setStatus(status, keys);
                                   }});
        }
        break;
    }
    case PickerKind::priority: {
        QSet<QString> current;
        // An issue without priority adds the empty id, so one such issue beside a prioritized one
        // counts as mixed and no priority is marked.
        for (const Issue &target : targets)
            current.insert(target.priority ? target.priority->id : QString());
        const QList<IssuePriority> priorities = priorityOptions();
        for (qsizetype index = 0; index < priorities.size(); ++index) {
            const IssuePriority &priority = priorities[index];
            rows.append(OptionItem{QStringLiteral("priority:") + priority.id, priority.displayName(),
                                   std::nullopt, OptionIcon{OptionIcon::Priority{priority.level}},
                                   current == QSet<QString>{priority.id}, digitShortcut(index), false,
                                   [self, priority, keys] {
                                       if (self)
                                           self->setPriority(priority, keys);
                                   }});
        }
        break;
    }
    case PickerKind::assignee: {
        // An unassigned issue counts as the empty id, which no user has.
        QSet<QString> current;
        for (const Issue &target : targets)
            current.insert(target.assignee ? target.assignee->id : QString());
        // Current only when every target is unassigned. With no targets the set is empty rather
        // than holding the empty id, so this row is not marked either.
        rows.append(OptionItem{QStringLiteral("assignee:none"), QStringLiteral("Non assigné"), std::nullopt,
                               OptionIcon{OptionIcon::User{std::nullopt}},
                               current == QSet<QString>{QString()}, std::nullopt, false, [self, keys] {
                                   if (self)
                                       self->assign(std::nullopt, keys);
                               }});
        for (const JiraUser &user : assigneeOptions(keys)) {
            const bool isMe = m_me && m_me->id == user.id;
            rows.append(OptionItem{QStringLiteral("assignee:") + user.id, user.name,
                                   isMe ? std::optional<QString>(QStringLiteral("Moi")) : std::nullopt,
                                   OptionIcon{OptionIcon::User{user}}, current == QSet<QString>{user.id},
                                   std::nullopt, false, [self, user, keys] {
                                       if (self)
                                           self->assign(user, keys);
                                   }});
        }
        break;
    }
    case PickerKind::labels:
        for (const QString &label : availableLabels()) {
            // all_of is true for an empty range, so the check for targets keeps every label from
            // appearing set when there are none. A label carried by two issues out of three counts
            // as not set.
            const bool everyOneHasIt =
                !targets.isEmpty() && std::all_of(targets.cbegin(), targets.cend(), [&](const Issue &target) {
                    return target.labels.contains(label);
                });
            // Stays open so that several labels can be toggled in a row.
            rows.append(OptionItem{QStringLiteral("label:") + label, label, std::nullopt,
                                   OptionIcon{OptionIcon::Label{label}}, everyOneHasIt, std::nullopt, true,
                                   [self, label, keys] {
                                       if (self)
                                           self->toggleLabel(label, keys);
                                   }});
        }
        break;
    }
    return rows;
}

void AppStore::connectPickerSignals()
{
    // A change of several issues at once announces it once, when it is complete (mutate()).
    for (auto input : {&AppStore::issuesChanged, &AppStore::detailsChanged, &AppStore::myOpenIssuesChanged}) {
        connect(this, input, this, [this] {
            if (!m_mutating)
                Q_EMIT pickerOptionsChanged();
        });
    }
    // These are passed on at once, even while m_mutating is set.
    for (auto input : {&AppStore::transitionsChanged, &AppStore::projectStatusesChanged,
                       &AppStore::assignablesChanged, &AppStore::prioritiesChanged, &AppStore::meChanged})
        connect(this, input, this, &AppStore::pickerOptionsChanged);
}
