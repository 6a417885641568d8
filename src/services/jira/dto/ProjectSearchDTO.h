/*
 * Holds a page of projects with the tracker's mark for the last page.
 */
#pragma once

#include "services/jira/dto/ProjectDTO.h"

#include <QList>

#include <optional>

// One page of projects.
struct ProjectSearchDTO
{
    QList<ProjectDTO> values;
    // Nothing when the answer does not say, which differs from false.
    std::optional<bool> isLast;

    static ProjectSearchDTO read(const JsonReader &reader);

    bool operator==(const ProjectSearchDTO &) const = default;
};
