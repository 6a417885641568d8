/*
 * Sends oversized or mark-laden texts through a fake tracker and checks what the Jira client hands
 * back. A row pairs a Put, which writes the text into the tracker's records, with a Read, a
 * coroutine that asks the client for the same place; readBack runs them in that order and returns
 * the text. shortTextPlaces lists such pairs once, so the marks tests and the length tests both
 * cover each place in it. Tracker and client are built anew for each row. The limits come from
 * JsonReader::maxShortText and Text::mostCombiningMarks, so the expected texts follow when those
 * change.
 */
#include "models/Text.h"
#include "services/jira/JiraClient.h"
#include "services/jira/dto/JsonReader.h"
#include "support/FakeTracker.h"
#include "support/Settled.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Puts a text where the tracker keeps one kind of short text, in the records it sends.
using Put = std::function<void(FakeTracker &, const QString &)>;
// Reads that kind of text back as the client gives it.
using Read = std::function<QCoro::Task<QString>(JiraClient &)>;

const QString key = u"WEB-1"_qs;

// The tracker's only issue, with this field.
void setField(FakeTracker &tracker, const QString &name, const QJsonValue &value)
{
    QJsonObject issue = FakeTracker::issueRecord(key);
    // QJsonObject::value gives a copy, so the changed fields have to be inserted back into the
    // issue below; without that the tracker would hold the record as issueRecord made it.
    QJsonObject fields = issue.value(u"fields").toObject();
    fields.insert(name, value);
    issue.insert(u"fields", fields);
    tracker.state().issues = {issue};
}

void summary(FakeTracker &tracker, const QString &text)
{
    tracker.state().issues = {FakeTracker::issueRecord(key, text)};
}

QCoro::Task<QString> listedSummary(JiraClient &client)
{
    // The key itself is the search text. No result gives an empty text, so a missing issue ends as
    // a failed comparison and not as a read past the end of the list.
    const QList<Issue> found = co_await client.search(key);
    co_return found.isEmpty() ? QString() : found.first().summary;
}

QCoro::Task<Issue> detail(JiraClient &client)
{
    co_return co_await client.issue(key);
}

QCoro::Task<QString> detailSummary(JiraClient &client)
{
    co_return (co_await detail(client)).summary;
}

// The places of every kind of short text an issue's detail shows.
QList<std::tuple<const char *, Put, Read>> shortTextPlaces()
{
    // The reading lambdas are coroutines and capture nothing: a coroutine keeps its parameters in
    // its frame, but captures stay in the closure and would dangle if that went first. The client
    // comes by reference and has to outlive the task.
    return {
        {"a summary in a list", summary, listedSummary},
        {"a summary in a detail", summary, detailSummary},
        {"a status",
         [](FakeTracker &tracker, const QString &text) {
             setField(tracker, u"status"_qs,
                      QJsonObject{{u"id"_qs, u"3"_qs},
                                  {u"name"_qs, text},
                                  {u"statusCategory"_qs, QJsonObject{{u"key"_qs, u"indeterminate"_qs}}}});
         },
         [](JiraClient &client) -> QCoro::Task<QString> {
             co_return (co_await detail(client)).status.name();
         }},
        {"an assignee's name",
         [](FakeTracker &tracker, const QString &text) {
             setField(tracker, u"assignee"_qs, FakeTracker::userRecord(u"acc-1"_qs, text));
         },
         [](JiraClient &client) -> QCoro::Task<QString> {
             // Dereferenced without a check because the put beside it sends an assignee; the type,
             // priority and parent readers rely on their own puts in the same way.
             co_return (co_await detail(client)).assignee->name;
         }},
        {"a label",
         [](FakeTracker &tracker, const QString &text) { setField(tracker, u"labels"_qs, QJsonArray{text}); },
         [](JiraClient &client) -> QCoro::Task<QString> {
             co_return (co_await detail(client)).labels.value(0);
         }},
        {"a file name",
         [](FakeTracker &tracker, const QString &text) {
             setField(tracker, u"attachment"_qs,
                      QJsonArray{QJsonObject{{u"id"_qs, u"1"_qs}, {u"filename"_qs, text}, {u"size"_qs, 10}}});
         },
         [](JiraClient &client) -> QCoro::Task<QString> {
             co_return (co_await detail(client)).attachments.value(0).filename;
         }},
        {"an issue type",
         [](FakeTracker &tracker, const QString &text) {
             setField(tracker, u"issuetype"_qs, QJsonObject{{u"id"_qs, u"1"_qs}, {u"name"_qs, text}});
         },
         [](JiraClient &client) -> QCoro::Task<QString> { co_return (co_await detail(client)).type->name; }},
        {"a priority",
         [](FakeTracker &tracker, const QString &text) {
             setField(tracker, u"priority"_qs, QJsonObject{{u"id"_qs, u"3"_qs}, {u"name"_qs, text}});
         },
         [](JiraClient &client) -> QCoro::Task<QString> {
             co_return (co_await detail(client)).priority->name;
         }},
        {"a parent's summary",
         [](FakeTracker &tracker, const QString &text) {
             setField(tracker, u"parent"_qs,
                      QJsonObject{{u"id"_qs, u"9"_qs},
                                  {u"key"_qs, u"WEB-9"_qs},
                                  {u"fields"_qs, QJsonObject{{u"summary"_qs, text}}}});
         },
         [](JiraClient &client) -> QCoro::Task<QString> {
             co_return (co_await detail(client)).parent->summary;
         }},
        {"a project",
         [](FakeTracker &tracker, const QString &text) {
             // Projects are held apart from issues, so this place goes round setField and is read
             // through projects().
             tracker.state().projects = {
                 QJsonObject{{u"id"_qs, u"1"_qs}, {u"key"_qs, u"WEB"_qs}, {u"name"_qs, text}}};
         },
         [](JiraClient &client) -> QCoro::Task<QString> {
             co_return (co_await client.projects()).value(0).name;
         }},
        {"a transition",
         [](FakeTracker &tracker, const QString &text) {
             // Transitions are stored beside the issue, under its key, so the issue is put first
             // with an empty summary. The target status has a fixed name, which leaves the
             // transition's own name as the one place holding the text.
             summary(tracker, QString());
             tracker.state().transitions.insert(
                 key, QJsonArray{QJsonObject{
                          {u"id"_qs, u"11"_qs},
                          {u"name"_qs, text},
                          {u"to"_qs, QJsonObject{{u"id"_qs, u"5"_qs}, {u"name"_qs, u"Fini"_qs}}}}});
         },
         [](JiraClient &client) -> QCoro::Task<QString> {
             co_return (co_await client.transitions(key)).value(0).name;
         }},
        {"a comment's group",
         [](FakeTracker &tracker, const QString &text) {
             summary(tracker, QString());
             tracker.state().comments.insert(
                 key, QJsonArray{QJsonObject{
                          {u"id"_qs, u"c1"_qs},
                          {u"visibility"_qs, QJsonObject{{u"type"_qs, u"group"_qs}, {u"value"_qs, text}}}}});
         },
         [](JiraClient &client) -> QCoro::Task<QString> {
             co_return (co_await client.comments(key)).value(0).restrictedTo.value_or(QString());
         }},
    };
}

// The longest run of combining marks in a row.
int longestRunOfMarks(const QString &text)
{
    int longest = 0;
    int run = 0;
    // Counted in code points, so a mark outside the basic plane, two units in a QString, counts
    // once. A letter with two marks, then a letter with one, gives runs 1, 2, 0, 1 and a result of
    // 2.
    for (const char32_t c : text.toUcs4()) {
        run = QChar::isMark(c) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

QString marks(qsizetype count)
{
    return QString(count, QChar(0x0301));
}

} // namespace

// Needed for the addColumn and QFETCH calls on these types, and kept outside the unnamed namespace
// because the macro specializes a Qt template at global scope.
Q_DECLARE_METATYPE(Put)
Q_DECLARE_METATYPE(Read)

// A text a site sends to be shown as a title, a name, a label, a status or a file name is kept to a bounded
// beginning, with no more combining marks on a letter than a document keeps, once, as the REST client reads
// the site's records: a title of megabytes froze the window when its issue opened, a letter carrying 100,000
// marks froze it at every repaint, and 600 summaries of 100 KB stalled the sign-in. Texts as long as a
// tracker keeps come through as they are.
class SiteTextsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeTracker> m_tracker;
    // Declared after the tracker so that it is destroyed before it, the same order as in
    // cleanup().
    std::unique_ptr<JiraClient> m_client;

    // The put has to come first: the client reads whatever records the tracker holds when the
    // request arrives.
    QString readBack(const Put &put, const Read &read, const QString &sent)
    {
        put(*m_tracker, sent);
        return settle(read(*m_client), 60'000).result();
    }

private Q_SLOTS:
    // Qt Test calls this before each data row, not once per function. The tracker is started
    // before the client is made, since the client is given its site; if the start fails, the row's
    // test body is not run.
    void init()
    {
        m_tracker = std::make_unique<FakeTracker>();
        QVERIFY(m_tracker->start());
        m_client = std::make_unique<JiraClient>(
            JiraCredentials{m_tracker->site(), u"anne@example.com"_qs, u"secret"_qs});
    }
    void cleanup()
    {
        m_client.reset();
        m_tracker.reset();
    }

    void titles_keepTheirBeginning_data()
    {
        QTest::addColumn<Put>("put");
        QTest::addColumn<Read>("read");
        QTest::addColumn<QString>("sent");
        const QString run = QString(5 * 1024 * 1024, u'a');
        // The repeated phrase is 18 units long, so 291,271 copies make 5,242,878 units, just under
        // 5 MB. Its spaces show that the cut falls at the bound and not at the end of a word.
        const QString words = u"journal d’erreurs "_qs.repeated(5 * 1024 * 1024 / 18);
        const QString shorter = QString(100 * 1024, u'x');
        const std::pair<const char *, Read> places[] = {{"in a list", listedSummary},
                                                        {"in a detail", detailSummary}};
        for (const auto &[where, read] : places) {
            // Put(summary) turns the plain function into the column's exact type, which Qt Test
            // requires of a value streamed into a row.
            QTest::addRow("5 MB without a space, %s", where) << Put(summary) << read << run;
            QTest::addRow("5 MB of words, %s", where) << Put(summary) << read << words;
            QTest::addRow("100 KB without a space, %s", where) << Put(summary) << read << shorter;
        }
    }
    void titles_keepTheirBeginning()
    {
        QFETCH(Put, put);
        QFETCH(Read, read);
        QFETCH(QString, sent);

        const QString kept = readBack(put, read, sent);

        // The ellipsis counts within the bound: maxShortText - 1 units of the text, then one unit
        // for the ellipsis.
        QCOMPARE(kept.size(), JsonReader::maxShortText);
        QCOMPARE(kept.chopped(1), sent.left(JsonReader::maxShortText - 1));
        QCOMPARE(kept.back(), QChar(0x2026));
    }

    void combiningMarks_keepAsManyAsADocument_data()
    {
        QTest::addColumn<Put>("put");
        QTest::addColumn<Read>("read");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("expected");
        const QString heavy = u"Un e"_qs + marks(100'000) + u" lourd"_qs;
        // The word after the marks must survive with no ellipsis, so the surplus marks are dropped
        // from the middle before the length bound applies. Cutting 100,010 units by length first
        // would lose the end of the text.
        const QString kept = u"Un e"_qs + marks(Text::mostCombiningMarks) + u" lourd"_qs;
        for (const auto &[what, put, read] : shortTextPlaces())
            QTest::addRow("100,000 marks on a letter of %s", what) << put << read << heavy << kept;
        // Accents written as a letter and its mark, and a letter with as many marks as a document keeps.
        const QString accents = u"E\u0301te\u0301 a\u0300 No\u0308el, "_qs + u"o"_qs + marks(30);
        QTest::newRow("accents and thirty marks, kept")
            << Put(summary) << Read(detailSummary) << accents << accents;
    }
    void combiningMarks_keepAsManyAsADocument()
    {
        QFETCH(Put, put);
        QFETCH(Read, read);
        QFETCH(QString, sent);
        QFETCH(QString, expected);

        const QString kept = readBack(put, read, sent);

        // A text stripped of its marks would pass this check too; the comparison below also asks
        // that the permitted number remain.
        QVERIFY(longestRunOfMarks(kept) <= Text::mostCombiningMarks);
        QCOMPARE(kept, expected);
    }

    void shortTexts_keepTheirBeginning_data()
    {
        QTest::addColumn<Put>("put");
        QTest::addColumn<Read>("read");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("expected");
        const QString long100k = u"nom "_qs.repeated(25'000);
        const QString beginning = long100k.left(JsonReader::maxShortText - 1) + QChar(0x2026);
        // As long as a tracker keeps a summary, and an emoji (two units) where the bound falls.
        const QString trackerLong = QString(255, u'é');
        // This text is two units over the bound. Keeping maxShortText - 1 units would end on the
        // first half of an emoji, so that half goes too and the result is one unit shorter than
        // the bound.
        const QString pairAtBound = QString(JsonReader::maxShortText - 2, u'a') + u"😀😀"_qs;
        // Each place is tried on both sides of the bound, so a limit set below 255 units fails
        // here as surely as a missing one.
        for (const auto &[what, put, read] : shortTextPlaces()) {
            QTest::addRow("100 KB as %s", what) << put << read << long100k << beginning;
            QTest::addRow("255 characters as %s, kept", what) << put << read << trackerLong << trackerLong;
        }
        QTest::newRow("a pair of surrogates where the bound falls, never split")
            << Put(summary) << Read(detailSummary) << pairAtBound
            << QString(JsonReader::maxShortText - 2, u'a') + QChar(0x2026);
    }
    void shortTexts_keepTheirBeginning()
    {
        QFETCH(Put, put);
        QFETCH(Read, read);
        QFETCH(QString, sent);
        QFETCH(QString, expected);

        QCOMPARE(readBack(put, read, sent), expected);
    }
};

// Gives the test a QCoreApplication, whose event loop the client's requests need, without a
// display.
QTEST_GUILESS_MAIN(SiteTextsTest)
#include "tst_sitetexts.moc"
