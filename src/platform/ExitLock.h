#pragma once

#include <QString>

// An exclusive lock (flock) on a file that this process holds until it ends: the kernel lets it go when the
// process is gone, which another process can wait for with `flock FILE true`. Unlike a process id, which may
// be reused, the lock cannot be mistaken for another process.
namespace ExitLock {

// Takes the lock without waiting, through a descriptor that is deliberately never closed and that no child
// process inherits. Throws PlatformError when the file cannot be opened or another process holds the lock.
void hold(const QString &path);

} // namespace ExitLock
