#pragma once

#include <QHashFunctions>
#include <QList>
#include <QStringView>

#include <optional>

// How urgent a priority is, whatever the site calls it. Ordered most urgent first; the raw value is its
// identity.
enum class PriorityLevel
{
    urgent = 0,
    high = 1,
    medium = 2,
    low = 3,
    none = 4,
};

int toRaw(PriorityLevel level);
std::optional<PriorityLevel> priorityLevelFromRaw(int raw);
// Every case, in declaration order.
const QList<PriorityLevel> &allPriorityLevels();

// The level of a tracker priority name, in French or English; none when no word matches.
PriorityLevel priorityLevelFromJiraName(QStringView jiraName);

inline size_t qHash(PriorityLevel level, size_t seed = 0)
{
    return qHash(toRaw(level), seed);
}
