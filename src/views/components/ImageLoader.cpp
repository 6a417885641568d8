#include "views/components/ImageLoader.h"

#include "platform/SystemProxy.h"
#include "services/DeleteLater.h"
#include "services/jira/Exchange.h"
#include "views/components/PendingImage.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>

namespace {

bool isLoopback(const QString &host)
{
    return host == u"localhost" || QHostAddress(host).isLoopback();
}

} // namespace

ImageLoader::ImageLoader(QObject *parent)
    : ImageLoader(defaultDeadline, parent)
{
}

ImageLoader::ImageLoader(std::chrono::milliseconds deadline, QObject *parent)
    : QObject(parent)
    , m_deadline(deadline)
    , m_cookies(std::make_shared<OriginCookieJar::Origins>())
    , m_decoders(std::make_shared<QThreadPool>())
    , m_cache(cacheBudget)
{
    m_decoders->setMaxThreadCount(2);
}

ImageLoader::~ImageLoader() = default;

ImageLoader &ImageLoader::shared()
{
    static ImageLoader *const loader = new ImageLoader;
    return *loader;
}

QImage ImageLoader::cached(const QUrl &url) const
{
    const Decoded *found = m_cache.object(url);
    return found ? found->image : QImage();
}

QCoro::Task<QImage> ImageLoader::image(QUrl url, Bound bound)
{
    if (isCachedFor(url, bound))
        co_return cached(url);
    if (!mayLoad(url))
        co_return QImage();
    // The entry, not this loader, carries the result: the loader's state may change while this waits.
    const std::shared_ptr<PendingImage> entry = start(url, bound);
    if (!entry->isDone())
        co_await qCoro(entry.get(), &PendingImage::finished);
    co_return entry->image();
}

void ImageLoader::request(const QUrl &url, Bound bound)
{
    if (isCachedFor(url, bound) || !mayLoad(url))
        return;
    start(url, bound);
}

bool ImageLoader::isCachedFor(const QUrl &url, const Bound &bound) const
{
    const Decoded *found = m_cache.object(url);
    if (!found)
        return false;
    // One pixel of rounding either way is the same picture.
    const QSize wanted = decodedSize(found->natural, bound);
    return found->image.width() + 1 >= wanted.width() && found->image.height() + 1 >= wanted.height();
}

bool ImageLoader::withinBound(QSize size)
{
    return size.isValid() && qint64(size.width()) * size.height() <= maxPixels;
}

QSize ImageLoader::decodedSize(QSize natural, const Bound &bound)
{
    QSize size = natural;
    if (!bound.pixels.isEmpty()) {
        const QSize scaled = natural.scaled(bound.pixels, bound.mode);
        if (scaled.width() < natural.width())
            size = scaled;
    }
    if (size.width() > maxSide || size.height() > maxSide)
        size = size.scaled(maxSide, maxSide, Qt::KeepAspectRatio);
    return size.expandedTo(QSize(1, 1));
}

void ImageLoader::authorize(std::optional<QUrl> origin, std::optional<QString> header)
{
    m_authOrigin = std::move(origin);
    m_authHeader = header ? std::optional<QByteArray>(header->toUtf8()) : std::nullopt;
    // The pictures still on their way keep their lanes, and what they are given goes with them.
    m_lanes.clear();
    m_cookies = std::make_shared<OriginCookieJar::Origins>();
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
    for (const QUrl &url : m_cache.keys()) {
        if (url.isLocalFile())
            m_cache.remove(url);
    }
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

std::shared_ptr<PendingImage> ImageLoader::start(const QUrl &url, const Bound &bound)
{
    std::shared_ptr<PendingImage> entry = m_pending.value(url);
    if (entry)
        return entry;
    entry = std::make_shared<PendingImage>();
    m_pending.insert(url, entry);
    // Runs to its end even when nobody waits any more: its picture still fills the cache.
    download(this, m_decoders, url, bound, entry);
    return entry;
}

std::shared_ptr<QNetworkAccessManager> ImageLoader::enterLane()
{
    for (Lane &lane : m_lanes) {
        if (lane.pictures < picturesPerLane) {
            ++lane.pictures;
            return lane.network;
        }
    }
    Lane lane{std::shared_ptr<QNetworkAccessManager>(new QNetworkAccessManager, DeleteLater()), 1};
    // Redirects are followed by hand, so that the header never follows one off the site's origin.
    lane.network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    lane.network->setCookieJar(new OriginCookieJar(m_cookies));
    lane.network->setProxyFactory(new SystemProxy);
    m_lanes.push_back(lane);
    return lane.network;
}

void ImageLoader::leaveLane(const std::shared_ptr<QNetworkAccessManager> &network)
{
    const auto lane = std::find_if(m_lanes.begin(), m_lanes.end(),
                                   [&network](const Lane &each) { return each.network == network; });
    // A lane of a session that has ended is gone already.
    if (lane == m_lanes.end())
        return;
    --lane->pictures;
    // The first lane stays, with its connections to the sites for the next pictures; the others go once
    // empty.
    if (lane->pictures == 0 && lane != m_lanes.begin())
        m_lanes.erase(lane);
}

QCoro::Task<> ImageLoader::download(QPointer<ImageLoader> self, std::shared_ptr<QThreadPool> decoders,
                                    QUrl url, Bound bound, std::shared_ptr<PendingImage> entry)
{
    Decoded picture;
    if (url.isLocalFile()) {
        // The path is the resolved one, so what is read is what was checked.
        const std::optional<QString> path = self ? self->allowedLocalFile(url) : std::nullopt;
        if (path)
            picture = co_await decode(decoders, *path, bound);
        // The folder may have been withdrawn while the file was read.
        if (self && !self->allowedLocalFile(url))
            picture = Decoded();
    } else {
        std::optional<QByteArray> body;
        if (self) {
            const std::shared_ptr<QNetworkAccessManager> network = self->enterLane();
            try {
                body = co_await fetch(self, network, url, self->m_deadline);
            } catch (...) {
                // A picture that cannot be had is simply not shown.
            }
            if (self)
                self->leaveLane(network);
        }
        if (body)
            picture = co_await decode(decoders, std::move(*body), bound);
    }
    if (self) {
        // A later download of the same address may have taken the place of this one: leave that one be.
        if (self->m_pending.value(url) == entry)
            self->m_pending.remove(url);
        if (!picture.image.isNull()) {
            const qsizetype bytes = picture.image.sizeInBytes();
            // A picture the budget refuses is not handed to the views either: each would keep its own.
            if (self->m_cache.insert(url, new Decoded(picture), bytes))
                Q_EMIT self->imageReady(url);
            else
                picture = Decoded();
        }
    }
    entry->finish(std::move(picture.image));
}

QCoro::Task<std::optional<QByteArray>> ImageLoader::fetch(QPointer<ImageLoader> self,
                                                          std::shared_ptr<QNetworkAccessManager> network,
                                                          QUrl url, std::chrono::milliseconds deadline)
{
    QUrl target = std::move(url);
    // One deadline for the whole transfer: a server that sends a byte now and then would keep a picture
    // going for ever under a limit on silence alone.
    const QDeadlineTimer end(deadline);
    // Once a redirect has left the site's origin, no later step gets the credentials back.
    bool onSite = true;
    for (int redirects = 0;; ++redirects) {
        QNetworkRequest request(target);
        onSite = onSite && self && self->mayReceiveCredentials(target);
        if (onSite)
            request.setRawHeader("Authorization", *self->m_authHeader);
        // A proxy configuration that cannot be read in time fails the picture like any other failure.
        co_await SystemProxy::prepare(
            *network, target,
            std::chrono::duration_cast<std::chrono::milliseconds>(end.remainingTimeAsDuration()));
        const std::unique_ptr<QNetworkReply, DeleteLater> reply(network->get(request));
        QTimer::singleShot(
            std::chrono::duration_cast<std::chrono::milliseconds>(end.remainingTimeAsDuration()), reply.get(),
            &QNetworkReply::abort);
        // A body announced or grown past the bound is given up at once: the reply would keep all of it.
        const auto tooLong = std::make_shared<bool>(false);
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                         [tooLong, received = reply.get()](qint64 bytes, qint64 total) {
                             if (bytes > maxBodyBytes || total > maxBodyBytes) {
                                 *tooLong = true;
                                 received->abort();
                             }
                         });
        co_await qCoro(reply.get()).waitForFinished();
        if (*tooLong)
            co_return std::nullopt;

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

QCoro::Task<ImageLoader::Decoded> ImageLoader::decode(std::shared_ptr<QThreadPool> decoders,
                                                      std::variant<QByteArray, QString> source, Bound bound)
{
    const auto promise = std::make_shared<QPromise<Decoded>>();
    const QFuture<Decoded> future = promise->future();
    promise->start();
    decoders->start([promise, source = std::move(source), bound] {
        QBuffer buffer;
        QImageReader reader;
        if (const QString *path = std::get_if<QString>(&source)) {
            reader.setFileName(*path);
            // A photo taken sideways is shown the way it was held, as the system's viewers do.
            reader.setAutoTransform(true);
        } else {
            buffer.setData(std::get<QByteArray>(source));
            buffer.open(QIODevice::ReadOnly);
            reader.setDevice(&buffer);
        }
        // Only the header is read here: a picture announcing too many pixels is never decoded.
        const QSize natural = reader.size();
        Decoded decoded;
        if (withinBound(natural)) {
            const QSize size = decodedSize(natural, bound);
            if (size != natural)
                reader.setScaledSize(size);
            decoded = Decoded{reader.read(), natural};
            // A header may lie: a GIF announcing 1 × 1 can decode to 5700 × 5700. What was decoded is held to
            // the same bounds as what was announced.
            const QSize real = decoded.image.size();
            if (!decoded.image.isNull() && real != size) {
                if (!withinBound(real)) {
                    decoded = Decoded();
                } else {
                    const QSize fitted = decodedSize(real, bound);
                    if (fitted != real)
                        decoded.image =
                            decoded.image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                    decoded.natural = real;
                }
            }
        }
        promise->addResult(std::move(decoded));
        promise->finish();
    });
    co_return co_await future;
}
