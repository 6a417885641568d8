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
    // it occurs in no file and no part header, where it would cut the part short.
    static QCoro::Task<UploadForm> read(QList<QUrl> files);

    // "multipart/form-data; boundary=…"
    QByteArray contentType() const;
    // The whole body, in bytes.
    qint64 size() const;
    // A new device giving the body from its start, forward only. Should a file have changed since it was
    // read through (shorter, unreadable, or now holding the boundary), the device fails its next read and
    // `failure` holds the error to tell.
    std::unique_ptr<QIODevice> stream(ReadFailure failure) const;

    // The frames around the files and the files themselves, in the order they are sent.
    struct Piece
    {
        // A frame's bytes; empty for a file.
        QByteArray bytes;
        // A file's path and the length it had when read through; empty for a frame.
        QString path;
        qint64 fileSize = 0;

        bool isFile() const { return !path.isEmpty(); }
        qint64 size() const { return isFile() ? fileSize : bytes.size(); }
    };

private:
    QByteArray m_boundary;
    QList<Piece> m_pieces;
};
