#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUrl>

#include <optional>

// A person on the tracker. Lists identify a user by id; equality covers every field.
struct JiraUser
{
    // The tracker's account identifier; fixed.
    QString id;
    // Display name; fixed.
    QString name;
    // Only when the tracker discloses it.
    std::optional<QString> email;
    std::optional<QUrl> avatarURL;

    // Up to two upper-case initials for an avatar without a picture; "?" for a name without words.
    QString initials() const;
    // The first word of the display name, or the name unchanged when it has no word.
    QString firstName() const;

    bool operator==(const JiraUser &) const = default;
};

size_t qHash(const JiraUser &user, size_t seed = 0);
