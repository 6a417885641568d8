#pragma once

#include "platform/UserDefaults.h"

#include <QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CredentialsStore;
class IssueService;
struct JiraCredentials;
enum class AccentChoice;
enum class AppearanceMode;

// Everything the store reaches outside its own memory, handed in when it is made: the application wires the
// desktop's own parts, the tests wire fakes, and the store runs the same either way.
struct StoreEnvironment
{
    // Where the preferences are read and written.
    UserDefaults defaults;
    // The saved site, e-mail and token.
    std::shared_ptr<CredentialsStore> credentials;
    // A new REST client for an account, and a new demo workspace.
    std::function<std::shared_ptr<IssueService>(const JiraCredentials &)> makeRestBackend;
    std::function<std::shared_ptr<IssueService>()> makeDemoBackend;

    // Plain text onto the clipboard.
    std::function<void(const QString &)> copyText;
    // An address handed to the user's default application (the web browser, a file's viewer); false when the
    // desktop has no application for it.
    std::function<bool(const QUrl &)> openUrl;
    // What the clipboard holds for a paste into an issue: the addresses of copied files, and a copied picture
    // (a null image when there is none).
    std::function<QList<QUrl>()> pastedFiles;
    std::function<QImage()> pastedImage;
    // Shows a local file selected in the desktop's file manager.
    std::function<void(const QString &path)> revealFile;

    std::function<QDateTime()> now;
    // A pause that keeps counting while the machine runs; it may end early, never late.
    std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep;
    // The application has the desktop's focus (the periodic refresh runs only then).
    std::function<bool()> isApplicationActive;

    // Restyles the whole application for an appearance preference.
    std::function<void(AppearanceMode)> applyAppearance;
    // Tells the theme which accent colour every view draws with.
    std::function<void(AccentChoice)> publishAccent;
    // Tells the image loader which origin (scheme, host and port of the site) may receive which
    // "Authorization" header (none: no origin).
    std::function<void(std::optional<QUrl> origin, std::optional<QString> header)> authorizeImages;
    // Tells the image loader the one folder of this machine whose pictures it may read (none: no folder).
    std::function<void(std::optional<QString> folder)> allowLocalImages;

    // The folder in the program's own data where what could not reach a site when the program or a session
    // ended is kept for the next start; empty keeps nothing.
    QString unsentFolder;

    // The running desktop session's parts: clipboard, browser, clocks, application state and palettes. The
    // caller adds the preferences, credentials, backends, theme and image loader. Made once the application
    // object exists, whose palette "system" gives back.
    static StoreEnvironment desktop();
};
