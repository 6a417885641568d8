#include "services/jira/dto/IssueTypeDTO.h"

IssueTypeDTO IssueTypeDTO::read(const JsonReader &reader)
{
    return IssueTypeDTO{reader.string("id"), reader.string("name"), reader.optionalBool("subtask"),
                        reader.optionalInteger("hierarchyLevel")};
}

IssueType IssueTypeDTO::model() const
{
    return IssueType{id, name, subtask.value_or(false), static_cast<int>(hierarchyLevel.value_or(0))};
}
