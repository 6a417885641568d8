/*
 * Reads one page of found issues; a missing "issues" array is a decoding error, while the paging
 * members may be absent.
 */
#include "services/jira/dto/SearchResponseDTO.h"

SearchResponseDTO SearchResponseDTO::read(const JsonReader &reader)
{
    return SearchResponseDTO{reader.records<IssueDTO>("issues"), reader.optionalString("nextPageToken"),
                             reader.optionalBool("isLast")};
}
