/*
 * Turns each asynchronous interface call into a recorded entry and an outcome that a script, the
 * test or a stop request supplies. The typed operations pack their arguments into variants and
 * await respond(), which suspends on a Reply. The outcome and the suspended caller meet in
 * m_waiting, keyed by the call's index in m_calls, and whichever arrives second queues the
 * resumption. Values travel as std::any, so a test must supply exactly the operation's result
 * type, or the any_cast throws in the caller.
 */
#include "support/FakeIssueService.h"

#include "platform/Failure.h"

#include <QTimer>

FakeIssueService::FakeIssueService() = default;

// Callers still held are never resumed: their frames are left, as a dropped network answer would leave them.
FakeIssueService::~FakeIssueService() = default;

void FakeIssueService::willAnswer(const QString &operation)
{
    // An empty outcome suits the operations that drop their result. For one that returns a value,
    // the any_cast on the empty std::any throws std::bad_any_cast.
    m_scripts[operation].append(Outcome{});
}

QStringList FakeIssueService::operations() const
{
    QStringList names;
    for (const Call &call : m_calls)
        names.append(call.operation);
    return names;
}

QStringList FakeIssueService::summariesSent() const
{
    QStringList sent;
    for (const Call &call : m_calls) {
        if (call.operation != u"update"_qs)
            continue;
        // Argument 0 is the issue key and argument 1 the change, in the order update() packs them.
        const auto update = call.arguments.at(1).value<IssueFieldUpdate>();
        if (const auto *summary = std::get_if<IssueFieldUpdate::Summary>(&update.change))
            sent.append(summary->summary);
    }
    return sent;
}

QList<int> FakeIssueService::held(const QString &operation) const
{
    QList<int> indexes;
    for (int i = 0; i < m_calls.size(); ++i) {
        // After calls of "issues", "search" and "issues" with just the first settled,
        // held("issues") gives {2} and held() gives {1, 2}.
        if (!m_calls[i].settled && (operation.isEmpty() || m_calls[i].operation == operation))
            indexes.append(i);
    }
    return indexes;
}

void FakeIssueService::answer(int call)
{
    settle(call, Outcome{});
}

void FakeIssueService::settle(int call, Outcome outcome)
{
    Q_ASSERT_X(call >= 0 && call < m_calls.size() && !m_calls[call].settled, "FakeIssueService::settle",
               "only a held call can be settled, once");
    m_calls[call].settled = true;
    Waiting &waiting = m_waiting[call];
    waiting.outcome = std::move(outcome);
    // With no caller suspended yet, the outcome stays in the entry, and await_suspend() queues the
    // resumption when it finds it there.
    if (waiting.caller)
        resumeLater(call);
}

void FakeIssueService::resumeLater(int call)
{
    QTimer::singleShot(0, &m_context, [this, call] {
        const auto waiting = m_waiting.find(call);
        // Looked up again when the timer fires, since the entry may have been erased or its caller
        // taken in the meantime.
        if (waiting == m_waiting.end() || !waiting->second.caller)
            return;
        const std::coroutine_handle<> caller = waiting->second.caller;
        // Cleared before the resumption, because the resumed coroutine erases this entry in
        // await_resume() and `waiting` is then no longer valid. The local copy of the handle is
        // what gets resumed.
        waiting->second.caller = {};
        caller.resume();
    });
}

void FakeIssueService::Reply::await_suspend(std::coroutine_handle<> caller)
{
    // The entry may exist already, filled by a script or by a stop; otherwise this makes an empty
    // one for settle() to complete later.
    Waiting &waiting = fake->m_waiting[call];
    waiting.caller = caller;
    if (waiting.outcome)
        fake->resumeLater(call);
}

std::any FakeIssueService::Reply::await_resume()
{
    const auto waiting = fake->m_waiting.find(call);
    // Moved out before the erase destroys it. The dereference holds because a resumption is queued
    // only once the entry has an outcome.
    Outcome outcome = std::move(*waiting->second.outcome);
    fake->m_waiting.erase(waiting);
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    return std::move(outcome.value);
}

QCoro::Task<std::any> FakeIssueService::respond(QString operation, QVariantList arguments,
                                                std::stop_token stop)
{
    // The index identifies the call in m_waiting, held() and answer(). It stays valid because
    // m_calls is only ever appended to.
    const int call = int(m_calls.size());
    m_calls.append(Call{operation, std::move(arguments), false});
    QList<Outcome> &script = m_scripts[operation];
    if (!script.isEmpty()) {
        // A scripted call counts as settled at once, so held() leaves it out and a stop does not
        // replace its outcome, though its caller still resumes on a later turn.
        m_calls[call].settled = true;
        m_waiting[call].outcome = script.takeFirst();
    }
    // A stop fails a call still held with a cancellation, as a backend aborts its request.
    const auto cancel = [this, call] {
        // A stop that comes between answer() and the resumption finds the call settled and leaves
        // the answer in place.
        if (!m_calls[call].settled)
            settle(call, Outcome{{}, std::make_exception_ptr(Cancelled())});
    };
    // If the stop was requested before the call, this constructor runs `cancel` immediately, ahead
    // of the co_await; the Cancelled outcome then waits for await_suspend(). The callback stays
    // registered across the suspension, until the coroutine leaves this scope.
    const std::stop_callback onStop(stop, cancel);
    std::any value = co_await Reply{this, call};
    co_return value;
}

QCoro::Task<JiraUser> FakeIssueService::currentUser(std::stop_token stop)
{
    std::any value = co_await respond(QStringLiteral("currentUser"), QVariantList(), stop);
    co_return std::any_cast<JiraUser>(value);
}

QCoro::Task<QList<Project>> FakeIssueService::projects(std::stop_token stop)
{
    std::any value = co_await respond(QStringLiteral("projects"), QVariantList(), stop);
    co_return std::any_cast<QList<Project>>(value);
}

QCoro::Task<Project> FakeIssueService::project(QString key, std::stop_token stop)
{
    QVariantList arguments{key};
    std::any value = co_await respond(QStringLiteral("project"), std::move(arguments), stop);
    co_return std::any_cast<Project>(value);
}

QCoro::Task<QList<IssueStatus>> FakeIssueService::statuses(QString projectKey, std::stop_token stop)
{
    QVariantList arguments{projectKey};
    std::any value = co_await respond(QStringLiteral("statuses"), std::move(arguments), stop);
    co_return std::any_cast<QList<IssueStatus>>(value);
}

QCoro::Task<QList<IssuePriority>> FakeIssueService::priorities(std::stop_token stop)
{
    std::any value = co_await respond(QStringLiteral("priorities"), QVariantList(), stop);
    co_return std::any_cast<QList<IssuePriority>>(value);
}

QCoro::Task<QList<JiraUser>> FakeIssueService::assignableUsers(QString projectKey, std::stop_token stop)
{
    QVariantList arguments{projectKey};
    std::any value = co_await respond(QStringLiteral("assignableUsers"), std::move(arguments), stop);
    co_return std::any_cast<QList<JiraUser>>(value);
}

QCoro::Task<QList<Issue>> FakeIssueService::issues(IssueScope scope, std::stop_token stop)
{
    QVariantList arguments{QVariant::fromValue(scope)};
    std::any value = co_await respond(QStringLiteral("issues"), std::move(arguments), stop);
    co_return std::any_cast<QList<Issue>>(value);
}

QCoro::Task<QList<Issue>> FakeIssueService::search(QString text, std::stop_token stop)
{
    QVariantList arguments{text};
    std::any value = co_await respond(QStringLiteral("search"), std::move(arguments), stop);
    co_return std::any_cast<QList<Issue>>(value);
}

QCoro::Task<Issue> FakeIssueService::issue(QString key, std::stop_token stop)
{
    QVariantList arguments{key};
    std::any value = co_await respond(QStringLiteral("issue"), std::move(arguments), stop);
    co_return std::any_cast<Issue>(value);
}

QCoro::Task<QList<Comment>> FakeIssueService::comments(QString key, std::stop_token stop)
{
    QVariantList arguments{key};
    std::any value = co_await respond(QStringLiteral("comments"), std::move(arguments), stop);
    co_return std::any_cast<QList<Comment>>(value);
}

QCoro::Task<QList<WorkflowTransition>> FakeIssueService::transitions(QString key, std::stop_token stop)
{
    QVariantList arguments{key};
    std::any value = co_await respond(QStringLiteral("transitions"), std::move(arguments), stop);
    co_return std::any_cast<QList<WorkflowTransition>>(value);
}

QCoro::Task<void> FakeIssueService::perform(WorkflowTransition transition, QString key, std::stop_token stop)
{
    QVariantList arguments{QVariant::fromValue(transition), key};
    // The std::any that comes back is dropped, but a scripted or injected error is still rethrown
    // here to the caller.
    co_await respond(QStringLiteral("perform"), std::move(arguments), stop);
}

QCoro::Task<void> FakeIssueService::update(QString key, IssueFieldUpdate update, std::stop_token stop)
{
    QVariantList arguments{key, QVariant::fromValue(update)};
    co_await respond(QStringLiteral("update"), std::move(arguments), stop);
}

QCoro::Task<void> FakeIssueService::assign(QString key, std::optional<JiraUser> user, std::stop_token stop)
{
    // Recorded as a std::optional<JiraUser>, so a test must read it back as that type; removing
    // the assignee shows as an empty optional.
    QVariantList arguments{key, QVariant::fromValue(user)};
    co_await respond(QStringLiteral("assign"), std::move(arguments), stop);
}

QCoro::Task<Comment> FakeIssueService::addComment(QString key, ADFNode body, bool isInternal,
                                                  std::stop_token stop)
{
    QVariantList arguments{key, QVariant::fromValue(body), isInternal};
    std::any value = co_await respond(QStringLiteral("addComment"), std::move(arguments), stop);
    co_return std::any_cast<Comment>(value);
}

QCoro::Task<QString> FakeIssueService::create(IssueDraft draft, std::stop_token stop)
{
    QVariantList arguments{QVariant::fromValue(draft)};
    std::any value = co_await respond(QStringLiteral("create"), std::move(arguments), stop);
    co_return std::any_cast<QString>(value);
}

QCoro::Task<QList<JiraUser>> FakeIssueService::searchUsers(QString query, std::stop_token stop)
{
    QVariantList arguments{query};
    std::any value = co_await respond(QStringLiteral("searchUsers"), std::move(arguments), stop);
    co_return std::any_cast<QList<JiraUser>>(value);
}

QCoro::Task<QList<Attachment>> FakeIssueService::uploadAttachments(QString key, QList<QUrl> files,
                                                                   std::stop_token stop)
{
    QVariantList arguments{key, QVariant::fromValue(files)};
    std::any value = co_await respond(QStringLiteral("uploadAttachments"), std::move(arguments), stop);
    co_return std::any_cast<QList<Attachment>>(value);
}

QCoro::Task<QUrl> FakeIssueService::download(Attachment attachment, std::stop_token stop)
{
    QVariantList arguments{QVariant::fromValue(attachment)};
    std::any value = co_await respond(QStringLiteral("download"), std::move(arguments), stop);
    co_return std::any_cast<QUrl>(value);
}

QCoro::Task<void> FakeIssueService::deleteAttachment(QString id, std::stop_token stop)
{
    QVariantList arguments{id};
    co_await respond(QStringLiteral("deleteAttachment"), std::move(arguments), stop);
}

std::optional<QUrl> FakeIssueService::browseURL(QString key) const
{
    if (const auto address = m_browseURLs.constFind(key); address != m_browseURLs.cend())
        return *address;
    return std::nullopt;
}
