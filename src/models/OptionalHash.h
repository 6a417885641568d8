#pragma once

#include <QHashFunctions>

#include <optional>

// Qt 6.4 has no hash for std::optional: an absent value hashes apart from every present one.
template<typename T>
size_t qHash(const std::optional<T> &value, size_t seed = 0)
{
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}
