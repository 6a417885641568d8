#include "views/components/ImageLoader.h"

#include "services/DeleteLater.h"
#include "services/jira/Exchange.h"
#include "views/components/PendingImage.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QThreadPool>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>

namespace {

// A picture that has not sent a byte for this long is given up.
constexpr int transferTimeoutMs = 60'000;

bool isLoopback(const QString &host)
{
    return host == u"localhost" || QHostAddress(host).isLoopback();
}

} // namespace

ImageLoader::ImageLoader(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager, DeleteLater())
{
    // Redirects are followed by hand, so that the header never follows one off the site's origin.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ImageLoader::~ImageLoader() = default;

ImageLoader &ImageLoader::shared()
{
    static ImageLoader *const loader = new ImageLoader;
    return *loader;
}

QImage ImageLoader::cached(const QUrl &url) const
{
    return m_cache.value(url);
}

QCoro::Task<QImage> ImageLoader::image(QUrl url)
{
    const auto found = m_cache.constFind(url);
    if (found != m_cache.constEnd())
        co_return *found;
    if (!mayLoad(url))
        co_return QImage();
    // The entry, not this loader, carries the result: the loader's state may change while this waits.
    const std::shared_ptr<PendingImage> entry = start(url);
    if (!entry->isDone())
        co_await qCoro(entry.get(), &PendingImage::finished);
    co_return entry->image();
}

void ImageLoader::request(const QUrl &url)
{
    if (m_cache.contains(url) || !mayLoad(url))
        return;
    start(url);
}

void ImageLoader::authorize(std::optional<QUrl> origin, std::optional<QString> header)
{
    m_authOrigin = std::move(origin);
    m_authHeader = header ? std::optional<QByteArray>(header->toUtf8()) : std::nullopt;
}

bool ImageLoader::mayReceiveCredentials(const QUrl &url) const
{
    if (!m_authOrigin || !m_authHeader || !isFetchable(url))
        return false;
    // Plain http would carry the token in the clear; only on this machine does it never leave it.
    if (url.scheme() != u"https" && !isLoopback(url.host()))
        return false;
    return Exchange::sameOrigin(url, *m_authOrigin);
}

void ImageLoader::allowLocalFolder(std::optional<QString> folder)
{
    if (folder == m_localFolder)
        return;
    m_localFolder = std::move(folder);
    m_cache.removeIf([](const QHash<QUrl, QImage>::iterator entry) { return entry.key().isLocalFile(); });
}

std::optional<QString> ImageLoader::allowedLocalFile(const QUrl &url) const
{
    if (!m_localFolder || !url.isValid() || !url.isLocalFile() || !url.host().isEmpty())
        return std::nullopt;
    // Both sides are resolved now rather than once: the folder may be made after it is allowed, and a link
    // inside it may be changed to point elsewhere at any time.
    const QString folder = QFileInfo(*m_localFolder).canonicalFilePath();
    const QFileInfo file(url.toLocalFile());
    const QString path = file.canonicalFilePath();
    if (folder.isEmpty() || path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    if (!path.startsWith(folder + u'/'))
        return std::nullopt;
    return path;
}

bool ImageLoader::mayLoad(const QUrl &url) const
{
    return isFetchable(url) || allowedLocalFile(url).has_value();
}

bool ImageLoader::isFetchable(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"https" || scheme == u"http") && !url.host().isEmpty();
}

std::shared_ptr<PendingImage> ImageLoader::start(const QUrl &url)
{
    std::shared_ptr<PendingImage> entry = m_pending.value(url);
    if (entry)
        return entry;
    entry = std::make_shared<PendingImage>();
    m_pending.insert(url, entry);
    // Runs to its end even when nobody waits any more: its picture still fills the cache.
    download(this, m_network, url, entry);
    return entry;
}

QCoro::Task<> ImageLoader::download(QPointer<ImageLoader> self,
                                    std::shared_ptr<QNetworkAccessManager> network, QUrl url,
                                    std::shared_ptr<PendingImage> entry)
{
    QImage picture;
    if (url.isLocalFile()) {
        // The path is the resolved one, so what is read is what was checked.
        const std::optional<QString> path = self ? self->allowedLocalFile(url) : std::nullopt;
        if (path)
            picture = co_await readLocal(*path);
        // The folder may have been withdrawn while the file was read.
        if (self && !self->allowedLocalFile(url))
            picture = QImage();
    } else {
        std::optional<QByteArray> body;
        try {
            body = co_await fetch(self, network, url);
        } catch (...) {
            // A picture that cannot be had is simply not shown.
        }
        if (body)
            picture = QImage::fromData(*body);
    }
    if (self) {
        // A later download of the same address may have taken the place of this one: leave that one be.
        if (self->m_pending.value(url) == entry)
            self->m_pending.remove(url);
        if (!picture.isNull()) {
            self->m_cache.insert(url, picture);
            Q_EMIT self->imageReady(url);
        }
    }
    entry->finish(std::move(picture));
}

QCoro::Task<std::optional<QByteArray>>
ImageLoader::fetch(QPointer<ImageLoader> self, std::shared_ptr<QNetworkAccessManager> network, QUrl url)
{
    QUrl target = std::move(url);
    // Once a redirect has left the site's origin, no later step gets the credentials back.
    bool onSite = true;
    for (int redirects = 0;; ++redirects) {
        QNetworkRequest request(target);
        request.setTransferTimeout(transferTimeoutMs);
        onSite = onSite && self && self->mayReceiveCredentials(target);
        if (onSite)
            request.setRawHeader("Authorization", *self->m_authHeader);
        const std::unique_ptr<QNetworkReply, DeleteLater> reply(network->get(request));
        co_await qCoro(reply.get()).waitForFinished();

        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (status >= 300 && status < 400 && location.isValid()) {
            const QUrl next = target.resolved(location);
            // Never from https down to http, never to anything but a web address, and never in circles.
            const bool downgrade = target.scheme() == u"https" && next.scheme() != u"https";
            if (downgrade || !isFetchable(next) || redirects >= request.maximumRedirectsAllowed())
                co_return std::nullopt;
            target = next;
            continue;
        }
        if (reply->error() != QNetworkReply::NoError || status >= 400)
            co_return std::nullopt;
        co_return reply->readAll();
    }
}

QCoro::Task<QImage> ImageLoader::readLocal(QString path)
{
    // Decoding a full-size screenshot takes longer than a frame: it is done away from the interface.
    const auto promise = std::make_shared<QPromise<QImage>>();
    const QFuture<QImage> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path] {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        promise->addResult(reader.read());
        promise->finish();
    });
    co_return co_await future;
}
