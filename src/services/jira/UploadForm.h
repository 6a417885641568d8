#pragma once

#include "platform/PlatformError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QIODevice;

// The multipart/form-data body of an upload of local files, framed around the files where they lie: only the
// frames are held, and each file's bytes are read off the window's thread, a piece at a time, while the
// request goes out. No size of file holds the window or grows the memory.
class UploadForm
{
public:
    // Why a stream stopped short, once it has: a file could no longer be read as it was when checked.
    using ReadFailure = std::shared_ptr<std::optional<PlatformError>>;

    // Reads every file through once, off the window's thread, before anything is sent: a file that cannot be
    // read to its end sends nothing and fails with the file's own error. The boundary is drawn again until
    // it occurs in no file and no part header, where it would cut the part short. issueKey: the issue the
    // files go to, which the error of a file changed meanwhile names.
    static QCoro::Task<UploadForm> read(QList<QUrl> files, QString issueKey);

    // "multipart/form-data; boundary=…"
    QByteArray contentType() const;
    // The whole body, in bytes.
    qint64 size() const;
    // A new device giving the body from its start, forward only. Each piece of a file is read only while the
    // file is still the version read through (the same file, size and modification time), so the body holds
    // one version of each file or stops: should a file have changed since (replaced, shorter, removed,
    // unreadable, or now holding the boundary), the device fails its next read and `failure` holds the error
    // to tell, naming the file and the issue.
    std::unique_ptr<QIODevice> stream(ReadFailure failure) const;

    // What tells one version of a file from another: saved again in place, its size or modification time
    // changes; put in its place under the same name, it is another file.
    struct FileVersion
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        // In nanoseconds since the epoch.
        qint64 modified = 0;

        bool operator==(const FileVersion &) const = default;
    };

    // The frames around the files and the files themselves, in the order they are sent.
    struct Piece
    {
        // A frame's bytes; empty for a file.
        QByteArray bytes;
        // A file's path and the version read through; empty for a frame.
        QString path;
        FileVersion version;

        bool isFile() const { return !path.isEmpty(); }
        qint64 size() const { return isFile() ? version.size : bytes.size(); }
    };

private:
    QByteArray m_boundary;
    QList<Piece> m_pieces;
    QString m_issueKey;
};
