/*
 * Reads the offered transitions and converts each, with the status it leads to, on its own.
 */
#include "services/jira/dto/TransitionsDTO.h"

TransitionsDTO::Transition TransitionsDTO::Transition::read(const JsonReader &reader)
{
    // The target status is required: one transition without "to" fails the whole answer.
    return Transition{reader.string("id"), reader.shortText("name"), reader.record<StatusDTO>("to")};
}

WorkflowTransition TransitionsDTO::Transition::model() const
{
    return WorkflowTransition{id, name, to.model()};
}

TransitionsDTO TransitionsDTO::read(const JsonReader &reader)
{
    return TransitionsDTO{reader.records<Transition>("transitions")};
}
