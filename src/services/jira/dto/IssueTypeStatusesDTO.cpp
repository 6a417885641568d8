/*
 * Builds the record from its "statuses" member, its elements read as StatusDTO.
 */
#include "services/jira/dto/IssueTypeStatusesDTO.h"

IssueTypeStatusesDTO IssueTypeStatusesDTO::read(const JsonReader &reader)
{
    return IssueTypeStatusesDTO{reader.records<StatusDTO>("statuses")};
}
