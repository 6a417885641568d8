#include "services/jira/dto/IssueTypeDTO.h"

#include <algorithm>
#include <limits>

IssueTypeDTO IssueTypeDTO::read(const JsonReader &reader)
{
    return IssueTypeDTO{reader.string("id"), reader.shortText("name"), reader.optionalBool("subtask"),
                        reader.optionalInteger("hierarchyLevel")};
}

IssueType IssueTypeDTO::model() const
{
    // Held to the range of an int with its sign, which alone says the kind: 2^32 cut to its low bits would
    // read as a standard type.
    const qint64 level = std::clamp<qint64>(hierarchyLevel.value_or(0), std::numeric_limits<int>::min(),
                                            std::numeric_limits<int>::max());
    return IssueType{id, name, subtask.value_or(false), static_cast<int>(level)};
}
