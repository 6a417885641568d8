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

#include <sys/stat.h>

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

// A file being sent and the issue it goes to, which the error that stops the upload names.
struct SentFile
{
    QString path;
    QString issueKey;
};

// "« rapport.pdf » a changé pendant l'envoi vers ABC-12 : rien n'a été joint."
PlatformError lostFile(int code, const SentFile &file, const QString &what, const QString &reason = QString())
{
    QString text = u"« "_qs + QFileInfo(file.path).fileName() + u" » "_qs + what +
                   u" pendant l'envoi vers "_qs + file.issueKey;
    if (!reason.isEmpty())
        text += u" ("_qs + reason + u')';
    return PlatformError::file(code, text + u" : rien n'a été joint."_qs);
}

// A file that is no longer the version read through: the upload stops rather than send bytes of another.
PlatformError changedFile(const SentFile &file)
{
    return lostFile(EIO, file, u"a changé"_qs);
}

// A file that could not be opened or read any more while it was sent.
PlatformError unreadableFile(const QFile &opened, const SentFile &file)
{
    if (!QFileInfo::exists(file.path))
        return lostFile(ENOENT, file, u"a disparu"_qs);
    return lostFile(opened.error(), file, u"n'a pas pu être lu"_qs, opened.errorString());
}

// The version of an open file; none when the system cannot tell it.
std::optional<UploadForm::FileVersion> versionOf(const QFile &file)
{
    struct stat status = {};
    if (file.handle() < 0 || ::fstat(file.handle(), &status) != 0)
        return std::nullopt;
    return UploadForm::FileVersion{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                                   qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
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

// Each file's version once read through to its end, unchanged meanwhile; none when the boundary occurs in one
// of them. Fails with the error of the first file that cannot be read, or that changed while it was read.
std::optional<QList<UploadForm::FileVersion>>
checkedVersions(const QStringList &paths, const QByteArray &boundary, const QString &issueKey)
{
    QList<UploadForm::FileVersion> versions;
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw PlatformError::fromFile(file);
        const std::optional<UploadForm::FileVersion> version = versionOf(file);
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
        if (!version || versionOf(file) != version || size != version->size)
            throw changedFile(SentFile{path, issueKey});
        versions.append(*version);
    }
    return versions;
}

// Not a coroutine, so that the job is never built in a coroutine's frame (see WorkerThread).
QCoro::Task<std::optional<QList<UploadForm::FileVersion>>>
checkedOffThread(QStringList paths, QByteArray boundary, QString issueKey)
{
    return WorkerThread::run(std::function(
        [paths = std::move(paths), boundary = std::move(boundary), issueKey = std::move(issueKey)] {
            return checkedVersions(paths, boundary, issueKey);
        }));
}

// One piece of a file read for sending, or why it could not be.
struct FileRead
{
    QByteArray bytes;
    QByteArray tail;
    std::optional<PlatformError> failure;
};

// The file is read only while it is the version read through, checked before and after the piece: a write
// during the read changes the modification time, so no piece mixes two versions.
FileRead readPiece(const SentFile &sent, const UploadForm::FileVersion &version, qint64 offset, qint64 length,
                   QByteArray tail, const QByteArray &boundary)
{
    FileRead read;
    QFile file(sent.path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.failure = unreadableFile(file, sent);
        return read;
    }
    if (versionOf(file) != version) {
        read.failure = changedFile(sent);
        return read;
    }
    if (!file.seek(offset)) {
        read.failure = unreadableFile(file, sent);
        return read;
    }
    read.bytes = file.read(length);
    if (file.error() != QFileDevice::NoError)
        read.failure = unreadableFile(file, sent);
    else if (read.bytes.size() != length || versionOf(file) != version ||
             holdsBoundary(tail, read.bytes, boundary))
        read.failure = changedFile(sent);
    read.tail = std::move(tail);
    return read;
}

// The body as the request reads it: the frames from memory, each file's bytes from pieces read ahead on the
// shared pool, one read at a time. Until a piece comes the request is given nothing, and it is told when
// there is more. It can be read once, from start to end: Qt cannot rewind it to send it again by itself.
class FormStream final : public QIODevice
{
public:
    FormStream(QList<UploadForm::Piece> pieces, QByteArray boundary, QString issueKey,
               UploadForm::ReadFailure failure)
        : m_pieces(std::move(pieces))
        , m_boundary(std::move(boundary))
        , m_issueKey(std::move(issueKey))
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
               (!m_pieces.at(m_readPiece).isFile() || m_readOffset == m_pieces.at(m_readPiece).size())) {
            ++m_readPiece;
            m_readOffset = 0;
            m_tail.clear();
        }
        if (m_readPiece >= m_pieces.size())
            return;
        const UploadForm::Piece &piece = m_pieces.at(m_readPiece);
        m_reading = true;
        QThreadPool::globalInstance()->start([gate = m_gate, sent = SentFile{piece.path, m_issueKey},
                                              version = piece.version, offset = m_readOffset,
                                              length = std::min(pieceBytes, piece.size() - m_readOffset),
                                              tail = m_tail, boundary = m_boundary]() mutable {
            FileRead read = readPiece(sent, version, offset, length, std::move(tail), boundary);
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
    const QString m_issueKey;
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

QCoro::Task<UploadForm> UploadForm::read(QList<QUrl> files, QString issueKey)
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
        const std::optional<QList<FileVersion>> versions =
            co_await checkedOffThread(paths, boundary, issueKey);
        if (!versions)
            continue;
        UploadForm form;
        form.m_boundary = boundary;
        form.m_issueKey = issueKey;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            form.m_pieces.append(Piece{"--" + boundary + "\r\n" + headers.at(i), QString(), {}});
            form.m_pieces.append(Piece{QByteArray(), paths.at(i), versions->at(i)});
            form.m_pieces.append(Piece{"\r\n", QString(), {}});
        }
        form.m_pieces.append(Piece{"--" + boundary + "--\r\n", QString(), {}});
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
    return std::make_unique<FormStream>(m_pieces, m_boundary, m_issueKey, std::move(failure));
}
