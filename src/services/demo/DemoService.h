#pragma once

#include "models/ActivityEvent.h"
#include "models/UserCalendar.h"
#include "services/IssueService.h"
#include "services/demo/DemoFiles.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

// The workspace of the demo mode, kept whole in memory and built afresh from the fixtures for every service,
// so the entire interface runs without a server. Only the attachment files live on disk.
//
// Operations run on the main thread and touch the workspace only after their simulated network delay, with no
// further suspension: each one's reads and writes form one step, and operations started together finish in
// the order of their delays. Every operation holds a strong reference to the service while it runs, so a
// request in flight survives the store dropping the service; the service is therefore only made shared.
class DemoService final : public IssueService, public std::enable_shared_from_this<DemoService>
{
public:
    // What the service takes from the world; tests fix all three.
    struct Environment
    {
        // The clock of dates and cut-offs, and the calendar of the activity periods.
        UserCalendar calendar = UserCalendar::system();
        // The simulated network delay before an operation, drawn again for each operation.
        std::function<std::chrono::milliseconds()> delay = randomDelay;
        // Where the demo's attachment files are written.
        QString folder = DemoFiles::defaultFolder();
    };

    // A new workspace filled from the fixtures; each call gives an independent one.
    static std::shared_ptr<DemoService> make();
    static std::shared_ptr<DemoService> make(Environment environment);

    // 80 to 220 ms, uniformly.
    static std::chrono::milliseconds randomDelay();
    // The demo site's host name.
    static QString host();

    QString siteName() const override;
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
    std::optional<QString> localFilesFolder() const override;

private:
    explicit DemoService(Environment environment);

    // Ties the support ticket's attachments into its first two comments and its description, so the detail
    // view shows a picture inside a customer message and inside the description.
    void linkSupportAttachments();

    // The simulated network round trip. Fails with Cancelled, having changed nothing, when the stop is
    // requested before or during the wait.
    QCoro::Task<void> pause(std::stop_token stop) const;
    static void throwIfStopped(const std::stop_token &stop);
    QDateTime now() const;

    QList<Issue> scopeIssues(const IssueScope &scope) const;
    QList<Issue> activityIssues(const ActivityPeriod &period) const;
    ActivityEvent event(ActivityEvent::Kind kind) const;

    Environment m_environment;
    DemoFiles m_demoFiles;

    // Every issue by key; stored issues carry no details, sub-issues, activity or attachments.
    QMap<QString, Issue> m_store;
    // Keys of the issues of the current sprint.
    QSet<QString> m_sprint;
    // Comment threads by issue key, oldest first.
    QHash<QString, QList<Comment>> m_threads;
    // Viewed keys, most recent first.
    QStringList m_history;
    // The last number used in each project's keys.
    QHash<QString, qint64> m_counters;
    // Activity by issue key, oldest first; the only source of the activity scope.
    QHash<QString, QList<ActivityEvent>> m_events;
    // Attachments by issue key, in the order they were added.
    QMap<QString, QList<Attachment>> m_files;
};
