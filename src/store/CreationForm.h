#pragma once

#include "models/IssueDraft.h"
#include "models/IssuePriority.h"
#include "models/IssueType.h"
#include "models/JiraUser.h"
#include "models/Project.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the creation form holds for the issue being written: the project, the title and the description as
// typed, and the optional properties. The form keeps it while its sheet is open, and nothing is written
// anywhere until the issue is created; only a creation that fails once its sheet has closed leaves it with
// the store, for the next sheet. The rules here decide the default type, what a change of project clears,
// whom the assignee list offers and in which order, the label list, and the draft sent for creation.
struct CreationForm
{
    // Empty: no project chosen.
    QString projectKey;
    std::optional<QString> typeID;
    QString summary;
    // Markdown.
    QString details;
    std::optional<IssuePriority> priority;
    std::optional<JiraUser> assignee;
    // In the order they were chosen.
    QStringList labels;
    // After a creation, stay open for the next issue.
    bool createMore = false;

    bool operator==(const CreationForm &) const = default;

    // The types a new issue of the project may have: the record's own, sub-task types left out, in the
    // record's order; none without a record.
    static QList<IssueType> offeredTypes(const std::optional<Project> &project);
    // The first task type, else the first story type, else the first type; none for no type.
    static std::optional<QString> defaultTypeID(const QList<IssueType> &types);
    // The offered type chosen, if it is still offered.
    std::optional<IssueType> selectedType(const QList<IssueType> &offered) const;

    // Chooses another project: its type and assignee may not exist there, so both are cleared; the title,
    // description, priority and labels stay. False, and nothing changes, when the project is the same.
    bool changeProject(const QString &key);

    // A title (not blank) and a project: nothing else is required.
    bool isComplete() const;
    // The issue to create, none while the form is not complete. The title is trimmed at both ends; a blank
    // description is left out, any other is converted from the text as typed, "@Name" of the mentionable
    // users linked.
    std::optional<IssueDraft> draft(const QList<JiraUser> &mentionable) const;
    // After a creation with createMore on: ready for the next issue with the same project and properties.
    void clearTexts();

    // Removes the first label equal to it (exact comparison), else adds it at the end.
    void toggle(const QString &label);
    // The labels chip's title: the chosen labels joined with ", ", else "Étiquettes".
    QString labelsTitle() const;
    // The labels offered: those known, then the chosen ones, each once, sorted by code point (capitals before
    // lower case, whatever the locale), so that a label created here is listed, chosen, from then on.
    static QStringList labelList(const QStringList &available, const QStringList &chosen);

    // The people the assignee list offers: the project's assignable users when the store holds that list
    // (even empty), else the assignees of the loaded issues; the signed-in user added when missing and put
    // first, everyone else ordered by name in the user's language.
    static QList<JiraUser> assignableUsers(const std::optional<QList<JiraUser>> &projectAssignables,
                                           const QList<JiraUser> &loadedAssignees,
                                           const std::optional<JiraUser> &me);
};
