#pragma once

#include "models/ActivityEvent.h"
#include "models/Attachment.h"
#include "models/IssuePriority.h"
#include "models/IssueRef.h"
#include "models/IssueStatus.h"
#include "models/IssueType.h"
#include "models/JiraUser.h"
#include "services/adf/ADFNode.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// An issue of the tracker. Every field may be changed on a copy: the store edits its local copies field by
// field. Lists identify an issue by id, while equality covers every field.
struct Issue
{
    QString id;
    // Project key, hyphen, number ("ABC-12").
    QString key;
    // The title.
    QString summary;
    IssueStatus status;
    std::optional<IssuePriority> priority;
    // Absent means unassigned.
    std::optional<JiraUser> assignee;
    std::optional<JiraUser> reporter;
    // In the tracker's order.
    QStringList labels;
    std::optional<IssueType> type;
    QString projectKey;
    QDateTime created;
    // Date of the last change.
    QDateTime updated;
    // A calendar day, not a point in time.
    std::optional<QDate> dueDate;
    // Absent when the issue has no description.
    std::optional<ADFNode> description;
    // The description is only the beginning of a far longer one (ADFNode::beginningOf), which was left out
    // when it was read: it is shown, never saved back in place of the whole.
    bool descriptionCut = false;
    std::optional<IssueRef> parent;
    QList<IssueRef> subtasks;
    // False for an issue read as part of a list; true once the full issue has been read.
    bool hasDetails = false;
    // Oldest first.
    QList<ActivityEvent> activity;
    QList<Attachment> attachments;

    // The latest event; of events sharing the latest date, the first in the list.
    std::optional<ActivityEvent> lastActivity() const;
    // The numeric part of the key, used to order issues by key; 0 when it cannot be read.
    qint64 number() const;
    // A git branch name for the issue: "feature/", the key up to its first character that no tracker key
    // holds, then a slug of the title when it has one.
    QString branchName() const;

    bool operator==(const Issue &) const = default;
};

size_t qHash(const Issue &issue, size_t seed = 0);
