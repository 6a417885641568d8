/*
 * Reads the required "values" array; one faulty priority fails the whole page.
 */
#include "services/jira/dto/PrioritySearchDTO.h"

PrioritySearchDTO PrioritySearchDTO::read(const JsonReader &reader)
{
    return PrioritySearchDTO{reader.records<PriorityDTO>("values")};
}
