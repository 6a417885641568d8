#pragma once

#include "models/ActivityEvent.h"
#include "services/jira/dto/UserDTO.h"

#include <QList>
#include <QString>

#include <optional>

// An issue's change history.
struct ChangelogDTO
{
    struct History
    {
        // One changed field.
        struct Item
        {
            std::optional<QString> field;
            std::optional<QString> fieldId;
            std::optional<QString> fromString;
            std::optional<QString> toString;

            static Item read(const JsonReader &reader);
            bool operator==(const Item &) const = default;
        };

        std::optional<UserDTO> author;
        std::optional<QString> created;
        std::optional<QList<Item>> items;

        static History read(const JsonReader &reader);
        bool operator==(const History &) const = default;
    };

    std::optional<QList<History>> histories;

    static ChangelogDTO read(const JsonReader &reader);
    // Status and assignee changes, in history then item order, unsorted. A history without a readable
    // date gives none.
    QList<ActivityEvent> events() const;

    bool operator==(const ChangelogDTO &) const = default;
};
