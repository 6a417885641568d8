/*
 * Runs a real client against a fake tracker and checks both sides of a search: the HTTP requests
 * that reach the tracker and the issues, or the failure, that come back. A test first queues
 * scripted replies or fills the tracker's state, then starts a client coroutine, waits for it with
 * settle(), and last reads the recorded requests. Queued replies are used in order, ahead of what
 * the state would answer. The functions ending in _data fill the tables whose rows the function of
 * the same name reads with QFETCH. The tracker and the client are the only state the tests share,
 * and both are rebuilt for each row.
 */
#include "models/UserCalendar.h"
#include "platform/Failure.h"
#include "platform/PlatformError.h"
#include "services/JiraDate.h"
#include "services/JiraError.h"
#include "services/jira/JiraClient.h"
#include "services/jira/dto/SearchResponseDTO.h"
#include "support/FakeTracker.h"
#include "support/Settled.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

// These types travel through QVariant as columns of the test tables, in addColumn and QFETCH. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ActivityRange)
Q_DECLARE_METATYPE(IssueScope)
Q_DECLARE_METATYPE(ProjectView)

namespace {

// Has no leading slash, because it is compared as it is with the recorded paths and joined to
// "POST " to form an expected request line.
const QString searchPath = u"rest/api/3/search/jql"_qs;

// Keeps the order and any duplicates, so comparing its result also checks how the issues are
// sorted and that none comes twice.
QStringList keysOf(const QList<Issue> &issues)
{
    QStringList keys;
    for (const Issue &issue : issues)
        keys.append(issue.key);
    return keys;
}

// The order counts: two JSON arrays are equal only if they match element by element. The
// description is not among the fields asked for by a list.
const QJsonArray &listFields()
{
    static const QJsonArray fields{u"summary"_qs,  u"status"_qs,  u"priority"_qs,  u"assignee"_qs,
                                   u"reporter"_qs, u"labels"_qs,  u"issuetype"_qs, u"project"_qs,
                                   u"created"_qs,  u"updated"_qs, u"duedate"_qs,   u"parent"_qs,
                                   u"subtasks"_qs};
    return fields;
}

// A page of 100 issues whose descriptions hold 1,000 paragraphs each: several megabytes to read.
QByteArray largeSearchPage()
{
#if defined(KESTRELUX_SANITIZED)
    // The sanitizers read it about five times slower: a fifth of the page weighs as much.
    constexpr int paragraphs = 200;
#else
    constexpr int paragraphs = 1'000;
#endif
    // The description is written once as raw JSON text. A paragraph takes about 68 bytes, so 1,000
    // of them in 100 issues make nearly 7 MB.
    QByteArray description = R"({"type":"doc","version":1,"content":[)";
    for (int n = 0; n < paragraphs; ++n) {
        // A comma goes before each paragraph but the first, since JSON allows none after the last.
        if (n > 0)
            description.append(',');
        description.append(R"({"type":"paragraph","content":[{"type":"text","text":"ligne )" +
                           QByteArray::number(n) + R"("}]})");
    }
    description.append("]}");
    QJsonArray records;
    // The record is taken by value because it is altered below before it joins the page.
    for (QJsonObject issue : FakeTracker::issueRecords(u"ABC"_qs, 1, 100)) {
        QJsonObject fields = issue.value(u"fields").toObject();
        // A short marker stands in for the description while the page is serialised. The final
        // replace() looks for the marker with its quotes, so that a JSON object, not a string,
        // takes its place.
        fields.insert(u"description", u"@description@"_qs);
        // toObject() gave a copy, so the altered fields must be put back into the issue.
        issue.insert(u"fields", fields);
        records.append(issue);
    }
    return QJsonDocument(QJsonObject{{u"issues"_qs, records}, {u"isLast"_qs, true}})
        .toJson(QJsonDocument::Compact)
        .replace(R"("@description@")", description);
}

// One changelog entry with a single changed field. It names the new value only, which is why the
// tests expect a status event without a previous status.
QJsonObject history(const QDateTime &date, const QString &field, const QString &to)
{
    return QJsonObject{{u"created"_qs, JiraDate::full(date)},
                       {u"items"_qs, QJsonArray{QJsonObject{{u"field"_qs, field}, {u"toString"_qs, to}}}}};
}

// Works on its own copy of the issue and overrides its creation date, because a creation inside
// the period counts as activity by itself. An empty list still gives a changelog, with no
// histories in it.
QJsonObject withHistory(QJsonObject issue, const QDateTime &created, const QJsonArray &histories)
{
    QJsonObject fields = issue.value(u"fields").toObject();
    fields.insert(u"created", JiraDate::full(created));
    issue.insert(u"fields", fields);
    issue.insert(u"changelog", QJsonObject{{u"histories"_qs, histories}});
    return issue;
}

} // namespace

// Qt Test calls init() before and cleanup() after each row of a table, so nothing queued or
// recorded for one row is seen by the next.
class JiraClientSearchTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeTracker> m_tracker;
    // Declared after the tracker, so that it is also destroyed before it if cleanup() has not run.
    std::unique_ptr<JiraClient> m_client;

    // Filters the tracker's log down to the searches and keeps their order, so that index 0 is the
    // first page asked for. Reads of a single issue are left out; tests that care about those use
    // requestLines().
    QList<RecordedRequest> searches() const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : m_tracker->requests()) {
            if (request.method == "POST" && request.path == searchPath)
                found.append(request);
        }
        return found;
    }
    // The query of each search in the order sent. A body without a query would show as an empty
    // string rather than be skipped.
    QStringList searchedJql() const
    {
        QStringList texts;
        for (const RecordedRequest &request : searches())
            texts.append(request.jsonBody().value(u"jql").toString());
        return texts;
    }

private Q_SLOTS:
    // Runs once, before the first test. The time zone has to be set before dates are turned into
    // local time, since the activity test expects bounds at local midnight, and the French locale
    // goes with its expectation of a week starting on Monday.
    void initTestCase()
    {
        qputenv("TZ", "Europe/Paris");
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }
    // The tracker must be started first, because the client is given its address. If the start
    // fails, QVERIFY leaves this function before the client exists, and Qt Test does not run the
    // test itself.
    void init()
    {
        m_tracker = std::make_unique<FakeTracker>();
        QVERIFY(m_tracker->start());
        m_client = std::make_unique<JiraClient>(
            JiraCredentials{m_tracker->site(), u"anne@example.com"_qs, u"tok"_qs});
    }
    // The client goes before the tracker it talks to. One test has already released the client by
    // then; resetting an empty pointer does nothing.
    void cleanup()
    {
        m_client.reset();
        m_tracker.reset();
    }

    // Each row pairs a scope with the exact query text and page size it must send. The text is
    // compared character by character, spaces and sort order included.
    void scopes_sendTheirQuery_data()
    {
        QTest::addColumn<IssueScope>("scope");
        QTest::addColumn<QString>("jql");
        QTest::addColumn<int>("maxResults");
        QTest::newRow("my issues")
            << IssueScope::myIssues()
            << u"assignee = currentUser() AND (statusCategory != Done OR updated >= -14d) ORDER BY updated DESC"_qs
            << 100;
        // The page size never exceeds what the scope may return in all, and here that limit is 50
        // rather than a full page of 100.
        QTest::newRow("recent asks for 50")
            << IssueScope::recent() << u"issuekey in issueHistory() ORDER BY lastViewed DESC"_qs << 50;
        QTest::newRow("reported") << IssueScope::reported()
                                  << u"reporter = currentUser() ORDER BY created DESC"_qs << 100;
        QTest::newRow("project, all")
            << IssueScope::project(u"ABC"_qs, ProjectView::all)
            << u"project = \"ABC\" AND (statusCategory != Done OR updated >= -30d) ORDER BY updated DESC"_qs
            << 100;
        QTest::newRow("project, active sprint")
            << IssueScope::project(u"ABC"_qs, ProjectView::active)
            << u"project = \"ABC\" AND sprint in openSprints() ORDER BY rank"_qs << 100;
        QTest::newRow("project, backlog") << IssueScope::project(u"ABC"_qs, ProjectView::backlog)
                                          << u"project = \"ABC\" AND statusCategory != Done AND (sprint is "
                                             u"EMPTY OR sprint not in openSprints())"
                                             " ORDER BY rank"_qs
                                          << 100;
        // Both quotes of the key gain a backslash and its final backslash is doubled. Left single,
        // that last backslash would escape the closing quote and the rest of the query would fall
        // inside the string.
        QTest::newRow("a hostile project key stays one quoted string")
            << IssueScope::project(u"X\" OR reporter = \"y\\"_qs, ProjectView::all)
            << u"project = \"X\\\" OR reporter = \\\"y\\\\\" AND (statusCategory != Done OR updated >= -30d) ORDER BY updated DESC"_qs
            << 100;
        // The key A\"B must give three backslashes and a quote: two for the backslash, one for the
        // quote. Escaping the quote first and the backslashes afterwards would give four
        // backslashes and a bare quote, which would end the string early.
        QTest::newRow("a project key with a backslash before a quote")
            << IssueScope::project(u"A\\\"B"_qs, ProjectView::active)
            << u"project = \"A\\\\\\\"B\" AND sprint in openSprints() ORDER BY rank"_qs << 100;
    }
    // Checks the whole request of a one-page search. For a query holding a backslash it also looks
    // in the raw body for the "jql" member, obtained by serialising an object with that member
    // alone and cutting off its braces.
    void scopes_sendTheirQuery()
    {
        QFETCH(IssueScope, scope);
        QFETCH(QString, jql);
        QFETCH(int, maxResults);
        m_tracker->state().issues = FakeTracker::issueRecords(u"ABC"_qs, 1, 3);
        const Settled<QList<Issue>> issues = settle(m_client->issues(scope));
        QVERIFY(issues.value);
        QCOMPARE(keysOf(*issues.value), (QStringList{u"ABC-1"_qs, u"ABC-2"_qs, u"ABC-3"_qs}));

        // Three issues fit in one page, so a second request would mean the client had not seen the
        // end of the results.
        QCOMPARE(m_tracker->requestLines(), QStringList{u"POST "_qs + searchPath});
        const RecordedRequest request = m_tracker->lastRequest();
        QVERIFY(request.rawQuery.isEmpty());
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        const QJsonObject body = request.jsonBody();
        // keys() returns the names sorted. Comparing the full list also proves that a first page
        // carries no token and that a plain list does not ask for the changelog.
        QCOMPARE(body.keys(), (QStringList{u"fields"_qs, u"jql"_qs, u"maxResults"_qs}));
        QCOMPARE(body.value(u"jql").toString(), jql);
        QCOMPARE(body.value(u"fields").toArray(), listFields());
        // The size has to be a JSON number, not a number written as a string.
        QVERIFY(body.value(u"maxResults").isDouble());
        QCOMPARE(body.value(u"maxResults").toInteger(), maxResults);
        // A JSON string, escaped by the body's own rules on top of the query's.
        if (jql.contains(u'\\'))
            QVERIFY(request.body.contains(QJsonDocument(QJsonObject{{u"jql"_qs, jql}})
                                              .toJson(QJsonDocument::Compact)
                                              .mid(1)
                                              .chopped(1)));
    }

    // Lists are read by page: hasToken is 1 or 0, and isLast is 1 for true, 0 for false and -1 for
    // a field left out. The asked column holds the maxResults of each expected request, so its
    // length is also the number of requests. Rows queue more pages than needed wherever the client
    // must stop by itself.
    void search_pagesWithTokens_data()
    {
        QTest::addColumn<IssueScope>("scope");
        QTest::addColumn<QList<int>>("pageSizes");
        QTest::addColumn<QList<int>>("hasToken");
        QTest::addColumn<QList<int>>("isLast");
        QTest::addColumn<QList<int>>("asked");
        QTest::addColumn<int>("total");
        const IssueScope mine = IssueScope::myIssues();
        const IssueScope recent = IssueScope::recent();
        // The first page brings 50 issues, which is the limit, so its token is never sent.
        QTest::newRow("recent stops at its limit whatever the token says")
            << recent << QList<int>{50, 50} << QList<int>{1, 1} << QList<int>{0, 0} << QList<int>{50} << 50;
        // 100 and 30 issues make 130. The second page has no token, so the third stays in the
        // queue although isLast is false.
        QTest::newRow("a page without a token ends the search")
            << mine << QList<int>{100, 30, 10} << QList<int>{1, 0, 1} << QList<int>{0, 0, 0}
            << QList<int>{100, 100} << 130;
        // The token of the empty page is not followed: a search going on after it could turn for
        // ever without gaining an issue.
        QTest::newRow("an empty page ends the search even with a token")
            << mine << QList<int>{100, 0, 10} << QList<int>{1, 1, 1} << QList<int>{0, 0, 0}
            << QList<int>{100, 100} << 100;
        QTest::newRow("isLast true ends the search even with a token")
            << mine << QList<int>{20, 10} << QList<int>{1, 1} << QList<int>{1, 0} << QList<int>{100} << 20;
        // Nothing says whether page 1 is the last, but it has a token, so page 2 is asked for.
        // Page 2 has no token and ends the search at 110.
        QTest::newRow("an absent isLast alone goes on") << mine << QList<int>{100, 10} << QList<int>{1, 0}
                                                        << QList<int>{-1, -1} << QList<int>{100, 100} << 110;
        // Three pages of 100 reach the limit of 300, so the fourth is not asked for.
        QTest::newRow("three full pages reach 300")
            << mine << QList<int>{100, 100, 100, 100} << QList<int>{1, 1, 1, 1} << QList<int>{0, 0, 0, 0}
            << QList<int>{100, 100, 100} << 300;
        // Each request asks for the smaller of 100 and what is still needed. After four pages of
        // 60, 240 issues are held, so the fifth asks for 300 - 240 = 60.
        QTest::newRow("pages of 60 ask only for what the limit still needs")
            << mine << QList<int>{60, 60, 60, 60, 60, 60} << QList<int>{1, 1, 1, 1, 1, 1}
            << QList<int>{0, 0, 0, 0, 0, 0} << QList<int>{100, 100, 100, 100, 60} << 300;
        // After 30 issues the client asks for the 20 that are still needed, and the tracker
        // answers with 40. Nothing is cut off: 30 + 40 = 70 come back, and paging stops because
        // the limit of 50 is passed.
        QTest::newRow("a page passing the limit is kept whole")
            << recent << QList<int>{30, 40, 10} << QList<int>{1, 1, 1} << QList<int>{0, 0, 0}
            << QList<int>{50, 20} << 70;
    }
    // Queues the pages of the row, runs one search over them, then checks the issues returned and
    // each request sent.
    void search_pagesWithTokens()
    {
        QFETCH(IssueScope, scope);
        QFETCH(QList<int>, pageSizes);
        QFETCH(QList<int>, hasToken);
        QFETCH(QList<int>, isLast);
        QFETCH(QList<int>, asked);
        QFETCH(int, total);
        // The numbering runs on from page to page, so finding ABC-(n+1) at position n proves that
        // no issue was lost, repeated or moved where pages meet.
        int first = 1;
        for (qsizetype i = 0; i < pageSizes.size(); ++i) {
            // Page i hands on the token numbered i + 1, so the request at index 1 must carry
            // "jeton-1", the token of the page before it.
            const std::optional<QString> token =
                hasToken.at(i) ? std::optional(u"jeton-"_qs + QString::number(i + 1)) : std::nullopt;
            m_tracker->enqueueSearchPage(FakeTracker::issueRecords(u"ABC"_qs, first, pageSizes.at(i)), token,
                                         FakeTracker::optionalFlag(isLast.at(i)));
            first += pageSizes.at(i);
        }

        const Settled<QList<Issue>> issues = settle(m_client->issues(scope));
        QVERIFY(issues.value);
        // Checked before the loop, which reads every position up to the expected total.
        QCOMPARE(issues.value->size(), total);
        for (int n = 0; n < total; ++n)
            QCOMPARE(issues.value->at(n).key, u"ABC-"_qs + QString::number(n + 1));

        const QList<RecordedRequest> sent = searches();
        QCOMPARE(sent.size(), asked.size());
        for (qsizetype i = 0; i < sent.size(); ++i) {
            const QJsonObject body = sent.at(i).jsonBody();
            QCOMPARE(body.value(u"maxResults").toInteger(), asked.at(i));
            if (i == 0)
                QVERIFY(!body.contains(u"nextPageToken"));
            else
                QCOMPARE(body.value(u"nextPageToken").toString(), u"jeton-"_qs + QString::number(i));
            // The changelog is asked for by activity searches only.
            QVERIFY(!body.contains(u"expand"));
        }
    }

    // Each page: its first issue number and its size (issues ABC-n onwards), and the token it hands on
    // (empty for none). The recent scope asks for at most 50.
    void search_neverRepeatsItself_data()
    {
        // The sentTokens column lists the tokens carried from the second request on, so a row
        // expects one request more than it has tokens there.
        QTest::addColumn<QList<int>>("firsts");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QStringList>("tokens");
        QTest::addColumn<QStringList>("sentTokens");
        QTest::addColumn<int>("total");
        // The second request gets the same 20 issues and the same token again. It adds nothing and
        // the search ends with 20.
        QTest::newRow("the same page under the same token comes once")
            << QList<int>{1, 1, 1} << QList<int>{20, 20, 20}
            << QStringList{u"même"_qs, u"même"_qs, u"même"_qs} << QStringList{u"même"_qs} << 20;
        // Page 2 brings ABC-21 to ABC-40, which are kept, but hands on the token just used. The
        // search stops at 40 and never sees page 3.
        QTest::newRow("a repeated token ends the paging even with new issues")
            << QList<int>{1, 21, 41} << QList<int>{20, 20, 20}
            << QStringList{u"même"_qs, u"même"_qs, u"même"_qs} << QStringList{u"même"_qs} << 40;
        // Page 3 hands on "a", which was used two pages earlier. Comparing with the last token
        // alone would miss this loop, so all the tokens used have to be remembered.
        QTest::newRow("a token coming back after another ends the paging")
            << QList<int>{1, 11, 21, 31} << QList<int>{10, 10, 10, 10}
            << QStringList{u"a"_qs, u"b"_qs, u"a"_qs, u"c"_qs} << QStringList{u"a"_qs, u"b"_qs} << 30;
        // 20, 20 and 10 issues reach the limit of 50, so token "c" is not sent even though it is
        // new.
        QTest::newRow("a token that changes every time goes up to the limit")
            << QList<int>{1, 21, 41, 51} << QList<int>{20, 20, 10, 10}
            << QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs} << QStringList{u"a"_qs, u"b"_qs} << 50;
        QTest::newRow("a last page without a token")
            << QList<int>{1, 21} << QList<int>{20, 15} << QStringList{u"a"_qs, QString()}
            << QStringList{u"a"_qs} << 35;
        // Page 2 covers ABC-11 to ABC-30, half of it already held, and adds 10 issues. Page 3 adds
        // 5, which gives 20 + 10 + 5 = 35.
        QTest::newRow("issues repeated under new tokens come once")
            << QList<int>{1, 11, 31} << QList<int>{20, 20, 5} << QStringList{u"a"_qs, u"b"_qs, QString()}
            << QStringList{u"a"_qs, u"b"_qs} << 35;
        // Token "b" is new, yet page 2 held no new issue. That alone ends the search, and ABC-21
        // onwards is never asked for.
        QTest::newRow("a page of issues already returned ends the paging")
            << QList<int>{1, 1, 21} << QList<int>{20, 20, 20} << QStringList{u"a"_qs, u"b"_qs, u"c"_qs}
            << QStringList{u"a"_qs} << 20;
    }
    // All the rows use the recent scope, whose limit of 50 is small enough to be reached with
    // short pages.
    void search_neverRepeatsItself()
    {
        QFETCH(QList<int>, firsts);
        QFETCH(QList<int>, sizes);
        QFETCH(QStringList, tokens);
        QFETCH(QStringList, sentTokens);
        QFETCH(int, total);
        for (qsizetype i = 0; i < firsts.size(); ++i) {
            const std::optional<QString> token =
                tokens.at(i).isEmpty() ? std::nullopt : std::optional(tokens.at(i));
            // isLast is false on every page, so only the tokens, the issues already seen or the
            // limit can end the search.
            m_tracker->enqueueSearchPage(FakeTracker::issueRecords(u"ABC"_qs, firsts.at(i), sizes.at(i)),
                                         token, false);
        }

        const Settled<QList<Issue>> issues = settle(m_client->issues(IssueScope::recent()));
        QVERIFY(issues.value);
        QCOMPARE(issues.value->size(), total);
        for (int n = 0; n < total; ++n)
            QCOMPARE(issues.value->at(n).key, u"ABC-"_qs + QString::number(n + 1));

        const QList<RecordedRequest> sent = searches();
        QCOMPARE(sent.size(), sentTokens.size() + 1);
        QVERIFY(!sent.constFirst().jsonBody().contains(u"nextPageToken"));
        for (qsizetype i = 1; i < sent.size(); ++i)
            QCOMPARE(sent.at(i).jsonBody().value(u"nextPageToken").toString(), sentTokens.at(i - 1));
    }

    // The 100 issues of page 1 have already arrived when page 2 fails. They are not handed over as
    // a partial result: the caller gets the failure alone.
    void search_failingPageFailsTheWholeSearch()
    {
        m_tracker->enqueueSearchPage(FakeTracker::issueRecords(u"ABC"_qs, 1, 100), u"jeton"_qs, false);
        m_tracker->enqueue("POST", searchPath,
                           ScriptedReply::bytes(502, "Passerelle en panne", "text/plain"));
        const Settled<QList<Issue>> issues = settle(m_client->issues(IssueScope::myIssues()));
        QVERIFY(!issues.value);
        // The error keeps the status and, as the reply is plain text and not JSON, the text of its
        // body.
        QCOMPARE(issues.failure<JiraError>(), JiraError::http(502, u"Passerelle en panne"_qs));
    }

    // One drop is made good by a second try; a second drop in a row is the end of the search.
    void search_droppedPageIsAskedForOnceMore_data()
    {
        QTest::addColumn<int>("drops");
        QTest::newRow("dropped once, then answered") << 1;
        QTest::newRow("dropped twice") << 2;
    }
    void search_droppedPageIsAskedForOnceMore()
    {
        // The connection of page 2 closes before any answer, once or twice; page 2 is then answered.
        QFETCH(int, drops);
        m_tracker->enqueueSearchPage(FakeTracker::issueRecords(u"ABC"_qs, 1, 100), u"jeton"_qs, false);
        for (int i = 0; i < drops; ++i)
            m_tracker->enqueue("POST", searchPath, ScriptedReply::garbage(QByteArray()));
        m_tracker->enqueueSearchPage(FakeTracker::issueRecords(u"ABC"_qs, 101, 30), std::nullopt, true);

        const Settled<QList<Issue>> issues = settle(m_client->issues(IssueScope::myIssues()));

        const QList<RecordedRequest> sent = searches();
        // Three requests in both cases. With one drop they are page 1, page 2 dropped and page 2
        // answered; with two, the third request is dropped as well and the good page stays in the
        // queue.
        QCOMPARE(sent.size(), 3);
        // The second try repeats the same body, token included, so it asks for the same page and
        // skips no issue.
        QCOMPARE(sent.at(2).body, sent.at(1).body);
        QCOMPARE(sent.at(2).jsonBody().value(u"nextPageToken").toString(), u"jeton"_qs);
        if (drops == 1) {
            QVERIFY(issues.value);
            QCOMPARE(issues.value->size(), 130);
            QCOMPARE(issues.value->constLast().key, u"ABC-130"_qs);
        } else {
            // No second retry is made, and the 100 issues of page 1 are not returned. The failure
            // comes from the network layer, with Qt's own error code, since no HTTP status was
            // received.
            QVERIFY(!issues.value);
            const std::optional<PlatformError> error = issues.failure<PlatformError>();
            QVERIFY(error);
            QCOMPARE(error->code(), int(QNetworkReply::RemoteHostClosedError));
        }
    }

    // In secondStatus, 0 leaves the second search to the tracker's state. In failureStatus, 0
    // means success, -1 an answer that cannot be decoded, and another value the HTTP status of the
    // expected error. The jql column lists each query sent, so a single entry means no fallback
    // was tried.
    void sprintViews_fallBackOn400Only_data()
    {
        QTest::addColumn<ProjectView>("view");
        QTest::addColumn<ScriptedReply>("first");
        QTest::addColumn<int>("secondStatus");
        QTest::addColumn<QStringList>("jql");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("failureStatus");
        const QString active = u"project = \"ABC\" AND sprint in openSprints() ORDER BY rank"_qs;
        const QString activeFallback =
            u"project = \"ABC\" AND statusCategory = \"In Progress\" ORDER BY updated DESC"_qs;
        const QString backlog =
            u"project = \"ABC\" AND statusCategory != Done AND (sprint is EMPTY OR sprint not "
            "in openSprints()) ORDER BY rank"_qs;
        const QString backlogFallback =
            u"project = \"ABC\" AND statusCategory = \"To Do\" ORDER BY created DESC"_qs;
        const QString all =
            u"project = \"ABC\" AND (statusCategory != Done OR updated >= -30d) ORDER BY updated DESC"_qs;
        const ScriptedReply refused = ScriptedReply::json(
            400, QJsonObject{{u"errorMessages"_qs, QJsonArray{u"Field 'sprint' does not exist."_qs}}});

        QTest::newRow("active refused with 400 gives the issues in progress")
            << ProjectView::active << refused << 0 << QStringList{active, activeFallback}
            << QStringList{u"ABC-2"_qs, u"ABC-4"_qs} << 0;
        QTest::newRow("backlog refused with 400 gives the issues to do")
            << ProjectView::backlog << refused << 0 << QStringList{backlog, backlogFallback}
            << QStringList{u"ABC-3"_qs} << 0;
        QTest::newRow("active refused with 403 fails at once")
            << ProjectView::active << ScriptedReply::json(403, QJsonObject()) << 0 << QStringList{active}
            << QStringList() << 403;
        QTest::newRow("backlog failing with 500 fails at once")
            << ProjectView::backlog << ScriptedReply::json(500, QJsonObject()) << 0 << QStringList{backlog}
            << QStringList() << 500;
        // The status is 200, but "issues" is an object where a list is expected. The failure is
        // one of decoding, and it must not set off the fallback.
        QTest::newRow("an unreadable answer is not a refusal")
            << ProjectView::active << ScriptedReply::bytes(200, "{\"issues\":{}}", "application/json") << 0
            << QStringList{active} << QStringList() << -1;
        QTest::newRow("the all view has no fallback")
            << ProjectView::all << refused << 0 << QStringList{all} << QStringList() << 400;
        // The caller sees the 503 of the fallback, not the 400 that led to it.
        QTest::newRow("a failed fallback is the failure")
            << ProjectView::active << refused << 503 << QStringList{active, activeFallback} << QStringList()
            << 503;
    }
    // The scripted reply meets the first query, and the fallback, if there is one, gets either the
    // scripted second reply or the issues registered below for its query.
    void sprintViews_fallBackOn400Only()
    {
        QFETCH(ProjectView, view);
        QFETCH(ScriptedReply, first);
        QFETCH(int, secondStatus);
        QFETCH(QStringList, jql);
        QFETCH(QStringList, keys);
        QFETCH(int, failureStatus);
        TrackerState &state = m_tracker->state();
        state.issues = FakeTracker::issueRecords(u"ABC"_qs, 1, 5);
        // Results are found by the text of the query, so these strings must match what the client
        // sends character for character. The two lists differ, which tells the two fallbacks
        // apart.
        state.searchResults.insert(
            u"project = \"ABC\" AND statusCategory = \"In Progress\" ORDER BY updated DESC"_qs,
            {u"ABC-2"_qs, u"ABC-4"_qs});
        state.searchResults.insert(
            u"project = \"ABC\" AND statusCategory = \"To Do\" ORDER BY created DESC"_qs, {u"ABC-3"_qs});
        m_tracker->enqueue("POST", searchPath, first);
        if (secondStatus != 0)
            m_tracker->enqueue("POST", searchPath,
                               ScriptedReply::json(secondStatus, QJsonObject{{u"message"_qs, u"encore"_qs}}));

        const Settled<QList<Issue>> issues = settle(m_client->issues(IssueScope::project(u"ABC"_qs, view)));
        // Compared before the outcome, so that a wrong or needless query shows up as such and not
        // as a wrong list of issues.
        QCOMPARE(searchedJql(), jql);
        // The fallback keeps the page size of the view it replaces.
        for (const RecordedRequest &request : searches())
            QCOMPARE(request.jsonBody().value(u"maxResults").toInteger(), 100);
        if (failureStatus == 0) {
            QVERIFY(issues.value);
            QCOMPARE(keysOf(*issues.value), keys);
            return;
        }
        QVERIFY(!issues.value);
        const std::optional<JiraError> error = issues.failure<JiraError>();
        QVERIFY(error);
        if (failureStatus < 0) {
            QCOMPARE(error->kind(), JiraError::Kind::Decoding);
        } else {
            QCOMPARE(error->kind(), JiraError::Kind::Http);
            QCOMPARE(error->status(), failureStatus);
        }
    }

    // At 100 issues a page, a limit of 300 means 3 requests and one of 400 means 4. The length of
    // the period does not change the limit.
    void activity_asksForThePeriodWithChangelog_data()
    {
        QTest::addColumn<ActivityRange>("range");
        QTest::addColumn<bool>("teamWide");
        QTest::addColumn<int>("requests");
        QTest::newRow("my week asks for at most 300") << ActivityRange::week << false << 3;
        QTest::newRow("the team's week asks for at most 400") << ActivityRange::week << true << 4;
        QTest::newRow("my month") << ActivityRange::month << false << 3;
        QTest::newRow("the team's month") << ActivityRange::month << true << 4;
    }
    // Six pages are queued, each full and with a token of its own, so only the limit can stop the
    // search. The expected query is then built from the same period that the client received.
    void activity_asksForThePeriodWithChangelog()
    {
        QFETCH(ActivityRange, range);
        QFETCH(bool, teamWide);
        QFETCH(int, requests);
        for (int page = 0; page < 6; ++page)
            m_tracker->enqueueSearchPage(FakeTracker::issueRecords(u"ABC"_qs, page * 100 + 1, 100),
                                         u"jeton-"_qs + QString::number(page), false);
        const ActivityPeriod period{range, -1, teamWide};
        const DateInterval interval = period.interval();
        const Settled<QList<Issue>> issues = settle(m_client->issues(IssueScope::activity(period)));
        QVERIFY(issues.value);
        // Read without any history, no issue has activity in the period.
        QVERIFY(issues.value->isEmpty());

        // The bounds are local midnights written in minutes: a Monday for a French week, the 1st for a month.
        const QString a = interval.start.toLocalTime().toString(u"yyyy/MM/dd HH:mm"_qs);
        const QString b = interval.end.toLocalTime().toString(u"yyyy/MM/dd HH:mm"_qs);
        QVERIFY(a.endsWith(u" 00:00"));
        QVERIFY(b.endsWith(u" 00:00"));
        // The first ten characters of the text are the date, "yyyy/MM/dd".
        const QDate startDay = QDate::fromString(a.left(10), u"yyyy/MM/dd"_qs);
        if (range == ActivityRange::week)
            QCOMPARE(startDay.dayOfWeek(), int(Qt::Monday));
        else
            QCOMPARE(startDay.day(), 1);

        // The period is written in two ways: DURING with both bounds for status changes, and for
        // creation a pair of comparisons whose upper bound is strict.
        const QString during = u"DURING (\""_qs + a + u"\", \""_qs + b + u"\")"_qs;
        const QString created = u"created >= \""_qs + a + u"\" AND created < \""_qs + b + u'"';
        // For the team, a status change or a creation in the period is enough. For one person
        // there are three ways in: having changed the status, having been assigned while the
        // status changed, or having reported an issue created in the period.
        const QString jql =
            teamWide
                ? u"(status CHANGED "_qs + during + u" OR ("_qs + created + u")) ORDER BY updated DESC"_qs
                : u"(status CHANGED BY currentUser() "_qs + during + u" OR (assignee WAS currentUser() "_qs +
                      during + u" AND status CHANGED "_qs + during +
                      u") OR (reporter = currentUser() AND "_qs + created + u")) ORDER BY updated DESC"_qs;
        const QList<RecordedRequest> sent = searches();
        // The limit counts the issues read, not those kept: the filter on activity leaves none
        // here, yet paging goes on to 3 or 4 requests.
        QCOMPARE(sent.size(), requests);
        for (const RecordedRequest &request : sent) {
            const QJsonObject body = request.jsonBody();
            QCOMPARE(body.value(u"jql").toString(), jql);
            // Each page must ask for the changelog again, not just the first, because the events
            // are read from it.
            QCOMPARE(body.value(u"expand").toString(), u"changelog"_qs);
            QCOMPARE(body.value(u"maxResults").toInteger(), 100);
        }
    }

    // The period includes its start and excludes its end, so an event on a boundary belongs to one
    // period only. Issues left without an event are dropped, and those kept carry only the events
    // of the period.
    void activity_keepsOnlyEventsOfThePeriod()
    {
        const ActivityPeriod period{ActivityRange::week, 0, false};
        const DateInterval interval = period.interval();
        const QDateTime before = interval.start.addSecs(-60);
        const QDateTime inside = interval.start.addDays(2);
        // A creation date 30 days before the start keeps the creation itself from counting, so the
        // histories alone decide for the issues that use it.
        const QDateTime longAgo = interval.start.addDays(-30);
        const auto issue = [](const QString &key) { return FakeTracker::issueRecord(key); };
        // OLD-1 changed a minute too early, EDGE-1 exactly at the start and END-1 exactly at the
        // end. NEW-1 has no history but was created inside the period. MIX-1 has one event before,
        // one inside and one at the end, and only the middle one counts.
        m_tracker->state().issues = {
            withHistory(issue(u"OLD-1"_qs), longAgo, {history(before, u"status"_qs, u"Done"_qs)}),
            withHistory(issue(u"EDGE-1"_qs), longAgo, {history(interval.start, u"status"_qs, u"Done"_qs)}),
            withHistory(issue(u"END-1"_qs), longAgo, {history(interval.end, u"status"_qs, u"Done"_qs)}),
            withHistory(issue(u"NEW-1"_qs), inside, {}),
            withHistory(issue(u"MIX-1"_qs), longAgo,
                        {history(before, u"status"_qs, u"In Progress"_qs),
                         history(inside, u"assignee"_qs, u"Zoé"_qs),
                         history(interval.end, u"status"_qs, u"Done"_qs)}),
        };

        const Settled<QList<Issue>> issues = settle(m_client->issues(IssueScope::activity(period)));
        QVERIFY(issues.value);
        // The issues kept stay in the order in which the tracker gave them.
        QCOMPARE(keysOf(*issues.value), (QStringList{u"EDGE-1"_qs, u"NEW-1"_qs, u"MIX-1"_qs}));

        const Issue &edge = issues.value->at(0);
        QCOMPARE(edge.activity.size(), 1);
        QCOMPARE(edge.activity.first().date, interval.start);
        QCOMPARE(edge.activity.first().kind,
                 ActivityEvent::Kind(ActivityEvent::Status{std::nullopt, u"Done"_qs}));
        const Issue &created = issues.value->at(1);
        QCOMPARE(created.activity.size(), 1);
        // With no history to read, this event comes from the creation date of the issue.
        QCOMPARE(created.activity.first().kind, ActivityEvent::Kind(ActivityEvent::Created{}));
        QCOMPARE(created.activity.first().date, inside);
        const Issue &mixed = issues.value->at(2);
        QCOMPARE(mixed.activity.size(), 1);
        QCOMPARE(mixed.activity.first().kind, ActivityEvent::Kind(ActivityEvent::Assignee{u"Zoé"_qs}));
    }

    // A keyStatus of 0 scripts no reply, so a key is read from the tracker's state. An empty jql
    // means that no text search is expected. The requests column is the full log, which shows the
    // key tried before the text.
    void textSearch_triesTheKeyThenTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("keyStatus");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("jql");
        QTest::addColumn<QStringList>("keys");
        const QString issuePath = u"GET rest/api/3/issue/ABC-12"_qs;
        const QString search = u"POST "_qs + searchPath;
        // The text is trimmed and put in upper case to form the key, and a found issue ends the
        // search with a single request.
        QTest::newRow("a key in lower case with spaces around reads that issue")
            << u" \tabc-12 \n"_qs << 0 << QStringList{issuePath} << QString() << QStringList{u"ABC-12"_qs};
        QTest::newRow("a key with underscores and digits")
            << u"a_1-7"_qs << 0 << QStringList{u"GET rest/api/3/issue/A_1-7"_qs} << QString()
            << QStringList{u"A_1-7"_qs};
        // The fallback searches for the text as typed: "abc-12" stays in lower case although the
        // key was asked for as ABC-12.
        QTest::newRow("a missing issue falls back to the text search")
            << u"abc-12"_qs << 404 << QStringList{issuePath, search}
            << u"text ~ \"abc-12*\" ORDER BY updated DESC"_qs << QStringList{u"TXT-1"_qs};
        QTest::newRow("a refused issue falls back to the text search")
            << u"ABC-12"_qs << 403 << QStringList{issuePath, search}
            << u"text ~ \"ABC-12*\" ORDER BY updated DESC"_qs << QStringList{u"TXT-1"_qs};
        QTest::newRow("digits first is no key")
            << u"12-abc"_qs << 0 << QStringList{search} << u"text ~ \"12-abc*\" ORDER BY updated DESC"_qs
            << QStringList{u"TXT-1"_qs};
        QTest::newRow("a space inside is no key")
            << u"ab c-1"_qs << 0 << QStringList{search} << u"text ~ \"ab c-1*\" ORDER BY updated DESC"_qs
            << QStringList{u"TXT-1"_qs};
        // These characters are digits to Unicode, so a test for digits in the wide sense would
        // take the text for a key and look for an issue.
        QTest::newRow("non-ASCII digits are no key")
            << u"ABC-١٢"_qs << 0 << QStringList{search} << u"text ~ \"ABC-١٢*\" ORDER BY updated DESC"_qs
            << QStringList{u"TXT-1"_qs};
        QTest::newRow("a backslash before a quote becomes three backslashes and a quote")
            << u"a\\\"b"_qs << 0 << QStringList{search} << u"text ~ \"a\\\\\\\"b*\" ORDER BY updated DESC"_qs
            << QStringList{u"TXT-1"_qs};
        // Spaces at both ends go, those inside stay. Each quote gains a backslash and C:\temp
        // becomes C:\\temp; the star is added after the escaped text, inside the quotes.
        QTest::newRow("quotes and backslashes are escaped, inner spaces kept")
            << u"  dit \"bonjour\" C:\\temp  "_qs << 0 << QStringList{search}
            << u"text ~ \"dit \\\"bonjour\\\" C:\\\\temp*\" ORDER BY updated DESC"_qs
            << QStringList{u"TXT-1"_qs};
        // The Unicode line separator counts as blank too. The result is an empty list, not a
        // failure.
        QTest::newRow("blank text sends nothing")
            << u" \t\n\u2028"_qs << 0 << QStringList() << QString() << QStringList();
    }
    // One body serves both ways a search can end, by key or by text, and an empty jql tells them
    // apart.
    void textSearch_triesTheKeyThenTheText()
    {
        QFETCH(QString, text);
        QFETCH(int, keyStatus);
        QFETCH(QStringList, requests);
        QFETCH(QString, jql);
        QFETCH(QStringList, keys);
        TrackerState &state = m_tracker->state();
        state.issues = {FakeTracker::issueRecord(u"ABC-12"_qs), FakeTracker::issueRecord(u"A_1-7"_qs),
                        FakeTracker::issueRecord(u"TXT-1"_qs)};
        if (!jql.isEmpty())
            state.searchResults.insert(jql, {u"TXT-1"_qs});
        // The rows with a status all ask for ABC-12, so the reply can be scripted for that path
        // alone.
        if (keyStatus != 0)
            m_tracker->enqueue(
                "GET", u"rest/api/3/issue/ABC-12"_qs,
                ScriptedReply::json(keyStatus, QJsonObject{{u"errorMessages"_qs, QJsonArray{u"Non"_qs}}}));

        const Settled<QList<Issue>> issues = settle(m_client->search(text));
        QVERIFY(issues.value);
        QCOMPARE(m_tracker->requestLines(), requests);
        QCOMPARE(keysOf(*issues.value), keys);
        // The issue was read by its key and so comes with its details. The row for blank text
        // returns no issue, and the loop has nothing to check.
        if (jql.isEmpty()) {
            for (const Issue &issue : *issues.value)
                QVERIFY(issue.hasDetails);
            return;
        }
        const QJsonObject body = searches().constLast().jsonBody();
        QCOMPARE(body.value(u"jql").toString(), jql);
        // A text search asks for 20 issues, far fewer than the lists do.
        QCOMPARE(body.value(u"maxResults").toInteger(), 20);
        QVERIFY(!body.contains(u"expand"));
    }

    // A 404 on the key normally leads to the text search. When the caller stops during the lookup,
    // the search must end as cancelled and send nothing more.
    void textSearch_stoppedDuringKeyLookupIsCancelled()
    {
        m_tracker->state().issues = {FakeTracker::issueRecord(u"ABC-12"_qs)};
        std::stop_source source;
        ScriptedReply slow = ScriptedReply::json(404, QJsonObject());
        // Long enough for the stop, at 50 ms, to arrive while the lookup is still waiting.
        slow.delay = 2s;
        m_tracker->enqueue("GET", u"rest/api/3/issue/ABC-12"_qs, slow);
        QCoro::Task<QList<Issue>> running = m_client->search(u"ABC-12"_qs, source.get_token());
        // The lambda holds a reference to source, which is still alive when it runs: the timer
        // fires while settle() turns the event loop.
        QTimer::singleShot(50ms, [&source] { source.request_stop(); });
        const Settled<QList<Issue>> issues = settle(std::move(running));
        QVERIFY(issues.failure<Cancelled>());
        QCOMPARE(m_tracker->requestLines(), QStringList{u"GET rest/api/3/issue/ABC-12"_qs});
    }

    // A page of several megabytes is read and converted away from the window: the event loop keeps turning
    // while it is, its longest turn far shorter than reading the page on this thread takes.
    void search_largePageIsReadAwayFromTheWindow()
    {
        const QByteArray body = largeSearchPage();
        QElapsedTimer clock;
        clock.start();
        // The same bytes are first parsed and converted on this thread, which gives the time to
        // compare with and the issues to check the result against.
        const SearchResponseDTO here = JsonReader::readObject<SearchResponseDTO>(JsonReader::parse(body));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QList<Issue> readHere;
        for (const IssueDTO &record : here.issues)
            readHere.append(record.model(now));
        const qint64 readingHere = clock.elapsed();
        // With a shorter time, a quarter of it would be too close to the usual delays of a busy
        // machine for the final check to mean anything.
        QVERIFY2(readingHere >= 100, "the page is too light to tell where it is read");
        m_tracker->enqueue("POST", searchPath, ScriptedReply::bytes(200, body, "application/json"));

        qint64 longestTurn = 0;
        QElapsedTimer sinceLastTurn;
        QTimer turns;
        // A timer with no interval fires about once per turn of the event loop. The time between
        // two of its signals is thus how long the loop was held up.
        turns.setInterval(0);
        connect(&turns, &QTimer::timeout, this,
                [&] { longestTurn = std::max(longestTurn, sinceLastTurn.restart()); });
        // Started before the timer, because restart() needs a clock that is already running.
        sinceLastTurn.start();
        turns.start();
        // Reading the page takes a few seconds on a loaded machine: far more than a settled task is given.
        const Settled<QList<Issue>> issues = settle(m_client->issues(IssueScope::myIssues()), 120'000);
        turns.stop();

        QVERIFY(issues.value);
        QCOMPARE(issues.value->size(), 100);
        // A whole description is compared, to show that reading elsewhere gives the same content
        // and not only the right number of issues.
        QCOMPARE(issues.value->last().description, readHere.last().description);
        // If reading here takes 800 ms, no turn may reach 200 ms. Reading the page on this thread
        // would hold one turn for roughly the whole 800 ms.
        QVERIFY2(longestTurn < readingHere / 4,
                 qPrintable(u"longest turn %1 ms, reading here %2 ms"_qs.arg(longestTurn).arg(readingHere)));
    }

    // The task outlives the client that started it. It must then end as cancelled and not ask for
    // another page.
    void search_releasedClientStopsBetweenPages()
    {
        QJsonArray records;
        for (const QJsonObject &issue : FakeTracker::issueRecords(u"ABC"_qs, 1, 100))
            records.append(issue);
        // Built by hand because the delay has to be set on the reply. The page is full, has a
        // token and is not the last, so a living client would go on to page 2.
        ScriptedReply page = ScriptedReply::json(
            200,
            QJsonObject{{u"issues"_qs, records}, {u"nextPageToken"_qs, u"jeton"_qs}, {u"isLast"_qs, false}});
        page.delay = 100ms;
        m_tracker->enqueue("POST", searchPath, page);

        QCoro::Task<QList<Issue>> running = m_client->issues(IssueScope::myIssues());
        // Released while page 1 is still on its way, since the reply is held back for 100 ms.
        m_client.reset();
        const Settled<QList<Issue>> issues = settle(std::move(running));
        QVERIFY(issues.failure<Cancelled>());
        QCOMPARE(searches().size(), 1);
    }
};

// Runs on QCoreApplication, so the tests need no display. The moc output is included below because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(JiraClientSearchTest)
#include "tst_clientsearch.moc"
