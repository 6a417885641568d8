#pragma once

#include "models/Comment.h"
#include "services/adf/ADFNode.h"
#include "services/jira/dto/UserDTO.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One comment as the tracker sends it.
struct CommentDTO
{
    struct Visibility
    {
        std::optional<QString> type;
        // The group or role that may see the comment.
        std::optional<QString> value;

        static Visibility read(const JsonReader &reader);
        bool operator==(const Visibility &) const = default;
    };

    QString id;
    std::optional<UserDTO> author;
    std::optional<ADFNode> body;
    // The body is only the beginning of the one the tracker sent (JsonReader::optionalDocument).
    bool bodyCut = false;
    std::optional<QString> created;
    // Service-desk projects: false for an internal note.
    std::optional<bool> jsdPublic;
    std::optional<Visibility> visibility;
    // The body as HTML, when the request asked for it.
    std::optional<QString> renderedBody;

    static CommentDTO read(const JsonReader &reader);
    // now stands for a creation date that is missing or unreadable.
    Comment model(const QDateTime &now) const;

    bool operator==(const CommentDTO &) const = default;
};
