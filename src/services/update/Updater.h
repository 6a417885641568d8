#pragma once

#include "services/update/ReleaseInfo.h"
#include "services/update/UpdateAlert.h"
#include "services/update/UpdaterConfiguration.h"
#include "services/update/UpdaterState.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVersionNumber>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

// Keeps the application current from its release feed: one JSON record describing the latest release. The
// application makes one per process and hands it to the views that show it; it lives on the main thread.
//
// What is here: the preferences ("updates.*"), the feed address, the launch sequence (the running build
// recorded, the notes of a fresh update shown once, an automatic check shortly after launch and then every
// few hours while automatic checks are on), the check with the menu's alerts, the download that turns a
// release into a verified application folder, and the installation that swaps it in and starts it.
class Updater : public QObject
{
    Q_OBJECT

public:
    explicit Updater(UpdaterConfiguration configuration, QObject *parent = nullptr);

    const UpdaterState &state() const { return m_state; }
    // When the feed was last read successfully.
    const std::optional<QDateTime> &lastCheck() const { return m_lastCheck; }
    // The last application folder a download verified; meaningful while the state is `ready`.
    const std::optional<QString> &preparedApp() const { return m_preparedApp; }
    // The release whose notes are shown once after an update; the view that shows them clears it.
    const std::optional<ReleaseInfo> &whatsNew() const { return m_whatsNew; }
    void setWhatsNew(std::optional<ReleaseInfo> release);

    // The preferences. Each assignment is written at once, even of the value already held.
    bool automaticChecks() const { return m_automaticChecks; }
    // Also restarts the automatic checks' period, or stops them.
    void setAutomaticChecks(bool on);
    bool automaticDownloads() const { return m_automaticDownloads; }
    void setAutomaticDownloads(bool on);
    // As typed; written trimmed.
    const QString &customFeed() const { return m_customFeed; }
    void setCustomFeed(QString feed);

    // Why this copy can never replace itself and is updated by hand: it runs from no install folder (its
    // build tree), or it was built without the publisher's key, which every update must be signed with. None
    // for a copy that updates itself; such a copy never checks on its own.
    enum class ByHand
    {
        noInstallFolder,
        noPublicKey,
    };
    std::optional<ByHand> updatedByHand() const;

    const QString &currentVersion() const { return m_configuration.version; }
    const QString &currentBuild() const { return m_configuration.build; }
    // The feed the application was built with, trimmed; none when it has none or a blank one.
    std::optional<QString> bundledFeed() const;
    // The feed in force: the custom one when it is not blank, else the built-in one; none when that is
    // empty or is no address with a scheme.
    std::optional<QUrl> feedURL() const;
    // The time left before the next automatic check; none while automatic checks are off.
    std::optional<std::chrono::milliseconds> untilNextCheck() const;

    // Where the menu's alerts are shown; without it, a check from the menu shows nothing.
    void setAlerts(UpdateAlerts *alerts) { m_alerts = alerts; }

    // At launch, once: notices a fresh update, arms the automatic checks and checks once after a short
    // delay if automatic checks are still on then.
    void start();
    // Records the running build; after a change of build, shows the notes kept for exactly this build.
    void detectFreshInstall();
    // Arms a new period of automatic checks while they are on; stops them otherwise.
    void scheduleChecks();

    // Reads the feed and moves the state. Never fails: a failure becomes `failed` when the user asked, and
    // `idle` otherwise. Does nothing while a check, a download or an installation runs, nor when an
    // automatic check finds a release ready to install.
    QCoro::Task<> check(bool userInitiated);
    // A check the user asked for from the menu, answered by an alert.
    QCoro::Task<> checkFromMenu();
    // Downloads, verifies and unpacks the release, and ends `ready` with preparedApp() set, or `failed`.
    // Never fails. Does nothing while a download or an installation runs.
    QCoro::Task<> download(ReleaseInfo release);
    // Swaps the prepared application folder in for the installed one and starts it: the folder is staged
    // beside the installed one, the release kept as the notes to show after the update, the installer
    // started, and the application ended. Never fails: a failure becomes `failed`. Does nothing unless the
    // state is `ready` with a prepared folder.
    QCoro::Task<> installAndRelaunch();

    // The alert that answers a menu check ending in that state; none for the states that call for none.
    std::optional<UpdateAlert> menuAlert(const UpdaterState &state) const;

    // Builds decide when both are integers and differ; otherwise versions do, with numbers in them compared
    // as numbers (1.10 is above 1.9).
    bool isNewer(const ReleaseInfo &release) const;
    // The release's minimum version of the platform below the program, which on this desktop is Qt: its
    // major and minor numbers, the integer pieces of the dotted text in order (others dropped, missing
    // ones 0).
    static QVersionNumber minimumVersion(const QString &text);
    // Whether the running Qt is at least that version.
    static bool systemSatisfies(const QString &minimum);
    // Release notes as plain text for tool tips and alerts: inline Markdown marks dropped (a link keeps its
    // text), lines and block markers kept, at most 600 characters: longer notes are cut after a whole word
    // and end with an ellipsis. None when there are no notes or only blanks.
    static std::optional<QString> plainNotes(const std::optional<QString> &notes);
    // Release notes as the updater keeps them: at most a few thousand characters, cut after a whole line, an
    // ellipsis on a line of its own saying that more was left out.
    static std::optional<QString> boundedNotes(const std::optional<QString> &notes);

Q_SIGNALS:
    void stateChanged();
    // The installer is at work and the application is about to quit for it to start the new copy: what the
    // user is writing must be kept now, to come back in the new copy.
    void relaunching();
    void lastCheckChanged();
    void whatsNewChanged();
    void automaticChecksChanged();
    void automaticDownloadsChanged();
    void customFeedChanged();

private:
    void setState(UpdaterState state);
    void setLastCheck(QDateTime moment);
    // A check whose end nobody waits for: the timer's and the launch's.
    void checkAutomatically();
    // At launch: the notes kept for a newer release than the running one mean that its installation, after
    // the application had ended, did not happen. Said once, in the state and by an alert.
    void reportUnfinishedInstall();
    QCoro::Task<> showAlert(UpdateAlert alert);
    // The release whose notes were kept when its installation started; none when none could be read.
    std::optional<ReleaseInfo> pendingRelease() const;
    // The lock file the application holds until it ends once an installer waits for it.
    QString installLock() const;
    // At launch, off the window's thread: what an interrupted installation left beside the installed folder,
    // and what earlier downloads left in the work root.
    void tidyUp();
    // What an interrupted installation left beside the installed folder, off the window's thread.
    QCoro::Task<> removeLeftovers();
    // Whether something keeps the installed folder from being replaced, the updater then failed with why, or
    // the updater went while it looked: either way the step ends. Nothing stops a program run from no install
    // folder.
    QCoro::Task<bool> stoppedByPlace();
    // download(), checking first what would keep the release from installing unless the caller has.
    QCoro::Task<> fetch(ReleaseInfo release, bool checkPlace);

    UpdaterConfiguration m_configuration;
    UpdaterState m_state;
    std::optional<QDateTime> m_lastCheck;
    std::optional<QString> m_preparedApp;
    std::optional<ReleaseInfo> m_whatsNew;
    bool m_automaticChecks = true;
    bool m_automaticDownloads = true;
    QString m_customFeed;
    QTimer m_checkTimer;
    // The launch's tidying; downloads wait for it.
    QFuture<void> m_tidied;
    UpdateAlerts *m_alerts = nullptr;
};
