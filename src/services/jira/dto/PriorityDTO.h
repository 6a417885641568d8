#pragma once

#include "models/IssuePriority.h"
#include "services/jira/dto/JsonReader.h"

#include <QString>

// A priority as the tracker defines it.
struct PriorityDTO
{
    QString id;
    QString name;

    static PriorityDTO read(const JsonReader &reader);
    IssuePriority model() const;

    bool operator==(const PriorityDTO &) const = default;
};
