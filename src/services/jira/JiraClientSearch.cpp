#include "services/jira/JiraClient.h"

#include "models/Text.h"
#include "services/JiraDate.h"
#include "services/JiraError.h"
#include "services/jira/dto/SearchResponseDTO.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

const QString searchPath = u"rest/api/3/search/jql"_qs;

// The tracker's largest page of issues.
constexpr qsizetype searchPageSize = 100;
constexpr int listLimit = 300;
constexpr int recentLimit = 50;
constexpr int reportedLimit = 150;
constexpr int teamActivityLimit = 400;
constexpr int textSearchLimit = 20;

// One page of a search as read away from the window: its issues already converted.
struct SearchPage
{
    QList<Issue> issues;
    std::optional<QString> nextPageToken;
    std::optional<bool> isLast;
};

// A typed issue key: a letter, then letters, digits or underscores, a hyphen and a number. The tracker's keys
// use ASCII digits only, so other decimal digits do not make a key.
bool isIssueKey(const QString &text)
{
    static const QRegularExpression pattern(u"^[A-Za-z][A-Za-z0-9_]*-[0-9]+$"_qs);
    return pattern.match(text).hasMatch();
}

} // namespace

QString JiraClient::jqlString(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\\', u"\\\\"_qs);
    escaped.replace(u'"', u"\\\""_qs);
    return u'"' + escaped + u'"';
}

QCoro::Task<QList<Issue>> JiraClient::issues(IssueScope scope, std::stop_token stop)
{
    if (const auto *project = std::get_if<IssueScope::Project>(&scope.value))
        co_return co_await projectIssues(*project, std::move(stop));
    if (const auto *period = std::get_if<IssueScope::Activity>(&scope.value))
        co_return co_await activity(period->period, std::move(stop));
    if (std::holds_alternative<IssueScope::Recent>(scope.value))
        co_return co_await search(u"issuekey in issueHistory() ORDER BY lastViewed DESC"_qs, recentLimit,
                                  false, std::move(stop));
    if (std::holds_alternative<IssueScope::Reported>(scope.value))
        co_return co_await search(u"reporter = currentUser() ORDER BY created DESC"_qs, reportedLimit, false,
                                  std::move(stop));
    co_return co_await search(
        u"assignee = currentUser() AND (statusCategory != Done OR updated >= -14d) ORDER BY updated DESC"_qs,
        listLimit, false, std::move(stop));
}

QCoro::Task<QList<Issue>> JiraClient::projectIssues(IssueScope::Project scope, std::stop_token stop)
{
    // The key comes from the tracker or from saved preferences: quoted and escaped, it cannot change the
    // query.
    const QString project = u"project = "_qs + jqlString(scope.key);
    if (scope.view == ProjectView::all)
        co_return co_await search(
            project + u" AND (statusCategory != Done OR updated >= -30d) ORDER BY updated DESC"_qs, listLimit,
            false, std::move(stop));

    const std::weak_ptr<const bool> lifetime = m_lifetime;
    const bool active = scope.view == ProjectView::active;
    try {
        if (active)
            co_return co_await search(project + u" AND sprint in openSprints() ORDER BY rank"_qs, listLimit,
                                      false, stop);
        co_return co_await search(
            project +
                u" AND statusCategory != Done AND (sprint is EMPTY OR sprint not in openSprints()) ORDER BY rank"_qs,
            listLimit, false, stop);
    } catch (const JiraError &error) {
        // A site without sprints refuses the query itself; any other failure is the answer.
        if (error.kind() != JiraError::Kind::Http || error.status() != 400)
            throw;
    }
    ensureAlive(lifetime);
    if (active)
        co_return co_await search(project + u" AND statusCategory = \"In Progress\" ORDER BY updated DESC"_qs,
                                  listLimit, false, std::move(stop));
    co_return co_await search(project + u" AND statusCategory = \"To Do\" ORDER BY created DESC"_qs,
                              listLimit, false, std::move(stop));
}

QCoro::Task<QList<Issue>> JiraClient::search(QString jql, int limit, bool expandChangelog,
                                             std::stop_token stop)
{
    const std::weak_ptr<const bool> lifetime = m_lifetime;
    JSONValue::Array fields;
    for (const QString &field : listFields())
        fields.append(JSONValue(field));

    QList<Issue> result;
    QSet<QString> keys;
    std::optional<QString> token;
    QSet<QString> sentTokens;
    for (;;) {
        JSONValue::Object body{
            {u"jql"_qs, JSONValue(jql)},
            {u"fields"_qs, JSONValue(fields)},
            {u"maxResults"_qs, JSONValue(std::min(searchPageSize, limit - result.size()))}};
        if (expandChangelog)
            body.insert(u"expand"_qs, JSONValue(u"changelog"_qs));
        if (token)
            body.insert(u"nextPageToken"_qs, JSONValue(*token));
        // A search goes as POST only for the size of its question: it reads, so a page whose connection
        // dropped is asked for again.
        const QByteArray bytes = co_await data(QByteArray("POST"), searchPath, {}, JSONValue(std::move(body)),
                                               stop, Exchange::Effect::read);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        SearchPage page = co_await decode<SearchResponseDTO>(bytes, [now](const SearchResponseDTO &answer) {
            SearchPage converted{{}, answer.nextPageToken, answer.isLast};
            converted.issues.reserve(answer.issues.size());
            for (const IssueDTO &record : answer.issues)
                converted.issues.append(record.model(now));
            return converted;
        });
        bool anyNew = false;
        for (Issue &issue : page.issues) {
            if (keys.contains(issue.key))
                continue;
            keys.insert(issue.key);
            result.append(std::move(issue));
            anyNew = true;
        }
        // A tracker must not keep a search going forever nor hand out an issue twice: a page without new
        // issues, or a token already followed, ends it as a page without issues does even with a token. An
        // absent "isLast" alone does not.
        if (page.isLast == true || !anyNew || !page.nextPageToken ||
            sentTokens.contains(*page.nextPageToken) || result.size() >= limit)
            co_return result;
        token = page.nextPageToken;
        sentTokens.insert(*token);
        ensureAlive(lifetime);
    }
}

QCoro::Task<QList<Issue>> JiraClient::activity(ActivityPeriod period, std::stop_token stop)
{
    const DateInterval interval = period.interval();
    const QString start = jqlString(JiraDate::jql(interval.start));
    const QString end = jqlString(JiraDate::jql(interval.end));
    const QString during = u"DURING ("_qs + start + u", "_qs + end + u')';
    const QString created = u"created >= "_qs + start + u" AND created < "_qs + end;
    const QString jql =
        period.teamWide
            ? u"(status CHANGED "_qs + during + u" OR ("_qs + created + u")) ORDER BY updated DESC"_qs
            : u"(status CHANGED BY currentUser() "_qs + during + u" OR (assignee WAS currentUser() "_qs +
                  during + u" AND status CHANGED "_qs + during + u") OR (reporter = currentUser() AND "_qs +
                  created + u")) ORDER BY updated DESC"_qs;
    const int limit = period.teamWide ? teamActivityLimit : listLimit;

    QList<Issue> found = co_await search(jql, limit, true, std::move(stop));
    // The query's dates are minutes and the tracker matches whole change sets: keep only what happened in the
    // period itself, start included and end excluded.
    QList<Issue> result;
    for (Issue &issue : found) {
        QList<ActivityEvent> kept;
        for (const ActivityEvent &event : std::as_const(issue.activity)) {
            if (interval.contains(event.date))
                kept.append(event);
        }
        if (kept.isEmpty())
            continue;
        issue.activity = std::move(kept);
        result.append(std::move(issue));
    }
    co_return result;
}

QCoro::Task<QList<Issue>> JiraClient::search(QString text, std::stop_token stop)
{
    const QString trimmed = Text::trimWhitespace(text);
    if (trimmed.isEmpty())
        co_return QList<Issue>();

    if (isIssueKey(trimmed)) {
        const std::weak_ptr<const bool> lifetime = m_lifetime;
        std::optional<Issue> found;
        try {
            found = co_await issue(trimmed.toUpper(), stop);
        } catch (const std::exception &) {
            // Not an issue after all, or not one the user may see: the text search may still find something.
        }
        if (found)
            co_return QList<Issue>{*found};
        ensureAlive(lifetime);
    }
    co_return co_await search(u"text ~ "_qs + jqlString(trimmed + u'*') + u" ORDER BY updated DESC"_qs,
                              textSearchLimit, false, std::move(stop));
}
