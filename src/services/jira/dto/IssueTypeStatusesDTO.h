#pragma once

#include "services/jira/dto/StatusDTO.h"

#include <QList>

// The statuses of one issue type of a project; the project's answer is an array of these.
struct IssueTypeStatusesDTO
{
    QList<StatusDTO> statuses;

    static IssueTypeStatusesDTO read(const JsonReader &reader);

    bool operator==(const IssueTypeStatusesDTO &) const = default;
};
