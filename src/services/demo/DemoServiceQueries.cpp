/*
 * Answers the demo's read requests from the in-memory workspace and the shared fixtures. The
 * project list, issue lists, search and single issue go through the simulated delay; the other
 * requests only check for a stop and answer at once. Issue lists pass from issues() to
 * scopeIssues(), which picks a filter and an order by scope and leaves activity to
 * activityIssues(). Answers are copies, so details added to them do not reach the store. The one
 * write here is in issue(), which records the view that the recent scope later lists.
 */
#include "models/Text.h"
#include "services/JiraError.h"
#include "services/demo/DemoSeed.h"
#include "services/demo/DemoService.h"
#include "services/demo/Overloaded.h"

#include <algorithm>

namespace {

// The 64-bit type matters: 30 days make 2,592,000,000 ms, more than a 32-bit int can hold.
constexpr qint64 dayMSecs = 86'400'000;
constexpr qsizetype searchLimit = 20;

// Whether the text holds the query, ignoring case and accents ("À faire" holds "a faire"). An empty query
// is held by nothing, so an empty search finds nothing rather than everything.
bool holds(const QString &text, const QString &query)
{
    // Emptiness is tested after folding, and has to be tested at all because every string contains
    // the empty one.
    const QString needle = Text::fold(query);
    return !needle.isEmpty() && Text::fold(text).contains(needle);
}

// Compares ids, not names; an absent user is never the own user, so unassigned issues stay out of
// the personal lists.
bool isOwnUser(const std::optional<JiraUser> &user)
{
    return user && user->id == DemoSeed::me().id;
}

bool isOpen(const Issue &issue)
{
    return !isClosed(issue.status.category());
}

// Newest first. The sort is stable, so issues updated at the same moment keep the key order in
// which the store lists them.
void sortByUpdate(QList<Issue> &issues)
{
    std::stable_sort(issues.begin(), issues.end(),
                     [](const Issue &a, const Issue &b) { return a.updated > b.updated; });
}

// The store orders keys as text, which puts SUP-10 before SUP-9; comparing the numbers puts 9
// first. The project part of the key plays no role.
void sortByNumber(QList<Issue> &issues)
{
    std::stable_sort(issues.begin(), issues.end(),
                     [](const Issue &a, const Issue &b) { return a.number() < b.number(); });
}

template<typename T, typename Keep>
QList<T> kept(const QList<T> &items, Keep keep)
{
    QList<T> result;
    std::copy_if(items.begin(), items.end(), std::back_inserter(result), keep);
    return result;
}

} // namespace

QCoro::Task<JiraUser> DemoService::currentUser(std::stop_token stop)
{
    throwIfStopped(stop);
    co_return DemoSeed::me();
}

QCoro::Task<QList<Project>> DemoService::projects(std::stop_token stop)
{
    const auto self = shared_from_this();
    co_await pause(stop);
    co_return DemoSeed::projects();
}

// An unknown key is an error here, while statuses() and assignableUsers() ignore theirs and answer
// alike for any project.
QCoro::Task<Project> DemoService::project(QString key, std::stop_token stop)
{
    throwIfStopped(stop);
    const QList<Project> &all = DemoSeed::projects();
    const auto found =
        std::find_if(all.begin(), all.end(), [&key](const Project &p) { return p.key == key; });
    if (found == all.end())
        throw JiraError::http(404, QString());
    co_return *found;
}

QCoro::Task<QList<IssueStatus>> DemoService::statuses(QString, std::stop_token stop)
{
    throwIfStopped(stop);
    // One status per group, as the tracker's client answers, so both backends draw the same board.
    QList<IssueStatus> result;
    // The first status of each group wins: groups A, B, B, C give three statuses, and the second B
    // is left out here though transitions() can still offer it.
    QSet<QString> groups;
    for (const IssueStatus &status : DemoSeed::statuses()) {
        if (groups.contains(status.groupKey()))
            continue;
        groups.insert(status.groupKey());
        result.append(status);
    }
    co_return result;
}

QCoro::Task<QList<IssuePriority>> DemoService::priorities(std::stop_token stop)
{
    throwIfStopped(stop);
    co_return DemoSeed::priorities();
}

QCoro::Task<QList<JiraUser>> DemoService::assignableUsers(QString, std::stop_token stop)
{
    throwIfStopped(stop);
    co_return DemoSeed::users();
}

QCoro::Task<QList<Issue>> DemoService::issues(IssueScope scope, std::stop_token stop)
{
    const auto self = shared_from_this();
    co_await pause(stop);
    co_return scopeIssues(scope);
}

QList<Issue> DemoService::scopeIssues(const IssueScope &scope) const
{
    const QList<Issue> snapshot = m_store.values();
    // Read once, so both cut-offs below are measured from the same instant.
    const QDateTime moment = now();
    const QDateTime twoWeeksAgo = moment.addMSecs(-14 * dayMSecs);
    const QDateTime monthAgo = moment.addMSecs(-30 * dayMSecs);

    const auto project = [&](const IssueScope::Project &payload) {
        const auto inProject = [&payload](const Issue &issue) { return issue.projectKey == payload.key; };
        QList<Issue> result;
        switch (payload.view) {
        case ProjectView::all:
            // A closed issue stays listed for 30 days after its last update: one updated 29 days
            // ago is kept, one updated exactly 30 days ago is not.
            result = kept(snapshot, [&](const Issue &issue) {
                return inProject(issue) && (isOpen(issue) || issue.updated > monthAgo);
            });
            sortByUpdate(result);
            break;
        case ProjectView::active:
            // Closed issues of the sprint are kept, so finished work remains visible beside the
            // rest.
            result = kept(snapshot, [&](const Issue &issue) {
                return inProject(issue) && m_sprint.contains(issue.key);
            });
            sortByNumber(result);
            break;
        case ProjectView::backlog:
            // A closed issue outside the sprint is in neither this view nor the active one; only
            // the full view can show it.
            result = kept(snapshot, [&](const Issue &issue) {
                return inProject(issue) && !m_sprint.contains(issue.key) && isOpen(issue);
            });
            sortByNumber(result);
            break;
        }
        return result;
    };
    const auto mine = [&](const IssueScope::MyIssues &) {
        QList<Issue> result = kept(snapshot, [&](const Issue &issue) {
            return isOwnUser(issue.assignee) && (isOpen(issue) || issue.updated > twoWeeksAgo);
        });
        sortByUpdate(result);
        return result;
    };
    const auto recent = [&](const IssueScope::Recent &) {
        QList<Issue> result;
        // The history's own order is the answer, so nothing is sorted; a key without an issue is
        // skipped.
        for (const QString &key : m_history) {
            const auto found = m_store.constFind(key);
            if (found != m_store.constEnd())
                result.append(*found);
        }
        return result;
    };
    const auto reported = [&](const IssueScope::Reported &) {
        // Closed issues count too, however old they are.
        QList<Issue> result = kept(snapshot, [](const Issue &issue) { return isOwnUser(issue.reporter); });
        std::stable_sort(result.begin(), result.end(),
                         [](const Issue &a, const Issue &b) { return a.created > b.created; });
        return result;
    };
    const auto activity = [&](const IssueScope::Activity &payload) { return activityIssues(payload.period); };
    // Each lambda takes one kind of scope, and all return the same type, as std::visit requires; a
    // kind without a lambda would not compile.
    return std::visit(Overloaded{project, mine, recent, reported, activity}, scope.value);
}

QList<Issue> DemoService::activityIssues(const ActivityPeriod &period) const
{
    const DateInterval interval = period.interval(m_environment.calendar);
    QList<Issue> result;
    // Walking the issues rather than the events leaves out events recorded under a key that has no
    // issue.
    for (const Issue &issue : m_store) {
        QList<ActivityEvent> inPeriod;
        for (const ActivityEvent &event : m_events.value(issue.key)) {
            if (interval.contains(event.date))
                inPeriod.append(event);
        }
        if (inPeriod.isEmpty())
            continue;
        // Either the own user caused one of the events, or someone changed the status of an issue
        // now assigned to the own user. A colleague's reassignment alone does not count, so such
        // an issue shows only in a team-wide period.
        const bool concernsUser =
            std::any_of(inPeriod.begin(), inPeriod.end(), [&issue](const ActivityEvent &e) {
                return isOwnUser(e.author) ||
                       (std::holds_alternative<ActivityEvent::Status>(e.kind) && isOwnUser(issue.assignee));
            });
        if (!concernsUser && !period.teamWide)
            continue;
        Issue answered = issue;
        // Only the events within the period are handed over, not the issue's whole past.
        answered.activity = inPeriod;
        result.append(answered);
    }
    return result;
}

QCoro::Task<QList<Issue>> DemoService::search(QString text, std::stop_token stop)
{
    const auto self = shared_from_this();
    co_await pause(stop);
    QList<Issue> result;
    for (const Issue &issue : std::as_const(m_store)) {
        // The whole query must lie within one field: a word from the summary followed by the
        // assignee's name finds nothing. Descriptions are not searched.
        const bool matches = holds(issue.key, text) || holds(issue.summary, text) ||
                             std::any_of(issue.labels.begin(), issue.labels.end(),
                                         [&text](const QString &label) { return holds(label, text); }) ||
                             (issue.assignee && holds(issue.assignee->name, text));
        if (matches)
            result.append(issue);
    }
    sortByUpdate(result);
    // Cut after sorting, so the 20 kept are the most recently updated matches.
    co_return result.mid(0, searchLimit);
}

QCoro::Task<Issue> DemoService::issue(QString key, std::stop_token stop)
{
    const auto self = shared_from_this();
    co_await pause(stop);
    const auto found = m_store.constFind(key);
    if (found == m_store.constEnd())
        throw JiraError::http(404, u"Le ticket "_qs + key + u" n'existe pas."_qs);

    // Reached only for an existing issue, so failed lookups leave no trace. Removing before
    // prepending keeps the key unique: with A, B, C in the history, viewing C gives C, A, B.
    m_history.removeAll(key);
    m_history.prepend(key);

    Issue answered = *found;
    answered.hasDetails = true;
    answered.attachments = m_files.value(key);
    // The parent holds no list of its children; they are found by scanning the store for issues
    // that name this key as parent, one level deep.
    QList<Issue> children = kept(
        m_store.values(), [&key](const Issue &issue) { return issue.parent && issue.parent->key == key; });
    sortByNumber(children);
    for (const Issue &child : std::as_const(children))
        answered.subtasks.append(IssueRef{child.id, child.key, child.summary, child.status, child.type});
    co_return answered;
}

QCoro::Task<QList<Comment>> DemoService::comments(QString key, std::stop_token stop)
{
    throwIfStopped(stop);
    // An unknown key gives an empty thread, not the 404 that issue() throws.
    co_return m_threads.value(key);
}

QCoro::Task<QList<WorkflowTransition>> DemoService::transitions(QString key, std::stop_token stop)
{
    throwIfStopped(stop);
    const auto found = m_store.constFind(key);
    if (found == m_store.constEnd())
        co_return QList<WorkflowTransition>();
    // The demo's workflow lets every status follow every other.
    QList<WorkflowTransition> result;
    for (const IssueStatus &status : DemoSeed::statuses()) {
        // The current status is left out, so four statuses would give three transitions. perform()
        // reads only the target status, not the id built here.
        if (status.id() != found->status.id())
            result.append(WorkflowTransition{u"t"_qs + status.id(), status.name(), status});
    }
    co_return result;
}

QCoro::Task<QList<JiraUser>> DemoService::searchUsers(QString query, std::stop_token stop)
{
    throwIfStopped(stop);
    QList<JiraUser> candidates = DemoSeed::users();
    // The customer can be found here although assignableUsers() does not offer her.
    candidates.append(DemoSeed::customer());
    co_return kept(candidates, [&query](const JiraUser &user) { return holds(user.name, query); });
}

// Works from the attachment passed in without consulting m_files, so one already removed by
// deleteAttachment() still resolves to its address.
QCoro::Task<QUrl> DemoService::download(Attachment attachment, std::stop_token stop)
{
    throwIfStopped(stop);
    // The demo's files already lie on disk: their own address is the local copy.
    if (!attachment.contentURL || !attachment.contentURL->isLocalFile())
        throw JiraError::invalidResponse();
    co_return *attachment.contentURL;
}
