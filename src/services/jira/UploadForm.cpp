#include "services/jira/UploadForm.h"

#include "models/Text.h"
#include "services/WorkerThread.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMimeDatabase>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// What a file is read in when it is read through before sending.
constexpr qint64 checkBytes = 1024 * 1024;
// What one read of a file being sent takes, and the most read ahead of what the request has taken.
constexpr qint64 pieceBytes = 256 * 1024;
constexpr qint64 aheadBytes = 1024 * 1024;

// The type of a part, from the file's extension alone: a file without one goes as plain bytes.
QByteArray mimeTypeOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= 0 || dot == fileName.size() - 1)
        return "application/octet-stream";
    static const QMimeDatabase database;
    const QMimeType type =
        database.mimeTypeForFile(u"file"_qs + fileName.mid(dot), QMimeDatabase::MatchExtension);
    return type.isValid() ? type.name().toUtf8() : QByteArray("application/octet-stream");
}

// The file name as a part header carries it: a quote would end the quoted name, a backslash would escape
// the character after it and a line break would start a header of its own, so none may stay as it is. The
// controls that reorder text go too: the tracker would show the name as another one.
QByteArray partFileName(const QString &fileName)
{
    QString name = Text::withoutBidiControls(fileName);
    name.replace(u'"', u'\'');
    name.replace(u'\\', u"\\\\"_qs);
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return name.toUtf8();
}

QByteArray partHeader(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return "Content-Disposition: form-data; name=\"file\"; filename=\"" + partFileName(name) +
           "\"\r\nContent-Type: " + mimeTypeOf(name) + "\r\n\r\n";
}

// "Kestrelux-" and a fresh upper-case UUID.
QByteArray freshBoundary()
{
    return "Kestrelux-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper();
}

// A file that is no longer what it was when read through: the upload stops rather than send other bytes.
PlatformError changedFile()
{
    return PlatformError::file(EIO, QString::fromLocal8Bit(std::strerror(EIO)));
}

// Whether the boundary occurs in what is read next, with the end of what was read before.
bool holdsBoundary(QByteArray &tail, const QByteArray &bytes, const QByteArray &boundary)
{
    const QByteArray window = tail + bytes;
    if (window.contains(boundary))
        return true;
    tail = window.right(boundary.size() - 1);
    return false;
}

// Each file's length once read through to its end; none when the boundary occurs in one of them. Fails with
// the error of the first file that cannot be read.
std::optional<QList<qint64>> checkedSizes(const QStringList &paths, const QByteArray &boundary)
{
    QList<qint64> sizes;
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw PlatformError::fromFile(file);
        qint64 size = 0;
        QByteArray tail;
        for (;;) {
            const QByteArray bytes = file.read(checkBytes);
            if (file.error() != QFileDevice::NoError)
                throw PlatformError::fromFile(file);
            if (bytes.isEmpty())
                break;
            if (holdsBoundary(tail, bytes, boundary))
                return std::nullopt;
            size += bytes.size();
        }
        sizes.append(size);
    }
    return sizes;
}

// Not a coroutine, so that the job is never built in a coroutine's frame (see WorkerThread).
QCoro::Task<std::optional<QList<qint64>>> checkedOffThread(QStringList paths, QByteArray boundary)
{
    return WorkerThread::run(std::function([paths = std::move(paths), boundary = std::move(boundary)] {
        return checkedSizes(paths, boundary);
    }));
}

// One piece of a file read for sending, or why it could not be.
struct FileRead
{
    QByteArray bytes;
    QByteArray tail;
    std::optional<PlatformError> failure;
};

FileRead readPiece(const QString &path, qint64 offset, qint64 length, QByteArray tail,
                   const QByteArray &boundary)
{
    FileRead read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset)) {
        read.failure = PlatformError::fromFile(file);
        return read;
    }
    read.bytes = file.read(length);
    if (file.error() != QFileDevice::NoError)
        read.failure = PlatformError::fromFile(file);
    else if (read.bytes.size() != length || holdsBoundary(tail, read.bytes, boundary))
        read.failure = changedFile();
    read.tail = std::move(tail);
    return read;
}

// The body as the request reads it: the frames from memory, each file's bytes from pieces read ahead on the
// shared pool, one read at a time. Until a piece comes the request is given nothing, and it is told when
// there is more. It can be read once, from start to end: Qt cannot rewind it to send it again by itself.
class FormStream final : public QIODevice
{
public:
    FormStream(QList<UploadForm::Piece> pieces, QByteArray boundary, UploadForm::ReadFailure failure)
        : m_pieces(std::move(pieces))
        , m_boundary(std::move(boundary))
        , m_failure(std::move(failure))
        , m_gate(std::make_shared<Gate>())
    {
        for (const UploadForm::Piece &piece : std::as_const(m_pieces))
            m_size += piece.size();
        m_gate->stream = this;
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        readAhead();
    }

    ~FormStream() override
    {
        const std::lock_guard lock(m_gate->mutex);
        m_gate->stream = nullptr;
    }

    qint64 size() const override { return m_size; }
    bool seek(qint64 position) override { return position == pos() && QIODevice::seek(position); }
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        qint64 given = 0;
        while (given < maxSize && m_piece < m_pieces.size()) {
            const UploadForm::Piece &piece = m_pieces.at(m_piece);
            // An empty file has nothing to wait for.
            if (m_offset == piece.size()) {
                ++m_piece;
                m_offset = 0;
                continue;
            }
            qint64 count = 0;
            if (!piece.isFile()) {
                count = std::min(maxSize - given, piece.bytes.size() - m_offset);
                std::memcpy(data + given, piece.bytes.constData() + m_offset, count);
            } else {
                if (m_ready.empty())
                    break;
                const QByteArray &front = m_ready.front();
                count = std::min(maxSize - given, front.size() - m_frontOffset);
                std::memcpy(data + given, front.constData() + m_frontOffset, count);
                m_frontOffset += count;
                m_readyBytes -= count;
                if (m_frontOffset == front.size()) {
                    m_ready.pop_front();
                    m_frontOffset = 0;
                }
            }
            given += count;
            m_offset += count;
        }
        readAhead();
        if (given == 0 && *m_failure)
            return -1;
        m_starved = given == 0;
        return given;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // What a read on the pool reaches the stream through, while the stream lives.
    struct Gate
    {
        std::mutex mutex;
        FormStream *stream = nullptr;
    };

    void readAhead()
    {
        if (m_reading || *m_failure || m_readyBytes >= aheadBytes)
            return;
        while (m_readPiece < m_pieces.size() &&
               (!m_pieces.at(m_readPiece).isFile() || m_readOffset == m_pieces.at(m_readPiece).fileSize)) {
            ++m_readPiece;
            m_readOffset = 0;
            m_tail.clear();
        }
        if (m_readPiece >= m_pieces.size())
            return;
        const UploadForm::Piece &piece = m_pieces.at(m_readPiece);
        m_reading = true;
        QThreadPool::globalInstance()->start([gate = m_gate, path = piece.path, offset = m_readOffset,
                                              length = std::min(pieceBytes, piece.fileSize - m_readOffset),
                                              tail = m_tail, boundary = m_boundary]() mutable {
            FileRead read = readPiece(path, offset, length, std::move(tail), boundary);
            const std::lock_guard lock(gate->mutex);
            // Once the stream is gone (the request ended), so is the piece; a call queued to it is
            // dropped with it.
            if (FormStream *stream = gate->stream)
                QMetaObject::invokeMethod(
                    stream, [stream, read = std::move(read)]() mutable { stream->take(std::move(read)); },
                    Qt::QueuedConnection);
        });
    }

    void take(FileRead read)
    {
        m_reading = false;
        if (read.failure) {
            *m_failure = std::move(read.failure);
        } else {
            m_readOffset += read.bytes.size();
            m_readyBytes += read.bytes.size();
            m_tail = std::move(read.tail);
            m_ready.push_back(std::move(read.bytes));
            readAhead();
        }
        if (m_starved) {
            m_starved = false;
            Q_EMIT readyRead();
        }
    }

    const QList<UploadForm::Piece> m_pieces;
    const QByteArray m_boundary;
    const UploadForm::ReadFailure m_failure;
    const std::shared_ptr<Gate> m_gate;
    qint64 m_size = 0;
    // Where the request has read to: the piece and the offset in it.
    qsizetype m_piece = 0;
    qint64 m_offset = 0;
    // The file pieces read ahead, in order, the first one partly taken.
    std::deque<QByteArray> m_ready;
    qint64 m_frontOffset = 0;
    qint64 m_readyBytes = 0;
    // Where the reading ahead stands: the piece, the offset in its file, and the end of what it read there.
    qsizetype m_readPiece = 0;
    qint64 m_readOffset = 0;
    QByteArray m_tail;
    bool m_reading = false;
    // The request was last given nothing and waits to be told of more.
    bool m_starved = false;
};

} // namespace

QCoro::Task<UploadForm> UploadForm::read(QList<QUrl> files)
{
    QStringList paths;
    QList<QByteArray> headers;
    for (const QUrl &file : std::as_const(files)) {
        paths.append(file.toLocalFile());
        headers.append(partHeader(paths.constLast()));
    }
    for (;;) {
        const QByteArray boundary = freshBoundary();
        const bool inHeaders =
            std::any_of(headers.cbegin(), headers.cend(),
                        [&boundary](const QByteArray &header) { return header.contains(boundary); });
        if (inHeaders)
            continue;
        const std::optional<QList<qint64>> sizes = co_await checkedOffThread(paths, boundary);
        if (!sizes)
            continue;
        UploadForm form;
        form.m_boundary = boundary;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            form.m_pieces.append(Piece{"--" + boundary + "\r\n" + headers.at(i), QString(), 0});
            form.m_pieces.append(Piece{QByteArray(), paths.at(i), sizes->at(i)});
            form.m_pieces.append(Piece{"\r\n", QString(), 0});
        }
        form.m_pieces.append(Piece{"--" + boundary + "--\r\n", QString(), 0});
        co_return form;
    }
}

QByteArray UploadForm::contentType() const
{
    return "multipart/form-data; boundary=" + m_boundary;
}

qint64 UploadForm::size() const
{
    qint64 total = 0;
    for (const Piece &piece : m_pieces)
        total += piece.size();
    return total;
}

std::unique_ptr<QIODevice> UploadForm::stream(ReadFailure failure) const
{
    return std::make_unique<FormStream>(m_pieces, m_boundary, std::move(failure));
}
