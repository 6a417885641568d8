/*
 * Reads the description whole, since HTML cut to a short text could lose closing tags.
 */
#include "services/jira/dto/RenderedFieldsDTO.h"

RenderedFieldsDTO RenderedFieldsDTO::read(const JsonReader &reader)
{
    return RenderedFieldsDTO{reader.optionalString("description")};
}
