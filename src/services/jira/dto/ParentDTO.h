/*
 * Holds the id and key that an answer must give and the details it may leave out; read() fills it
 * and model() converts it.
 */
#pragma once

#include "models/IssueRef.h"
#include "services/jira/dto/IssueTypeDTO.h"
#include "services/jira/dto/StatusDTO.h"

#include <QString>

#include <optional>

// A short reference to another issue: the parent, or one sub-issue.
struct ParentDTO
{
    struct Fields
    {
        std::optional<QString> summary;
        std::optional<StatusDTO> status;
        std::optional<IssueTypeDTO> issuetype;

        static Fields read(const JsonReader &reader);
        bool operator==(const Fields &) const = default;
    };

    QString id;
    QString key;
    // Nothing when the member is missing or null; model() then sets neither status nor type.
    std::optional<Fields> fields;

    static ParentDTO read(const JsonReader &reader);
    IssueRef model() const;

    bool operator==(const ParentDTO &) const = default;
};
