/*
 * Holds the priorities of one answer, in the order its array gives them.
 */
#pragma once

#include "services/jira/dto/PriorityDTO.h"

#include <QList>

// One page of priorities.
struct PrioritySearchDTO
{
    QList<PriorityDTO> values;

    static PrioritySearchDTO read(const JsonReader &reader);

    bool operator==(const PrioritySearchDTO &) const = default;
};
