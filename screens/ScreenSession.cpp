/*
 * Sets up an application store and an updater that keep their files in the session's folder and
 * read a clock that stands still, then drives them into the states to be drawn. The constructor
 * wires both from the same defaults. After it, signOut() or startDemo() brings up the store, while
 * announceRelease() and failCheck() steer the updater by pointing its feed at a local path. These
 * calls block, running the event loop until the work ends or, in settle(), a time limit passes.
 */
#include "ScreenSession.h"

#include "services/demo/DemoService.h"
#include "services/jira/CredentialsStore.h"
#include "views/components/ImageLoader.h"
#include "views/theme/Appearance.h"
#include "views/theme/Theme.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTimeZone>

namespace {

// Paris is still on winter time on this date, so toUTC() gives 08:30 on 20 March.
const QDateTime fixedNow(QDate(2025, 3, 20), QTime(9, 30), QTimeZone("Europe/Paris"));

} // namespace

// m_defaults takes its path from m_folder, so m_folder has to be declared before it in the class:
// members are initialised in declaration order.
ScreenSession::ScreenSession(AppearanceMode appearance)
    : m_defaults(m_folder.filePath(QStringLiteral("Kestrelux.ini")))
{
    StoreEnvironment environment;
    environment.defaults = m_defaults;
    environment.credentials = std::make_shared<CredentialsStore>(m_defaults, m_keychain);
    const QString files = m_folder.filePath(QStringLiteral("demo"));
    environment.makeDemoBackend = [files]() -> std::shared_ptr<IssueService> {
        DemoService::Environment demo;
        demo.calendar = UserCalendar{[] { return fixedNow.toUTC(); },
                                     QLocale(QLocale::French, QLocale::France), QTimeZone("Europe/Paris")};
        demo.delay = [] { return std::chrono::milliseconds(0); };
        demo.folder = files;
        return DemoService::make(demo);
    };
    environment.copyText = [](const QString &) {};
    environment.openUrl = [](const QUrl &) { return true; };
    environment.now = [] { return fixedNow.toUTC(); };
    // Sleeps take real time although now() never advances, so a loop waiting for now() to reach a
    // later moment would not end.
    environment.sleep = [](std::chrono::milliseconds duration) { return QCoro::sleepFor(duration); };
    environment.isApplicationActive = [] { return false; };
    // The lambda's copy of the pointer keeps this object alive after the constructor returns.
    const auto look = std::make_shared<Appearance>();
    environment.applyAppearance = [look](AppearanceMode mode) { look->apply(mode); };
    environment.publishAccent = Theme::publishAccent;
    environment.allowLocalImages = [](std::optional<QString> folder) {
        ImageLoader::shared().allowLocalFolder(std::move(folder));
    };
    m_store = std::make_unique<AppStore>(environment);
    m_store->setAppearance(appearance);

    UpdaterConfiguration updates;
    updates.version = QStringLiteral("1.4");
    updates.build = QStringLiteral("140");
    updates.workRoot = m_folder.filePath(QStringLiteral("updates"));
    // A released copy: installed in a folder of its own and built with a publisher's key (one that signs
    // nothing here), so that it shows what a copy that updates itself shows.
    updates.bundlePath = m_folder.filePath(QStringLiteral("Kestrelux.app"));
    updates.publicKey = QStringLiteral("RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3");
    updates.settings = m_defaults;
    updates.network = std::make_shared<QNetworkAccessManager>();
    updates.clock = [] { return fixedNow.toUTC(); };
    updates.quit = [] {};
    m_updater = std::make_unique<Updater>(std::move(updates));
    m_updater->setAutomaticChecks(false);
}

void ScreenSession::announceRelease(const QString &notes)
{
    const QString feed = m_folder.filePath(QStringLiteral("latest.json"));
    QFile file(feed);
    // Version 1.5, build 150, is above the 1.4 and 140 given to the updater in the constructor, so
    // the feed describes a newer release.
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("version"), QStringLiteral("1.5")},
                                             {QStringLiteral("build"), QStringLiteral("150")},
                                             {QStringLiteral("url"), QStringLiteral("Kestrelux-1.5.zip")},
                                             {QStringLiteral("sha256"), QString(64, u'0')},
                                             {QStringLiteral("notes"), notes}})
                       .toJson());
    // Closing flushes the buffered JSON to disk before the updater reads it.
    file.close();
    // Set ahead of the check, since no archive is written beside the feed for a download to fetch.
    m_updater->setAutomaticDownloads(false);
    m_updater->setCustomFeed(QUrl::fromLocalFile(feed).toString());
    QCoro::waitFor(m_updater->check(false));
}

void ScreenSession::failCheck()
{
    // Nothing here creates this file, so the check has no feed to read.
    m_updater->setCustomFeed(
        QUrl::fromLocalFile(m_folder.filePath(QStringLiteral("absent.json"))).toString());
    QCoro::waitFor(m_updater->check(true));
}

ScreenSession::~ScreenSession() = default;

void ScreenSession::signOut()
{
    m_store->bootstrap();
    settle();
}

void ScreenSession::startDemo()
{
    m_store->bootstrap();
    // Lets the tasks begun by bootstrap() finish before the demo starts.
    settle();
    // The demo's first load is part of starting it: the screen is drawn once its issues are in, never
    // while they still arrive (which would refill a list a screen has just emptied).
    QCoro::waitFor(m_store->startDemo());
    settle();
}

void ScreenSession::settle()
{
    // Gives up after 10 seconds and returns normally, so a caller cannot tell a timeout from a
    // settled store.
    const QDeadlineTimer deadline(10'000);
    while (m_store->runningTasks() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Runs even when no task was pending, to deliver events still queued, such as those posted by
    // the last task.
    QCoreApplication::processEvents();
}
