/*
 * Hashes a group over the members its equality compares, a kind being hashed by its variant index
 * first and then, through the matching overload, by its payload.
 */
#include "store/IssueGroup.h"

#include "models/OptionalHash.h"

namespace {

size_t payloadHash(const IssueGroup::Status &kind, size_t seed)
{
    return qHash(kind.status, seed);
}

size_t payloadHash(const IssueGroup::Assignee &kind, size_t seed)
{
    return qHash(kind.user, seed);
}

size_t payloadHash(const IssueGroup::Priority &kind, size_t seed)
{
    return qHash(kind.level, seed);
}

size_t payloadHash(const IssueGroup::Project &kind, size_t seed)
{
    return qHash(kind.project, seed);
}

size_t payloadHash(const IssueGroup::All &, size_t seed)
{
    return seed;
}

} // namespace

size_t qHash(const IssueGroup::Kind &kind, size_t seed)
{
    // The index keeps kinds apart when their payloads may hash alike, such as two different cases
    // whose optional is empty.
    const size_t caseSeed = qHashMulti(seed, kind.index());
    return std::visit([caseSeed](const auto &payload) { return payloadHash(payload, caseSeed); }, kind);
}

size_t qHash(const IssueGroup &group, size_t seed)
{
    return qHashMulti(seed, group.id, group.title, group.kind, group.issues);
}
