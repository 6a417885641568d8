/*
 * Reads one page, whose "values" must be present while "isLast" may be absent.
 */
#include "services/jira/dto/ProjectSearchDTO.h"

ProjectSearchDTO ProjectSearchDTO::read(const JsonReader &reader)
{
    return ProjectSearchDTO{reader.records<ProjectDTO>("values"), reader.optionalBool("isLast")};
}
