#include "services/update/ReleaseDownload.h"

#include "platform/FolderSwap.h"
#include "platform/PlatformError.h"
#include "platform/SystemProxy.h"
#include "services/DeleteLater.h"
#include "services/ReplyTimeout.h"
#include "services/WorkerThread.h"
#include "services/update/ArchiveDigest.h"
#include "services/update/UnpackedArchive.h"
#include "services/update/UpdateError.h"
#include "services/update/UpdateSignature.h"
#include "services/update/UpdateTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A signature file is four short lines; anything much longer is not one.
constexpr qint64 signatureLimit = 64 * 1024;

// The most of an archive held in memory between the network and the file.
constexpr qint64 readBufferSize = 1024 * 1024;

// unzip's status when the disk filled up while it wrote.
constexpr int unzipDiskFull = 50;

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

std::unique_ptr<QNetworkReply, DeleteLater> startDownload(QNetworkAccessManager &network, const QUrl &address,
                                                          std::chrono::milliseconds timeout)
{
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(network.get(request));
    ReplyTimeout::arm(reply.get(), timeout);
    return reply;
}

// A write that failed or was cut short. A short write sets no error of the file's and means that the disk is
// full (or the user's share of it), and so does the system's "no space left" error.
std::exception_ptr writeError(const QFile &file)
{
    const QString folder = QFileInfo(file.fileName()).absolutePath();
    if (file.error() == QFileDevice::NoError || file.errorString() == qt_error_string(ENOSPC) ||
        file.errorString() == qt_error_string(EDQUOT))
        return std::make_exception_ptr(UpdateError::diskFull(folder));
    return std::make_exception_ptr(PlatformError::fromFile(file));
}

// On the transfer's own thread: fetches the address into the file, writing each piece as it arrives so that
// the archive is never held in memory, then fulfils the promise and deletes the worker with all it made. The
// transfer stops as soon as the server announces or sends more than `limit` bytes: an unsigned feed must not
// be able to fill the disk.
void transferInto(QObject *worker, std::shared_ptr<QPromise<void>> promise, QUrl address, QString path,
                  std::chrono::milliseconds timeout, qint64 limit)
{
    const auto end = [worker, promise](std::exception_ptr failure) {
        if (failure)
            promise->setException(failure);
        promise->finish();
        worker->deleteLater();
    };
    auto *file = new QFile(path, worker);
    if (!file->open(QIODevice::WriteOnly)) {
        end(std::make_exception_ptr(PlatformError::fromFile(*file)));
        return;
    }
    auto *network = new QNetworkAccessManager(worker);
    network->setProxyFactory(new SystemProxy);
    QNetworkReply *reply = startDownload(*network, address, timeout).release();
    reply->setParent(worker);
    // The network stops reading once this much waits here unread, so a server that sends faster than the
    // file takes it, or past the bound before the transfer is stopped, never fills the memory.
    reply->setReadBufferSize(readBufferSize);
    struct Progress
    {
        qint64 written = 0;
        bool writeFailed = false;
        bool tooLarge = false;
        // One buffer for the whole transfer: a piece allocated and freed each time would take the process's
        // memory map lock again and again, which the interface thread waits for.
        QByteArray buffer{64 * 1024, Qt::Uninitialized};
    };
    auto progress = std::make_shared<Progress>();
    const auto stopped = [progress] { return progress->writeFailed || progress->tooLarge; };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, worker, [reply, progress, limit] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit && !progress->tooLarge) {
            progress->tooLarge = true;
            reply->abort();
        }
    });
    const auto drain = [file, reply, progress, stopped, limit] {
        while (!stopped() && reply->bytesAvailable() > 0) {
            const qint64 read = reply->read(progress->buffer.data(), progress->buffer.size());
            if (read <= 0)
                break;
            if (read > limit - progress->written) {
                progress->tooLarge = true;
                reply->abort();
                break;
            }
            if (file->write(progress->buffer.constData(), read) != read) {
                progress->writeFailed = true;
                reply->abort();
                break;
            }
            progress->written += read;
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, worker, drain);
    QObject::connect(reply, &QNetworkReply::finished, worker, [=] {
        try {
            if (progress->tooLarge)
                throw UpdateError::tooLarge(limit);
            if (!progress->writeFailed)
                ReleaseDownload::throwIfFailed(*reply, ReplyTimeout::expired(*reply));
            drain();
            if (progress->tooLarge)
                throw UpdateError::tooLarge(limit);
            if (progress->writeFailed || !file->flush())
                std::rethrow_exception(writeError(*file));
            file->close();
            end(nullptr);
        } catch (...) {
            end(std::current_exception());
        }
    });
}

// Streams the body into the file on a thread of its own: neither the transfer nor the writing takes time
// from the interface, however large the archive.
QCoro::Task<> downloadInto(QUrl address, QString path, std::chrono::milliseconds timeout, qint64 limit)
{
    const auto thread = std::make_unique<QThread>();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> transferred = promise->future();
    promise->start();
    auto *worker = new QObject;
    worker->moveToThread(thread.get());
    thread->start();
    QMetaObject::invokeMethod(worker, [=] { transferInto(worker, promise, address, path, timeout, limit); });
    std::exception_ptr failure;
    try {
        co_await transferred;
    } catch (...) {
        failure = std::current_exception();
    }
    // The worker is gone by now, and what it made with it. The thread's end is listened for before it is
    // asked to end: the signal comes from the thread itself and could otherwise pass before anyone listens.
    QFuture<void> stopped = QtFuture::connect(thread.get(), &QThread::finished);
    thread->quit();
    co_await stopped;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<QByteArray> downloadSignature(QNetworkAccessManager &network, QUrl address,
                                          std::chrono::milliseconds timeout)
{
    co_await SystemProxy::prepare(network, address, timeout);
    const auto reply = startDownload(network, address, timeout);
    bool tooLong = false;
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&tooLong, raw = reply.get()](qint64 received, qint64) {
                         if (received > signatureLimit && !tooLong) {
                             tooLong = true;
                             raw->abort();
                         }
                     });
    co_await qCoro(reply.get()).waitForFinished();
    if (tooLong)
        throw UpdateError::signature(QStringLiteral("signature illisible"));
    ReleaseDownload::throwIfFailed(*reply, ReplyTimeout::expired(*reply));
    co_return reply->readAll();
}

PlatformError fileError(const QString &path)
{
    const int code = errno;
    return PlatformError::file(code,
                               path + QStringLiteral(" : ") + QString::fromLocal8Bit(std::strerror(code)));
}

// The work off the window's thread below is started by plain functions: GCC 12 corrupts the heap when a
// coroutine builds the job it waits for in the same expression.

// The names the updater gives what it makes in the work root: a work folder per build and the archive
// being received. The installer's lock files are not among them: they stay.
bool isUpdatersEntry(const QString &name)
{
    static const QRegularExpression received(QStringLiteral("^download-[A-Za-z0-9]{6}\\.part$"));
    const QString folderPrefix = QStringLiteral("Kestrelux-update-");
    if (name.startsWith(folderPrefix))
        return ReleaseDownload::isSafeBuild(name.mid(folderPrefix.size()));
    return received.match(name).hasMatch();
}

// Removes what the updater made in the work root but the entry of that name. Nothing else is touched, and
// nothing at all through a work root that is not a folder of this user's own: a link there could lead to any
// folder of the user's.
void removeAllBut(const QString &workRoot, const QString &kept)
{
    if (!ReleaseDownload::isOwnFolder(workRoot))
        return;
    const QFileInfoList entries =
        QDir(workRoot).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName() != kept && isUpdatersEntry(entry.fileName()))
            FolderSwap::removeEntry(entry);
    }
}

QCoro::Task<bool> removeOthersInBackground(QString workRoot, QString kept)
{
    return WorkerThread::run(std::function([workRoot, kept] {
        removeAllBut(workRoot, kept);
        return true;
    }));
}

// Empties what an earlier download of the build left and makes the folder again.
QCoro::Task<bool> renewInBackground(QString folder)
{
    return WorkerThread::run(std::function([folder] {
        FolderSwap::removeEntry(QFileInfo(folder));
        if (!QDir().mkdir(folder, ownerOnly))
            throw fileError(folder);
        return true;
    }));
}

// Removes the archive, of no more use once unpacked, and checks what it held. Both take long: freeing a large
// archive's blocks, and walking an application of many files.
QCoro::Task<QString> checkInBackground(QString work, QString zip, QString build)
{
    return WorkerThread::run(std::function([work, zip, build] {
        QFile::remove(zip);
        return UnpackedArchive::bundle(work, build);
    }));
}

// The most the archive may have: the size the feed announces, when it gives a plausible one.
qint64 archiveLimit(const ReleaseInfo &release, qint64 largest)
{
    if (release.size && *release.size >= 0 && *release.size < largest)
        return *release.size;
    return largest;
}

// The folder of this user that holds the work folders, readable by nobody else. One that is a link, or not
// this user's, is never written through.
void makePrivateRoot(const QString &root)
{
    // Not even made through a link that leads nowhere.
    if (QFileInfo(root).isSymLink())
        throw UpdateError::notWritable(root);
    if (!QDir().mkpath(root))
        throw fileError(root);
    if (!ReleaseDownload::isOwnFolder(root))
        throw UpdateError::notWritable(root);
    if (!QFile::setPermissions(root, ownerOnly))
        throw fileError(root);
}

// unzip reads default options from these variables; none of them may change how the archive is unpacked.
// (Nor is it made quiet: -q also turns the warning about a stripped "../" or "/" into success.)
QProcessEnvironment unzipEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : {QStringLiteral("UNZIP"), QStringLiteral("UNZIPOPT"),
                                QStringLiteral("ZIPINFO"), QStringLiteral("ZIPINFOOPT")})
        environment.remove(name);
    return environment;
}

// The most bytes a listing of the archive's entries may take: far more than the names of the most entries a
// release may hold.
constexpr qint64 listingLimit = 32 * 1024 * 1024;

// Refuses, before anything is unpacked, an archive whose listing announces more entries or more bytes than a
// release may hold, or an entry that would land outside the folder it is unpacked in.
QCoro::Task<> checkListing(QString unzip, QString zip, qint64 largest, qint64 mostEntries)
{
    // Made before the wait: GCC cannot keep a braced list of literals across a suspension.
    const QStringList totalsArguments{QStringLiteral("-Z"), QStringLiteral("-t"), zip};
    const QByteArray totals = co_await UpdateTool::output(unzip, totalsArguments, 4096, unzipEnvironment());
    // "3 files, 1234 bytes uncompressed, 567 bytes compressed:  54.1%", or "Empty zipfile."
    static const QRegularExpression counted(QStringLiteral("^(\\d+) files?, (\\d+) bytes? uncompressed"));
    const QRegularExpressionMatch match = counted.match(QString::fromLatin1(totals));
    if (match.hasMatch()) {
        bool entriesRead = false;
        bool bytesRead = false;
        const qint64 entries = match.captured(1).toLongLong(&entriesRead);
        const qint64 bytes = match.captured(2).toLongLong(&bytesRead);
        if (!entriesRead || entries > mostEntries)
            throw UpdateError::tooManyEntries(mostEntries);
        if (!bytesRead || bytes > largest)
            throw UpdateError::unpackedTooLarge(largest);
    }
    const QStringList namesArguments{QStringLiteral("-Z1"), zip};
    const QByteArray names =
        co_await UpdateTool::output(unzip, namesArguments, listingLimit, unzipEnvironment());
    for (const QByteArray &name : names.split('\n')) {
        if (name.startsWith('/') || name.split('/').contains(".."))
            throw UpdateError::entryOutside();
    }
}

} // namespace

QString ReleaseDownload::workFolder(const QString &build) const
{
    return QDir(workRoot).absoluteFilePath(QStringLiteral("Kestrelux-update-") + build);
}

bool ReleaseDownload::isSafeBuild(const QString &build)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    return safe.match(build).hasMatch();
}

void ReleaseDownload::throwIfFailed(const QNetworkReply &reply, bool timedOut)
{
    if (timedOut)
        throw PlatformError::networkTimeout();
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        throw UpdateError::badResponse(status.toInt());
    if (reply.error() != QNetworkReply::NoError)
        throw PlatformError::fromReply(reply, false);
}

QCoro::Task<bool> ReleaseDownload::removeInBackground(QString path)
{
    return WorkerThread::run(std::function([path] {
        FolderSwap::removeEntry(QFileInfo(path));
        return true;
    }));
}

bool ReleaseDownload::isOwnFolder(const QString &path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid();
}

void ReleaseDownload::removeAll(const QString &workRoot)
{
    removeAllBut(workRoot, QString());
}

QString ReleaseDownload::installLock(const QString &workRoot)
{
    return QDir(workRoot).absoluteFilePath(QStringLiteral("install.lock"));
}

QString ReleaseDownload::relaunchLock(const QString &workRoot)
{
    return QDir(workRoot).absoluteFilePath(QStringLiteral("relaunch.lock"));
}

QCoro::Task<QString> ReleaseDownload::run(ReleaseDownload download, QUrl archive, ReleaseInfo release)
{
    makePrivateRoot(download.workRoot);
    const QString work = download.workFolder(release.build);
    // Another build's folder is no longer wanted once this one downloads: a feed that names a new build
    // each time leaves nothing behind.
    co_await removeOthersInBackground(download.workRoot, QFileInfo(work).fileName());
    std::exception_ptr failure;
    try {
        co_return co_await prepare(std::move(download), std::move(archive), std::move(release));
    } catch (...) {
        failure = std::current_exception();
    }
    // A refused download leaves nothing: neither its archive nor what was unpacked of it.
    co_await removeInBackground(work);
    std::rethrow_exception(failure);
}

QCoro::Task<QString> ReleaseDownload::prepare(ReleaseDownload download, QUrl archive, ReleaseInfo release)
{
    // Received under a name of its own, moved into the work folder only once the server has answered well.
    QTemporaryFile received(QDir(download.workRoot).filePath(QStringLiteral("download-XXXXXX.part")));
    if (!received.open())
        throw PlatformError::fromFile(received);
    co_await downloadInto(archive, received.fileName(), download.timeout,
                          archiveLimit(release, download.largestArchive));

    QUrl signatureAddress = archive;
    signatureAddress.setPath(archive.path(QUrl::FullyEncoded) + QStringLiteral(".minisig"));
    const QByteArray signature =
        co_await downloadSignature(*download.network, signatureAddress, download.timeout);

    const QString work = download.workFolder(release.build);
    co_await renewInBackground(work);
    const QString zip = QDir(work).filePath(QStringLiteral("update.zip"));
    received.close();
    if (!received.rename(zip))
        throw PlatformError::fromFile(received);
    received.setAutoRemove(false);

    const ArchiveDigest digest = co_await ArchiveDigest::inBackground(zip);
    if (digest.sha256 != release.sha256.toLower())
        throw UpdateError::checksum();
    // Nothing is unpacked before the publisher's signature holds.
    UpdateSignature::verify(digest.blake2b, signature, download.publicKey, release.build);

    const QString unzip = QStringLiteral("/usr/bin/unzip");
    co_await checkListing(unzip, zip, download.largestArchive, download.mostEntries);
    // Made before the wait: GCC cannot keep a braced list of literals across a suspension.
    const QStringList arguments{QStringLiteral("-o"), zip, QStringLiteral("-d"), work};
    // The listing read above could differ from what unpacking finds: no file is written past the bound
    // either.
    const UpdateTool::Ended unpacked =
        co_await UpdateTool::exitStatus(unzip, arguments, unzipEnvironment(), download.largestArchive);
    if (unpacked.status == unzipDiskFull || (unpacked.status != 0 && unpacked.outOfSpace))
        throw UpdateError::diskFull(download.workRoot);
    // The bound on what it writes is the one signal unzip is sent while the application runs.
    if (unpacked.status == -1)
        throw UpdateError::unpackedTooLarge(download.largestArchive);
    if (unpacked.status != 0)
        throw UpdateTool::failed(unzip, unpacked.status);
    co_return co_await checkInBackground(work, zip, release.build);
}
