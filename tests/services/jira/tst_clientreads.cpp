/*
 * Runs JiraClient's read calls against a FakeTracker, which plays the server, and checks both the
 * values that come back and the requests that were sent. A test first fills the tracker's state or
 * queues scripted replies, then passes the client's task to settle, which yields either a value or
 * a failure to examine. The table-driven tests take their rows from the function of the same name
 * ending in _data. Tracker and client are rebuilt around each test and row, so recorded requests
 * and leftover replies do not carry over. The helpers at the top build JSON records, some as raw
 * bytes because they nest deeper than the JSON parser goes.
 */
#include "platform/Failure.h"
#include "services/JiraError.h"
#include "services/jira/JiraClient.h"
#include "support/FakeTracker.h"
#include "support/Settled.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>
#include <stop_token>

using namespace std::chrono_literals;

namespace {

using QueryItems = QList<std::pair<QString, QString>>;

// The category goes in as a nested object holding only its key, so a row can give two statuses
// different names and the same category.
QJsonObject statusRecord(const QString &id, const QString &name, const QString &category)
{
    return QJsonObject{
        {u"id"_qs, id}, {u"name"_qs, name}, {u"statusCategory"_qs, QJsonObject{{u"key"_qs, category}}}};
}

// The id and name are the same for every type built here, so two types in one answer differ only
// by the statuses they hold.
QJsonObject typeStatuses(const QJsonArray &statuses)
{
    return QJsonObject{{u"id"_qs, u"10001"_qs}, {u"name"_qs, u"Tâche"_qs}, {u"statuses"_qs, statuses}};
}

// A document block quoted `levels` times around a paragraph of the text: two JSON levels a quote.
QByteArray quotedParagraph(int levels, const QByteArray &text)
{
    // One opening adds an object and an array, hence two JSON levels, and each must be matched by
    // one "]}" below.
    const QByteArray open = R"({"type":"blockquote","content":[)";
    QByteArray bytes;
    // Reserves the opening plus the two closing bytes for each level: 32 + 2 = 34 bytes, so 50,000
    // levels take 1,700,000 bytes. The extra 100 cover the paragraph in the middle and a short
    // text.
    bytes.reserve((open.size() + 2) * levels + 100);
    for (int level = 0; level < levels; ++level)
        bytes.append(open);
    // The text is pasted in without escaping, so it must not hold a quote or a backslash, or the
    // JSON breaks.
    bytes.append(R"({"type":"paragraph","content":[{"type":"text","text":")" + text + R"("}]})");
    for (int level = 0; level < levels; ++level)
        bytes.append("]}");
    return bytes;
}

// The block is pasted in as it is, so it has to be valid JSON already; it becomes the document's
// only child.
QByteArray document(const QByteArray &block)
{
    return R"({"type":"doc","version":1,"content":[)" + block + "]}";
}

// The id gets a "c" in front, so 6 becomes "c6". The body is raw JSON and not a quoted string,
// which lets a caller pass a document of any depth.
QByteArray commentRecord(int id, const QByteArray &body)
{
    return R"({"id":"c)" + QByteArray::number(id) + R"(","created":"2025-03-20T14:05:09.123+0100","body":)" +
           body + "}";
}

// Five ordinary comments and, last, one whose paragraph is quoted 1,100 times: 2,200 levels of JSON.
QByteArray commentsPageWithOneDeep()
{
    QByteArrayList comments;
    for (int id = 1; id <= 5; ++id)
        comments.append(commentRecord(id, document(quotedParagraph(0, "ordinaire"))));
    // The deep comment closes the page, so a reader that gave up on the whole page because of it
    // would also lose the five ordinary ones before it.
    comments.append(commentRecord(6, document(quotedParagraph(1'100, "cité de loin"))));
    return R"({"startAt":0,"total":6,"comments":[)" + comments.join(',') + "]}";
}

// Keeps the order of the list, so comparing the keys also checks that pages were joined in
// sequence with no gap or repeat.
QStringList keysOf(const QList<Project> &projects)
{
    QStringList keys;
    for (const Project &project : projects)
        keys.append(project.key);
    return keys;
}

} // namespace

class JiraClientReadsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeTracker> m_tracker;
    // Declared after the tracker, so it is destroyed before the server it talks to if the fixture
    // goes away without cleanup.
    std::unique_ptr<JiraClient> m_client;

private Q_SLOTS:
    // Qt Test calls this once before the first test, so the default locale is French for all of
    // them, whatever the machine is set to.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }
    // Called before each test function and each data row. When the tracker fails to start, QVERIFY
    // returns early and Qt Test does not run the test body, so no test meets a null client.
    void init()
    {
        m_tracker = std::make_unique<FakeTracker>();
        QVERIFY(m_tracker->start());
        // Built only once the tracker has started, since the credentials take their site from it.
        m_client = std::make_unique<JiraClient>(
            JiraCredentials{m_tracker->site(), u"anne@example.com"_qs, u"tok"_qs});
    }
    void cleanup()
    {
        // The client goes first, while the tracker it was given still exists. Resetting is
        // harmless when a test has already released the client itself.
        m_client.reset();
        m_tracker.reset();
    }

    void currentUser_readsTheSignedInAccount()
    {
        m_tracker->state().myself = FakeTracker::userRecord(u"acc-1"_qs, u"Anne Martin"_qs);
        const Settled<JiraUser> user = settle(m_client->currentUser());
        QVERIFY(user.value);
        QCOMPARE(user.value->id, u"acc-1"_qs);
        QCOMPARE(user.value->name, u"Anne Martin"_qs);
        // A request line holds the method and the path without the query, which is why the query
        // gets its own check below.
        QCOMPARE(m_tracker->requestLines(), QStringList{u"GET rest/api/3/myself"_qs});
        QVERIFY(m_tracker->lastRequest().rawQuery.isEmpty());
    }

    // The first two columns script the pages: a size, and a flag where 1 is true, 0 is false and
    // -1 leaves isLast out. The other two are what is expected: the startAt of each request and
    // the number of projects returned. Pages beyond the expected offsets are queued on purpose, to
    // show that they are not asked for.
    void projects_pageByOffset_data()
    {
        QTest::addColumn<QList<int>>("pageSizes");
        QTest::addColumn<QList<int>>("isLast");
        QTest::addColumn<QList<int>>("offsets");
        QTest::addColumn<int>("total");
        QTest::newRow("isLast true ends after the page")
            << QList<int>{100, 5} << QList<int>{1, 1} << QList<int>{0} << 100;
        QTest::newRow("absent isLast ends after the page")
            << QList<int>{100, 5} << QList<int>{-1, 1} << QList<int>{0} << 100;
        // The empty page says isLast is false, yet it must stop the loop: an offset moved by zero
        // would ask for 100 again without end. The page of 5 stays unread.
        QTest::newRow("an empty page ends the paging")
            << QList<int>{100, 0, 5} << QList<int>{0, 0, 1} << QList<int>{0, 100} << 100;
        // The second request starts at 37, the number received, and not at the 100 asked for,
        // which would skip 63 projects. 37 + 10 gives 47.
        QTest::newRow("a short page moves the offset by its own size")
            << QList<int>{37, 10} << QList<int>{0, 1} << QList<int>{0, 37} << 47;
        QTest::newRow("five full pages stop at 500 even when more are announced")
            << QList<int>{100, 100, 100, 100, 100, 100} << QList<int>{0, 0, 0, 0, 0, 0}
            << QList<int>{0, 100, 200, 300, 400} << 500;
        // The limit is tested between pages and does not trim a page. After three pages there are
        // 450, under 500, so a fourth is read and all 600 are kept; the fifth is not requested.
        QTest::newRow("larger pages may pass 500 before the paging stops")
            << QList<int>{150, 150, 150, 150, 150} << QList<int>{0, 0, 0, 0, 0}
            << QList<int>{0, 150, 300, 450} << 600;
    }
    void projects_pageByOffset()
    {
        QFETCH(QList<int>, pageSizes);
        QFETCH(QList<int>, isLast);
        QFETCH(QList<int>, offsets);
        QFETCH(int, total);
        // Numbering runs on from one page to the next: with sizes 37 and 10, the second page
        // starts at project 37.
        int first = 0;
        for (qsizetype i = 0; i < pageSizes.size(); ++i) {
            m_tracker->enqueueProjectPage(FakeTracker::projectRecords(first, pageSizes.at(i)),
                                          FakeTracker::optionalFlag(isLast.at(i)));
            first += pageSizes.at(i);
        }

        const Settled<QList<Project>> projects = settle(m_client->projects());
        QVERIFY(projects.value);
        QCOMPARE(projects.value->size(), total);
        QStringList expectedKeys;
        for (int n = 0; n < total; ++n)
            expectedKeys.append(u"P"_qs + QString::number(n));
        QCOMPARE(keysOf(*projects.value), expectedKeys);

        const QList<RecordedRequest> &requests = m_tracker->requests();
        // Checked before the loop because QCOMPARE leaves the test on failure, which keeps the
        // indexing below in range.
        QCOMPARE(requests.size(), offsets.size());
        for (qsizetype i = 0; i < offsets.size(); ++i) {
            QCOMPARE(requests.at(i).method, QByteArray("GET"));
            QCOMPARE(requests.at(i).path, u"rest/api/3/project/search"_qs);
            // The comparison depends on order, so the items stand in the order in which the
            // tracker records them. maxResults stays at 100 even in the rows whose pages are
            // larger or smaller.
            const QueryItems expected{{u"maxResults"_qs, u"100"_qs},
                                      {u"orderBy"_qs, u"name"_qs},
                                      {u"startAt"_qs, QString::number(offsets.at(i))}};
            QCOMPARE(requests.at(i).query, expected);
        }
    }

    void projects_readsEveryPageTheTrackerHas()
    {
        // Nothing is queued here, so the tracker cuts its own 250 projects into pages. They are
        // read at offsets 0, 100 and 200, the last page holding 50.
        m_tracker->state().projects = FakeTracker::projectRecords(0, 250);
        const Settled<QList<Project>> projects = settle(m_client->projects());
        QVERIFY(projects.value);
        QCOMPARE(projects.value->size(), 250);
        QCOMPARE(projects.value->constLast().name, u"Projet 0249"_qs);
        QCOMPARE(m_tracker->requests().size(), 3);
        QCOMPARE(m_tracker->requests().at(2).queryValue(u"startAt"), u"200"_qs);
    }

    void projects_failingPageFailsTheWholeList()
    {
        // The first page succeeds and announces more, so the failure strikes when 100 projects are
        // already in hand; they must not come back as a partial list.
        m_tracker->enqueueProjectPage(FakeTracker::projectRecords(0, 100), false);
        m_tracker->enqueue(
            "GET", u"rest/api/3/project/search"_qs,
            ScriptedReply::json(500, QJsonObject{{u"errorMessages"_qs, QJsonArray{u"Panne"_qs}}}));
        const Settled<QList<Project>> projects = settle(m_client->projects());
        QVERIFY(!projects.value);
        // The error carries the HTTP status and the text taken from errorMessages. The count of
        // two below also shows that the failed page is not tried again.
        QCOMPARE(projects.failure<JiraError>(), JiraError::http(500, u"Panne"_qs));
        QCOMPARE(m_tracker->requests().size(), 2);
    }

    // failureStatus is 0 for success, a positive HTTP status for an answer from the tracker, and
    // -1 for a failure whose status is not checked. An empty request list means the key was
    // refused before anything was sent.
    void project_readsOneByKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("failureStatus");
        QTest::newRow("a known project")
            << u"P1"_qs << QStringList{u"GET rest/api/3/project/P1"_qs} << u"Projet 0001"_qs << 0;
        QTest::newRow("an unknown project is the tracker's 404")
            << u"NOPE"_qs << QStringList{u"GET rest/api/3/project/NOPE"_qs} << QString() << 404;
        // Placed in the path as it is, ".." would name the parent of the project resource instead
        // of a project.
        QTest::newRow("a key that would climb out of its segment is refused unsent")
            << u".."_qs << QStringList() << QString() << -1;
        // With its slash kept, this key would reach the project's statuses, a different resource
        // from the project itself.
        QTest::newRow("a key holding a slash is refused unsent")
            << u"P1/statuses"_qs << QStringList() << QString() << -1;
    }
    void project_readsOneByKey()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, requests);
        QFETCH(QString, name);
        QFETCH(int, failureStatus);
        m_tracker->state().projects = FakeTracker::projectRecords(0, 3);
        const Settled<Project> project = settle(m_client->project(key));
        // Compared ahead of the result, so it holds for success and failure alike.
        QCOMPARE(m_tracker->requestLines(), requests);
        if (failureStatus == 0) {
            QVERIFY(project.value);
            QCOMPARE(project.value->key, key);
            QCOMPARE(project.value->name, name);
            return;
        }
        QVERIFY(!project.value);
        const std::optional<JiraError> error = project.failure<JiraError>();
        QVERIFY(error);
        // The -1 rows end here: they only require that the failure is a JiraError.
        if (failureStatus > 0)
            QCOMPARE(error->status(), failureStatus);
    }

    // The names and ids columns describe the same expected statuses, position by position.
    // Checking both shows which of two similar records was kept.
    void statuses_keepOnePerGroup_data()
    {
        QTest::addColumn<QJsonArray>("answer");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("ids");
        const QJsonObject todo = statusRecord(u"1"_qs, u"To Do"_qs, u"new"_qs);
        const QJsonObject doing = statusRecord(u"3"_qs, u"In Progress"_qs, u"indeterminate"_qs);
        const QJsonObject done = statusRecord(u"5"_qs, u"Done"_qs, u"done"_qs);
        // Six entries come in, three for each type, and three go out, in the order of the first
        // type.
        QTest::newRow("types sharing their statuses give each once")
            << QJsonArray{typeStatuses({todo, doing, done}), typeStatuses({todo, doing, done})}
            << QStringList{u"To Do"_qs, u"In Progress"_qs, u"Done"_qs}
            << QStringList{u"1"_qs, u"3"_qs, u"5"_qs};
        // "In Progress" and "En cours" share the category key indeterminate. Id 3 is met first, so
        // id 7 is dropped although its name differs.
        QTest::newRow("two names of one group keep the first met")
            << QJsonArray{typeStatuses({doing}),
                          typeStatuses({statusRecord(u"7"_qs, u"En cours"_qs, u"indeterminate"_qs), done})}
            << QStringList{u"In Progress"_qs, u"Done"_qs} << QStringList{u"3"_qs, u"5"_qs};
        // Done comes first because its type does: the result is not put back into workflow order.
        QTest::newRow("flattened in the order of the types")
            << QJsonArray{typeStatuses({done}),
                          typeStatuses({todo, statusRecord(u"9"_qs, u"In Review"_qs, u"indeterminate"_qs)})}
            << QStringList{u"Done"_qs, u"To Do"_qs, u"In Review"_qs}
            << QStringList{u"5"_qs, u"1"_qs, u"9"_qs};
        QTest::newRow("a project without types has no status")
            << QJsonArray() << QStringList() << QStringList();
    }
    void statuses_keepOnePerGroup()
    {
        QFETCH(QJsonArray, answer);
        QFETCH(QStringList, names);
        QFETCH(QStringList, ids);
        m_tracker->state().projects = {QJsonObject{{u"id"_qs, u"1"_qs}, {u"key"_qs, u"ABC"_qs}}};
        m_tracker->state().projectStatuses.insert(u"ABC"_qs, answer);
        const Settled<QList<IssueStatus>> statuses = settle(m_client->statuses(u"ABC"_qs));
        QVERIFY(statuses.value);
        QStringList gotNames;
        QStringList gotIds;
        for (const IssueStatus &status : *statuses.value) {
            gotNames.append(status.name());
            gotIds.append(status.id());
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotIds, ids);
        QCOMPARE(m_tracker->requestLines(), QStringList{u"GET rest/api/3/project/ABC/statuses"_qs});
    }

    // A searchStatus or fallbackStatus of 0 scripts nothing, so the tracker answers from its own
    // priorities. An empty searchBody means a JSON error saying "first". A failureStatus of 0
    // means that the call succeeds.
    void priorities_fallBackToThePlainList_data()
    {
        QTest::addColumn<int>("searchStatus");
        QTest::addColumn<QByteArray>("searchBody");
        QTest::addColumn<int>("fallbackStatus");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("failureStatus");
        const QString search = u"GET rest/api/3/priority/search"_qs;
        const QString plain = u"GET rest/api/3/priority"_qs;
        const QStringList all{u"Highest"_qs, u"Medium"_qs, u"Lowest"_qs};
        QTest::newRow("the paged list when it answers")
            << 0 << QByteArray() << 0 << QStringList{search} << all << 0;
        QTest::newRow("a 404 falls back to the plain list")
            << 404 << QByteArray() << 0 << QStringList{search, plain} << all << 0;
        // The status is 200 but "values" holds a string where a list belongs, so it is the
        // decoding that fails and leads to the second request.
        QTest::newRow("an unreadable page falls back to the plain list")
            << 200 << QByteArray("{\"values\":\"none\"}") << 0 << QStringList{search, plain} << all << 0;
        // Both requests fail, with different statuses and messages, so the expected 403 can only
        // come from the second.
        QTest::newRow("a failed fallback reports its own error")
            << 404 << QByteArray() << 403 << QStringList{search, plain} << QStringList() << 403;
    }
    void priorities_fallBackToThePlainList()
    {
        QFETCH(int, searchStatus);
        QFETCH(QByteArray, searchBody);
        QFETCH(int, fallbackStatus);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, names);
        QFETCH(int, failureStatus);
        m_tracker->state().priorities =
            QJsonArray{QJsonObject{{u"id"_qs, u"1"_qs}, {u"name"_qs, u"Highest"_qs}},
                       QJsonObject{{u"id"_qs, u"3"_qs}, {u"name"_qs, u"Medium"_qs}},
                       QJsonObject{{u"id"_qs, u"5"_qs}, {u"name"_qs, u"Lowest"_qs}}};
        // Queues a reply for the paged search only when the row asks for one. The two forms differ
        // in the body: a JSON object built here, or the row's bytes sent untouched.
        if (searchStatus != 0)
            m_tracker->enqueue(
                "GET", u"rest/api/3/priority/search"_qs,
                searchBody.isEmpty()
                    ? ScriptedReply::json(searchStatus, QJsonObject{{u"message"_qs, u"first"_qs}})
                    : ScriptedReply::bytes(searchStatus, searchBody, "application/json"));
        if (fallbackStatus != 0)
            m_tracker->enqueue(
                "GET", u"rest/api/3/priority"_qs,
                ScriptedReply::json(fallbackStatus, QJsonObject{{u"message"_qs, u"second"_qs}}));

        const Settled<QList<IssuePriority>> priorities = settle(m_client->priorities());
        QCOMPARE(m_tracker->requestLines(), requests);
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(m_tracker->requests().first().query, (QueryItems{{u"maxResults"_qs, u"100"_qs}}));
        if (failureStatus != 0) {
            // The message "second" belongs to the plain list's reply, so a client that reported
            // the first failure would not pass.
            QCOMPARE(priorities.failure<JiraError>(), JiraError::http(failureStatus, u"second"_qs));
            return;
        }
        QVERIFY(priorities.value);
        QStringList got;
        for (const IssuePriority &priority : *priorities.value)
            got.append(priority.name);
        QCOMPARE(got, names);
        // Only the two ends of the scale are checked: Highest must give urgent and Lowest must
        // give low.
        QCOMPARE(priorities.value->first().level, PriorityLevel::urgent);
        QCOMPARE(priorities.value->last().level, PriorityLevel::low);
    }

    // The answer column is the tracker's raw list, and ids is what must remain after filtering and
    // sorting. The fields a row is about are added to the plain user records one by one.
    void assignableUsers_filterAndSortByName_data()
    {
        QTest::addColumn<QJsonArray>("answer");
        QTest::addColumn<QStringList>("ids");
        auto user = [](const QString &id, const QString &name) { return FakeTracker::userRecord(id, name); };
        QJsonObject app = user(u"bot"_qs, u"Automate"_qs);
        app.insert(u"accountType", u"app"_qs);
        app.insert(u"active", true);
        QJsonObject customer = user(u"cust"_qs, u"Client"_qs);
        customer.insert(u"accountType", u"customer"_qs);
        QJsonObject inactive = user(u"gone"_qs, u"Ancien"_qs);
        inactive.insert(u"accountType", u"atlassian"_qs);
        inactive.insert(u"active", false);
        QJsonObject withoutType = user(u"notype"_qs, u"Bruno"_qs);
        withoutType.insert(u"active", true);
        QJsonObject withoutActive = user(u"noflag"_qs, u"Chloé"_qs);
        withoutActive.insert(u"accountType", u"atlassian"_qs);
        // The app and the customer go because of their account type, and "gone" because active is
        // false. The records given no account type or no active flag here are kept, so an absent
        // field does not exclude. Bruno then sorts before Chloé, the reverse of the order in which
        // they arrived.
        QTest::newRow("other account types and inactive users are dropped")
            << QJsonArray{app, inactive, withoutActive, customer, withoutType}
            << QStringList{u"notype"_qs, u"noflag"_qs};
        // Comparing raw character codes would give Zoé, anne, émilie, since capitals come before
        // small letters and é after both. The expected order is anne, émilie, Zoé.
        QTest::newRow("names sort by letters before accents and case")
            << QJsonArray{user(u"e"_qs, u"émilie"_qs), user(u"z"_qs, u"Zoé"_qs), user(u"a"_qs, u"anne"_qs)}
            << QStringList{u"a"_qs, u"e"_qs, u"z"_qs};
        // a2 stays ahead of a1, so the sort has to be stable and must not use the id to separate
        // equal names.
        QTest::newRow("equal names keep the tracker's order")
            << QJsonArray{user(u"a2"_qs, u"Anne"_qs), user(u"b"_qs, u"Basile"_qs), user(u"a1"_qs, u"Anne"_qs)}
            << QStringList{u"a2"_qs, u"a1"_qs, u"b"_qs};
        QTest::newRow("no user") << QJsonArray() << QStringList();
    }
    void assignableUsers_filterAndSortByName()
    {
        QFETCH(QJsonArray, answer);
        QFETCH(QStringList, ids);
        m_tracker->state().assignableUsers.insert(u"ABC"_qs, answer);
        const Settled<QList<JiraUser>> users = settle(m_client->assignableUsers(u"ABC"_qs));
        QVERIFY(users.value);
        QStringList got;
        for (const JiraUser &user : *users.value)
            got.append(user.id);
        QCOMPARE(got, ids);
        const RecordedRequest request = m_tracker->lastRequest();
        QCOMPARE(request.path, u"rest/api/3/user/assignable/search"_qs);
        QCOMPARE(request.query, (QueryItems{{u"maxResults"_qs, u"200"_qs}, {u"project"_qs, u"ABC"_qs}}));
    }

    void issue_readsDetailsWithoutActivity()
    {
        QJsonObject record = FakeTracker::issueRecord(u"ABC-12"_qs, u"Écran figé"_qs);
        QJsonObject fields = record.value(u"fields").toObject();
        // The media node's own id, "uuid-1", is not the attachment's id. The number 10001 appears
        // only in the attachment record and in the rendered image's path, so the id expected at
        // the end has to be found through those.
        const QJsonObject media{
            {u"type"_qs, u"media"_qs},
            {u"attrs"_qs, QJsonObject{{u"id"_qs, u"uuid-1"_qs}, {u"type"_qs, u"file"_qs}}}};
        fields.insert(
            u"description",
            QJsonObject{{u"type"_qs, u"doc"_qs},
                        {u"version"_qs, 1},
                        {u"content"_qs, QJsonArray{QJsonObject{{u"type"_qs, u"mediaSingle"_qs},
                                                               {u"content"_qs, QJsonArray{media}}}}}});
        // The id is a JSON number here, while the issue is expected to give it as the string
        // "10001".
        fields.insert(u"attachment",
                      QJsonArray{QJsonObject{{u"id"_qs, 10001}, {u"filename"_qs, u"capture.png"_qs}}});
        fields.insert(u"labels", QJsonArray{u"ui"_qs});
        record.insert(u"fields", fields);
        record.insert(u"renderedFields",
                      QJsonObject{{u"description"_qs,
                                   u"<p><img src=\"/secure/attachment/10001/capture.png\"></p>"_qs}});
        // A history is supplied although the call should not use it: activity must stay empty even
        // when the record has a changelog.
        record.insert(
            u"changelog",
            QJsonObject{{u"histories"_qs,
                         QJsonArray{QJsonObject{
                             {u"created"_qs, u"2025-03-21T10:00:00.000+0100"_qs},
                             {u"items"_qs, QJsonArray{QJsonObject{{u"field"_qs, u"status"_qs},
                                                                  {u"toString"_qs, u"Done"_qs}}}}}}}});
        m_tracker->state().issues = {record};

        const Settled<Issue> issue = settle(m_client->issue(u"ABC-12"_qs));
        QVERIFY(issue.value);
        QCOMPARE(issue.value->key, u"ABC-12"_qs);
        QCOMPARE(issue.value->summary, u"Écran figé"_qs);
        QVERIFY(issue.value->hasDetails);
        QVERIFY(issue.value->activity.isEmpty());
        QCOMPARE(issue.value->labels, QStringList{u"ui"_qs});
        QCOMPARE(issue.value->attachments.size(), 1);
        QCOMPARE(issue.value->attachments.first().id, u"10001"_qs);
        QVERIFY(issue.value->description);
        QCOMPARE(issue.value->description->mediaAttachmentIDs(), QStringList{u"10001"_qs});

        const RecordedRequest request = m_tracker->lastRequest();
        QCOMPARE(request.path, u"rest/api/3/issue/ABC-12"_qs);
        // The field list is compared as one string, so adding, removing or reordering a field in
        // the client's request means changing it here too.
        const QueryItems expected{
            {u"expand"_qs, u"renderedFields"_qs},
            {u"fields"_qs,
             u"summary,status,priority,assignee,reporter,labels,issuetype,project,created,updated,"
             "duedate,parent,subtasks,description,attachment"_qs}};
        QCOMPARE(request.query, expected);
    }

    // Past the parser's 1,024 levels, a document keeps its shape as deep as documents go and the rest as
    // text.
    void issue_descriptionPastTheParsersDepth_showsItsText()
    {
        QJsonObject record = FakeTracker::issueRecord(u"ABC-12"_qs, u"Puits"_qs);
        QJsonObject fields = record.value(u"fields").toObject();
        // A marker that is swapped for the deep document once the record has been turned into
        // text. It must not occur anywhere else in the record, since the replacement affects every
        // match.
        fields.insert(u"description", u"@description@"_qs);
        record.insert(u"fields", fields);
        // 50,000 quotes make 100,000 JSON levels, far past the parser's limit, so the document can
        // only be written as bytes.
        const QByteArray deep = document(quotedParagraph(50'000, "au fond du puits"));
        // The marker is replaced together with its quotation marks, so the description becomes an
        // object and not a string.
        const QByteArray body =
            QJsonDocument(record).toJson(QJsonDocument::Compact).replace(R"("@description@")", deep);
        m_tracker->enqueue("GET", u"rest/api/3/issue/ABC-12"_qs,
                           ScriptedReply::bytes(200, body, "application/json"));

        const Settled<Issue> issue = settle(m_client->issue(u"ABC-12"_qs));

        QVERIFY(issue.value);
        QCOMPARE(issue.value->summary, u"Puits"_qs);
        QVERIFY(issue.value->description);
        QCOMPARE(issue.value->description->plainText(), u"au fond du puits"_qs);
        // The outermost block is still a blockquote, which shows that the structure was kept near
        // the top and that the document was not reduced to bare text.
        QCOMPARE(issue.value->description->content().first().type(), u"blockquote"_qs);
    }

    void comments_oneTooDeepForTheParser_keepsAllAndItsText()
    {
        m_tracker->enqueue("GET", u"rest/api/3/issue/ABC-1/comment"_qs,
                           ScriptedReply::bytes(200, commentsPageWithOneDeep(), "application/json"));

        const Settled<QList<Comment>> got = settle(m_client->comments(u"ABC-1"_qs));

        QVERIFY(got.value);
        QCOMPARE(got.value->size(), 6);
        // value_or supplies a default node when a body is absent, so the comparison does not
        // dereference an empty optional.
        for (int n = 0; n < 5; ++n)
            QCOMPARE(got.value->at(n).body.value_or(ADFNode()).plainText(), u"ordinaire"_qs);
        // Ids start at 1 and positions at 0, so the deep comment c6 sits at position 5.
        QCOMPARE(got.value->at(5).id, u"c6"_qs);
        QCOMPARE(got.value->at(5).body.value_or(ADFNode()).plainText(), u"cité de loin"_qs);
    }

    // Only the depth is forgiven: a deep answer cut short is refused as before.
    void comments_deepAndMalformed_fail()
    {
        m_tracker->enqueue(
            "GET", u"rest/api/3/issue/ABC-1/comment"_qs,
            ScriptedReply::bytes(200, commentsPageWithOneDeep().chopped(3), "application/json"));

        const Settled<QList<Comment>> got = settle(m_client->comments(u"ABC-1"_qs));

        const std::optional<JiraError> error = got.failure<JiraError>();
        QVERIFY(error);
        QCOMPARE(error->kind(), JiraError::Kind::Decoding);
        // Only the start of the message is compared, leaving out the position that follows it. The
        // payload is printed on failure to show what came instead.
        QVERIFY2(error->payload().startsWith(u"JSON invalide à l’octet"_qs), qPrintable(error->payload()));
    }

    // stored is how many comments the tracker holds and read is how many the call must return. The
    // rows lie above the limit, below it and at zero.
    void comments_readTheFirstHundred_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("read");
        QTest::newRow("150 comments give their first 100") << 150 << 100;
        QTest::newRow("3 comments give 3") << 3 << 3;
        QTest::newRow("no comment") << 0 << 0;
    }
    void comments_readTheFirstHundred()
    {
        QFETCH(int, stored);
        QFETCH(int, read);
        m_tracker->state().issues = {FakeTracker::issueRecord(u"ABC-1"_qs)};
        QJsonArray comments;
        for (int n = 0; n < stored; ++n) {
            QJsonObject comment{{u"id"_qs, u"c"_qs + QString::number(n)},
                                {u"created"_qs, u"2025-03-20T14:05:09.123+0100"_qs}};
            // Only the first comment is marked as not public. The others leave the field out,
            // which must read as not internal.
            if (n == 0)
                comment.insert(u"jsdPublic", false);
            comments.append(comment);
        }
        m_tracker->state().comments.insert(u"ABC-1"_qs, comments);

        const Settled<QList<Comment>> got = settle(m_client->comments(u"ABC-1"_qs));
        QVERIFY(got.value);
        QCOMPARE(got.value->size(), read);
        // The ids run from c0, so with 150 stored the result must be c0 to c99, in order.
        for (int n = 0; n < read; ++n)
            QCOMPARE(got.value->at(n).id, u"c"_qs + QString::number(n));
        // Both positions 0 and 1 are read below, so the row without comments has to skip this.
        if (read > 1) {
            QVERIFY(got.value->at(0).isInternal);
            QVERIFY(!got.value->at(1).isInternal);
        }
        const RecordedRequest request = m_tracker->lastRequest();
        QCOMPARE(request.path, u"rest/api/3/issue/ABC-1/comment"_qs);
        // There is one request of 100 and no startAt, so comments past the first hundred are not
        // fetched.
        const QueryItems expected{{u"expand"_qs, u"renderedBody"_qs},
                                  {u"maxResults"_qs, u"100"_qs},
                                  {u"orderBy"_qs, u"created"_qs}};
        QCOMPARE(request.query, expected);
    }

    // The token is stopped before the calls are made, so each must end as Cancelled. The request
    // list is checked after all three, which covers them together.
    void reads_withAStoppedTokenSendNothing()
    {
        std::stop_source source;
        source.request_stop();
        QVERIFY(settle(m_client->projects(source.get_token())).failure<Cancelled>());
        QVERIFY(settle(m_client->priorities(source.get_token())).failure<Cancelled>());
        QVERIFY(settle(m_client->issue(u"ABC-1"_qs, source.get_token())).failure<Cancelled>());
        QVERIFY(m_tracker->requests().isEmpty());
    }

    void projects_releasedClientStopsBetweenPages()
    {
        QJsonArray values;
        for (const QJsonObject &project : FakeTracker::projectRecords(0, 100))
            values.append(project);
        ScriptedReply page =
            ScriptedReply::json(200, QJsonObject{{u"values"_qs, values}, {u"isLast"_qs, false}});
        // The delay keeps the first reply pending long enough for the client to be released before
        // it arrives.
        page.delay = 100ms;
        m_tracker->enqueue("GET", u"rest/api/3/project/search"_qs, page);
        // Gives the tracker further pages to serve, so a client that went on would get an answer
        // and show up as a second request.
        m_tracker->state().projects = FakeTracker::projectRecords(0, 300);

        // A QCoro task starts running when it is called, so the first page is under way before
        // settle is reached.
        QCoro::Task<QList<Project>> running = m_client->projects();
        // Released while the task is still suspended. The coroutine must therefore notice that its
        // client has gone and end as Cancelled, without touching it or asking for page two.
        m_client.reset();
        const Settled<QList<Project>> projects = settle(std::move(running));
        QVERIFY(projects.failure<Cancelled>());
        QCOMPARE(m_tracker->requests().size(), 1);
    }
};

// Provides a main with a QCoreApplication, enough for an event loop without any GUI. The moc
// output is included below because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(JiraClientReadsTest)
#include "tst_clientreads.moc"
