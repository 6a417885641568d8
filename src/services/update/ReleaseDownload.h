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
// unpacked by unzip and its content and identity checked. Holds copies only, so that it outlives whoever
// started it.
struct ReleaseDownload
{
    std::shared_ptr<QNetworkAccessManager> network;
    // The private folder that holds one work folder per build.
    QString workRoot;
    QString publicKey;
    // The longest the server may stay silent during a transfer.
    std::chrono::milliseconds timeout;

    // The work folder of a build whose name has been accepted.
    QString workFolder(const QString &build) const;

    // Returns the path of the verified application folder. Throws Failure: the platform's errors for the
    // network and files, UpdateError for the rest.
    static QCoro::Task<QString> run(ReleaseDownload download, QUrl archive, ReleaseInfo release);

    // Whether a build may name a folder: letters, digits, ".", "_" and "-", at most 64 of them.
    static bool isSafeBuild(const QString &build);
    // Throws for a reply that failed: UpdateError::badResponse for an HTTP status outside 200 to 299 (an
    // answer that is not HTTP has none and passes), else the platform's error.
    static void throwIfFailed(const QNetworkReply &reply, bool timedOut);
};
