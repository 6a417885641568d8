#pragma once

#include "models/IssueStatus.h"
#include "services/jira/dto/JsonReader.h"

#include <QString>

#include <optional>

// A workflow status as the tracker sends it.
struct StatusDTO
{
    struct Category
    {
        // "new", "indeterminate" or "done".
        std::optional<QString> key;

        static Category read(const JsonReader &reader);
        bool operator==(const Category &) const = default;
    };

    QString id;
    QString name;
    std::optional<Category> statusCategory;

    static StatusDTO read(const JsonReader &reader);
    IssueStatus model() const;

    bool operator==(const StatusDTO &) const = default;
};
