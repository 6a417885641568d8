#include "store/AppStore.h"

#include "platform/Failure.h"
#include "services/Cancellation.h"
#include "services/IssueService.h"
#include "services/JiraError.h"

#include <QPointer>

#include <algorithm>
#include <stop_token>

namespace {

// Keeps only the beginning the detail can show of a document far larger than any a tracker keeps, so that
// closing the issue gives the rest of the memory back; true when some of it was left out.
bool keepBeginning(std::optional<ADFNode> &document)
{
    if (!document)
        return false;
    bool cut = false;
    QList<ADFNode> beginning = ADFNode::beginningOf(document->content(), cut);
    if (cut)
        document->setContent(std::move(beginning));
    return cut;
}

} // namespace

bool AppStore::isLatestDetailLoad(const QString &key, quint64 session, quint64 ticket) const
{
    return m_session == session && m_detailLoads.value(key) == ticket;
}

QCoro::Task<> AppStore::loadDetails(QString key)
{
    if (!m_service)
        co_return;
    const QPointer<AppStore> self(this);
    const std::shared_ptr<IssueService> service = m_service;
    const quint64 session = m_session;
    const quint64 ticket = ++m_detailLoads[key];
    const quint64 editMoment = m_editMoments.value(key);

    std::stop_source commentsStop;
    QCoro::Task<Issue> issueRequest = service->issue(key);
    QCoro::Task<QList<Comment>> commentsRequest = service->comments(key, commentsStop.get_token());

    std::optional<Issue> loaded;
    std::optional<QString> failure;
    bool cancelled = false;
    bool gone = false;
    try {
        loaded = co_await std::move(issueRequest);
    } catch (const Failure &error) {
        failure = error.localizedDescription();
        cancelled = isCancellation(error);
        const auto *refusal = dynamic_cast<const JiraError *>(&error);
        gone = refusal && refusal->kind() == JiraError::Kind::Http && refusal->status() == 404;
    }
    if (!loaded)
        commentsStop.request_stop();
    if (!self || !isLatestDetailLoad(key, session, ticket))
        co_return;
    // The tracker no longer has the issue: nothing written for it can be sent any more.
    if (gone)
        dropDrafts(key);
    if (loaded && (m_editMoments.value(key) != editMoment || m_editsInFlight.contains(key))) {
        commentsStop.request_stop();
        if (m_editsInFlight.contains(key))
            m_detailsToReread.insert(key);
        else
            spawn(loadDetails(key));
        co_return;
    }
    if (!loaded) {
        // With a cached detail the failure stays silent: the cached issue is still worth showing.
        if (!cancelled && !m_details.contains(key))
            modify(
                m_detailErrors, [&](auto &errors) { errors.insert(key, *failure); },
                &AppStore::detailErrorsChanged);
        // The comments were never read: without any held, the issue's copy from a list would show none,
        // as if it had none. The issue's failure is why.
        if (!cancelled && !m_comments.contains(key))
            modify(
                m_commentErrors, [&](auto &errors) { errors.insert(key, *failure); },
                &AppStore::commentErrorsChanged);
        co_return;
    }

    // The detail and the list keep only the beginning of a description far larger than any a tracker keeps.
    loaded->descriptionCut = keepBeginning(loaded->description) || loaded->descriptionCut;
    modify(
        m_details, [&](auto &details) { details.insert(key, *loaded); }, &AppStore::detailsChanged);
    modify(
        m_detailErrors, [&](auto &errors) { errors.remove(key); }, &AppStore::detailErrorsChanged);
    const auto listed = std::find_if(m_issues.cbegin(), m_issues.cend(),
                                     [&](const Issue &issue) { return issue.key == key; });
    if (listed != m_issues.cend()) {
        // An activity scope's list carries the events of its period, which the full issue does not.
        const qsizetype at = std::distance(m_issues.cbegin(), listed);
        modify(
            m_issues,
            [&](auto &issues) {
                Issue replacement = *loaded;
                replacement.activity = issues[at].activity;
                issues[at] = std::move(replacement);
            },
            &AppStore::issuesChanged);
    }

    std::optional<QList<Comment>> comments;
    std::optional<QString> commentsFailure;
    try {
        comments = co_await std::move(commentsRequest);
    } catch (const Failure &error) {
        // The comments shown before stay.
        if (!isCancellation(error))
            commentsFailure = error.localizedDescription();
    }
    if (!self || !isLatestDetailLoad(key, session, ticket))
        co_return;
    if (comments) {
        // And of each comment, which the detail lays out as it does the description.
        for (Comment &comment : *comments)
            comment.bodyCut = keepBeginning(comment.body) || comment.bodyCut;
        modify(
            m_comments, [&](auto &all) { all.insert(key, *comments); }, &AppStore::commentsChanged);
        if (m_commentErrors.contains(key))
            modify(
                m_commentErrors, [&](auto &errors) { errors.remove(key); }, &AppStore::commentErrorsChanged);
    } else if (!m_comments.contains(key) && commentsFailure) {
        // Comments that could not be read are not "no comments": the section says what went wrong.
        modify(
            m_commentErrors, [&](auto &errors) { errors.insert(key, *commentsFailure); },
            &AppStore::commentErrorsChanged);
    } else if (!m_comments.contains(key)) {
        modify(
            m_comments, [&](auto &all) { all.insert(key, {}); }, &AppStore::commentsChanged);
    }

    co_await loadProjectMeta(loaded->projectKey);
    if (!self || !isLatestDetailLoad(key, session, ticket))
        co_return;

    std::optional<QList<WorkflowTransition>> transitions;
    try {
        transitions = co_await service->transitions(key);
    } catch (const Failure &) {
        // The transitions cached before stay.
    }
    if (!self || !isLatestDetailLoad(key, session, ticket) || !transitions)
        co_return;
    modify(
        m_transitions, [&](auto &all) { all.insert(key, *transitions); }, &AppStore::transitionsChanged);
}

void AppStore::mergeIntoDetails(const QList<Issue> &issues)
{
    QMap<QString, Issue> details = m_details;
    bool refreshed = false;
    for (const Issue &issue : issues) {
        const auto cached = details.constFind(issue.key);
        if (cached == details.cend())
            continue;
        // The list brings the fresh fields; only the full load brings the description, attachments and
        // sub-issues (a list copy may carry the sub-issues or not).
        Issue merged = issue;
        merged.description = cached->description;
        merged.descriptionCut = cached->descriptionCut;
        merged.hasDetails = cached->hasDetails;
        merged.attachments = cached->attachments;
        if (merged.subtasks.isEmpty())
            merged.subtasks = cached->subtasks;
        details.insert(issue.key, std::move(merged));
        refreshed = true;
    }
    if (refreshed)
        modify(
            m_details, [&](auto &field) { field = std::move(details); }, &AppStore::detailsChanged);
}

QCoro::Task<> AppStore::loadProjectMeta(QString projectKey)
{
    // Checked and marked before any request, so overlapping calls for one project send one set of requests.
    if (!m_service || m_loadedMeta.contains(projectKey))
        co_return;
    m_loadedMeta.insert(projectKey);
    const QPointer<AppStore> self(this);
    const std::shared_ptr<IssueService> service = m_service;
    const quint64 session = m_session;

    QCoro::Task<QList<IssueStatus>> statusesRequest = service->statuses(projectKey);
    QCoro::Task<QList<JiraUser>> usersRequest = service->assignableUsers(projectKey);
    QCoro::Task<Project> projectRequest = service->project(projectKey);

    // Each answer is applied as it comes; a failure of one, cancellation included, leaves the others be.
    std::optional<QList<IssueStatus>> statuses;
    try {
        statuses = co_await std::move(statusesRequest);
    } catch (const Failure &) {
    }
    if (!self || m_session != session)
        co_return;
    if (statuses)
        modify(
            m_projectStatuses, [&](auto &all) { all.insert(projectKey, *statuses); },
            &AppStore::projectStatusesChanged);

    std::optional<QList<JiraUser>> users;
    try {
        users = co_await std::move(usersRequest);
    } catch (const Failure &) {
    }
    if (!self || m_session != session)
        co_return;
    if (users) {
        modify(
            m_assignables, [&](auto &all) { all.insert(projectKey, *users); }, &AppStore::assignablesChanged);
        for (const JiraUser &user : std::as_const(*users))
            m_knownUsers.insert(user.id, user);
    }

    std::optional<Project> project;
    try {
        project = co_await std::move(projectRequest);
    } catch (const Failure &) {
    }
    if (!self || m_session != session)
        co_return;
    if (project)
        modify(
            m_projectDetails, [&](auto &all) { all.insert(projectKey, *project); },
            &AppStore::projectDetailsChanged);
}
