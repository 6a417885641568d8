/*
 * Reads the new issue's id and key, both as text.
 */
#include "services/jira/dto/CreatedIssueDTO.h"

CreatedIssueDTO CreatedIssueDTO::read(const JsonReader &reader)
{
    return CreatedIssueDTO{reader.string("id"), reader.string("key")};
}
