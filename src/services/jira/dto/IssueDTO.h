#pragma once

#include "models/Issue.h"
#include "services/jira/dto/ChangelogDTO.h"
#include "services/jira/dto/FieldsDTO.h"
#include "services/jira/dto/RenderedFieldsDTO.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One issue as the tracker sends it.
struct IssueDTO
{
    QString id;
    QString key;
    FieldsDTO fields;
    // Present when the request expanded the history.
    std::optional<ChangelogDTO> changelog;
    // Present when the request expanded the rendered fields.
    std::optional<RenderedFieldsDTO> renderedFields;

    static IssueDTO read(const JsonReader &reader);
    // now stands for creation and update dates that are missing or unreadable.
    Issue model(const QDateTime &now) const;

    bool operator==(const IssueDTO &) const = default;
};
