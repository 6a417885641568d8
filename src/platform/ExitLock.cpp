/*
 * Opens or creates the file and locks it without blocking; on success the descriptor stays open,
 * since closing it would release the lock.
 */
#include "platform/ExitLock.h"

#include "platform/PlatformError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ExitLock {

void hold(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0 || ::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may overwrite errno.
        const int code = errno;
        if (descriptor >= 0)
            ::close(descriptor);
        throw PlatformError::file(code,
                                  path + QStringLiteral(" : ") + QString::fromLocal8Bit(std::strerror(code)));
    }
}

} // namespace ExitLock
