/*
 * Downloads an issue's attachment through the service, and copies, reveals or opens a file already
 * on the local disk. The download is a coroutine that hands back an optional URL; the other
 * methods take such a URL from their caller and run synchronously. Failures go to toast or
 * reportFailure, while a missing service, a cancelled download and a refused opening end quietly.
 */
#include "store/AppStore.h"

#include "platform/Failure.h"
#include "platform/PlatformError.h"
#include "platform/Workspace.h"
#include "services/Cancellation.h"
#include "services/IssueService.h"

#include <QFile>
#include <QSaveFile>

namespace {

const QString failureSymbol = QStringLiteral("exclamationmark.triangle.fill");

} // namespace

// The attachment is taken by value so that the coroutine keeps its own copy while suspended.
QCoro::Task<std::optional<QUrl>> AppStore::localFile(Attachment attachment)
{
    if (!m_service)
        co_return std::nullopt;
    // The store may be destroyed during the download: the guarded pointer reveals that before
    // toast is called, and the shared pointer keeps the service alive meanwhile.
    const QPointer<AppStore> self(this);
    const std::shared_ptr<IssueService> service = m_service;
    std::optional<QUrl> address;
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        address = co_await service->download(attachment);
    } catch (const Failure &error) {
        failure = error.localizedDescription();
        cancelled = isCancellation(error);
    }
    if (self && failure && !cancelled)
        toast(*failure, failureSymbol, true);
    co_return address;
}

bool AppStore::saveCopy(const Attachment &attachment, const QUrl &localFile, const QString &destination)
{
    QFile source(localFile.toLocalFile());
    // The copy is written beside the destination and renamed over it only once complete, so a failure at any
    // point leaves a file that was already there untouched.
    QSaveFile target(destination);
    std::optional<PlatformError> failure;
    if (!source.open(QIODevice::ReadOnly)) {
        failure = PlatformError::fromFile(source);
    } else if (!target.open(QIODevice::WriteOnly)) {
        failure = PlatformError::fromFile(target);
    } else {
        char chunk[64 * 1024];
        while (!failure && !source.atEnd()) {
            // A 150,000-byte file passes in chunks of 65,536, 65,536 and 18,928 bytes; a short
            // write counts as a failure.
            const qint64 read = source.read(chunk, sizeof chunk);
            if (read < 0)
                failure = PlatformError::fromFile(source);
            else if (target.write(chunk, read) != read)
                failure = PlatformError::fromFile(target);
        }
        if (!failure && !target.commit())
            failure = PlatformError::fromFile(target);
    }
    if (failure) {
        target.cancelWriting();
        reportFailure(*failure);
        return false;
    }
    toast(QStringLiteral(u"« ") + attachment.filename + QStringLiteral(u" » enregistré"),
          QStringLiteral("arrow.down.circle.fill"), false);
    return true;
}

void AppStore::reveal(const QUrl &localFile)
{
    m_environment.revealFile(localFile.toLocalFile());
}

bool AppStore::open(const Attachment &attachment, const QUrl &localFile)
{
    // An attachment is anyone's upload: a program, script or launcher among them must never start by a
    // double click.
    if (!localFile.isLocalFile() || Workspace::runsWhenOpened(localFile.toLocalFile()))
        return false;
    if (!m_environment.openUrl(localFile))
        toast(QStringLiteral(u"Ouverture de « ") + attachment.filename +
                  QStringLiteral(u" » impossible : aucune application ne sait ouvrir ce type de fichier."),
              failureSymbol, true);
    // True even when no application took the file, since the toast has told the user; false means
    // only that opening was refused.
    return true;
}
