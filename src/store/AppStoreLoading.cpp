#include "store/AppStore.h"

#include "platform/Failure.h"
#include "services/Cancellation.h"
#include "services/IssueService.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr auto refreshInterval = 120s;
// More projects than this in one list would flood the tracker with metadata requests on every reload.
constexpr qsizetype metadataProjectsPerReload = 8;

PriorityLevel levelOf(const Issue &issue)
{
    return issue.priority ? issue.priority->level : PriorityLevel::none;
}

// The user's issues that are still open, most pressing first; equal ones keep the backend's order.
QList<Issue> openIssuesInOrder(const QList<Issue> &issues)
{
    QList<Issue> open;
    std::copy_if(issues.cbegin(), issues.cend(), std::back_inserter(open),
                 [](const Issue &issue) { return !isClosed(issue.status.category()); });
    std::stable_sort(open.begin(), open.end(), [](const Issue &a, const Issue &b) {
        const int rankA = workRank(a.status.category());
        const int rankB = workRank(b.status.category());
        if (rankA != rankB)
            return rankA < rankB;
        return toRaw(levelOf(a)) < toRaw(levelOf(b));
    });
    return open;
}

// The first projects of the list, each once, in list order, so the same list always asks for the same ones.
QStringList firstProjectKeys(const QList<Issue> &issues, qsizetype limit)
{
    QStringList keys;
    for (const Issue &issue : issues) {
        if (keys.size() == limit)
            break;
        if (!keys.contains(issue.projectKey))
            keys.append(issue.projectKey);
    }
    return keys;
}

} // namespace

QCoro::Task<> AppStore::reload()
{
    if (!m_service)
        co_return;
    const QPointer<AppStore> self(this);
    const std::shared_ptr<IssueService> service = m_service;
    const quint64 generation = ++m_generation;
    const IssueScope scope = m_scope;
    const QHash<QString, quint64> editMoments = m_editMoments;
    setIsLoading(true);

    std::optional<QList<Issue>> loaded;
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        loaded = co_await service->issues(scope);
    } catch (const Failure &error) {
        failure = error.localizedDescription();
        cancelled = isCancellation(error);
    }
    // A newer reload or a data reset has taken over: this answer, success or failure, is not ours to show.
    if (!self || m_generation != generation)
        co_return;

    if (loaded) {
        loaded = keepingEdits(std::move(*loaded), scope == m_scope ? m_issues : m_scopeCache.value(scope),
                              editMoments);
        setIssues(*loaded);
        m_scopeCache.insert(scope, *loaded);
        mergeIntoDetails(*loaded);
        std::set<QString> stillListed;
        for (const Issue &issue : std::as_const(*loaded)) {
            if (m_checked.count(issue.key))
                stillListed.insert(issue.key);
        }
        setChecked(std::move(stillListed));
        setLoadError(std::nullopt);
    } else if (!cancelled) {
        setLoadError(failure);
    }
    setIsLoading(false);

    // The scope's own project is asked for first, so the reload ends only once its metadata is in; the other
    // projects of the list load on their own.
    std::optional<QCoro::Task<>> ownProject;
    if (const auto *project = std::get_if<IssueScope::Project>(&scope.value))
        ownProject = loadProjectMeta(project->key);
    for (const QString &projectKey : firstProjectKeys(m_issues, metadataProjectsPerReload))
        spawn(loadProjectMeta(projectKey));
    if (ownProject)
        co_await std::move(*ownProject);
}

void AppStore::select(IssueScope scope)
{
    if (scope == m_scope)
        return;
    setScope(scope);
    setIssues(m_scopeCache.value(scope));
    setFocusedKey(std::nullopt);
    setChecked({});
    setLoadError(std::nullopt);
    spawn(reload());
}

QCoro::Task<> AppStore::refreshMyIssues()
{
    if (!m_service)
        co_return;
    const QPointer<AppStore> self(this);
    const std::shared_ptr<IssueService> service = m_service;
    const quint64 session = m_session;
    const QHash<QString, quint64> editMoments = m_editMoments;

    QList<Issue> loaded;
    try {
        loaded = co_await service->issues(IssueScope::myIssues());
    } catch (const Failure &) {
        co_return;
    }
    if (!self || m_session != session)
        co_return;
    loaded = keepingEdits(std::move(loaded), m_scopeCache.value(IssueScope::myIssues()), editMoments);
    m_scopeCache.insert(IssueScope::myIssues(), loaded);
    setMyOpenIssues(openIssuesInOrder(loaded));
}

QList<Issue> AppStore::keepingEdits(QList<Issue> read, const QList<Issue> &held,
                                    const QHash<QString, quint64> &momentsWhenAsked) const
{
    if (m_editMoments.isEmpty())
        return read;
    for (Issue &issue : read) {
        const QString key = issue.key;
        if (!m_editsInFlight.contains(key) && m_editMoments.value(key) == momentsWhenAsked.value(key))
            continue;
        const auto heldCopy = std::find_if(held.cbegin(), held.cend(),
                                           [&](const Issue &candidate) { return candidate.key == key; });
        if (heldCopy != held.cend()) {
            issue = *heldCopy;
        } else if (const Issue *record = issueRecord(key)) {
            // An activity list's copy carries the events of its period, which the other copies do not.
            QList<ActivityEvent> activity = std::move(issue.activity);
            issue = *record;
            issue.activity = std::move(activity);
        }
    }
    return read;
}

void AppStore::startAutoRefresh()
{
    delete m_refreshTimer;
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(refreshInterval);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] { spawn(refreshOnTick()); });
    m_refreshTimer->start();
}

QCoro::Task<> AppStore::refreshOnTick()
{
    const bool active = !m_environment.isApplicationActive || m_environment.isApplicationActive();
    if (m_phase != Phase::ready || !active)
        co_return;
    const QPointer<AppStore> self(this);
    co_await reload();
    if (!self)
        co_return;
    co_await refreshMyIssues();
}

QCoro::Task<std::optional<QList<Issue>>> AppStore::searchRemote(QString text)
{
    if (!m_service)
        co_return QList<Issue>();
    const QPointer<AppStore> self(this);
    const std::shared_ptr<IssueService> service = m_service;
    const quint64 session = m_session;
    const quint64 search = ++m_searches;

    QList<Issue> found;
    try {
        found = co_await service->search(text);
    } catch (const Failure &) {
        // A failed search simply finds nothing.
    }
    if (!self || m_searches != search || m_session != session)
        co_return std::nullopt;
    co_return found;
}
