#pragma once

#include "app/Application.h"
#include "services/jira/JiraClient.h"
#include "support/FakeTracker.h"
#include "support/StoreHarness.h"

#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// The application as the process entry makes it, signed in to the fake tracker through the real REST client
// with its main window shown, and started again on the same data as a next start of the program is. The
// site holds one issue, P0-1 « Connexion impossible » of project P0, which may go to Done; its user is Anne
// Martin (acc-1).
class ApplicationOnSite
{
public:
    // Inline, so that a test's own constants made from them at its start find them made.
    static inline const QString key = QStringLiteral("P0-1");
    static inline const QString issuePath = QStringLiteral("rest/api/3/issue/P0-1");
    static inline const QString transitionsPath = QStringLiteral("rest/api/3/issue/P0-1/transitions");
    static inline const QString firstTitle = QStringLiteral("Connexion impossible");
    // Gives the tracker that site.
    static void fillSite(FakeTracker &tracker);

    // The client's own deadlines and the end's own bound unless others are given.
    bool start(std::optional<JiraClient::Timeouts> clientTimeouts = std::nullopt,
               std::chrono::milliseconds endBound = QuitSequence::longestEnd);
    // Starts the application anew on the same data, the one before gone, with nothing saved, and signs in to
    // the site with that e-mail address (as the user the site says it is).
    bool startAgain(FakeTracker &site, const QString &email);

    // Where the application keeps what did not reach a site, from one start to the next.
    QString unsentFolder() const { return m_data.filePath(QStringLiteral("unsent")); }
    const QTemporaryDir &folder() const { return m_folder; }
    AppStore &store() { return application->store(); }
    QuitSequence &quitting() { return application->quitting(); }
    // « Quitter » from the menu.
    void quit();
    // Asks the application to end in one of the ways it can be: "quit command", "last window closed",
    // "sign-out, then quit", "update relaunch" or "SIGTERM".
    void askToEnd(const QString &ending);

    FakeTracker tracker;
    std::unique_ptr<Application> application;

private:
    QTemporaryDir m_folder;
    QTemporaryDir m_data;
    // Each start's preferences and saved sign-in, new each time; those of earlier starts stay for what of
    // them may still run.
    std::vector<std::unique_ptr<StoreHarness>> m_harnesses;
    std::optional<JiraClient::Timeouts> m_timeouts;
    std::chrono::milliseconds m_longestEnd = QuitSequence::longestEnd;
};

// Runs the application's event loop until it ends by itself; 99 once `limit` has passed.
int runUntilTheEnd(std::chrono::milliseconds limit = std::chrono::seconds(60));
