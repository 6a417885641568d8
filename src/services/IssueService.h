#pragma once

#include "models/Attachment.h"
#include "models/Comment.h"
#include "models/Issue.h"
#include "models/IssueDraft.h"
#include "models/IssueFieldUpdate.h"
#include "models/IssuePriority.h"
#include "models/IssueScope.h"
#include "models/IssueStatus.h"
#include "models/JiraUser.h"
#include "models/Project.h"
#include "models/WorkflowTransition.h"
#include "services/adf/ADFNode.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <stop_token>

// The backend the store talks to: the tracker's REST client or the demo workspace. The store never reaches
// the tracker any other way.
//
// Failures are thrown: JiraError for the tracker's refusals and unreadable answers, PlatformError for
// network, file and keychain failures (unchanged), Cancelled for a cancellation. A failed operation changes
// nothing the caller can see, apart from what it may already have done on the tracker. Several operations may
// be in flight at once; each completes on the thread that started it (the main thread).
//
// Cancellation: every asynchronous operation takes a stop token as its last parameter; a default token never
// stops. When the caller requests a stop, the operation aborts whatever it has in flight and fails with
// Cancelled (or with the PlatformError of the aborted request); one whose token is already stopped fails with
// Cancelled before doing anything. isCancellation() recognises both, and callers never show them. A time-out
// is not a cancellation: it fails with a PlatformError the user sees. Implementations repeat the default
// token.
class IssueService
{
public:
    virtual ~IssueService() = default;

    // The site's host name, for display.
    virtual QString siteName() const = 0;
    // The signed-in user.
    virtual QCoro::Task<JiraUser> currentUser(std::stop_token stop = {}) = 0;
    virtual QCoro::Task<QList<Project>> projects(std::stop_token stop = {}) = 0;
    // The project with its issue types.
    virtual QCoro::Task<Project> project(QString key, std::stop_token stop = {}) = 0;
    // The statuses of the project's workflows.
    virtual QCoro::Task<QList<IssueStatus>> statuses(QString projectKey, std::stop_token stop = {}) = 0;
    // In the tracker's order.
    virtual QCoro::Task<QList<IssuePriority>> priorities(std::stop_token stop = {}) = 0;
    // The users who may be assigned issues of the project.
    virtual QCoro::Task<QList<JiraUser>> assignableUsers(QString projectKey, std::stop_token stop = {}) = 0;
    // In the order of the scope's query; callers re-order for display.
    virtual QCoro::Task<QList<Issue>> issues(IssueScope scope, std::stop_token stop = {}) = 0;
    // Issues matching free text or an issue key.
    virtual QCoro::Task<QList<Issue>> search(QString text, std::stop_token stop = {}) = 0;
    // The full issue: details read, with description, attachments and activity.
    virtual QCoro::Task<Issue> issue(QString key, std::stop_token stop = {}) = 0;
    virtual QCoro::Task<QList<Comment>> comments(QString key, std::stop_token stop = {}) = 0;
    // The transitions available for the issue now.
    virtual QCoro::Task<QList<WorkflowTransition>> transitions(QString key, std::stop_token stop = {}) = 0;
    virtual QCoro::Task<void> perform(WorkflowTransition transition, QString key,
                                      std::stop_token stop = {}) = 0;
    virtual QCoro::Task<void> update(QString key, IssueFieldUpdate update, std::stop_token stop = {}) = 0;
    // An absent user unassigns the issue.
    virtual QCoro::Task<void> assign(QString key, std::optional<JiraUser> user,
                                     std::stop_token stop = {}) = 0;
    // The new comment as the backend stored it.
    virtual QCoro::Task<Comment> addComment(QString key, ADFNode body, bool isInternal,
                                            std::stop_token stop = {}) = 0;
    // The new issue's key.
    virtual QCoro::Task<QString> create(IssueDraft draft, std::stop_token stop = {}) = 0;
    virtual QCoro::Task<QList<JiraUser>> searchUsers(QString query, std::stop_token stop = {}) = 0;
    // Local files in, the new attachments out.
    virtual QCoro::Task<QList<Attachment>> uploadAttachments(QString key, QList<QUrl> files,
                                                             std::stop_token stop = {}) = 0;
    // The address of a local copy of the file.
    virtual QCoro::Task<QUrl> download(Attachment attachment, std::stop_token stop = {}) = 0;
    virtual QCoro::Task<void> deleteAttachment(QString id, std::stop_token stop = {}) = 0;
    // The issue's page on the site, when it has one.
    virtual std::optional<QUrl> browseURL(QString key) const = 0;
    // The folder of this machine that holds the workspace's own attachment files, when its attachments are
    // local files rather than the site's; the pictures there may then be shown.
    virtual std::optional<QString> localFilesFolder() const { return std::nullopt; }
};
