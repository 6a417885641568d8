#pragma once

#include "models/JiraUser.h"

#include <QList>
#include <QString>

#include <optional>

// What the user wrote in an issue's detail and has neither sent, saved nor cancelled: kept by the store for
// the running session so that it comes back when the issue shows again in a new detail.
struct DetailDrafts
{
    // A title being typed, with the summary shown when the edit began (a rename only goes out when the text
    // differs from it).
    struct Title
    {
        QString text;
        QString began;
        bool operator==(const Title &) const = default;
    };
    // An unsent comment: its text, whether it is an internal note, and the people picked as mentions.
    struct Comment
    {
        QString text;
        bool internal = true;
        QList<JiraUser> mentions;
        bool operator==(const Comment &) const = default;
    };

    std::optional<Title> title;
    // The description's Markdown as edited.
    std::optional<QString> description;
    std::optional<Comment> comment;

    bool isEmpty() const { return !title && !description && !comment; }
    bool operator==(const DetailDrafts &) const = default;
};
