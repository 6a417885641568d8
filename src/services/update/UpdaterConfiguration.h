#pragma once

#include "platform/FolderSwap.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// Everything the updater takes from the process it runs in, so that tests can give it their own.
struct UpdaterConfiguration
{
    // The running application, as its Info.json says ("dev" and "0" when it says nothing).
    QString version = QStringLiteral("dev");
    QString build = QStringLiteral("0");
    // The feed the application was built with, untrimmed.
    std::optional<QString> bundledFeed;
    // The install folder that an update replaces; none when the program does not run from one, and then it
    // never installs anything.
    std::optional<QString> bundlePath;
    // The publisher's public key that every downloaded archive must be signed with; without one, no update
    // installs.
    QString publicKey;
    // The private folder of this user where downloads are unpacked.
    QString workRoot;
    // The program that swaps the new folder in for the installed one, shipped beside the executable.
    QString exchangeTool;
    // Whose permissions decide whether the installed folder can be replaced.
    FolderSwap::Identity identity = FolderSwap::Identity::ofThisProcess();
    UserDefaults settings;
    std::shared_ptr<QNetworkAccessManager> network;
    // Now.
    std::function<QDateTime()> clock;
    // Ends the application once the installer runs.
    std::function<void()> quit;
    // Makes the application hold an exclusive lock on the file until it ends, without waiting; the installer
    // waits for that lock before it touches the installed folder. Throws PlatformError when it cannot.
    std::function<void(const QString &lockFile)> holdUntilExit;

    // The longest the feed may stay silent.
    std::chrono::milliseconds feedTimeout = std::chrono::seconds(20);
    // The longest the server may stay silent while a release downloads.
    std::chrono::milliseconds downloadTimeout = std::chrono::seconds(60);
    // The most bytes a release's archive may have, whatever the feed announces, and its content once
    // unpacked: an application of a few hundred megabytes at most.
    qint64 largestArchive = qint64(1) << 30;
    // The most entries a release's archive may hold: an application with its libraries and plugins holds a
    // few tens of thousands of files at most.
    qint64 mostArchiveEntries = 50'000;
    // From start() to the first automatic check.
    std::chrono::milliseconds launchDelay = std::chrono::seconds(6);
    // Between two automatic checks.
    std::chrono::milliseconds checkInterval = std::chrono::hours(4);

    // This process: its Info.json, the key it was built with, the user's preferences and folders.
    static UpdaterConfiguration forThisProcess();
    // The work root of this process's user.
    static QString workRootOfThisProcess();
};
