/*
 * Mounts a tmpfs of limited size on a folder, creating it if need be, and detaches it on
 * destruction if the mount had succeeded.
 */
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>

#include <sys/mount.h>

SmallDisk::SmallDisk(QString folder, qint64 bytes)
    : m_folder(std::move(folder))
{
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    m_mounted = QDir().mkpath(m_folder) && ::mount("kx-small-disk", QFile::encodeName(m_folder).constData(),
                                                   "tmpfs", 0, options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH takes the mount off the folder even while files on it are open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}
