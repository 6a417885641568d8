#pragma once

#include "services/update/ReleaseInfo.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// One release taken from the network to a verified application folder on disk: the archive streamed to the
// private work folder of its build, its SHA-256 checked against the feed, the publisher's signature (the
// archive's address followed by ".minisig") checked against the public key before anything is unpacked, then
// unpacked by unzip and its content and identity checked. The transfer stops as soon as the archive passes
// the size the feed announced (or the largest size allowed), and whatever a refused download wrote is
// removed: what stays in the work folder is the verified application folder alone. Holds copies only, so that
// it outlives whoever started it.
struct ReleaseDownload
{
    std::shared_ptr<QNetworkAccessManager> network;
    // The private folder that holds one work folder per build.
    QString workRoot;
    QString publicKey;
    // The longest the server may stay silent during a transfer.
    std::chrono::milliseconds timeout;
    // The most bytes an archive may have when the feed announces no size (or a larger one), and its content
    // once unpacked.
    qint64 largestArchive;
    // The most entries an archive may hold.
    qint64 mostEntries;

    // The work folder of a build whose name has been accepted.
    QString workFolder(const QString &build) const;

    // Returns the path of the verified application folder. Throws Failure: the platform's errors for the
    // network and files, UpdateError for the rest.
    static QCoro::Task<QString> run(ReleaseDownload download, QUrl archive, ReleaseInfo release);

    // The lock file in the work root that the application holds until it ends once an installer waits for it.
    static QString installLock(const QString &workRoot);
    // The lock file in the work root that an installer holds from its start until the copy it starts answers
    // later starts.
    static QString relaunchLock(const QString &workRoot);
    // Removes what earlier downloads left in the work root, verified or refused: the entries the updater
    // names, nothing else (the lock files stay), and nothing when the root is not a folder of this user's
    // own. Blocks: for a worker thread.
    static void removeAll(const QString &workRoot);
    // The path is a folder of this user's, not a link to one.
    static bool isOwnFolder(const QString &path);
    // Removes a file, a link (not what it leads to) or a folder with everything in it, on a worker thread.
    static QCoro::Task<bool> removeInBackground(QString path);

    // Whether a build may name a folder: letters, digits, ".", "_" and "-", at most 64 of them.
    static bool isSafeBuild(const QString &build);
    // Throws for a reply that failed: UpdateError::badResponse for an HTTP status outside 200 to 299 (an
    // answer that is not HTTP has none and passes), else the platform's error.
    static void throwIfFailed(const QNetworkReply &reply, bool timedOut);

private:
    // run() but for the removal of what a refused download left.
    static QCoro::Task<QString> prepare(ReleaseDownload download, QUrl archive, ReleaseInfo release);
};
