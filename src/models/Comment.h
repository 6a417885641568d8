#pragma once

#include "models/JiraUser.h"
#include "services/adf/ADFNode.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// A comment of an issue, or an internal note of a service-desk project. id is fixed once made.
struct Comment
{
    QString id;
    std::optional<JiraUser> author;
    std::optional<ADFNode> body;
    QDateTime created;
    // An internal note is not visible to the customer.
    bool isInternal = false;
    // The group or role that alone may see the comment; absent when it is not restricted.
    std::optional<QString> restrictedTo;
    // The attachments the comment refers to, in order of first reference.
    QStringList attachmentIDs;
    // The body is only the beginning of a far longer one (ADFNode::beginningOf), which was left out when it
    // was read: it is shown as such.
    bool bodyCut = false;

    bool operator==(const Comment &) const = default;
};

size_t qHash(const Comment &comment, size_t seed = 0);
