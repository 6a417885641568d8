#include "models/ActivityEvent.h"

#include "models/OptionalHash.h"

size_t qHash(const ActivityEvent::Created &, size_t seed)
{
    return qHashMulti(seed, 0);
}

size_t qHash(const ActivityEvent::Status &status, size_t seed)
{
    return qHashMulti(seed, status.from, status.to);
}

size_t qHash(const ActivityEvent::Assignee &assignee, size_t seed)
{
    return qHashMulti(seed, assignee.to);
}

size_t qHash(const ActivityEvent::Kind &kind, size_t seed)
{
    // The case takes part in the hash, so equal payloads of different cases hash apart.
    const size_t caseSeed = qHashMulti(seed, kind.index());
    return std::visit([caseSeed](const auto &payload) { return qHash(payload, caseSeed); }, kind);
}

size_t qHash(const ActivityEvent &event, size_t seed)
{
    return qHashMulti(seed, event.date, event.author, event.kind);
}
