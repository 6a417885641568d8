#pragma once

#include "models/IssueStatus.h"

#include <QString>

// One transition of an issue's workflow as the tracker offers it. All fields are fixed once made.
struct WorkflowTransition
{
    // Sent back to perform the transition.
    QString id;
    // The transition's own name, not its target status's.
    QString name;
    IssueStatus to;

    bool operator==(const WorkflowTransition &) const = default;
};

size_t qHash(const WorkflowTransition &transition, size_t seed = 0);
