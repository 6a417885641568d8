#include "services/jira/JiraClient.h"

#include "models/Text.h"
#include "platform/PlatformError.h"
#include "services/AttachmentCache.h"
#include "services/JiraError.h"
#include "services/jira/Exchange.h"
#include "services/jira/dto/AttachmentDTO.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkRequest>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QUuid>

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

struct Part
{
    QByteArray fileName;
    QByteArray mimeType;
    QByteArray content;
};

Part readPart(const QUrl &address)
{
    QFile file(address.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError::fromFile(file);
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PlatformError::fromFile(file);
    const QString name = QFileInfo(file.fileName()).fileName();
    return Part{partFileName(name), mimeTypeOf(name), std::move(content)};
}

// "Kestrelux-" and a fresh upper-case UUID, drawn again in the unlikely case it occurs in a part, where it
// would cut the part short.
QByteArray boundaryFor(const QList<Part> &parts)
{
    for (;;) {
        const QByteArray boundary =
            "Kestrelux-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper();
        const bool clashes = std::any_of(parts.cbegin(), parts.cend(), [&boundary](const Part &part) {
            return part.content.contains(boundary) || part.fileName.contains(boundary);
        });
        if (!clashes)
            return boundary;
    }
}

QByteArray multipartBody(const QList<Part> &parts, const QByteArray &boundary)
{
    QByteArray body;
    for (const Part &part : parts) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + part.fileName + "\"\r\n";
        body += "Content-Type: " + part.mimeType + "\r\n\r\n";
        body += part.content;
        body += "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return body;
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

    // Every file is read before anything is sent: one unreadable file sends nothing.
    QList<Part> parts;
    parts.reserve(files.size());
    for (const QUrl &file : std::as_const(files))
        parts.append(readPart(file));
    const QByteArray boundary = boundaryFor(parts);
    QByteArray body = multipartBody(parts, boundary);
    parts.clear();

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Authorization", m_credentials.authorizationHeader().toUtf8());
    request.setRawHeader("Accept", "application/json");
    // The tracker refuses uploads that do not opt out of its protection of browser forms.
    request.setRawHeader("X-Atlassian-Token", "no-check");
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    Exchange::Answer answer = co_await Exchange::withSite(
        m_network, std::move(request), "POST", std::move(body), {m_timeouts.idle, m_timeouts.transfer},
        Exchange::Effect::change, std::move(stop));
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
