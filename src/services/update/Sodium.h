#pragma once

// libsodium wants one initialisation before any use; it is cheap after the first and safe from any thread.
namespace Sodium {

void initialize();

} // namespace Sodium
