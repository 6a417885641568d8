/*
 * Holds what the user has entered for a new issue and turns it into a draft once the required
 * parts are there. The functions that prepare the choices (types, labels, people) work only from
 * the lists passed to them, so they can be called again whenever those lists change. Changing the
 * project drops the choices that depend on it, and building a draft leaves the form as it was.
 */
#include "store/CreationForm.h"

#include "models/Text.h"
#include "services/adf/ADFMarkdownDocument.h"
#include "store/PlainTextOrder.h"

#include <QCollator>

#include <algorithm>

// Subtask types are left out; draft() sets no parent issue. Without a project the list is empty.
QList<IssueType> CreationForm::offeredTypes(const std::optional<Project> &project)
{
    QList<IssueType> types;
    if (!project)
        return types;
    for (const IssueType &type : project->issueTypes) {
        if (!type.isSubtask)
            types.append(type);
    }
    return types;
}

std::optional<QString> CreationForm::defaultTypeID(const QList<IssueType> &types)
{
    // The kind outranks the list's order: for a story followed by a task, the first pass finds the
    // task. With neither kind present, the first type is taken.
    for (const IssueType::Kind kind : {IssueType::Kind::task, IssueType::Kind::story}) {
        const auto found = std::find_if(types.cbegin(), types.cend(),
                                        [kind](const IssueType &type) { return type.kind() == kind; });
        if (found != types.cend())
            return found->id;
    }
    if (types.isEmpty())
        return std::nullopt;
    return types.first().id;
}

std::optional<IssueType> CreationForm::selectedType(const QList<IssueType> &offered) const
{
    if (!typeID)
        return std::nullopt;
    const auto found = std::find_if(offered.cbegin(), offered.cend(),
                                    [this](const IssueType &type) { return type.id == *typeID; });
    // A typeID that is not among the offered types counts as no selection.
    if (found == offered.cend())
        return std::nullopt;
    return *found;
}

bool CreationForm::changeProject(const QString &key)
{
    if (key == projectKey)
        return false;
    projectKey = key;
    // The type and the assignee are dropped with the old project, while texts, priority and labels
    // stay. The type is left unset, not replaced by a default.
    typeID.reset();
    assignee.reset();
    return true;
}

bool CreationForm::isComplete() const
{
    // A summary of spaces alone does not count. The type is not required, so a draft may carry
    // none.
    return !projectKey.isEmpty() && !Text::trimWhitespace(summary).isEmpty();
}

std::optional<IssueDraft> CreationForm::draft(const QList<JiraUser> &mentionable) const
{
    if (!isComplete())
        return std::nullopt;
    IssueDraft draft;
    draft.projectKey = projectKey;
    draft.issueTypeID = typeID;
    draft.summary = Text::trimWhitespace(summary);
    // Converted from the text as typed: its leading indentation may be Markdown (a nested list, code).
    if (!Text::trimWhitespace(details).isEmpty())
        draft.description = ADFMarkdown::document(details).linkingMentions(mentionable);
    if (priority)
        draft.priorityID = priority->id;
    if (assignee)
        draft.assigneeID = assignee->id;
    draft.labels = labels;
    return draft;
}

void CreationForm::clearTexts()
{
    summary.clear();
    details.clear();
}

void CreationForm::toggle(const QString &label)
{
    const qsizetype at = labels.indexOf(label);
    // A label that comes back goes to the end, so labelsTitle() lists labels in the order they
    // were chosen.
    if (at >= 0)
        labels.removeAt(at);
    else
        labels.append(label);
}

QString CreationForm::labelsTitle() const
{
    return labels.isEmpty() ? QStringLiteral("Étiquettes") : labels.join(QStringLiteral(", "));
}

QStringList CreationForm::labelList(const QStringList &available, const QStringList &chosen)
{
    // Plain code-point order, not the user's collation; texts that differ only in how their accents are
    // encoded are one label.
    QList<std::pair<QString, QString>> keyed;
    for (const QString &label : available + chosen)
        keyed.append({PlainTextOrder::comparable(label), label});
    // Equal labels end up side by side, and being stable the sort keeps the available spelling
    // ahead of the chosen one; the loop below keeps the first of each run. Available "b", "a" with
    // chosen "a", "c" gives "a", "b", "c".
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        return PlainTextOrder::lessComparable(a.first, b.first);
    });
    QStringList list;
    for (qsizetype index = 0; index < keyed.size(); ++index) {
        if (index == 0 || keyed[index].first != keyed[index - 1].first)
            list.append(keyed[index].second);
    }
    return list;
}

QList<JiraUser> CreationForm::assignableUsers(const std::optional<QList<JiraUser>> &projectAssignables,
                                              const QList<JiraUser> &loadedAssignees,
                                              const std::optional<JiraUser> &me)
{
    // A project list that is present but empty still wins over the loaded assignees.
    QList<JiraUser> users = projectAssignables ? *projectAssignables : loadedAssignees;
    if (me &&
        std::none_of(users.cbegin(), users.cend(), [&](const JiraUser &user) { return user.id == me->id; }))
        users.prepend(*me);
    // Without a current user this stays empty and equals no id, so the sort goes by name alone.
    const std::optional<QString> myId = me ? std::optional<QString>(me->id) : std::nullopt;
    QCollator collator;
    std::stable_sort(users.begin(), users.end(), [&](const JiraUser &a, const JiraUser &b) {
        const bool aIsMe = a.id == myId;
        const bool bIsMe = b.id == myId;
        // The current user comes first whatever the name; the collator orders the others by the
        // user's locale.
        if (aIsMe != bIsMe)
            return aIsMe;
        return collator.compare(a.name, b.name) < 0;
    });
    return users;
}
