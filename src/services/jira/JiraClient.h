#pragma once

#include "models/ActivityPeriod.h"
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
#include "services/IssueService.h"
#include "services/WorkerThread.h"
#include "services/adf/ADFNode.h"
#include "services/adf/JSONValue.h"
#include "services/jira/Exchange.h"
#include "services/jira/JiraCredentials.h"
#include "services/jira/dto/JsonReader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMap>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class QNetworkAccessManager;

// The REST client of one tracker account. It holds nothing but its credentials and its connection, both
// fixed when it is made: new credentials make a new client. Requests already running when the client is
// released still finish; their callers own them.
class JiraClient final : public IssueService
{
public:
    struct Timeouts
    {
        // The longest a request may take as a whole.
        std::chrono::milliseconds request{std::chrono::seconds(60)};
        // The longest a request may wait without a byte moving.
        std::chrono::milliseconds idle{std::chrono::seconds(30)};
        // The longest an attachment upload or download may take as a whole: files can be large.
        std::chrono::milliseconds transfer{std::chrono::seconds(300)};
    };

    explicit JiraClient(JiraCredentials credentials);
    JiraClient(JiraCredentials credentials, Timeouts timeouts);
    JiraClient(const JiraClient &) = delete;
    JiraClient &operator=(const JiraClient &) = delete;
    ~JiraClient() override;

    const JiraCredentials &credentials() const { return m_credentials; }

    // The free space a download always leaves on the disk of the attachment cache.
    static constexpr qint64 defaultDiskMargin = 512LL * 1024 * 1024;
    void setDiskMargin(qint64 bytes) { m_diskMargin = bytes; }

    // The 13 fields every issue list asks for, in the order they are sent.
    static const QStringList &listFields();

    // The site's host, for display.
    QString siteName() const override;
    // The issue's page on the site; nothing for a key that cannot be one path segment.
    std::optional<QUrl> browseURL(QString key) const override;

    // The text to show for a refused request, from its body: the tracker's error record when the body is
    // one, else the start of the body as plain text; empty when neither gives anything readable.
    static QString errorMessage(const QByteArray &body);
    // Whether a successful answer is a web page (a proxy's, a sign-in page) rather than the tracker's data:
    // its media type says HTML, or its body starts as markup. An empty answer is none.
    static bool isWebPage(const Exchange::Answer &answer);
    // Whether a body starts with markup once a byte order mark and any white space before it are passed.
    static bool startsAsMarkup(const QByteArray &body);

    // Reads and issue searches (JiraClientReads.cpp, JiraClientSearch.cpp). Each takes a stop token last;
    // a stop aborts the request in flight. Releasing the client while one of them runs between two requests
    // ends it as cancelled.
    QCoro::Task<JiraUser> currentUser(std::stop_token stop = {}) override;
    // Sorted by name by the tracker; about 500 at most.
    QCoro::Task<QList<Project>> projects(std::stop_token stop = {}) override;
    QCoro::Task<Project> project(QString key, std::stop_token stop = {}) override;
    // One status per status group, in the order the project's issue types list them.
    QCoro::Task<QList<IssueStatus>> statuses(QString projectKey, std::stop_token stop = {}) override;
    QCoro::Task<QList<IssuePriority>> priorities(std::stop_token stop = {}) override;
    // Active people only, sorted by name in the user's language.
    QCoro::Task<QList<JiraUser>> assignableUsers(QString projectKey, std::stop_token stop = {}) override;
    QCoro::Task<QList<Issue>> issues(IssueScope scope, std::stop_token stop = {}) override;
    // The issue whose key the text is, else up to 20 issues whose words start with it.
    QCoro::Task<QList<Issue>> search(QString text, std::stop_token stop = {}) override;
    // With description and attachments.
    QCoro::Task<Issue> issue(QString key, std::stop_token stop = {}) override;
    // The first 100, oldest first.
    QCoro::Task<QList<Comment>> comments(QString key, std::stop_token stop = {}) override;

    // Changes to issues, and the reads that serve them (JiraClientChanges.cpp). Keys and ids go into the
    // request path as one segment each. Documents sent go without this program's own annotations.
    QCoro::Task<QList<WorkflowTransition>> transitions(QString key, std::stop_token stop = {}) override;
    QCoro::Task<void> perform(WorkflowTransition transition, QString key, std::stop_token stop = {}) override;
    // Sends exactly the one field the update names; an absent description or due day clears it.
    QCoro::Task<void> update(QString key, IssueFieldUpdate update, std::stop_token stop = {}) override;
    // An absent user unassigns the issue.
    QCoro::Task<void> assign(QString key, std::optional<JiraUser> user, std::stop_token stop = {}) override;
    // An internal note is a comment hidden from service-desk customers; the comment returned says so
    // whatever the answer claims.
    QCoro::Task<Comment> addComment(QString key, ADFNode body, bool isInternal,
                                    std::stop_token stop = {}) override;
    // The new issue's key.
    QCoro::Task<QString> create(IssueDraft draft, std::stop_token stop = {}) override;
    // At most 20 people, without app accounts and deactivated ones, in the tracker's order.
    QCoro::Task<QList<JiraUser>> searchUsers(QString query, std::stop_token stop = {}) override;
    QCoro::Task<void> deleteAttachment(QString id, std::stop_token stop = {}) override;

    // Attachment transfer (JiraClientAttachments.cpp), bound by the transfer time-out.
    // Sends local files to the issue in one multipart request; the new attachments in the tracker's order. Each
    // file is read through off the window's thread before anything goes (one that cannot be read sends
    // nothing), then sent from where it lies, a piece at a time, whatever its size.
    QCoro::Task<QList<Attachment>> uploadAttachments(QString key, QList<QUrl> files,
                                                     std::stop_token stop = {}) override;
    // The address of the attachment's local copy in the attachment cache. A copy already there is
    // returned as it is. The credentials go only to the site's own origin, never across a redirect to
    // another one. A body past the attachment's size (and a small slack), or one that would leave less than
    // the disk margin free, is stopped with a French message, and nothing of it is kept.
    QCoro::Task<QUrl> download(Attachment attachment, std::stop_token stop = {}) override;

private:
    // A text as one JQL string literal: in double quotes, with backslashes and quotes escaped.
    static QString jqlString(const QString &text);
    // Pages through a JQL search until the tracker has no more or at least limit issues came.
    QCoro::Task<QList<Issue>> search(QString jql, int limit, bool expandChangelog, std::stop_token stop);
    // The issues with activity in the period, each with only the events of the period.
    QCoro::Task<QList<Issue>> activity(ActivityPeriod period, std::stop_token stop);
    QCoro::Task<QList<Issue>> projectIssues(IssueScope::Project scope, std::stop_token stop);

    // Fails as cancelled once the client is gone: the rest of an operation would run on a released client.
    static void ensureAlive(const std::weak_ptr<const bool> &lifetime);

    // Expires with the client. Operations that send several requests check it before each one after the
    // first, since the store may release the client while they wait.
    std::shared_ptr<const bool> m_lifetime = std::make_shared<const bool>(true);

private:
    friend class JiraClientCoreTest;
    using Query = QMap<QString, QString>;

    // A key or id as one percent-encoded path segment. A value that is empty, "." or ".." or holds a "/"
    // would address another resource of the site with the user's credentials: it is refused as an
    // unusable answer, since keys and ids come from the tracker's answers.
    static QString pathSegment(const QString &value);

    // Sends one request and returns the body of its successful answer. path is relative to the site,
    // percent-encoded, with its keys made by pathSegment(). The query goes out sorted by name. A stop
    // request aborts the transfer, which fails as the platform's cancellation. effect says what the request
    // does on the site when its method does not (a search sent as POST only reads); by default a GET reads
    // and every other method changes something. Redirections are followed as Exchange::withSite() says.
    QCoro::Task<QByteArray> data(QByteArray method, QString path, Query query = {},
                                 std::optional<JSONValue> body = std::nullopt, std::stop_token stop = {},
                                 std::optional<Exchange::Effect> effect = std::nullopt) const;

    // The body of an answer of the tracker that ends an exchange. An answer stopped for its size fails as
    // too large, a refusal as the tracker's error with its message (read on a worker thread), and a success
    // that is a web page as one.
    static QCoro::Task<QByteArray> answerBody(Exchange::Answer answer);
    // The message of a refusal, read on a worker thread: a refusal's body may hold a megabyte of nested
    // messages.
    static QCoro::Task<QString> refusalMessage(QByteArray body);

    // Reads a whole answer as a record T (T::read(JsonReader)) and converts it with convert(T), both on a
    // worker thread, so that a large answer never holds up the window; fails with JiraError::decoding as the
    // reading does. What convert returns crosses threads: plain values only.
    template<typename T, typename Convert>
    static auto decode(QByteArray bytes, Convert convert)
    {
        return onWorkerThread([bytes = std::move(bytes), convert = std::move(convert)](std::stop_token stop) {
            return convert(JsonReader::readObject<T>(JsonReader::parse(bytes, std::move(stop))));
        });
    }
    // The same for a whole answer that is an array of records T.
    template<typename T, typename Convert>
    static auto decodeArray(QByteArray bytes, Convert convert)
    {
        return onWorkerThread([bytes = std::move(bytes), convert = std::move(convert)](std::stop_token stop) {
            return convert(JsonReader::readArray<T>(JsonReader::parse(bytes, std::move(stop))));
        });
    }
    // Runs read(stop) on a worker thread. The stop is requested once the application is quitting: the end of
    // the process waits for the worker threads, and a reading of seconds would hold it up that long.
    template<typename Read>
    static auto onWorkerThread(Read read)
    {
        const auto quitting = std::make_shared<std::stop_source>();
        QMetaObject::Connection quit;
        if (QCoreApplication *application = QCoreApplication::instance())
            quit = QObject::connect(application, &QCoreApplication::aboutToQuit,
                                    [quitting] { quitting->request_stop(); });
        return WorkerThread::run(std::function([read = std::move(read), stop = quitting->get_token(), quit] {
            const auto forget = qScopeGuard([quit] { QObject::disconnect(quit); });
            return read(stop);
        }));
    }
    JiraCredentials m_credentials;
    Timeouts m_timeouts;
    qint64 m_diskMargin = defaultDiskMargin;
    // Shared with the requests in flight, so that releasing the client does not cut them off.
    std::shared_ptr<QNetworkAccessManager> m_network;
};
