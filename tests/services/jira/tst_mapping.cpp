/*
 * Decodes Jira JSON answers into DTOs and compares the domain values their model() functions
 * return with expected ones. Most tests come in pairs: a _data slot fills a table, and the slot of
 * the same name runs once per row, fetching the columns by name. Rows hold either a whole JSON
 * text or a fragment that the test splices into a larger one, so a fragment must be valid at the
 * place where it lands. Where a model needs a moment to fall back on, it is given the fixed now,
 * which keeps the results independent of the clock.
 */
#include "services/jira/dto/AttachmentDTO.h"
#include "services/jira/dto/CommentDTO.h"
#include "services/jira/dto/IssueDTO.h"
#include "services/jira/dto/JiraErrorDTO.h"
#include "services/jira/dto/ParentDTO.h"
#include "services/jira/dto/ProjectDTO.h"
#include "services/jira/dto/TransitionsDTO.h"
#include "services/jira/dto/UserDTO.h"

#include <QtTest>

#include <limits>

// Declared before any fixture: moc does not read raw string literals.
class MappingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void user_data();
    void user();
    void project_data();
    void project();
    void issueDefaults_data();
    void issueDefaults();
    void issueProjectKey_data();
    void issueProjectKey();
    void issueFields_areMapped();
    void activity_data();
    void activity();
    void description_isAnnotatedWithRenderedAttachmentIds();
    void comment_data();
    void comment();
    void attachment_data();
    void attachment();
    void attachmentSize_outsideWhatAFileHas_isUnknown_data();
    void attachmentSize_outsideWhatAFileHas_isUnknown();
    void parent_data();
    void parent();
    void issueTypeLevel_keepsItsSign_data();
    void issueTypeLevel_keepsItsSign();
    void transition_mapsItsTargetStatus();
    void errorText_data();
    void errorText();
};

namespace {

// Later than every date in the fixtures, so a fallback to it cannot be mistaken for a date that
// was read.
const QDateTime now(QDate(2030, 1, 1), QTime(12, 0), Qt::UTC);

// T appears only in the return type, so callers have to name the DTO explicitly.
template<typename T>
T decode(const QByteArray &bytes)
{
    return JsonReader::readObject<T>(JsonReader::parse(bytes));
}

// Issues, unlike users, projects and parents, need a reference time: created and updated fall back
// to it when they are absent or unreadable.
Issue issueFrom(const QByteArray &bytes)
{
    return decode<IssueDTO>(bytes).model(now);
}

// Every such date falls in March 2025: utc(20, 12) is 2025-03-20T12:00:00Z.
QDateTime utc(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute), Qt::UTC);
}

using Kinds = QList<ActivityEvent::Kind>;

} // namespace

// Lets these optionals be table columns. The macro specialises a Qt template, so it has to stay
// outside the anonymous namespace.
Q_DECLARE_METATYPE(std::optional<QUrl>)
Q_DECLARE_METATYPE(std::optional<QString>)

void MappingTest::user_data()
{
    // Rows stream their values in the order the columns are added here. Names and types must agree
    // with the QFETCH lines of user(): a mismatch shows up only at run time.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<QString>>("email");
    QTest::addColumn<std::optional<QUrl>>("avatar");
    // Typed on purpose: a bare std::nullopt has another type than the column and would be refused
    // by the row.
    const std::optional<QUrl> none;
    // A missing name becomes a placeholder text, while a missing e-mail or avatar stays an empty
    // optional.
    QTest::newRow("nameless user") << QByteArray(R"({"accountId":"u1"})") << u"Utilisateur inconnu"_qs
                                   << std::optional<QString>() << none;
    // The 32x32 address is written first in the JSON, yet the 48x48 one wins: size decides, not
    // order.
    QTest::newRow("large avatar preferred")
        << QByteArray(R"({"accountId":"u1","displayName":"Anne","emailAddress":"a@x.fr",
                          "avatarUrls":{"32x32":"https://a.x/32.png","48x48":"https://a.x/48.png"}})")
        << u"Anne"_qs << std::optional(u"a@x.fr"_qs) << std::optional(QUrl(u"https://a.x/48.png"_qs));
    // 32x32 is used only when there is no 48x48 entry at all.
    QTest::newRow("medium avatar when no large one")
        << QByteArray(
               R"({"accountId":"u1","displayName":"Anne","avatarUrls":{"32x32":"https://a.x/32.png"}})")
        << u"Anne"_qs << std::optional<QString>() << std::optional(QUrl(u"https://a.x/32.png"_qs));
    // The 24x24 and 16x16 sizes are not fallbacks: with nothing larger, the user has no avatar.
    QTest::newRow("only small avatars")
        << QByteArray(
               R"({"accountId":"u1","avatarUrls":{"24x24":"https://a.x/24.png","16x16":"https://a.x/16.png"}})")
        << u"Utilisateur inconnu"_qs << std::optional<QString>() << none;
    // The presence of a 48x48 entry settles the choice. When its text is no usable address the
    // avatar is empty, although a good 32x32 one stands beside it.
    QTest::newRow("invalid large avatar is not replaced")
        << QByteArray(
               R"({"accountId":"u1","displayName":"Zoé","avatarUrls":{"48x48":"not an address","32x32":"https://a.x/32.png"}})")
        << u"Zoé"_qs << std::optional<QString>() << none;
    // QUrl can hold "avatar.png" as a relative reference, so validity alone would let it through;
    // an avatar needs a full address.
    QTest::newRow("relative avatar is not an address")
        << QByteArray(R"({"accountId":"u1","displayName":"Zoé","avatarUrls":{"48x48":"avatar.png"}})")
        << u"Zoé"_qs << std::optional<QString>() << none;
}

// The id is the same in every row, so it is compared with a constant instead of having a column.
void MappingTest::user()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, name);
    QFETCH(std::optional<QString>, email);
    QFETCH(std::optional<QUrl>, avatar);
    const JiraUser user = decode<UserDTO>(json).model();
    QCOMPARE(user.id, u"u1"_qs);
    QCOMPARE(user.name, name);
    QCOMPARE(user.email, email);
    QCOMPARE(user.avatarURL, avatar);
}

void MappingTest::project_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("serviceDesk");
    QTest::addColumn<std::optional<QUrl>>("avatar");
    // Unlike a user, a nameless project gets no placeholder text: its key serves as its name.
    QTest::newRow("nameless project is named after its key")
        << QByteArray(R"({"id":"1","key":"ABC"})") << u"ABC"_qs << false << std::optional<QUrl>();
    QTest::newRow("service desk")
        << QByteArray(R"({"id":"1","key":"ABC","name":"Support","projectTypeKey":"service_desk"})")
        << u"Support"_qs << true << std::optional<QUrl>();
    // The type key is compared with its case: only the lower-case spelling in the row above makes
    // a service desk.
    QTest::newRow("upper-case type key is not a service desk")
        << QByteArray(R"({"id":"1","key":"ABC","name":"Support","projectTypeKey":"SERVICE_DESK"})")
        << u"Support"_qs << false << std::optional<QUrl>();
    QTest::newRow("large avatar only")
        << QByteArray(R"({"id":"1","key":"ABC","avatarUrls":{"48x48":"https://a.x/p48.png"}})") << u"ABC"_qs
        << false << std::optional(QUrl(u"https://a.x/p48.png"_qs));
    // Differs from users, for whom a lone 32x32 avatar is accepted.
    QTest::newRow("no medium avatar fallback for projects")
        << QByteArray(R"({"id":"1","key":"ABC","avatarUrls":{"32x32":"https://a.x/p32.png"}})") << u"ABC"_qs
        << false << std::optional<QUrl>();
}

void MappingTest::project()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, name);
    QFETCH(bool, serviceDesk);
    QFETCH(std::optional<QUrl>, avatar);
    const Project project = decode<ProjectDTO>(json).model();
    QCOMPARE(project.key, u"ABC"_qs);
    QCOMPARE(project.name, name);
    QCOMPARE(project.isServiceDesk, serviceDesk);
    QCOMPARE(project.avatarURL, avatar);
}

void MappingTest::issueDefaults_data()
{
    // Holds only the "fields" object; issueDefaults() wraps it with an id and a key.
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QDateTime>("created");
    QTest::addColumn<QDateTime>("updated");
    QTest::addColumn<std::optional<QDate>>("due");
    QTest::newRow("empty fields") << QByteArray("{}") << u"(sans titre)"_qs << now << now
                                  << std::optional<QDate>();
    // Only an absent summary gets the "(sans titre)" placeholder; one that is present but empty is
    // kept as it is.
    QTest::newRow("empty summary stays empty")
        << QByteArray(R"({"summary":""})") << QString(u""_qs) << now << now << std::optional<QDate>();
    // Covers an offset without a colon, milliseconds and a trailing Z. 14:05:09.123 at +0100 is
    // 13:05:09.123 UTC, and the due date is a plain day without a time zone.
    QTest::newRow("dates read")
        << QByteArray(
               R"({"summary":"S","created":"2025-03-20T14:05:09.123+0100","updated":"2025-03-21T13:05:00Z",
                         "duedate":"2025-04-01"})")
        << u"S"_qs << QDateTime(QDate(2025, 3, 20), QTime(13, 5, 9, 123), Qt::UTC) << utc(21, 13, 5)
        << std::optional(QDate(2025, 4, 1));
    // "2025-03-20" is a valid day but has no time, so it does not count as an update time and now
    // takes its place. An unreadable due date gives no date at all, because a made-up deadline
    // would be misleading.
    QTest::newRow("unreadable dates")
        << QByteArray(R"({"created":"hier","updated":"2025-03-20","duedate":"01/04/2025"})")
        << u"(sans titre)"_qs << now << now << std::optional<QDate>();
}

void MappingTest::issueDefaults()
{
    QFETCH(QByteArray, fields);
    QFETCH(QString, summary);
    QFETCH(QDateTime, created);
    QFETCH(QDateTime, updated);
    QFETCH(std::optional<QDate>, due);
    const Issue issue = issueFrom(R"({"id":"1","key":"ABC-1","fields":)" + fields + "}");
    QCOMPARE(issue.summary, summary);
    QCOMPARE(issue.created, created);
    QCOMPARE(issue.updated, updated);
    QCOMPARE(issue.dueDate, due);
    // Without a changelog the activity stays empty, even in the row that has a creation date. An
    // empty changelog object is another case: in activity_data() it yields the creation event.
    QVERIFY(!issue.hasDetails);
    QVERIFY(issue.activity.isEmpty());
}

void MappingTest::issueProjectKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<QString>("projectKey");
    // The project's own key wins over the prefix of the issue key: WEB-7 in project SITE belongs
    // to SITE.
    QTest::newRow("project given") << u"WEB-7"_qs << QByteArray(R"({"project":{"id":"1","key":"SITE"}})")
                                   << u"SITE"_qs;
    QTest::newRow("from the issue key") << u"WEB-7"_qs << QByteArray("{}") << u"WEB"_qs;
    QTest::newRow("key without hyphen") << u"WEB"_qs << QByteArray("{}") << u"WEB"_qs;
    // The result is the first non-empty piece between hyphens, so "--A-1" gives "A" and not an
    // empty string.
    QTest::newRow("leading hyphens skipped") << u"--A-1"_qs << QByteArray("{}") << u"A"_qs;
    // No piece is left, so the key is empty. QString compares null and empty as equal, so this row
    // and the next accept either.
    QTest::newRow("only hyphens") << u"---"_qs << QByteArray("{}") << QString();
    QTest::newRow("empty key") << QString() << QByteArray("{}") << QString();
}

void MappingTest::issueProjectKey()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, fields);
    QFETCH(QString, projectKey);
    // The key is put between the quotes unescaped, so a row must not use a quote or a backslash in
    // it.
    const Issue issue = issueFrom(R"({"id":"1","key":")" + key.toUtf8() + R"(","fields":)" + fields + "}");
    QCOMPARE(issue.projectKey, projectKey);
}

void MappingTest::issueFields_areMapped()
{
    const Issue issue = issueFrom(R"({"id":"10","key":"WEB-7","fields":{
        "summary":"Titre","labels":["b","a"],
        "priority":{"id":"2","name":"Highest"},
        "assignee":{"accountId":"u1","displayName":"Anne"},
        "reporter":{"accountId":"u2"},
        "issuetype":{"id":"7","name":"Sub-task","subtask":true,"hierarchyLevel":-1},
        "subtasks":[{"id":"11","key":"WEB-8"},{"id":"12","key":"WEB-9","fields":{"summary":"Deux"}}],
        "attachment":[{"id":1,"filename":"a.txt"},{"id":"2"},{"id":"3","filename":"invoice\u202egnp.sh"}]}})");
    QCOMPARE(issue.id, u"10"_qs);
    // Labels keep the order of the answer; they are not sorted.
    QCOMPARE(issue.labels, (QStringList{u"b"_qs, u"a"_qs}));
    // The expected level comes from priorityLevelFromJiraName itself, so this checks that the
    // mapping uses that function, not which level "Highest" has.
    QCOMPARE(issue.priority,
             std::optional(IssuePriority{u"2"_qs, u"Highest"_qs, priorityLevelFromJiraName(u"Highest")}));
    QCOMPARE(issue.assignee->name, u"Anne"_qs);
    QCOMPARE(issue.reporter->name, u"Utilisateur inconnu"_qs);
    // The negative level and the subtask flag are both carried over, neither being derived from
    // the other here.
    QCOMPARE(issue.type, std::optional(IssueType{u"7"_qs, u"Sub-task"_qs, true, -1}));
    QCOMPARE(issue.subtasks.size(), 2);
    // A subtask without a summary shows its key instead, as a parent does in parent_data().
    QCOMPARE(issue.subtasks.at(0).summary, u"WEB-8"_qs);
    QCOMPARE(issue.subtasks.at(1).summary, u"Deux"_qs);
    // All three attachments survive, whether their id is a number or a string and whether or not
    // they have a file name.
    QCOMPARE(issue.attachments.size(), 3);
    QCOMPARE(issue.attachments.at(1).filename, u"fichier"_qs);
    // Shown everywhere as it is read: a name that reorders itself would pass a script off as a picture.
    QCOMPARE(issue.attachments.at(2).filename, u"invoicegnp.sh"_qs);
    // Without a status, a placeholder in the to-do category.
    QCOMPARE(issue.status.id(), u"?"_qs);
    QCOMPARE(issue.status.name(), u"Inconnu"_qs);
    QCOMPARE(issue.status.category(), StatusCategory::todo);
    // The group key is the lower-case form of the placeholder's name.
    QCOMPARE(issue.status.groupKey(), u"inconnu"_qs);
}

void MappingTest::activity_data()
{
    QTest::addColumn<QByteArray>("changelog");
    QTest::addColumn<QList<QDateTime>>("dates");
    QTest::addColumn<Kinds>("kinds");
    // Must stay equal to the "created" date that activity() writes into its issue, since each row
    // expects the creation event at this moment.
    const QDateTime created = utc(20, 12);
    const ActivityEvent::Kind creation = ActivityEvent::Created{};
    // The creation event comes from the issue's own fields, so it is there even when the changelog
    // lists nothing.
    QTest::newRow("changelog without histories")
        << QByteArray("{}") << QList<QDateTime>{created} << Kinds{creation};
    // Here a missing date does not fall back to now: the entry is dropped, as an invented moment
    // would put it in the wrong place in the timeline.
    QTest::newRow("history without a date gives nothing")
        << QByteArray(R"({"histories":[{"items":[{"fieldId":"status","toString":"Done"}]}]})")
        << QList<QDateTime>{created} << Kinds{creation};
    // The first item is recognised by its "field" name whatever the case. The second has only a
    // "fieldId", which is matched exactly, so "Status" is ignored and "Done" never appears. The
    // two items kept share the date of their history entry.
    QTest::newRow("capitalised field name counts, capitalised field id does not")
        << QByteArray(R"({"histories":[{"created":"2025-03-21T10:00:00Z","items":[
               {"field":"Status","fromString":"To Do","toString":"In Progress"},
               {"fieldId":"Status","toString":"Done"},
               {"field":"Assignee","fieldId":"assignee","toString":"Anne"}]}]})")
        << QList<QDateTime>{created, utc(21, 10), utc(21, 10)}
        << Kinds{creation, ActivityEvent::Status{u"To Do"_qs, u"In Progress"_qs},
                 ActivityEvent::Assignee{u"Anne"_qs}};
    // A missing "toString" means two things: a status change without a target says nothing and is
    // dropped, while an assignee change without one means nobody is assigned any more. The item
    // without a field and the one about the summary are ignored too.
    QTest::newRow("status without target gives nothing, assignee without one unassigns")
        << QByteArray(R"({"histories":[{"created":"2025-03-21T10:00:00Z","items":[
               {"field":"status","fromString":"To Do"},{"field":"assignee","fromString":"Anne"},
               {"fromString":"x","toString":"y"},{"field":"summary","toString":"z"}]}]})")
        << QList<QDateTime>{created, utc(21, 10)} << Kinds{creation, ActivityEvent::Assignee{}};
    // The entries arrive newest first. "Open" has the same date as the creation and must come
    // after it, while "Draft" is dated a day earlier and so precedes the creation: dates come
    // first, and the creation rule only breaks ties.
    QTest::newRow("sorted by date, creation first among equals")
        << QByteArray(R"({"histories":[
               {"created":"2025-03-22T09:00:00Z","items":[{"field":"status","toString":"Done"}]},
               {"created":"2025-03-20T12:00:00Z","items":[{"field":"status","toString":"Open"}]},
               {"created":"2025-03-19T08:00:00Z","items":[{"field":"status","toString":"Draft"}]}]})")
        << QList<QDateTime>{utc(19, 8), created, created, utc(22, 9)}
        << Kinds{ActivityEvent::Status{std::nullopt, u"Draft"_qs}, creation,
                 ActivityEvent::Status{std::nullopt, u"Open"_qs},
                 ActivityEvent::Status{std::nullopt, u"Done"_qs}};
}

void MappingTest::activity()
{
    QFETCH(QByteArray, changelog);
    QFETCH(QList<QDateTime>, dates);
    QFETCH(Kinds, kinds);
    // The creation date and the reporter are fixed here; only the changelog varies from row to
    // row.
    const Issue issue = issueFrom(
        R"({"id":"1","key":"A-1","fields":{"created":"2025-03-20T12:00:00Z","reporter":{"accountId":"r","displayName":"Rémi"}},
            "changelog":)" +
        changelog + "}");
    // Dates and kinds are gathered into two lists, so that a failure tells wrong order or dates
    // from wrong contents.
    QList<QDateTime> actualDates;
    Kinds actualKinds;
    for (const ActivityEvent &event : issue.activity) {
        actualDates.append(event.date);
        actualKinds.append(event.kind);
    }
    QCOMPARE(actualDates, dates);
    QCOMPARE(actualKinds, kinds);
    // The creation is the reporter's.
    for (const ActivityEvent &event : issue.activity) {
        if (std::holds_alternative<ActivityEvent::Created>(event.kind))
            QCOMPARE(event.author->name, u"Rémi"_qs);
    }
}

// The document names its media by "uuid-…" ids, whereas the rendered HTML names the attachments by
// their numbers. The test checks that the numbers found in the HTML end up on the media nodes.
void MappingTest::description_isAnnotatedWithRenderedAttachmentIds()
{
    const QByteArray document = R"({"type":"doc","version":1,"content":[
        {"type":"mediaSingle","content":[{"type":"media","attrs":{"id":"uuid-1","type":"file"}}]},
        {"type":"paragraph","content":[{"type":"text","text":"entre"}]},
        {"type":"mediaSingle","content":[{"type":"media","attrs":{"id":"uuid-2","type":"file"}}]}]})";
    // Three references for two media nodes: 10001 in an image, 10002 in a link, then 10001 again.
    // The expected ids are 10001 and 10002, in order of appearance. The backslashes stay in the
    // raw literal and escape the quotes inside the JSON string.
    const QByteArray rendered =
        R"(<p><img src=\"/secure/attachment/10001/a.png\"/> entre <a href=\"/rest/api/3/attachment/content/10002\">b</a> <img src=\"/secure/attachment/10001/a.png\"/></p>)";
    // "renderedFields" is a sibling of "fields", so the splice closes the fields object before
    // opening it.
    const Issue annotated = issueFrom(R"({"id":"1","key":"A-1","fields":{"description":)" + document +
                                      R"(},"renderedFields":{"description":")" + rendered + R"("}})");
    QCOMPARE(annotated.description->mediaAttachmentIDs(), (QStringList{u"10001"_qs, u"10002"_qs}));

    // Without the rendered HTML no id can be assigned, and the tree must equal the one ADFNode
    // builds directly from the same JSON: the annotation step leaves no trace.
    const Issue plain = issueFrom(R"({"id":"1","key":"A-1","fields":{"description":)" + document + "}}");
    QVERIFY(plain.description->mediaAttachmentIDs().isEmpty());
    QCOMPARE(plain.description, std::optional(ADFNode::fromJson(QJsonDocument::fromJson(document).object())));

    // The HTML only annotates a description; it never stands in for a missing one.
    const Issue none = issueFrom(R"({"id":"1","key":"A-1","fields":{},"renderedFields":{"description":")" +
                                 rendered + R"("}})");
    QVERIFY(!none.description);
}

void MappingTest::comment_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("internal");
    QTest::addColumn<std::optional<QString>>("restrictedTo");
    QTest::addColumn<QStringList>("attachments");
    QTest::addColumn<QDateTime>("created");
    // A comment is public unless "jsdPublic" is explicitly false, so an answer that lacks the flag
    // does not make it internal.
    QTest::newRow("public by default")
        << QByteArray(R"({"id":"c1"})") << false << std::optional<QString>() << QStringList() << now;
    QTest::newRow("internal note") << QByteArray(
                                          R"({"id":"c1","jsdPublic":false,"created":"2025-03-20T12:00:00Z"})")
                                   << true << std::optional<QString>() << QStringList() << utc(20, 12);
    QTest::newRow("public note") << QByteArray(R"({"id":"c1","jsdPublic":true})") << false
                                 << std::optional<QString>() << QStringList() << now;
    // A restriction to a role and the internal flag are independent: this comment is restricted
    // and still not internal.
    QTest::newRow("restricted to a role")
        << QByteArray(R"({"id":"c1","visibility":{"type":"role","value":"Developers"}})") << false
        << std::optional(u"Developers"_qs) << QStringList() << now;
    // A visibility that names nobody does not count as a restriction.
    QTest::newRow("visibility without value") << QByteArray(R"({"id":"c1","visibility":{"type":"role"}})")
                                              << false << std::optional<QString>() << QStringList() << now;
    // Two link forms are recognised, a thumbnail path and a /secure/ path. The ids come out in the
    // order of the HTML, 7 before 5, and not sorted. The two media nodes have empty attributes, so
    // their ids can only come from the HTML.
    QTest::newRow("rendered attachment references")
        << QByteArray(
               R"({"id":"c1","renderedBody":"<a href=\"/attachment/thumbnail/7\"></a><a href=\"/secure/attachment/5/x\"></a>",
                         "body":{"type":"doc","content":[{"type":"mediaGroup","content":[{"type":"media","attrs":{}},{"type":"media","attrs":{}}]}]}})")
        << false << std::optional<QString>() << QStringList{u"7"_qs, u"5"_qs} << now;
}

void MappingTest::comment()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, internal);
    QFETCH(std::optional<QString>, restrictedTo);
    QFETCH(QStringList, attachments);
    QFETCH(QDateTime, created);
    const Comment comment = decode<CommentDTO>(json).model(now);
    QCOMPARE(comment.id, u"c1"_qs);
    QCOMPARE(comment.isInternal, internal);
    QCOMPARE(comment.restrictedTo, restrictedTo);
    QCOMPARE(comment.attachmentIDs, attachments);
    QCOMPARE(comment.created, created);
    // When there is a body, its media nodes must carry the same ids in the same order as the
    // comment's own list.
    if (comment.body)
        QCOMPARE(comment.body->mediaAttachmentIDs(), attachments);
}

void MappingTest::attachment_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QDateTime>("created");
    QTest::addColumn<std::optional<QUrl>>("content");
    QTest::addColumn<std::optional<QUrl>>("thumbnail");
    // Every optional part is missing: the size becomes 0, the type the generic binary one, the
    // date now, and both addresses stay empty.
    QTest::newRow("defaults") << QByteArray(R"({"id":"1"})") << u"application/octet-stream"_qs << qint64(0)
                              << now << std::optional<QUrl>() << std::optional<QUrl>();
    QTest::newRow("given")
        << QByteArray(
               R"({"id":"1","mimeType":"image/png","size":2048,"created":"2025-03-20T12:00:00.000+0000",
                         "content":"https://acme.atlassian.net/rest/api/3/attachment/content/1",
                         "thumbnail":"https://acme.atlassian.net/rest/api/3/attachment/thumbnail/1"})")
        << u"image/png"_qs << qint64(2048) << utc(20, 12)
        << std::optional(QUrl(u"https://acme.atlassian.net/rest/api/3/attachment/content/1"_qs))
        << std::optional(QUrl(u"https://acme.atlassian.net/rest/api/3/attachment/thumbnail/1"_qs));
    // An empty text and a host containing a space both give no address, and the rest of the
    // attachment is still read.
    QTest::newRow("unreadable addresses and date")
        << QByteArray(R"({"id":"1","created":"tomorrow","content":"","thumbnail":"http://exa mple/x"})")
        << u"application/octet-stream"_qs << qint64(0) << now << std::optional<QUrl>()
        << std::optional<QUrl>();
}

void MappingTest::attachment()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, mimeType);
    QFETCH(qint64, size);
    QFETCH(QDateTime, created);
    QFETCH(std::optional<QUrl>, content);
    QFETCH(std::optional<QUrl>, thumbnail);
    const Attachment attachment = decode<AttachmentDTO>(json).model(now);
    QCOMPARE(attachment.mimeType, mimeType);
    QCOMPARE(attachment.size, size);
    QCOMPARE(attachment.created, created);
    QCOMPARE(attachment.contentURL, content);
    QCOMPARE(attachment.thumbnailURL, thumbnail);
}

void MappingTest::attachmentSize_outsideWhatAFileHas_isUnknown_data()
{
    // Inserted as a bare JSON number, so that the reader meets the digits exactly as written here.
    QTest::addColumn<QByteArray>("size");
    QTest::addColumn<qint64>("read");
    QTest::newRow("2^63 - 1") << QByteArray("9223372036854775807") << qint64(0);
    QTest::newRow("-2^63") << QByteArray("-9223372036854775808") << qint64(0);
    QTest::newRow("negative") << QByteArray("-5") << qint64(0);
    // Beyond what a qint64 can hold, so it has to be refused before any conversion to one.
    QTest::newRow("past any integer") << QByteArray("1e20") << qint64(0);
    QTest::newRow("fractional") << QByteArray("12.5") << qint64(0);
    // The first whole number a double cannot hold: read as a double it would round to 2^53 and
    // pass for the value of the next row. The limit must therefore be checked on the exact
    // integer.
    QTest::newRow("2^53 + 1") << QByteArray("9007199254740993") << qint64(0);
    QTest::newRow("2^53, the largest kept") << QByteArray("9007199254740992") << qint64(9007199254740992);
    // Reads as 0 like the refused sizes, but this 0 was really given; the has_value() check in the
    // test tells them apart.
    QTest::newRow("zero") << QByteArray("0") << qint64(0);
}

// A size no file has is not known: the answer stays readable, and nothing reckons with the number.
void MappingTest::attachmentSize_outsideWhatAFileHas_isUnknown()
{
    QFETCH(QByteArray, size);
    QFETCH(qint64, read);
    const AttachmentDTO record =
        decode<AttachmentDTO>(R"({"id":"1","filename":"a.bin","size":)" + size + "}");
    // True when a size was kept. For "-5" the expected value is 0 and the text is not "0", so the
    // optional must be empty; for "0" it must hold a value; for 2^53 the expected value is not 0,
    // so it must hold one too.
    QCOMPARE(record.size.has_value(), read != 0 || size == "0");
    const Attachment attachment = record.model(now);
    QCOMPARE(attachment.size, read);
    QCOMPARE(attachment.knownSize(), read);
}

void MappingTest::parent_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("hasStatus");
    QTest::addColumn<bool>("hasType");
    // A parent always has a summary to show: its key is used when the fields are missing, and in
    // the next row when they are there without a summary.
    QTest::newRow("without fields") << QByteArray(R"({"id":"9","key":"WEB-1"})") << u"WEB-1"_qs << false
                                    << false;
    QTest::newRow("fields without summary")
        << QByteArray(
               R"({"id":"9","key":"WEB-1","fields":{"status":{"id":"1","name":"Done","statusCategory":{"key":"done"}}}})")
        << u"WEB-1"_qs << true << false;
    QTest::newRow("full")
        << QByteArray(
               R"({"id":"9","key":"WEB-1","fields":{"summary":"Epopée","issuetype":{"id":"4","name":"Epic","hierarchyLevel":1}}})")
        << u"Epopée"_qs << false << true;
}

// The id and key are the same in every row and so are checked as constants.
void MappingTest::parent()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, summary);
    QFETCH(bool, hasStatus);
    QFETCH(bool, hasType);
    const IssueRef ref = decode<ParentDTO>(json).model();
    QCOMPARE(ref.id, u"9"_qs);
    QCOMPARE(ref.key, u"WEB-1"_qs);
    QCOMPARE(ref.summary, summary);
    QCOMPARE(bool(ref.status), hasStatus);
    QCOMPARE(bool(ref.type), hasType);
    // QCOMPARE leaves the function when it fails, so this line is reached only if the status is
    // present as expected, and the dereference has a value to read. The same goes for the type
    // below.
    if (hasStatus)
        QCOMPARE(ref.status->category(), StatusCategory::done);
    if (hasType)
        QCOMPARE(ref.type->hierarchyLevel, 1);
}

void MappingTest::issueTypeLevel_keepsItsSign_data()
{
    QTest::addColumn<QByteArray>("level");
    QTest::addColumn<int>("read");
    // The kind travels as an int, which is why both sides are cast.
    QTest::addColumn<int>("kind");
    QTest::newRow("2^32") << QByteArray("4294967296") << std::numeric_limits<int>::max()
                          << int(IssueType::Kind::epic);
    // The sign has to survive the clamping: the low 32 bits are 0 here as well, which would turn a
    // subtask into a task.
    QTest::newRow("-2^32") << QByteArray("-4294967296") << std::numeric_limits<int>::min()
                           << int(IssueType::Kind::subtask);
    // Cut to its low 32 bits this would be -1, a subtask level, instead of the epic that a large
    // positive level means.
    QTest::newRow("2^63 - 1") << QByteArray("9223372036854775807") << std::numeric_limits<int>::max()
                              << int(IssueType::Kind::epic);
    QTest::newRow("standard") << QByteArray("0") << 0 << int(IssueType::Kind::task);
}

// A level past an int is held to the int's range with its sign, which says the kind: cut to its low bits,
// 2^32 would read as a standard type.
void MappingTest::issueTypeLevel_keepsItsSign()
{
    QFETCH(QByteArray, level);
    QFETCH(int, read);
    QFETCH(int, kind);
    const IssueRef ref =
        decode<ParentDTO>(
            R"({"id":"9","key":"WEB-1","fields":{"issuetype":{"id":"4","name":"Tâche","hierarchyLevel":)" +
            level + "}}}")
            .model();
    // Ends the test before the dereferences below if no type was read.
    QVERIFY(ref.type);
    QCOMPARE(ref.type->hierarchyLevel, read);
    QCOMPARE(int(ref.type->kind()), kind);
}

// The first target has a status category and the second has none. The missing one must be passed
// on as nullopt, so that the result equals a status built without a category.
void MappingTest::transition_mapsItsTargetStatus()
{
    const TransitionsDTO transitions = decode<TransitionsDTO>(
        R"({"transitions":[{"id":"31","name":"Terminer","to":{"id":"10002","name":"Done","statusCategory":{"key":"done"}}},
                           {"id":"11","name":"Reprendre","to":{"id":"3","name":"In Progress"}}]})");
    const WorkflowTransition done = transitions.transitions.at(0).model();
    QCOMPARE(done.id, u"31"_qs);
    QCOMPARE(done.name, u"Terminer"_qs);
    QCOMPARE(done.to, IssueStatus(u"10002"_qs, u"Done"_qs, u"done"_qs));
    QCOMPARE(transitions.transitions.at(1).model().to, IssueStatus(u"3"_qs, u"In Progress"_qs, std::nullopt));
}

void MappingTest::errorText_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("text");
    // Three sources are joined by line breaks in a fixed order. The field errors are written "name
    // : text" and sorted by name, so "a" comes before "b" although the JSON gives "b" first.
    QTest::newRow("messages, field errors by name, then message")
        << QByteArray(R"({"errorMessages":["A"],"errors":{"b":"x","a":"y"},"message":"M"})")
        << u"A\na : y\nb : x\nM"_qs;
    QTest::newRow("empty object") << QByteArray("{}") << QString();
    // The names are compared by character value and not by alphabet: C is 0x43 and a is 0x61.
    QTest::newRow("upper case before lower case")
        << QByteArray(R"({"errors":{"b":"1","C":"2","a":"3"}})") << u"C : 2\na : 3\nb : 1"_qs;
    // The two orders differ here. In UTF-16 the emoji starts with the unit 0xD83D, which is below
    // 0xE000 and would put it first; by code point U+E000 comes before U+1F600.
    QTest::newRow("by code point, beyond the basic plane")
        << QByteArray(R"({"errors":{"\ud83d\ude00":"emoji","\ue000":"private"}})")
        << u"\ue000 : private\n\U0001F600 : emoji"_qs;
    // Two empty texts joined give a single line break. If empty texts were skipped, the result
    // would be empty, as in the row for the empty object.
    QTest::newRow("empty texts kept") << QByteArray(R"({"errorMessages":[""],"message":""})") << u"\n"_qs;
}

void MappingTest::errorText()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, text);
    QCOMPARE(decode<JiraErrorDTO>(json).text(), text);
}

// No application object is created, as these tests only convert values and need no event loop. The
// .moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(MappingTest)
#include "tst_mapping.moc"
