/*
 * Turns a scope into a hash by mixing the position of its case with that case's payload, so it can
 * key a hash table.
 */
#include "models/IssueScope.h"

#include <type_traits>

size_t qHash(const IssueScope &scope, size_t seed)
{
    // The case's position first, so that cases with equal payloads (none) still differ.
    const size_t withCase = qHash(scope.value.index(), seed);
    return std::visit(
        [withCase](const auto &payload) -> size_t {
            using Case = std::decay_t<decltype(payload)>;
            // A new case with a payload needs its own branch here: in the final else, all its
            // values would share one hash.
            if constexpr (std::is_same_v<Case, IssueScope::Project>)
                return qHashMulti(withCase, payload.key, toRaw(payload.view));
            else if constexpr (std::is_same_v<Case, IssueScope::Activity>)
                return qHashMulti(withCase, toRaw(payload.period.range), payload.period.offset,
                                  payload.period.teamWide);
            else
                return withCase;
        },
        scope.value);
}
