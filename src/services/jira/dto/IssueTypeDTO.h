#pragma once

#include "models/IssueType.h"
#include "services/jira/dto/JsonReader.h"

#include <QString>

#include <optional>

// An issue type as the tracker sends it.
struct IssueTypeDTO
{
    QString id;
    QString name;
    std::optional<bool> subtask;
    std::optional<qint64> hierarchyLevel;

    static IssueTypeDTO read(const JsonReader &reader);
    IssueType model() const;

    bool operator==(const IssueTypeDTO &) const = default;
};
