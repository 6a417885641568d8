#include "store/AppStore.h"

#include "models/Text.h"
#include "platform/Failure.h"
#include "services/IssueService.h"
#include "services/JiraError.h"
#include "services/jira/CredentialsStore.h"

#include <QTimer>

#include <stop_token>
#include <variant>

namespace {

const QString demoModeKey = QStringLiteral("demoMode");

} // namespace

QCoro::Task<> AppStore::bootstrap()
{
    if (m_didBootstrap)
        co_return;
    // Set before the first wait, so that a second window's call made meanwhile returns at once.
    m_didBootstrap = true;
    if (m_environment.defaults.boolean(demoModeKey).value_or(false)) {
        QCoro::Task<> activation =
            activate(m_environment.makeDemoBackend(), true, std::nullopt, std::nullopt);
        co_await std::move(activation);
        co_return;
    }
    co_await restoreSavedSession();
}

QCoro::Task<> AppStore::restoreSavedSession()
{
    const QPointer<AppStore> self(this);
    const std::shared_ptr<CredentialsStore> credentials = m_environment.credentials;
    const CredentialsStore::Stored stored = co_await credentials->load();
    if (!self)
        co_return;

    // A session still running stays on screen when no new one can start, as after any failed sign-in.
    const bool sessionRunning = m_service != nullptr;
    const auto *found = std::get_if<CredentialsStore::Found>(&stored);
    // A saved address the sign-in form would refuse (edited by hand: plain http to another machine, no host)
    // would send the token where it must not go; it counts as nothing saved.
    if (found && !JiraCredentials::normalizeSite(found->credentials.site.toString(QUrl::FullyEncoded)))
        found = nullptr;
    if (found) {
        setCredentialsIssue(std::nullopt);
        if (sessionRunning) {
            // The new backend must not inherit the running one's data, nor restart it at the next launch.
            m_environment.defaults.setBoolean(demoModeKey, false);
            resetData();
        }
        const JiraCredentials account = found->credentials;
        QCoro::Task<> activation =
            activate(m_environment.makeRestBackend(account), false, std::nullopt, account);
        co_await std::move(activation);
    } else if (const auto *blocked = std::get_if<CredentialsStore::Blocked>(&stored)) {
        setCredentialsIssue(blocked->message);
        if (!sessionRunning)
            setPhase(Phase::signedOut);
    } else if (!sessionRunning) {
        setPhase(Phase::signedOut);
    }
}

QCoro::Task<> AppStore::connect(QString site, QString email, QString token)
{
    const std::optional<QUrl> address = JiraCredentials::normalizeSite(site);
    if (!address)
        throw JiraError::invalidSite();
    const JiraCredentials account{*address, Text::trimWhitespace(email), Text::trimWhitespace(token)};

    // Nothing of the store changes until the site has accepted the credentials and the keychain has kept
    // them: a failed sign-in leaves the running session and the saved sign-in as they were.
    const QPointer<AppStore> self(this);
    const std::shared_ptr<CredentialsStore> credentials = m_environment.credentials;
    const std::shared_ptr<IssueService> client = m_environment.makeRestBackend(account);
    const JiraUser user = co_await client->currentUser();
    if (!self)
        co_return;
    co_await credentials->save(account);
    if (!self)
        co_return;

    setCredentialsIssue(std::nullopt);
    m_environment.defaults.setBoolean(demoModeKey, false);
    resetData();
    QCoro::Task<> activation = activate(client, false, user, account);
    co_await std::move(activation);
}

QCoro::Task<> AppStore::startDemo()
{
    m_environment.defaults.setBoolean(demoModeKey, true);
    resetData();
    QCoro::Task<> activation = activate(m_environment.makeDemoBackend(), true, std::nullopt, std::nullopt);
    co_await std::move(activation);
}

void AppStore::signOut()
{
    if (!m_isDemo)
        spawn(removeSavedToken(this, m_environment.credentials));
    m_environment.defaults.setBoolean(demoModeKey, false);
    resetData();
    setService(nullptr);
    setIsDemo(false);
    setMe(std::nullopt);
    // The token may be gone from the keychain, but it must not stay in memory either.
    if (m_environment.authorizeImages)
        m_environment.authorizeImages(std::nullopt, std::nullopt);
    if (m_environment.allowLocalImages)
        m_environment.allowLocalImages(std::nullopt);
    delete m_refreshTimer;
    m_refreshTimer = nullptr;
    setPhase(Phase::signedOut);
}

QCoro::Task<> AppStore::removeSavedToken(QPointer<AppStore> store,
                                         std::shared_ptr<CredentialsStore> credentials)
{
    try {
        co_await credentials->removeToken();
    } catch (const Failure &failure) {
        if (store)
            store->reportFailure(failure);
    }
}

QCoro::Task<> AppStore::activate(std::shared_ptr<IssueService> service, bool demo,
                                 std::optional<JiraUser> knownUser, std::optional<JiraCredentials> account)
{
    // A new session: whatever an earlier one still has in flight, this activation included, lands nowhere.
    const quint64 session = ++m_session;
    const QPointer<AppStore> self(this);
    const auto stillCurrent = [self, session] { return self && self->m_session == session; };

    setService(service);
    setIsDemo(demo);
    m_site = account ? account->site.toString(QUrl::FullyEncoded) : QStringLiteral("demo");
    // The demo keeps nothing for a next start: its workspace is new each run.
    if (account)
        m_sessionAccounts.insert(session, SessionAccount{m_site, std::nullopt, account->email});
    if (m_environment.authorizeImages) {
        if (account) {
            // Only the origin is handed on: the scheme, host and port are compared as fields, never as a
            // text where "[2001:db8::1]:8443" and "[2001:db8::1:8443]" would read alike.
            std::optional<QUrl> origin;
            if (!account->site.host().isEmpty()) {
                origin.emplace();
                origin->setScheme(account->site.scheme());
                origin->setHost(account->site.host());
                origin->setPort(account->site.port());
            }
            m_environment.authorizeImages(origin, account->authorizationHeader());
        } else if (demo) {
            // The demo's pictures are local: no site's token is kept in memory for them.
            m_environment.authorizeImages(std::nullopt, std::nullopt);
        }
    }
    // Only the demo's own files may be shown from this machine, and only while its session lasts.
    if (m_environment.allowLocalImages)
        m_environment.allowLocalImages(demo && service ? service->localFilesFolder() : std::nullopt);
    setPhase(Phase::ready);

    bool userKnown = knownUser.has_value();
    if (knownUser) {
        setMe(std::move(knownUser));
    } else {
        try {
            JiraUser user = co_await service->currentUser();
            if (!stillCurrent())
                co_return;
            setMe(std::move(user));
            userKnown = true;
        } catch (const Failure &failure) {
            if (!stillCurrent())
                co_return;
            setLoadError(failure.localizedDescription());
        }
    }

    // Who is signed in is known as it will stay: what the account kept at the end of an earlier run, or of
    // an earlier session, is told now and its texts are given back.
    if (account && userKnown && m_me)
        m_sessionAccounts[session].userId = m_me->id;
    m_settledSession = session;
    deliverUnsent();

    if (userKnown) {
        std::stop_source prioritiesStop;
        QCoro::Task<QList<Project>> projectsTask = service->projects();
        QCoro::Task<QList<IssuePriority>> prioritiesTask = service->priorities(prioritiesStop.get_token());
        bool projectsLoaded = false;
        try {
            QList<Project> projects = co_await std::move(projectsTask);
            if (!stillCurrent())
                co_return;
            setProjects(std::move(projects));
            projectsLoaded = true;
        } catch (const Failure &failure) {
            if (!stillCurrent())
                co_return;
            setLoadError(failure.localizedDescription());
            prioritiesStop.request_stop();
        }
        try {
            QList<IssuePriority> priorities = co_await std::move(prioritiesTask);
            if (!stillCurrent())
                co_return;
            if (projectsLoaded)
                setPriorities(std::move(priorities));
        } catch (const Failure &) {
            if (!stillCurrent())
                co_return;
            if (projectsLoaded)
                setPriorities({});
        }
    }

    co_await reload();
    if (!stillCurrent())
        co_return;
    co_await refreshMyIssues();
    if (!stillCurrent())
        co_return;
    startAutoRefresh();
}
