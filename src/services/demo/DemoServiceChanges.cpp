#include "services/JiraError.h"
#include "services/WorkerThread.h"
#include "services/demo/DemoSeed.h"
#include "services/demo/DemoService.h"
#include "services/demo/Overloaded.h"

#include <QUuid>

#include <algorithm>

namespace {

template<typename T, typename Id>
std::optional<T> firstWithId(const QList<T> &items, const Id &id)
{
    if (!id)
        return std::nullopt;
    const auto found =
        std::find_if(items.begin(), items.end(), [&id](const T &item) { return item.id == *id; });
    if (found == items.end())
        return std::nullopt;
    return *found;
}

// What a new issue gets when its type cannot be found: the fixtures' task type.
// Copies the files into the demo's folder off the window's thread, where a large one would hold it as long as
// the copy takes. Not a coroutine, so that the job is never built in a coroutine's frame (see WorkerThread).
QCoro::Task<QList<Attachment>> copiedOffThread(DemoFiles files, QList<QUrl> sources, JiraUser author,
                                               QDateTime now)
{
    return WorkerThread::run(std::function(
        [files = std::move(files), sources = std::move(sources), author = std::move(author), now] {
            QList<Attachment> added;
            for (const QUrl &source : sources)
                added.append(DemoFiles::attachment(files.store(source), author, now));
            return added;
        }));
}

IssueType taskType()
{
    return IssueType{u"10002"_qs, u"Tâche"_qs, false, 0};
}

} // namespace

QCoro::Task<void> DemoService::perform(WorkflowTransition transition, QString key, std::stop_token stop)
{
    const auto self = shared_from_this();
    co_await pause(stop);
    // Any transition is accepted, even one transitions() would not offer. A key without an issue only gets
    // an event, which no scope shows.
    std::optional<QString> from;
    const auto found = m_store.find(key);
    if (found != m_store.end()) {
        from = found->status.name();
        found->status = transition.to;
        found->updated = now();
    }
    m_events[key].append(event(ActivityEvent::Status{from, transition.to.name()}));
}

QCoro::Task<void> DemoService::update(QString key, IssueFieldUpdate update, std::stop_token stop)
{
    const auto self = shared_from_this();
    co_await pause(stop);
    const auto found = m_store.find(key);
    if (found == m_store.end())
        throw JiraError::http(404, QString());
    Issue &issue = *found;
    std::visit(
        Overloaded{
            [&issue](IssueFieldUpdate::Summary &change) { issue.summary = std::move(change.summary); },
            [&issue](IssueFieldUpdate::Description &change) {
                issue.description = std::move(change.description);
            },
            [&issue](IssueFieldUpdate::Priority &change) { issue.priority = std::move(change.priority); },
            // As the tracker does: a label added once more stays once, the others' labels stay.
            [&issue](IssueFieldUpdate::Labels &change) {
                for (const QString &label : std::as_const(change.added)) {
                    if (!issue.labels.contains(label))
                        issue.labels.append(label);
                }
                for (const QString &label : std::as_const(change.removed))
                    issue.labels.removeAll(label);
            },
            [&issue](IssueFieldUpdate::DueDate &change) { issue.dueDate = change.dueDate; },
        },
        update.change);
    // A field edit is no workflow event: it moves the issue up the lists but not into the activity.
    issue.updated = now();
}

QCoro::Task<void> DemoService::assign(QString key, std::optional<JiraUser> user, std::stop_token stop)
{
    const auto self = shared_from_this();
    co_await pause(stop);
    const auto found = m_store.find(key);
    if (found != m_store.end()) {
        found->assignee = user;
        found->updated = now();
    }
    m_events[key].append(event(ActivityEvent::Assignee{user ? std::optional(user->name) : std::nullopt}));
}

QCoro::Task<Comment> DemoService::addComment(QString key, ADFNode body, bool isInternal, std::stop_token stop)
{
    const auto self = shared_from_this();
    co_await pause(stop);
    Comment comment;
    comment.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    comment.author = DemoSeed::me();
    comment.body = std::move(body);
    comment.created = now();
    comment.isInternal = isInternal;
    // A comment is no change of the issue itself: its date stays.
    m_threads[key].append(comment);
    co_return comment;
}

QCoro::Task<QString> DemoService::create(IssueDraft draft, std::stop_token stop)
{
    const auto self = shared_from_this();
    co_await pause(stop);
    qint64 &counter = m_counters[draft.projectKey];
    ++counter;

    Issue issue;
    issue.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    issue.key = draft.projectKey + u'-' + QString::number(counter);
    issue.summary = draft.summary;
    issue.status = DemoSeed::statuses().at(1);
    issue.priority = firstWithId(DemoSeed::priorities(), draft.priorityID);
    issue.assignee = firstWithId(DemoSeed::users(), draft.assigneeID);
    issue.reporter = DemoSeed::me();
    issue.labels = draft.labels;
    const QList<Project> &projects = DemoSeed::projects();
    const auto project = std::find_if(projects.begin(), projects.end(),
                                      [&draft](const Project &p) { return p.key == draft.projectKey; });
    std::optional<IssueType> type;
    if (project != projects.end())
        type = firstWithId(project->issueTypes, draft.issueTypeID);
    issue.type = type.value_or(taskType());
    issue.projectKey = draft.projectKey;
    issue.created = now();
    issue.updated = issue.created;
    issue.description = draft.description;

    m_store.insert(issue.key, issue);
    // Whatever is created now is worked on now.
    m_sprint.insert(issue.key);
    m_events.insert(issue.key, QList<ActivityEvent>{event(ActivityEvent::Created{})});
    co_return issue.key;
}

QCoro::Task<QList<Attachment>> DemoService::uploadAttachments(QString key, QList<QUrl> files,
                                                              std::stop_token stop)
{
    const auto self = shared_from_this();
    co_await pause(stop);
    // A failed copy fails the whole upload before anything is recorded; the copies already made stay on disk
    // as any demo file does.
    const JiraUser author = DemoSeed::me();
    const QDateTime copied = now();
    const QList<Attachment> added = co_await copiedOffThread(m_demoFiles, std::move(files), author, copied);
    m_files[key].append(added);
    const auto found = m_store.find(key);
    if (found != m_store.end())
        found->updated = now();
    co_return added;
}

QCoro::Task<void> DemoService::deleteAttachment(QString id, std::stop_token stop)
{
    const auto self = shared_from_this();
    co_await pause(stop);
    // A file shown on several issues leaves them all; the file itself stays on disk.
    for (QList<Attachment> &attached : m_files)
        attached.removeIf([&id](const Attachment &attachment) { return attachment.id == id; });
}
