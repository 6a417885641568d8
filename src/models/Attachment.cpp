/*
 * Hashes an attachment over the same fields its equality compares, so equal attachments hash
 * alike.
 */
#include "models/Attachment.h"

#include "models/OptionalHash.h"

size_t qHash(const Attachment &attachment, size_t seed)
{
    return qHashMulti(seed, attachment.id, attachment.filename, attachment.mimeType, attachment.size,
                      attachment.created, attachment.author, attachment.contentURL, attachment.thumbnailURL);
}
