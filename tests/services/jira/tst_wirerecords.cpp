/*
 * Feeds raw JSON to the reader of each Jira record and checks either the values read or the exact
 * description of the failure. The bytes go through decode or decodeArray, which parse them and
 * build the record; a reading error leaves as a JiraError, and failureOf turns it into its text.
 * That text is a path to the faulty value, such as issues[0].fields.labels[1], followed by what
 * was expected and what was found. A fault anywhere in a required or mistyped value fails the
 * whole answer, while absent optional values and unknown keys let it through. No network or event
 * loop is involved.
 */
#include "services/JiraError.h"
#include "services/jira/dto/AttachmentDTO.h"
#include "services/jira/dto/CommentsDTO.h"
#include "services/jira/dto/JiraErrorDTO.h"
#include "services/jira/dto/ProjectSearchDTO.h"
#include "services/jira/dto/SearchResponseDTO.h"
#include "services/jira/dto/TransitionsDTO.h"
#include "services/jira/dto/UserDTO.h"

#include <QtTest>

#include <functional>

// Declares its slots only: the bodies use the templates and the Reader type defined further down.
// Qt Test pairs a function with its rows by name, so renaming one means renaming its _data slot as
// well.
class WireRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unreadableAnswers_failWhole_data();
    void unreadableAnswers_failWhole();
    void malformedJson_namesTheByte();
    void documentOfTheWrongShape_failsTheIssue();
    void longDescription_isCutAt240Characters();
    void attachmentId_textOrInteger_data();
    void attachmentId_textOrInteger();
    void attachmentFilename_defaultsToFichier_data();
    void attachmentFilename_defaultsToFichier();
    void optionalFields_absentOrNull_areAbsent();
    void unknownKeys_areIgnoredEverywhere();
    void fullIssue_readsEveryRecord();
};

namespace {

// What the client does with an answer's bytes.
template<typename T>
T decode(const QByteArray &bytes)
{
    return JsonReader::readObject<T>(JsonReader::parse(bytes));
}

// For answers whose top level is an array. Paths in their errors therefore start with an index, as
// in [1].active, and not with a key.
template<typename T>
QList<T> decodeArray(const QByteArray &bytes)
{
    return JsonReader::readArray<T>(JsonReader::parse(bytes));
}

// The decoding description of a failed read, or nothing when the read succeeded.
std::optional<QString> failureOf(const std::function<void()> &read)
{
    // Only JiraError is caught, so another exception reaches Qt Test as it is. A JiraError of
    // another kind gives a fixed text, which no expected description matches, so it cannot pass
    // for a decoding failure.
    try {
        read();
    } catch (const JiraError &error) {
        if (error.kind() != JiraError::Kind::Decoding)
            return u"not a decoding error"_qs;
        return error.payload();
    }
    return std::nullopt;
}

// A search page of two issues around the fields given to the first one.
QByteArray page(const QByteArray &firstFields)
{
    // firstFields is spliced in as it stands and must be a complete JSON object. The second issue
    // is well formed, so a reader that skipped the bad one and returned the rest would be caught:
    // it would raise no error.
    return R"({"issues":[{"id":"1","key":"ABC-1","fields":)" + firstFields +
           R"(},{"id":"2","key":"ABC-2","fields":{"summary":"ok","labels":["a"]}}],"isLast":true})";
}

} // namespace

using Reader = std::function<void(const QByteArray &)>;
// Lets a Reader be a column of the data table, which Qt Test stores through the meta-type system.
Q_DECLARE_METATYPE(Reader)

void WireRecordsTest::unreadableAnswers_failWhole_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("description");
    // A Reader hides the record's type and drops the result, so one table can hold failures of
    // different records.
    const Reader search = [](const QByteArray &b) { decode<SearchResponseDTO>(b); };
    const Reader users = [](const QByteArray &b) { decodeArray<UserDTO>(b); };
    const Reader comments = [](const QByteArray &b) { decode<CommentsDTO>(b); };
    const Reader transitions = [](const QByteArray &b) { decode<TransitionsDTO>(b); };
    const Reader errorBody = [](const QByteArray &b) { decode<JiraErrorDTO>(b); };

    QTest::newRow("assignee without accountId")
        << search << page(R"({"assignee":{"displayName":"Anne"}})")
        << u"issues[0].fields.assignee.accountId : valeur manquante"_qs;
    QTest::newRow("status without name")
        << search << page(R"({"status":{"id":"3","statusCategory":{"key":"done"}}})")
        << u"issues[0].fields.status.name : valeur manquante"_qs;
    QTest::newRow("labels as a string") << search << page(R"({"labels":"urgent"})")
                                        << u"issues[0].fields.labels : tableau attendu, texte trouvé"_qs;
    QTest::newRow("one label not a string")
        << search << page(R"({"labels":["a",7]})")
        << u"issues[0].fields.labels[1] : texte attendu, nombre trouvé"_qs;
    // The first sub-issue has no fields and is accepted, although an issue of the page must have
    // them, as the next row shows. The path counts from 0, so the fault in the second one is at
    // subtasks[1].
    QTest::newRow("wrong type deep inside a sub-issue")
        << search << page(R"({"subtasks":[{"id":"5","key":"ABC-5"},
                    {"id":"6","key":"ABC-6","fields":{"status":{"id":"1","name":"Open","statusCategory":{"key":2}}}}]})")
        << u"issues[0].fields.subtasks[1].fields.status.statusCategory.key : texte attendu, nombre trouvé"_qs;
    QTest::newRow("missing fields") << search << QByteArray(R"({"issues":[{"id":"1","key":"ABC-1"}]})")
                                    << u"issues[0].fields : valeur manquante"_qs;
    // A required value that is null is told apart from one that is missing: the description ends
    // differently from the row above.
    QTest::newRow("null key") << search << QByteArray(R"({"issues":[{"id":"1","key":null,"fields":{}}]})")
                              << u"issues[0].key : valeur null"_qs;
    // An issue's id has to be a text; the conversion from integers tested below belongs to
    // attachment ids.
    QTest::newRow("id as a number") << search
                                    << QByteArray(R"({"issues":[{"id":1,"key":"A-1","fields":{}}]})")
                                    << u"issues[0].id : texte attendu, nombre trouvé"_qs;
    QTest::newRow("fractional hierarchy level")
        << search << page(R"({"issuetype":{"id":"1","name":"Bug","hierarchyLevel":0.5}})")
        << u"issues[0].fields.issuetype.hierarchyLevel : entier attendu, nombre trouvé"_qs;
    // The avatar addresses are keyed by size, and that key becomes a step of the path like a field
    // name.
    QTest::newRow("avatar address not a text")
        << search << page(R"({"reporter":{"accountId":"u1","avatarUrls":{"48x48":{"href":"x"}}}})")
        << u"issues[0].fields.reporter.avatarUrls.48x48 : texte attendu, objet trouvé"_qs;
    QTest::newRow("issues missing") << search << QByteArray(R"({"isLast":true})")
                                    << u"issues : valeur manquante"_qs;
    // The fault is the answer itself, so there is no path and no separator before the description.
    QTest::newRow("answer is an array") << search << QByteArray("[]") << u"objet attendu, tableau trouvé"_qs;
    QTest::newRow("empty answer") << search << QByteArray() << u"JSON invalide à l’octet 0 (réponse vide)"_qs;
    // The first user is valid and the number 1 is not taken for true, so the error names index 1,
    // the second user.
    QTest::newRow("active flag as a number")
        << users << QByteArray(R"([{"accountId":"a","active":true},{"accountId":"b","active":1}])")
        << u"[1].active : booléen attendu, nombre trouvé"_qs;
    QTest::newRow("comment without id")
        << comments << QByteArray(R"({"comments":[{"author":{"accountId":"a"}}]})")
        << u"comments[0].id : valeur manquante"_qs;
    QTest::newRow("transition without target")
        << transitions << QByteArray(R"({"transitions":[{"id":"11","name":"Start"}]})")
        << u"transitions[0].to : valeur manquante"_qs;
    QTest::newRow("field error that is not a text") << errorBody << QByteArray(R"({"errors":{"summary":1}})")
                                                    << u"errors.summary : texte attendu, nombre trouvé"_qs;
}
void WireRecordsTest::unreadableAnswers_failWhole()
{
    QFETCH(Reader, reader);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, description);
    // A read that succeeds gives nullopt, which differs from each expected description, so the row
    // fails then too.
    QCOMPARE(failureOf([&] { reader(bytes); }), std::optional(description));
}

void WireRecordsTest::malformedJson_namesTheByte()
{
    const std::optional<QString> description = failureOf([] { decode<UserDTO>(R"({"accountId":"a",})"); });
    QVERIFY(description);
    // Counting from 0, the trailing comma is byte 16 and the closing brace byte 17. Only the first
    // digit is compared, so the test does not depend on which of the two the parser reports.
    QVERIFY2(description->startsWith(u"JSON invalide à l’octet 1"_qs), qPrintable(*description));
}

void WireRecordsTest::documentOfTheWrongShape_failsTheIssue()
{
    const std::optional<QString> description = failureOf([] {
        decode<SearchResponseDTO>(page(R"({"description":{"type":"doc","content":[{"text":"x"}]}})"));
    });
    QVERIFY(description);
    // The node has a text but no type. Only the path is checked, to show that it runs on from the
    // issue into the document's own nodes.
    QVERIFY2(description->startsWith(u"issues[0].fields.description.content[0]"_qs),
             qPrintable(*description));
}

void WireRecordsTest::longDescription_isCutAt240Characters()
{
    // The key alone makes the path 307 characters long, 7 for the prefix and 300 for the name, so
    // the cut falls inside the name and the reason after it is lost.
    const QByteArray field(300, 'f');
    const std::optional<QString> description =
        failureOf([&] { decode<JiraErrorDTO>(R"({"errors":{")" + field + R"(":false}})"); });
    QVERIFY(description);
    QCOMPARE(description->size(), 240);
    QVERIFY(description->startsWith(u"errors.fff"_qs));
}

void WireRecordsTest::attachmentId_textOrInteger_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integer") << QByteArray("42") << u"42"_qs;
    QTest::newRow("text") << QByteArray("\"42\"") << u"42"_qs;
    QTest::newRow("integral number written with a fraction") << QByteArray("42.0") << u"42"_qs;
    // This is 2^53 + 1, which a double cannot hold: read as one it would come back ending in 2.
    // The row fails if ids ever pass through floating point.
    QTest::newRow("large integer") << QByteArray("9007199254740993") << u"9007199254740993"_qs;
    QTest::newRow("negative integer") << QByteArray("-3") << u"-3"_qs;
    // An empty expected text marks a row that must fail.
    QTest::newRow("fraction fails") << QByteArray("4.5") << QString();
    QTest::newRow("boolean fails") << QByteArray("true") << QString();
    QTest::newRow("object fails") << QByteArray("{}") << QString();
    QTest::newRow("null fails") << QByteArray("null") << QString();
}
void WireRecordsTest::attachmentId_textOrInteger()
{
    QFETCH(QByteArray, id);
    QFETCH(QString, expected);
    // The id goes in as raw JSON, so the quotes in the text row are what makes it a string.
    const QByteArray bytes = R"([{"id":)" + id + R"(,"filename":"a.png"}])";
    if (expected.isEmpty()) {
        const std::optional<QString> description = failureOf([&] { decodeArray<AttachmentDTO>(bytes); });
        QVERIFY(description);
        // Null is reported here as a wrong type, unlike the null key of an issue. What was found
        // is left out of the check, since it differs from row to row.
        QVERIFY2(description->startsWith(u"[0].id : entier attendu"_qs), qPrintable(*description));
        return;
    }
    QCOMPARE(decodeArray<AttachmentDTO>(bytes).constFirst().id, expected);
}

void WireRecordsTest::attachmentFilename_defaultsToFichier_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("filename");
    QTest::newRow("missing") << QByteArray(R"({"id":"1"})") << u"fichier"_qs;
    QTest::newRow("null") << QByteArray(R"({"id":"1","filename":null})") << u"fichier"_qs;
    // Only a missing or null name gets the default; an empty one was sent by the site and is kept.
    QTest::newRow("empty stays empty") << QByteArray(R"({"id":"1","filename":""})") << QString(u""_qs);
    QTest::newRow("given") << QByteArray(R"({"id":"1","filename":"plan.pdf"})") << u"plan.pdf"_qs;
}
void WireRecordsTest::attachmentFilename_defaultsToFichier()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, filename);
    QCOMPARE(decode<AttachmentDTO>(bytes).filename, filename);
}

void WireRecordsTest::optionalFields_absentOrNull_areAbsent()
{
    const SearchResponseDTO response = decode<SearchResponseDTO>(
        R"({"issues":[{"id":"1","key":"A-1","fields":{}},
                      {"id":"2","key":"A-2","fields":{"labels":null,"status":null,"summary":null}},
                      {"id":"3","key":"A-3","fields":{"labels":[]}}],
            "nextPageToken":null})");
    QCOMPARE(response.issues.size(), 3);
    // Comparing with a default FieldsDTO covers all its compared fields at once. The second issue
    // shows that null leaves no trace, and the third that an empty list is still a list, distinct
    // from an absent one.
    QCOMPARE(response.issues.at(0).fields, FieldsDTO());
    QCOMPARE(response.issues.at(1).fields, FieldsDTO());
    QCOMPARE(response.issues.at(2).fields.labels, std::optional(QStringList()));
    QVERIFY(!response.nextPageToken);
    QVERIFY(!response.isLast);
    QVERIFY(!response.issues.at(0).changelog);
}

void WireRecordsTest::unknownKeys_areIgnoredEverywhere()
{
    // Extra keys sit at three depths: beside the values, in the project and in its issue type. The
    // known keys around them must still be read.
    const ProjectSearchDTO projects = decode<ProjectSearchDTO>(
        R"({"self":"x","values":[{"id":"1","key":"ABC","expand":"description","style":"classic",
            "issueTypes":[{"id":"9","name":"Bug","iconUrl":"https://x/i.png","avatarId":3}],
            "insight":{"totalIssueCount":3}}],"total":1,"isLast":false})");
    QCOMPARE(projects.values.size(), 1);
    QCOMPARE(projects.values.constFirst().key, u"ABC"_qs);
    QCOMPARE(projects.values.constFirst().issueTypes->constFirst().name, u"Bug"_qs);
    // Compared as an optional, so that a false the site sent is not confused with no answer.
    QCOMPARE(projects.isLast, std::optional(false));
}

void WireRecordsTest::fullIssue_readsEveryRecord()
{
    const IssueDTO issue = decode<IssueDTO>(R"({
        "id":"10","key":"WEB-7",
        "fields":{
          "summary":"Titre","labels":["x","y"],
          "status":{"id":"3","name":"In Progress","statusCategory":{"key":"indeterminate"}},
          "priority":{"id":"2","name":"High"},
          "assignee":{"accountId":"u1","displayName":"Anne","active":true,"accountType":"atlassian"},
          "issuetype":{"id":"7","name":"Sub-task","subtask":true,"hierarchyLevel":-1},
          "project":{"id":"100","key":"WEB","projectTypeKey":"software"},
          "created":"2025-03-20T14:05:09.123+0100","duedate":"2025-04-01",
          "description":{"type":"doc","version":1,"content":[{"type":"paragraph","content":[{"type":"text","text":"Bonjour"}]}]},
          "parent":{"id":"9","key":"WEB-1","fields":{"summary":"Parent"}},
          "attachment":[{"id":10001,"filename":"a.png","size":12,"mimeType":"image/png"}]},
        "changelog":{"histories":[{"created":"2025-03-21T09:00:00.000+0100","items":[{"field":"status","toString":"Done"}]}]},
        "renderedFields":{"description":"<p>Bonjour</p>"}})");
    // The expected values are wrapped in optionals because QCOMPARE wants the same type on both
    // sides; the qint64 casts below serve the same end.
    QCOMPARE(issue.fields.status->statusCategory->key, std::optional(u"indeterminate"_qs));
    QCOMPARE(issue.fields.assignee->active, std::optional(true));
    QCOMPARE(issue.fields.issuetype->hierarchyLevel, std::optional(qint64(-1)));
    QCOMPARE(issue.fields.description->plainText(), u"Bonjour"_qs);
    QCOMPARE(issue.fields.attachment->constFirst().size, std::optional(qint64(12)));
    QCOMPARE(issue.changelog->histories->constFirst().items->constFirst().toString,
             std::optional(u"Done"_qs));
    QCOMPARE(issue.renderedFields->description, std::optional(u"<p>Bonjour</p>"_qs));
    // The parent's fields are reached through an arrow and the issue's own through a dot: a linked
    // issue may come without them.
    QCOMPARE(issue.fields.parent->fields->summary, std::optional(u"Parent"_qs));
}

// Creates no application object, which is enough while the tests only decode bytes in memory; one
// that needed an event loop would need another macro.
QTEST_APPLESS_MAIN(WireRecordsTest)
#include "tst_wirerecords.moc"
