#include "services/jira/JiraClient.h"

#include "platform/Failure.h"
#include "services/jira/dto/CommentsDTO.h"
#include "services/jira/dto/IssueDTO.h"
#include "services/jira/dto/IssueTypeStatusesDTO.h"
#include "services/jira/dto/PrioritySearchDTO.h"
#include "services/jira/dto/ProjectSearchDTO.h"
#include "services/jira/dto/UserDTO.h"

#include <QCollator>
#include <QDateTime>
#include <QSet>

#include <algorithm>

namespace {

const QString apiPath = u"rest/api/3/"_qs;

// The project list stops growing past this many; a site with more is searched, not browsed.
constexpr qsizetype projectLimit = 500;
constexpr int projectPageSize = 100;
// The comments of an issue that are read: its oldest hundred, one page.
constexpr qsizetype commentLimit = 100;

} // namespace

void JiraClient::ensureAlive(const std::weak_ptr<const bool> &lifetime)
{
    if (lifetime.expired())
        throw Cancelled();
}

QCoro::Task<JiraUser> JiraClient::currentUser(std::stop_token stop)
{
    const QByteArray bytes =
        co_await data(QByteArray("GET"), apiPath + u"myself"_qs, {}, std::nullopt, std::move(stop));
    co_return co_await decode<UserDTO>(bytes, [](const UserDTO &user) { return user.model(); });
}

QCoro::Task<QList<Project>> JiraClient::projects(std::stop_token stop)
{
    const std::weak_ptr<const bool> lifetime = m_lifetime;
    QList<Project> result;
    qsizetype offset = 0;
    for (;;) {
        Query query{{u"maxResults"_qs, QString::number(projectPageSize)},
                    {u"orderBy"_qs, u"name"_qs},
                    {u"startAt"_qs, QString::number(offset)}};
        const QByteArray bytes = co_await data(QByteArray("GET"), apiPath + u"project/search"_qs,
                                               std::move(query), std::nullopt, stop);
        const std::pair<QList<Project>, std::optional<bool>> page =
            co_await decode<ProjectSearchDTO>(bytes, [](const ProjectSearchDTO &answer) {
                QList<Project> projects;
                projects.reserve(answer.values.size());
                for (const ProjectDTO &project : answer.values)
                    projects.append(project.model());
                return std::make_pair(projects, answer.isLast);
            });
        result.append(page.first);
        // Only an explicit "not last" asks for more: a tracker that does not say is taken at its word.
        const bool more = page.second == false && !page.first.isEmpty() && result.size() < projectLimit;
        if (!more)
            co_return result;
        offset += page.first.size();
        ensureAlive(lifetime);
    }
}

QCoro::Task<Project> JiraClient::project(QString key, std::stop_token stop)
{
    const QString path = apiPath + u"project/"_qs + pathSegment(key);
    const QByteArray bytes = co_await data(QByteArray("GET"), path, {}, std::nullopt, std::move(stop));
    co_return co_await decode<ProjectDTO>(bytes, [](const ProjectDTO &project) { return project.model(); });
}

QCoro::Task<QList<IssueStatus>> JiraClient::statuses(QString projectKey, std::stop_token stop)
{
    const QString path = apiPath + u"project/"_qs + pathSegment(projectKey) + u"/statuses"_qs;
    const QByteArray bytes = co_await data(QByteArray("GET"), path, {}, std::nullopt, std::move(stop));
    co_return co_await decodeArray<IssueTypeStatusesDTO>(
        bytes, [](const QList<IssueTypeStatusesDTO> &perType) {
            // Issue types share most of their statuses, and differently named statuses of one group are one
            // column on the board: the first met stands for its group.
            QList<IssueStatus> result;
            QSet<QString> groups;
            for (const IssueTypeStatusesDTO &type : perType) {
                for (const StatusDTO &record : type.statuses) {
                    IssueStatus status = record.model();
                    if (groups.contains(status.groupKey()))
                        continue;
                    groups.insert(status.groupKey());
                    result.append(std::move(status));
                }
            }
            return result;
        });
}

QCoro::Task<QList<IssuePriority>> JiraClient::priorities(std::stop_token stop)
{
    const std::weak_ptr<const bool> lifetime = m_lifetime;
    std::optional<QList<PriorityDTO>> records;
    Query query{{u"maxResults"_qs, u"100"_qs}};
    try {
        const QByteArray bytes = co_await data(QByteArray("GET"), apiPath + u"priority/search"_qs,
                                               std::move(query), std::nullopt, stop);
        records = co_await decode<PrioritySearchDTO>(
            bytes, [](const PrioritySearchDTO &page) { return page.values; });
    } catch (const std::exception &) {
        // Older trackers have no paged list; whatever went wrong, the plain list decides. A stopped
        // operation fails there at once as cancelled.
    }
    if (!records) {
        ensureAlive(lifetime);
        const QByteArray bytes =
            co_await data(QByteArray("GET"), apiPath + u"priority"_qs, {}, std::nullopt, stop);
        records = co_await decodeArray<PriorityDTO>(bytes, [](QList<PriorityDTO> list) { return list; });
    }
    QList<IssuePriority> result;
    result.reserve(records->size());
    for (const PriorityDTO &record : std::as_const(*records))
        result.append(record.model());
    co_return result;
}

QCoro::Task<QList<JiraUser>> JiraClient::assignableUsers(QString projectKey, std::stop_token stop)
{
    Query query{{u"maxResults"_qs, u"200"_qs}, {u"project"_qs, projectKey}};
    const QByteArray bytes = co_await data(QByteArray("GET"), apiPath + u"user/assignable/search"_qs,
                                           std::move(query), std::nullopt, std::move(stop));
    QList<JiraUser> result = co_await decodeArray<UserDTO>(bytes, [](const QList<UserDTO> &records) {
        QList<JiraUser> users;
        for (const UserDTO &record : records) {
            // Apps, customers and deactivated accounts cannot usefully be given an issue.
            if (record.accountType.value_or(u"atlassian"_qs) != u"atlassian" || record.active == false)
                continue;
            users.append(record.model());
        }
        return users;
    });
    // Names are ordered as the user's language orders them: letters first, then accents and case.
    const QCollator collator{QLocale()};
    std::stable_sort(result.begin(), result.end(), [&collator](const JiraUser &a, const JiraUser &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    co_return result;
}

QCoro::Task<Issue> JiraClient::issue(QString key, std::stop_token stop)
{
    const QString path = apiPath + u"issue/"_qs + pathSegment(key);
    const QStringList fields = listFields() + QStringList{u"description"_qs, u"attachment"_qs};
    Query query{{u"expand"_qs, u"renderedFields"_qs}, {u"fields"_qs, fields.join(u',')}};
    const QByteArray bytes =
        co_await data(QByteArray("GET"), path, std::move(query), std::nullopt, std::move(stop));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Issue result =
        co_await decode<IssueDTO>(bytes, [now](const IssueDTO &issue) { return issue.model(now); });
    result.hasDetails = true;
    co_return result;
}

QCoro::Task<QList<Comment>> JiraClient::comments(QString key, std::stop_token stop)
{
    const QString path = apiPath + u"issue/"_qs + pathSegment(key) + u"/comment"_qs;
    // Only the first page: long threads show their oldest hundred comments.
    Query query{{u"expand"_qs, u"renderedBody"_qs},
                {u"maxResults"_qs, QString::number(commentLimit)},
                {u"orderBy"_qs, u"created"_qs}};
    const QByteArray bytes =
        co_await data(QByteArray("GET"), path, std::move(query), std::nullopt, std::move(stop));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    co_return co_await decode<CommentsDTO>(bytes, [now](const CommentsDTO &page) {
        // A page holds no more than it was asked for, however many a site sends.
        QList<Comment> result;
        for (const CommentDTO &record : page.comments.first(std::min(page.comments.size(), commentLimit)))
            result.append(record.model(now));
        return result;
    });
}
