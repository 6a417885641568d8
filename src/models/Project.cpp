/*
 * Hashes the six fields that equality compares, the list of issue types included.
 */
#include "models/Project.h"

#include "models/OptionalHash.h"

size_t qHash(const Project &project, size_t seed)
{
    return qHashMulti(seed, project.id, project.key, project.name, project.avatarURL, project.issueTypes,
                      project.isServiceDesk);
}
