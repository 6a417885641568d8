#pragma once

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class PendingImage;
class QNetworkAccessManager;

// The remote pictures of the connected site (avatars, attachment thumbnails), decoded once and kept for the
// life of the process. Each address is downloaded at most once at a time, whoever asks for it. Many of
// these pictures need the account's credentials, and the addresses come from the server, so the
// "Authorization" header goes only to the site's own origin. Local files are read only from the one folder
// allowed for it (the demo workspace's own files), never from anywhere else. Main thread only.
class ImageLoader : public QObject
{
    Q_OBJECT

public:
    explicit ImageLoader(QObject *parent = nullptr);
    ~ImageLoader() override;

    // The loader every view shares, made on first use.
    static ImageLoader &shared();

    // The picture already decoded for exactly this address; null when there is none. Never downloads.
    QImage cached(const QUrl &url) const;
    // The picture at this address; null when it cannot be had (no network, a time-out, an error status,
    // data that is not a picture, an address that is neither http or https nor a file of the allowed
    // folder). Nothing failed is kept, so the next call tries again.
    QCoro::Task<QImage> image(QUrl url);
    // For painters that cannot wait: starts the download of a picture not yet cached, whose arrival
    // `imageReady` announces.
    void request(const QUrl &url);
    // Whether some picture is still on its way.
    bool isLoading() const { return !m_pending.isEmpty(); }

    // Which origin (the site's scheme, host and port) may receive which "Authorization" header. Absent: no
    // picture gets credentials.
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
    bool mayLoad(const QUrl &url) const;
    std::shared_ptr<PendingImage> start(const QUrl &url);
    static QCoro::Task<> download(QPointer<ImageLoader> self, std::shared_ptr<QNetworkAccessManager> network,
                                  QUrl url, std::shared_ptr<PendingImage> entry);
    static QCoro::Task<std::optional<QByteArray>>
    fetch(QPointer<ImageLoader> self, std::shared_ptr<QNetworkAccessManager> network, QUrl url);
    static QCoro::Task<QImage> readLocal(QString path);

    std::shared_ptr<QNetworkAccessManager> m_network;
    QHash<QUrl, QImage> m_cache;
    QHash<QUrl, std::shared_ptr<PendingImage>> m_pending;
    std::optional<QUrl> m_authOrigin;
    std::optional<QByteArray> m_authHeader;
    std::optional<QString> m_localFolder;
};
