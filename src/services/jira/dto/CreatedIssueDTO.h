#pragma once

#include "services/jira/dto/JsonReader.h"

#include <QString>

// The answer to an issue creation.
struct CreatedIssueDTO
{
    QString id;
    QString key;

    static CreatedIssueDTO read(const JsonReader &reader);

    bool operator==(const CreatedIssueDTO &) const = default;
};
