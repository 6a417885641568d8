#pragma once

#include "services/IssueService.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <any>
#include <coroutine>
#include <exception>
#include <map>

// A scripted backend for store tests. Every call is recorded with its arguments. A call whose operation has a
// scripted outcome takes the next one; any other call is held until the test settles it, and held calls can
// be settled in any order; a stop requested while it is held fails it with Cancelled. A call never completes
// inside the caller: its outcome arrives on the next turn of the event loop, as a network answer would.
class FakeIssueService final : public IssueService
{
public:
    struct Call
    {
        // The operation's name as the interface spells it ("issues", "perform" …).
        QString operation;
        // The arguments in order, without the stop token.
        QVariantList arguments;
        bool settled = false;
    };

    FakeIssueService();
    ~FakeIssueService() override;

    // The next unsettled call of the operation answers this value (nothing, for an operation without result).
    template<typename T>
    void willAnswer(const QString &operation, T value)
    {
        m_scripts[operation].append(Outcome{std::any(std::move(value)), nullptr});
    }
    void willAnswer(const QString &operation);
    template<typename E>
    void willFail(const QString &operation, E error)
    {
        m_scripts[operation].append(Outcome{{}, std::make_exception_ptr(std::move(error))});
    }

    const QList<Call> &calls() const { return m_calls; }
    // The operations called so far, in order.
    QStringList operations() const;
    // The summaries sent by "update" calls so far, in order.
    QStringList summariesSent() const;
    // Indexes into calls() of the calls still waiting for the test, oldest first.
    QList<int> held(const QString &operation = QString()) const;

    // Settles a held call; its caller resumes on the next turn of the event loop.
    template<typename T>
    void answer(int call, T value)
    {
        settle(call, Outcome{std::any(std::move(value)), nullptr});
    }
    void answer(int call);
    template<typename E>
    void fail(int call, E error)
    {
        settle(call, Outcome{{}, std::make_exception_ptr(std::move(error))});
    }

    void setSiteName(QString name) { m_siteName = std::move(name); }
    // The address browseURL() gives for a key; keys without one have none.
    void setBrowseURL(const QString &key, QUrl address) { m_browseURLs.insert(key, std::move(address)); }

    QString siteName() const override { return m_siteName; }
    QCoro::Task<JiraUser> currentUser(std::stop_token stop = {}) override;
    QCoro::Task<QList<Project>> projects(std::stop_token stop = {}) override;
    QCoro::Task<Project> project(QString key, std::stop_token stop = {}) override;
    QCoro::Task<QList<IssueStatus>> statuses(QString projectKey, std::stop_token stop = {}) override;
    QCoro::Task<QList<IssuePriority>> priorities(std::stop_token stop = {}) override;
    QCoro::Task<QList<JiraUser>> assignableUsers(QString projectKey, std::stop_token stop = {}) override;
    QCoro::Task<QList<Issue>> issues(IssueScope scope, std::stop_token stop = {}) override;
    QCoro::Task<QList<Issue>> search(QString text, std::stop_token stop = {}) override;
    QCoro::Task<Issue> issue(QString key, std::stop_token stop = {}) override;
    QCoro::Task<QList<Comment>> comments(QString key, std::stop_token stop = {}) override;
    QCoro::Task<QList<WorkflowTransition>> transitions(QString key, std::stop_token stop = {}) override;
    QCoro::Task<void> perform(WorkflowTransition transition, QString key, std::stop_token stop = {}) override;
    QCoro::Task<void> update(QString key, IssueFieldUpdate update, std::stop_token stop = {}) override;
    QCoro::Task<void> assign(QString key, std::optional<JiraUser> user, std::stop_token stop = {}) override;
    QCoro::Task<Comment> addComment(QString key, ADFNode body, bool isInternal,
                                    std::stop_token stop = {}) override;
    QCoro::Task<QString> create(IssueDraft draft, std::stop_token stop = {}) override;
    QCoro::Task<QList<JiraUser>> searchUsers(QString query, std::stop_token stop = {}) override;
    QCoro::Task<QList<Attachment>> uploadAttachments(QString key, QList<QUrl> files,
                                                     std::stop_token stop = {}) override;
    QCoro::Task<QUrl> download(Attachment attachment, std::stop_token stop = {}) override;
    QCoro::Task<void> deleteAttachment(QString id, std::stop_token stop = {}) override;
    std::optional<QUrl> browseURL(QString key) const override;

private:
    struct Outcome
    {
        std::any value;
        std::exception_ptr error;
    };
    struct Waiting
    {
        std::optional<Outcome> outcome;
        std::coroutine_handle<> caller;
    };
    // What a call awaits: its outcome, delivered on a later turn of the event loop.
    struct Reply
    {
        FakeIssueService *fake;
        int call;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> caller);
        std::any await_resume();
    };

    // Records the call, takes its scripted outcome if any, and waits for the outcome.
    QCoro::Task<std::any> respond(QString operation, QVariantList arguments, std::stop_token stop);
    void settle(int call, Outcome outcome);
    void resumeLater(int call);

    QList<Call> m_calls;
    std::map<int, Waiting> m_waiting;
    QMap<QString, QList<Outcome>> m_scripts;
    QString m_siteName = QStringLiteral("exemple.atlassian.net");
    QMap<QString, QUrl> m_browseURLs;
    // Owns the queued resumptions, so none runs after the fake is gone.
    QObject m_context;
};
