#pragma once

#include "services/jira/OriginCookieJar.h"

#include <QCache>
#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class PendingImage;
class QNetworkAccessManager;

// Where a picture is drawn, in device pixels: it is decoded no larger than what fits inside `pixels`
// (Qt::KeepAspectRatio) or what covers it (Qt::KeepAspectRatioByExpanding, for pictures cropped to their
// frame), and never larger than it is. An empty size asks for the picture as it is, within the loader's
// largest side.
struct ImageBound
{
    QSize pixels;
    Qt::AspectRatioMode mode = Qt::KeepAspectRatio;
};

// The remote pictures of the connected site (avatars, attachment thumbnails), decoded away from the interface
// at the size they are drawn and kept, by address, within a budget of memory: the least recently used go
// first. Each address is downloaded at most once at a time, whoever asks for it. Any server may send a
// picture that is small on the wire and huge once decoded, or a body that never ends: a body past
// `maxBodyBytes` is given up, a picture whose header announces more than `maxPixels` is never decoded, and
// one that decodes to more than its header announced is held to the same bounds once decoded. Each picture
// has a deadline for its whole transfer, and a slow one never holds the others back. Many of these pictures
// need the account's credentials, and the addresses come from the server, so the "Authorization" header goes
// only to the site's own origin, and a cookie goes only to the origin that set it; both are forgotten when
// the session changes. Local files are read only from the one folder allowed for it (the demo workspace's own
// files), never from anywhere else. Main thread only.
class ImageLoader : public QObject
{
    Q_OBJECT

public:
    // The longest a picture may take from its request to its last byte, redirections included.
    static constexpr std::chrono::milliseconds defaultDeadline = std::chrono::seconds(60);

    explicit ImageLoader(QObject *parent = nullptr);
    explicit ImageLoader(std::chrono::milliseconds deadline, QObject *parent = nullptr);
    ~ImageLoader() override;

    // The loader every view shares, made on first use.
    static ImageLoader &shared();

    // A body longer than this is no picture worth showing.
    static constexpr qint64 maxBodyBytes = 20 * 1024 * 1024;
    // Pictures whose header announces more pixels than this are refused (about 5790 by 5790).
    static constexpr qint64 maxPixels = 32 * 1024 * 1024;
    // However large the place asked for, no side of a decoded picture exceeds this.
    static constexpr int maxSide = 4096;
    // The decoded pictures kept, in bytes.
    static constexpr qint64 cacheBudget = 96 * 1024 * 1024;

    using Bound = ImageBound;

    // The picture already decoded for exactly this address; null when there is none. Never downloads.
    QImage cached(const QUrl &url) const;
    // The picture at this address, decoded for `bound`; null when it cannot be had (no network, a time-out,
    // an error status, a body or a picture past the bounds, data that is not a picture, an address that is
    // neither http or https nor a file of the allowed folder). Nothing failed is kept, so the next call
    // tries again. A picture cached smaller than `bound` asks for is fetched again.
    QCoro::Task<QImage> image(QUrl url, Bound bound = {});
    // For painters that cannot wait: starts the download of a picture not yet cached for `bound`, whose
    // arrival `imageReady` announces.
    void request(const QUrl &url, Bound bound = {});
    // The bytes the decoded pictures kept take.
    qint64 cachedBytes() const { return m_cache.totalCost(); }
    // Whether some picture is still on its way.
    bool isLoading() const { return !m_pending.isEmpty(); }

    // Which origin (the site's scheme, host and port) may receive which "Authorization" header. Absent: no
    // picture gets credentials. A new session (a sign-in, the demo, a sign-out): the cookies that sites set
    // on pictures of the last one are forgotten, those still arriving included.
    void authorize(std::optional<QUrl> origin, std::optional<QString> header);
    // Whether a request to this address may carry the site's credentials: an https address, or an http
    // one on this machine, whose scheme, host and port are the site's.
    bool mayReceiveCredentials(const QUrl &url) const;

    // The one folder whose files may be read as pictures (absent: none). Pictures read from the folder
    // allowed before are dropped from the cache, so none outlives the session that allowed it.
    void allowLocalFolder(std::optional<QString> folder);
    // The file a "file:" address names, with every link and ".." resolved, when it is a regular file
    // inside the allowed folder; absent otherwise.
    std::optional<QString> allowedLocalFile(const QUrl &url) const;

    // Only web addresses are ever fetched: a server could name a local file or anything else.
    static bool isFetchable(const QUrl &url);

Q_SIGNALS:
    // A picture arrived in the cache: views that painted without it repaint.
    void imageReady(const QUrl &url);

private:
    // A decoded picture and the size it has at full scale.
    struct Decoded
    {
        QImage image;
        QSize natural;
    };

    // Qt's HTTP layer opens at most six connections at once to one host for one manager and queues every
    // other request behind them, however slowly they move. Pictures go out through lanes, each a manager
    // holding at most that many pictures at once, so that a new picture always finds a connection of its own.
    struct Lane
    {
        std::shared_ptr<QNetworkAccessManager> network;
        int pictures = 0;
    };
    static constexpr int picturesPerLane = 6;

    bool mayLoad(const QUrl &url) const;
    bool isCachedFor(const QUrl &url, const Bound &bound) const;
    // Whether a picture of this size may be decoded at all.
    static bool withinBound(QSize size);
    // The size a picture of the natural size is decoded at for `bound`.
    static QSize decodedSize(QSize natural, const Bound &bound);
    std::shared_ptr<PendingImage> start(const QUrl &url, const Bound &bound);
    // The manager of a lane with room for one more picture, a new lane when none has any; the picture takes
    // its place there until it leaves.
    std::shared_ptr<QNetworkAccessManager> enterLane();
    void leaveLane(const std::shared_ptr<QNetworkAccessManager> &network);
    static QCoro::Task<> download(QPointer<ImageLoader> self, std::shared_ptr<QThreadPool> decoders, QUrl url,
                                  Bound bound, std::shared_ptr<PendingImage> entry);
    static QCoro::Task<std::optional<QByteArray>> fetch(QPointer<ImageLoader> self,
                                                        std::shared_ptr<QNetworkAccessManager> network,
                                                        QUrl url, std::chrono::milliseconds deadline);
    static QCoro::Task<Decoded> decode(std::shared_ptr<QThreadPool> decoders,
                                       std::variant<QByteArray, QString> source, Bound bound);

    std::chrono::milliseconds m_deadline;
    // The lanes of this session, and the cookies they share.
    std::vector<Lane> m_lanes;
    std::shared_ptr<OriginCookieJar::Origins> m_cookies;
    // Decoding a large picture takes longer than a frame; two at a time bound the memory they take meanwhile.
    std::shared_ptr<QThreadPool> m_decoders;
    // Each picture costs its bytes; looking one up makes it the most recently used.
    QCache<QUrl, Decoded> m_cache;
    QHash<QUrl, std::shared_ptr<PendingImage>> m_pending;
    std::optional<QUrl> m_authOrigin;
    std::optional<QByteArray> m_authHeader;
    std::optional<QString> m_localFolder;
};
