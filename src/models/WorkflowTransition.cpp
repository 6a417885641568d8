/*
 * Hashes the same fields that equality compares, so equal transitions hash equally.
 */
#include "models/WorkflowTransition.h"

size_t qHash(const WorkflowTransition &transition, size_t seed)
{
    return qHashMulti(seed, transition.id, transition.name, transition.to);
}
