#pragma once

#include "services/adf/ADFNode.h"

#include <QString>
#include <QStringList>

#include <optional>

// The content of an issue to be created. Every field may be changed; it is neither compared nor hashed.
struct IssueDraft
{
    QString projectKey;
    // The IssueType id to create.
    std::optional<QString> issueTypeID;
    QString summary;
    std::optional<ADFNode> description;
    // An IssuePriority id.
    std::optional<QString> priorityID;
    // A JiraUser id.
    std::optional<QString> assigneeID;
    QStringList labels;
};
