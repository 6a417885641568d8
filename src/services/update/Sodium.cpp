#include "services/update/Sodium.h"

#include <sodium.h>

#include <cstdlib>

namespace Sodium {

void initialize()
{
    // Fails only when the system has no source of randomness, which nothing here can do without.
    if (sodium_init() < 0)
        std::abort();
}

} // namespace Sodium
