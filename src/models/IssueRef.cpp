/*
 * Hashes the five fields that equality compares, including both optional ones.
 */
#include "models/IssueRef.h"

#include "models/OptionalHash.h"

size_t qHash(const IssueRef &ref, size_t seed)
{
    return qHashMulti(seed, ref.id, ref.key, ref.summary, ref.status, ref.type);
}
