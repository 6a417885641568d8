/*
 * Signs an Application in to a FakeTracker and brings it to its end in a chosen way. start() fills
 * the tracker with one issue and its transition, keeps the time limits, then hands over to
 * startAgain(), which also serves for a further launch against a given site. When either returns
 * true the store is idle and ready; askToEnd() then sets off the ending, and runUntilTheEnd()
 * turns the event loop until it is left.
 */
#include "support/ApplicationOnSite.h"

#include "app/MainWindow.h"
#include "services/update/UpdaterConfiguration.h"
#include "support/UpdaterFixture.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QTimer>

#include <csignal>

#include <unistd.h>

void ApplicationOnSite::fillSite(FakeTracker &tracker)
{
    TrackerState &state = tracker.state();
    state.myself = FakeTracker::userRecord(QStringLiteral("acc-1"), QStringLiteral("Anne Martin"));
    state.projects = FakeTracker::projectRecords(0, 1);
    state.issues = {FakeTracker::issueRecord(key, firstTitle)};
    const QJsonObject done{
        {QStringLiteral("id"), QStringLiteral("5")},
        {QStringLiteral("name"), QStringLiteral("Done")},
        {QStringLiteral("statusCategory"), QJsonObject{{QStringLiteral("key"), QStringLiteral("done")}}}};
    state.transitions.insert(key, QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("t5")},
                                                         {QStringLiteral("name"), QStringLiteral("Done")},
                                                         {QStringLiteral("to"), done}}});
}

bool ApplicationOnSite::start(std::optional<JiraClient::Timeouts> clientTimeouts,
                              std::chrono::milliseconds endBound)
{
    if (!tracker.start())
        return false;
    fillSite(tracker);
    m_timeouts = clientTimeouts;
    m_longestEnd = endBound;
    return startAgain(tracker, QStringLiteral("anne@acme.fr"));
}

bool ApplicationOnSite::startAgain(FakeTracker &site, const QString &email)
{
    // The previous application and its deferred deletions must be over before a new one is given
    // the same unsent folder.
    application.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_harnesses.push_back(std::make_unique<StoreHarness>());
    StoreEnvironment environment = m_harnesses.back()->environment();
    // The time limits are copied into the function, so it does not depend on the member later.
    // With none set, the client keeps its own defaults.
    environment.makeRestBackend =
        [timeouts = m_timeouts](const JiraCredentials &account) -> std::shared_ptr<IssueService> {
        return timeouts ? std::make_shared<JiraClient>(account, *timeouts)
                        : std::make_shared<JiraClient>(account);
    };
    environment.unsentFolder = unsentFolder();
    application =
        std::make_unique<Application>(environment, updaterTestConfiguration(m_folder.path()), m_longestEnd);
    application->start();
    QCoro::waitFor(store().connect(site.site().toString(), email, QStringLiteral("jeton")));
    return StoreHarness::waitUntilIdle(store()) && store().phase() == AppStore::Phase::ready;
}

void ApplicationOnSite::quit()
{
    application->windows().commands().action(AppCommands::MenuEntry::quit)->trigger();
}

// The names are matched exactly, and whatever matches none of them, a misspelt one included, sends
// SIGTERM to this process.
void ApplicationOnSite::askToEnd(const QString &ending)
{
    if (ending == u"quit command") {
        quit();
    } else if (ending == u"last window closed") {
        application->windows().mainWindow()->close();
    } else if (ending == u"sign-out, then quit") {
        store().signOut();
        quit();
    } else if (ending == u"update relaunch") {
        // As the updater does once its installer is at work.
        Q_EMIT application->updater().relaunching();
        UpdaterConfiguration::forThisProcess().quit();
    } else {
        ::kill(::getpid(), SIGTERM);
    }
}

int runUntilTheEnd(std::chrono::milliseconds limit)
{
    // A run still going at the limit returns 99, which tells it from an ordinary exit with 0. The
    // timer is local, so it goes with the function when the end comes in time.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    giveUp.start(limit);
    return QApplication::exec();
}
