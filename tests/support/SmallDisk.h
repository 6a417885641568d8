#pragma once

#include <QString>

// A file system of a few megabytes (a tmpfs) mounted on a folder for the time of a test, to fill a disk for
// real. Mounting takes root; where it cannot be had, mounted() is false and the test is skipped.
class SmallDisk
{
public:
    SmallDisk(QString folder, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    const QString &folder() const { return m_folder; }

private:
    QString m_folder;
    bool m_mounted = false;
};
