#include "store/AppStore.h"

#include "platform/Failure.h"
#include "platform/PlatformError.h"
#include "services/Cancellation.h"
#include "services/IssueService.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

const QString failureSymbol = QStringLiteral("exclamationmark.triangle.fill");
const QString uploadedSymbol = QStringLiteral("paperclip");

// "Capture 2025-03-20 à 10.00.00.png", in local time.
QString pictureName(const QDateTime &now)
{
    return QStringLiteral("Capture ") +
           now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd 'à' HH.mm.ss")) + QStringLiteral(".png");
}

// The user's temporary directory, also when the folder TMPDIR names does not exist yet: Qt then gives an
// empty path, which would put the capture in whatever folder the program was started from.
QString temporaryDirectory()
{
    if (const QString existing = QDir::tempPath(); !existing.isEmpty())
        return existing;
    const QString named = qEnvironmentVariable("TMPDIR");
    return QDir::cleanPath(QDir(named.isEmpty() ? QStringLiteral("/tmp") : named).absolutePath());
}

// A new folder name in the temporary directory for each paste.
QString pictureFolder()
{
    return QDir(temporaryDirectory())
        .filePath(QStringLiteral("Kestrelux-") +
                  QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

// The picture as PNG data; empty when there is no picture or it cannot be encoded.
QByteArray pngData(const QImage &picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return QByteArray();
    return png;
}

// "« rapport.pdf » joint à ABC-12", or for several records "3 fichiers joints à ABC-12".
QString uploadedMessage(const QList<Attachment> &added, const QString &key)
{
    if (added.size() < 2) {
        const QString name = added.isEmpty() ? QStringLiteral("Fichier") : added.first().filename;
        return QStringLiteral(u"« ") + name + QStringLiteral(u" » joint à ") + key;
    }
    return QString::number(added.size()) + QStringLiteral(u" fichiers joints à ") + key;
}

// "le fichier « rapport.pdf »", or for several files "3 fichiers".
QString uploadName(const QList<QUrl> &files)
{
    if (files.size() == 1)
        return QStringLiteral(u"le fichier ") + UnsentWork::named(files.first().fileName());
    return QString::number(files.size()) + QStringLiteral(u" fichiers");
}

} // namespace

QList<QUrl> AppStore::regularFiles(const QList<QUrl> &urls)
{
    QList<QUrl> files;
    std::copy_if(urls.cbegin(), urls.cend(), std::back_inserter(files),
                 [](const QUrl &url) { return url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile(); });
    return files;
}

QCoro::Task<QList<Attachment>> AppStore::uploadAttachments(QList<QUrl> files, QString key)
{
    if (!m_service || files.isEmpty())
        co_return QList<Attachment>();
    const QPointer<AppStore> self(this);
    const std::shared_ptr<IssueService> service = m_service;
    const quint64 session = m_session;
    const int count = int(files.size());
    modify(
        m_uploading, [&](QMap<QString, int> &uploading) { uploading[key] = uploading.value(key) + count; },
        &AppStore::uploadingChanged);

    std::optional<QList<Attachment>> added;
    // What to tell of a failure; none for a cancellation, or one that waits for the next start.
    std::optional<QString> failure;
    {
        SendUnderWay sending(*this, session, UnsentWork(key, uploadName(files)));
        try {
            added = co_await service->uploadAttachments(key, files);
        } catch (const Failure &error) {
            if (!sending.keepIfUntold(error) && !isCancellation(error))
                failure = error.localizedDescription();
        }
    }
    if (!self)
        co_return added.value_or(QList<Attachment>());

    if (added) {
        // The tracker holds the files whatever happens here; only the session that asked shows them.
        if (session == m_session) {
            const QDateTime now = m_environment.now();
            const QList<Attachment> appended = *added;
            mutate(key, [appended, now](Issue &issue) {
                issue.attachments.append(appended);
                issue.updated = now;
            });
        }
        toast(uploadedMessage(*added, key), uploadedSymbol, false);
    } else if (failure) {
        toast(*failure, failureSymbol, true);
    }
    // Each upload takes back only its own files, so overlapping uploads leave the count of those still in
    // flight; the entry stays at 0 once the last one has ended.
    modify(
        m_uploading,
        [&](QMap<QString, int> &uploading) { uploading[key] = std::max(0, uploading.value(key) - count); },
        &AppStore::uploadingChanged);
    co_return added.value_or(QList<Attachment>());
}

QCoro::Task<> AppStore::uploadFromPasteboard(QString key)
{
    const QList<QUrl> files = regularFiles(m_environment.pastedFiles());
    if (!files.isEmpty()) {
        co_await uploadAttachments(files, key);
        co_return;
    }
    co_await uploadPicture(key, m_environment.pastedImage());
}

QCoro::Task<> AppStore::uploadPicture(QString key, QImage picture)
{
    const QByteArray png = pngData(picture);
    if (png.isEmpty()) {
        reportNothingToPaste();
        co_return;
    }
    const std::optional<QString> file = writePicture(png);
    if (!file)
        co_return;
    const QList<QUrl> files{QUrl::fromLocalFile(*file)};
    co_await uploadAttachments(files, key);
    // The backend has read the file by now, or never will. Only locals are touched: the store may be gone.
    QDir(QFileInfo(*file).absolutePath()).removeRecursively();
}

void AppStore::reportNothingToPaste()
{
    toast(QStringLiteral("Rien à joindre dans le presse-papiers"), QStringLiteral("doc.on.clipboard"), true);
}

std::optional<QString> AppStore::writePicture(const QByteArray &png)
{
    const QString name = pictureName(m_environment.now());
    // A folder of our own that only this user can enter: a screen capture is nobody else's business.
    const QString folder = pictureFolder();
    // The temporary directory itself is made when missing; only the paste's own folder is private.
    const QString parent = QFileInfo(folder).absolutePath();
    if ((!QFileInfo::exists(parent) && !QDir().mkpath(parent)) ||
        !QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        const int code = errno;
        reportFailure(
            PlatformError::file(code, code ? QString::fromLocal8Bit(std::strerror(code)) : QString()));
        return std::nullopt;
    }
    QFile file(QDir(folder).filePath(name));
    // The failure is taken before closing: a close that succeeds forgets the error of a write that did not.
    std::optional<PlatformError> failure;
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(png) != png.size())
        failure = PlatformError::fromFile(file);
    file.close();
    if (!failure && file.error() != QFileDevice::NoError)
        failure = PlatformError::fromFile(file);
    if (failure) {
        QDir(folder).removeRecursively();
        reportFailure(*failure);
        return std::nullopt;
    }
    return file.fileName();
}

void AppStore::reportFailure(const Failure &error)
{
    if (!isCancellation(error))
        toast(error.localizedDescription(), failureSymbol, true);
}
