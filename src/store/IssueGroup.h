#pragma once

#include "models/Issue.h"
#include "models/IssueStatus.h"
#include "models/JiraUser.h"
#include "models/PriorityLevel.h"
#include "models/Project.h"
#include "store/IssueSlice.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

// One group of the issue list, or one column of the board.
struct IssueGroup
{
    // Issues of one status group; the status stands for the whole group.
    struct Status
    {
        IssueStatus status;
        bool operator==(const Status &) const = default;
    };
    // Issues of one assignee; no user for the unassigned issues.
    struct Assignee
    {
        std::optional<JiraUser> user;
        bool operator==(const Assignee &) const = default;
    };
    struct Priority
    {
        PriorityLevel level = PriorityLevel::none;
        bool operator==(const Priority &) const = default;
    };
    // Issues of one project; no record while the store does not know the project.
    struct Project
    {
        std::optional<::Project> project;
        bool operator==(const Project &) const = default;
    };
    // The single group of an ungrouped list.
    struct All
    {
        bool operator==(const All &) const = default;
    };
    using Kind = std::variant<Status, Assignee, Priority, Project, All>;

    // Unique within one grouping, and prefixed per grouping so that remembered collapsed groups of different
    // groupings never collide.
    QString id;
    QString title;
    Kind kind;
    // In the order of the visible list.
    IssueSlice issues;

    bool operator==(const IssueGroup &) const = default;
};

size_t qHash(const IssueGroup::Kind &kind, size_t seed = 0);
size_t qHash(const IssueGroup &group, size_t seed = 0);
