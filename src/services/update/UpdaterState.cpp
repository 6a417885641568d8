/*
 * Copies the release out of whichever alternative of the variant carries one; a state without a
 * release gives none.
 */
#include "services/update/UpdaterState.h"

std::optional<ReleaseInfo> UpdaterState::release() const
{
    if (const auto *available = std::get_if<Available>(&value))
        return available->release;
    if (const auto *downloading = std::get_if<Downloading>(&value))
        return downloading->release;
    if (const auto *ready = std::get_if<Ready>(&value))
        return ready->release;
    return std::nullopt;
}
