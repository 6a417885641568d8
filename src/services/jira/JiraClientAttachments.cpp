#include "services/jira/JiraClient.h"

#include "platform/PlatformError.h"
#include "services/AttachmentCache.h"
#include "services/JiraError.h"
#include "services/jira/Exchange.h"
#include "services/jira/UploadForm.h"
#include "services/jira/dto/AttachmentDTO.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

// What a download may run past the size the tracker gave for the file.
constexpr qint64 downloadSlackBytes = 64 * 1024;

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"https" || scheme == u"http");
}

PlatformError fileError(const std::error_code &code)
{
    return PlatformError::file(code.value(), QString::fromLocal8Bit(code.message()));
}

JiraError downloadRefused(int status, const Attachment &attachment)
{
    return JiraError::http(status, u"Téléchargement de « "_qs + attachment.filename + u" » impossible."_qs);
}

JiraError bodyTooLong(int status, const Attachment &attachment)
{
    return JiraError::http(status,
                           u"Téléchargement de « "_qs + attachment.filename +
                               u" » interrompu : Jira envoie plus que la taille annoncée du fichier."_qs);
}

PlatformError diskNearlyFull(const Attachment &attachment)
{
    return PlatformError::file(ENOSPC,
                               u"Téléchargement de « "_qs + attachment.filename +
                                   u" » interrompu : il resterait trop peu d’espace sur le disque."_qs);
}

// Follows the content address and its redirections into the sink. The credentials go only to the site's
// origin: once a redirection leaves it they are dropped for good, so that no server can hand them on.
QCoro::Task<void> fetch(std::shared_ptr<QNetworkAccessManager> network, JiraCredentials credentials,
                        Attachment attachment, JiraClient::Timeouts timeouts, const Exchange::Sink *sink,
                        std::stop_token stop)
{
    QUrl address = *attachment.contentURL;
    bool authorized = Exchange::sameOrigin(address, credentials.site);
    for (int redirects = 0;; ++redirects) {
        QNetworkRequest request(address);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        if (authorized)
            request.setRawHeader("Authorization", credentials.authorizationHeader().toUtf8());
        const Exchange::Answer answer = co_await Exchange::once(
            network, request, "GET", QByteArray(), {timeouts.idle, timeouts.transfer}, sink, stop);
        // Only HTTP(S) is ever asked for: anything else answering is not the tracker.
        if (!answer.status)
            throw JiraError::invalidResponse();
        // Only a file runs past its own size; any other answer past its bound is simply too much, unless its
        // status says what went wrong.
        const bool refused = !Exchange::isSuccess(*answer.status);
        if (answer.stopped && refused && JiraError::speaksForItself(*answer.status))
            throw downloadRefused(*answer.status, attachment);
        if (answer.stopped == Exchange::SinkStop::tooLong && refused)
            throw JiraError::tooLarge();
        if (answer.stopped == Exchange::SinkStop::tooLong)
            throw bodyTooLong(*answer.status, attachment);
        if (answer.stopped == Exchange::SinkStop::noRoom)
            throw diskNearlyFull(attachment);
        if (Exchange::isSuccess(*answer.status))
            co_return;
        const bool followed = Exchange::isRedirection(*answer.status) && answer.location &&
                              isWebAddress(*answer.location) && redirects < Exchange::maxRedirects;
        // A redirection from a secure address to a plain one is refused, as browsers do.
        const bool downgraded =
            followed && address.scheme() == u"https" && answer.location->scheme() == u"http";
        if (!followed || downgraded)
            throw downloadRefused(*answer.status, attachment);
        address = *answer.location;
        authorized = authorized && Exchange::sameOrigin(address, credentials.site);
    }
}

// The form, streamed afresh each time the request goes out. Not made in a coroutine: a function object built
// in a coroutine's frame corrupted the heap under GCC 12.
RequestBody streamedBody(const UploadForm &form, const UploadForm::ReadFailure &failure)
{
    return RequestBody::streamed([form, failure] { return form.stream(failure); });
}

} // namespace

QCoro::Task<QList<Attachment>> JiraClient::uploadAttachments(QString key, QList<QUrl> files,
                                                             std::stop_token stop)
{
    if (stop.stop_requested())
        throw Cancelled();
    QUrl url = m_credentials.site;
    url.setPath(url.path(QUrl::FullyEncoded) + u"/rest/api/3/issue/"_qs + pathSegment(key) +
                    u"/attachments"_qs,
                QUrl::StrictMode);
    if (!url.isValid())
        throw JiraError::invalidSite();

    // Every file is read through before anything is sent: one unreadable file sends nothing.
    const UploadForm form = co_await UploadForm::read(std::move(files), key);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Authorization", m_credentials.authorizationHeader().toUtf8());
    request.setRawHeader("Accept", "application/json");
    // The tracker refuses uploads that do not opt out of its protection of browser forms.
    request.setRawHeader("X-Atlassian-Token", "no-check");
    request.setRawHeader("Content-Type", form.contentType());
    request.setHeader(QNetworkRequest::ContentLengthHeader, form.size());
    const auto failure = std::make_shared<std::optional<PlatformError>>();
    RequestBody body = streamedBody(form, failure);
    Exchange::Answer answer;
    try {
        answer = co_await Exchange::withSite(m_network, std::move(request), "POST", std::move(body),
                                             {m_timeouts.idle, m_timeouts.transfer}, Exchange::Effect::change,
                                             std::move(stop));
    } catch (const PlatformError &) {
        // A file that changed while it was sent stops the request: what happened to the file says why.
        if (*failure)
            throw **failure;
        throw;
    }
    if (answer.status == 413 && !answer.stopped)
        throw JiraError::http(413, u"Fichier trop volumineux pour Jira."_qs);
    QByteArray records = co_await answerBody(std::move(answer));

    const QDateTime now = QDateTime::currentDateTimeUtc();
    co_return co_await decodeArray<AttachmentDTO>(std::move(records),
                                                  [now](const QList<AttachmentDTO> &records) {
                                                      QList<Attachment> attachments;
                                                      for (const AttachmentDTO &attachment : records)
                                                          attachments.append(attachment.model(now));
                                                      return attachments;
                                                  });
}

QCoro::Task<QUrl> JiraClient::download(Attachment attachment, std::stop_token stop)
{
    if (stop.stop_requested())
        throw Cancelled();
    // The folder names the site: another site's attachment of the same id is another file.
    const std::optional<QUrl> local = AttachmentCache::file(m_credentials.site, attachment);
    if (!local)
        throw JiraError::invalidResponse();
    const QString path = local->toLocalFile();
    const QString folderPath = QFileInfo(path).absolutePath() + u'/';
    // The copy is taken as it is: attachments do not change on the tracker, they are replaced.
    if (QFileInfo(path).isFile())
        co_return *local;
    if (!attachment.contentURL)
        throw JiraError::invalidResponse();
    // A file:, data: or qrc: address would copy local data into the cache as if it came from the tracker.
    if (!isWebAddress(*attachment.contentURL))
        throw JiraError::invalidResponse();

    std::error_code code = AttachmentCache::makeFolder(QUrl::fromLocalFile(folderPath));
    if (code)
        throw fileError(code);
    // In the same folder, so that moving it into place is one atomic rename. Made readable and writable by
    // its owner only, it never carries an exec bit.
    QTemporaryFile temporary(folderPath + u".download-XXXXXX"_qs);
    if (!temporary.open())
        throw PlatformError::fromFile(temporary);
    // The tracker says how large the file is: a body that runs on past it (a little slack aside) is not that
    // file. Nor may it take the last of the disk. Either way the temporary file goes with the failure.
    Exchange::Sink sink;
    sink.file = &temporary;
    // A size that is no file's is not known: the body is then held to the slack alone.
    const qint64 declared = attachment.knownSize();
    sink.maxBytes = declared + std::max<qint64>(downloadSlackBytes, declared / 100);
    const qint64 margin = m_diskMargin;
    sink.hasRoom = [folderPath, margin](qint64 bytes) {
        const QStorageInfo volume(folderPath);
        return !volume.isValid() || volume.bytesAvailable() - bytes >= margin;
    };
    if (!sink.hasRoom(declared))
        throw diskNearlyFull(attachment);
    co_await fetch(m_network, m_credentials, attachment, m_timeouts, &sink, std::move(stop));
    if (!temporary.flush())
        throw PlatformError::fromFile(temporary);
    temporary.close();
    // Replaces whatever file a concurrent download of the same attachment put there; a folder in the way
    // is never removed.
    std::filesystem::rename(QFile::encodeName(temporary.fileName()).toStdString(),
                            QFile::encodeName(path).toStdString(), code);
    if (code)
        throw fileError(code);
    temporary.setAutoRemove(false);
    co_return *local;
}
