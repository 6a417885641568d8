/*
 * Hashes the same three fields that equality compares.
 */
#include "store/KeyPress.h"

size_t qHash(const KeyPress &press, size_t seed)
{
    return qHashMulti(seed, press.key, press.modifiers.toInt(), press.text);
}
