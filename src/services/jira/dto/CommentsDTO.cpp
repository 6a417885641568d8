/*
 * Reads the list under "comments", each entry through CommentDTO::read.
 */
#include "services/jira/dto/CommentsDTO.h"

CommentsDTO CommentsDTO::read(const JsonReader &reader)
{
    return CommentsDTO{reader.records<CommentDTO>("comments")};
}
