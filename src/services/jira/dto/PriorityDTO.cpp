/*
 * Reads a priority with its required id and name; model() derives the level from the name.
 */
#include "services/jira/dto/PriorityDTO.h"

PriorityDTO PriorityDTO::read(const JsonReader &reader)
{
    return PriorityDTO{reader.string("id"), reader.shortText("name")};
}

IssuePriority PriorityDTO::model() const
{
    return IssuePriority{id, name, priorityLevelFromJiraName(name)};
}
