#pragma once

#include "models/JiraUser.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>

// One entry of an issue's history. It has no identity of its own and every field is fixed once made.
struct ActivityEvent
{
    // The issue was created.
    struct Created
    {
        bool operator==(const Created &) const = default;
    };
    // A status change, by status names; from is absent when the tracker did not record it.
    struct Status
    {
        std::optional<QString> from;
        QString to;
        bool operator==(const Status &) const = default;
    };
    // An assignee change; to is the new assignee's display name, absent when the issue became unassigned.
    struct Assignee
    {
        std::optional<QString> to;
        bool operator==(const Assignee &) const = default;
    };
    using Kind = std::variant<Created, Status, Assignee>;

    QDateTime date;
    std::optional<JiraUser> author;
    Kind kind;

    bool operator==(const ActivityEvent &) const = default;
};

size_t qHash(const ActivityEvent::Created &created, size_t seed = 0);
size_t qHash(const ActivityEvent::Status &status, size_t seed = 0);
size_t qHash(const ActivityEvent::Assignee &assignee, size_t seed = 0);
size_t qHash(const ActivityEvent::Kind &kind, size_t seed = 0);
size_t qHash(const ActivityEvent &event, size_t seed = 0);
