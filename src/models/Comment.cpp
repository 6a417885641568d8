/*
 * Hashes a comment over every field, so an edited copy normally hashes differently.
 */
#include "models/Comment.h"

#include "models/OptionalHash.h"

size_t qHash(const Comment &comment, size_t seed)
{
    return qHashMulti(seed, comment.id, comment.author, comment.body, comment.created, comment.isInternal,
                      comment.restrictedTo, comment.attachmentIDs, comment.bodyCut);
}
