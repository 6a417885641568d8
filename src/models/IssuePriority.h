#pragma once

#include "models/PriorityLevel.h"

#include <QString>

// A priority as the tracker defines it. All fields are fixed once made.
struct IssuePriority
{
    // Sent back to the tracker when setting a priority.
    QString id;
    QString name;
    PriorityLevel level = PriorityLevel::none;

    // The French name of the tracker's standard priorities, else the tracker's own name.
    QString displayName() const;

    bool operator==(const IssuePriority &) const = default;
};

size_t qHash(const IssuePriority &priority, size_t seed = 0);
