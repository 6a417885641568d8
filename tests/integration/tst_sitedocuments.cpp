/*
 * Feeds oversized Jira answers through a fake tracker to the real client and checks how much of
 * each document survives. Small builders at the top assemble the JSON as raw bytes, from text runs
 * up to whole comment pages and issue answers. Each test scripts a reply first, then loads through
 * a store or the client alone, and compares the result with the same document read without bounds
 * and shortened by `ADFNode::beginningOf`. The last test ends the event loop in mid-reading and
 * expects a cancellation.
 */
#include "services/Cancellation.h"
#include "services/adf/ADFDocumentReader.h"
#include "services/jira/JiraClient.h"
#include "store/AppStore.h"

#include "support/FakeTracker.h"
#include "support/Settled.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString key = u"WEB-1"_qs;
// Built from `key`, so it has to stay below it: globals of one source file are initialised in the
// order they are declared.
const QString issuePath = u"rest/api/3/issue/"_qs + key;

QByteArray textRun(const QByteArray &text)
{
    // The text goes in unescaped, so callers must pass none with a double quote, a backslash or a
    // control character, which would break the JSON.
    return R"({"type":"text","text":")" + text + R"("})";
}

QByteArray paragraph(const QByteArray &inlines)
{
    return R"({"type":"paragraph","content":[)" + inlines + "]}";
}

QByteArray document(const QByteArray &blocks)
{
    return R"({"type":"doc","version":1,"content":[)" + blocks + "]}";
}

// `count` pieces, joined by commas.
QByteArray joined(qsizetype count, const std::function<QByteArray(qsizetype)> &piece)
{
    // The comma goes before each piece but the first, so no trailing comma spoils the array, and a
    // count of 0 gives empty bytes, which the callers' brackets turn into `[]`.
    QByteArray bytes;
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            bytes += ',';
        bytes += piece(i);
    }
    return bytes;
}

QByteArray words(qsizetype size)
{
    // The phrase is 18 bytes long, and one repetition more than the division gives makes sure
    // there is enough to cut. For 109 bytes: 109 / 18 = 6, so 7 repetitions make 126 bytes, of
    // which the first 109 stay.
    return QByteArray("journal d'erreurs ").repeated(size / 18 + 1).left(size);
}

QByteArray commentsPage(const QList<QByteArray> &bodies)
{
    // Ids count from 1 in page order (`c1`, `c2`…), which lets a test tell from the last id which
    // comments were kept. The page holds all the bodies given, whatever number the request asked
    // for.
    const QByteArray comments = joined(bodies.size(), [&](qsizetype i) {
        return R"({"id":"c)" + QByteArray::number(i + 1) +
               R"(","created":"2025-03-20T14:05:09.123+0100","body":)" + bodies.at(i) + "}";
    });
    return R"({"startAt":0,"total":)" + QByteArray::number(bodies.size()) + R"(,"comments":[)" + comments +
           "]}";
}

QByteArray issueAnswer(const QByteArray &description)
{
    return R"({"id":"id-WEB-1","key":"WEB-1","fields":{"summary":"Une description immense",)"
           R"("status":{"id":"3","name":"En cours","statusCategory":{"key":"indeterminate"}},)"
           R"("project":{"id":"1","key":"WEB"},"created":"2025-03-20T14:05:09.123+0100",)"
           R"("updated":"2025-03-20T14:05:09.123+0100","description":)" +
           description + "}}";
}

QByteArray mentions(qsizetype count)
{
    // One paragraph holds all the mentions, so the nodes lie side by side and not deep. The ids go
    // round 50 values: 100,000 mentions name each id 2,000 times.
    return document(paragraph(joined(count, [](qsizetype i) {
        return R"({"type":"mention","attrs":{"id":"u-)" + QByteArray::number(i % 50) +
               R"(","text":"@Ana Lima"}})";
    })));
}

// The nodes of a document.
qsizetype nodesOf(const ADFNode &document)
{
    // Walks with a list of its own instead of recursion, so the depth of a document does not use
    // up the call stack. The root counts too: a document with one paragraph of one text is 3
    // nodes.
    qsizetype nodes = 0;
    QList<const ADFNode *> pending{&document};
    while (!pending.isEmpty()) {
        const ADFNode *node = pending.takeLast();
        ++nodes;
        for (const ADFNode &child : node->content())
            pending.append(&child);
    }
    return nodes;
}

} // namespace

// What a site sends as documents (descriptions and comments) is read only as far as what is kept of it,
// straight from the answer's text, and what the store holds of it stays within the bounds of a description:
// sixty comments of 1 MB kept 175 MB after their issue closed, and a description of a million mentions took
// the process to 1.34 GB while it was read and kept quitting waiting 45 s. Documents as long as a tracker
// keeps come through whole.
class SiteDocumentsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeTracker> m_tracker;

private Q_SLOTS:
    void init()
    {
        // A new tracker for each data row, so that no scripted reply or recorded request passes
        // from one row to the next.
        m_tracker = std::make_unique<FakeTracker>();
        QVERIFY(m_tracker->start());
        m_tracker->state().issues = {FakeTracker::issueRecord(key)};
    }
    void cleanup() { m_tracker.reset(); }

    void comments_keepTheBeginningOfTheirBodies_data()
    {
        // `kept` is the number of comments the store should hold afterwards, `cut` whether their
        // bodies should have been shortened. The two are separate: too many comments shorten the
        // list and leave the bodies whole.
        QTest::addColumn<QList<QByteArray>>("bodies");
        QTest::addColumn<qsizetype>("kept");
        QTest::addColumn<bool>("cut");
        const QByteArray megabyte = document(paragraph(textRun(words(1024 * 1024))));
        QTest::newRow("four comments of 1 MB") << QList<QByteArray>(4, megabyte) << qsizetype(4) << true;
        QTest::newRow("a comment of 8 MB without a space")
            << QList<QByteArray>{document(paragraph(textRun(QByteArray(8 * 1024 * 1024, 'x'))))}
            << qsizetype(1) << true;
        QTest::newRow("a comment of 200,000 paragraphs")
            << QList<QByteArray>{document(
                   joined(200'000, [](qsizetype) { return paragraph(textRun("mot")); }))}
            << qsizetype(1) << true;
        // A page holds no more than the hundred asked for.
        QTest::newRow("20,000 comments in one page")
            << QList<QByteArray>(20'000, document(paragraph(textRun("Vu.")))) << qsizetype(100) << false;
        QTest::newRow("comments as long as a tracker keeps")
            << QList<QByteArray>(3, document(paragraph(textRun(words(32'767))))) << qsizetype(3) << false;
    }
    void comments_keepTheBeginningOfTheirBodies()
    {
        QFETCH(QList<QByteArray>, bodies);
        QFETCH(qsizetype, kept);
        QFETCH(bool, cut);
        // Only the comments request gets a scripted answer, and it must be queued before the store
        // starts loading.
        m_tracker->enqueue("GET", issuePath + u"/comment"_qs,
                           ScriptedReply::bytes(200, commentsPage(bodies), "application/json"));
        StoreHarness harness;
        StoreInSession store(harness);
        store.setService(std::make_shared<JiraClient>(
            JiraCredentials{m_tracker->site(), u"anne@example.com"_qs, u"jeton"_qs}));

        std::move(settle(store.loadDetails(key), 120'000)).result();

        const QList<Comment> comments = store.comments().value(key);
        // Compared first because a failed `QCOMPARE` leaves the test: `first()` and `last()` below
        // are not reached on an empty list.
        QCOMPARE(comments.size(), kept);
        QCOMPARE(comments.first().id, u"c1"_qs);
        // Shows that the kept comments are the first ones of the page: of 20,000 comments, the
        // last one held is `c100`.
        QCOMPARE(comments.last().id, u"c"_qs + QString::number(kept));
        // Every comment of a row has the same body; each keeps what the store keeps of a description.
        const ADFNode sent = ADFDocumentReader::read(bodies.at(0), std::nullopt).document;
        ADFNode expected = sent;
        bool sentCut = false;
        // `beginningOf` reports through `sentCut` whether it left anything out. Comparing that
        // with `cut` checks the row's own expectation before the store's result is judged by it.
        const QList<ADFNode> beginning = ADFNode::beginningOf(sent.content(), sentCut);
        QCOMPARE(sentCut, cut);
        if (sentCut)
            expected.setContent(beginning);
        for (const Comment &comment : comments) {
            QVERIFY(comment.body);
            QCOMPARE(comment.bodyCut, cut);
            QCOMPARE(*comment.body, expected);
        }
    }

    void descriptions_areReadAsFarAsTheyAreKept_data()
    {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<bool>("cut");
        // 100,002 nodes with the paragraph and the root, whereas the next row has 3 nodes and one
        // huge text: the reading has to be bounded both in nodes and in length of text.
        QTest::newRow("100,000 mentions") << mentions(100'000) << true;
        QTest::newRow("one text of 8 MB") << document(paragraph(textRun(words(8 * 1024 * 1024)))) << true;
        QTest::newRow("200,000 paragraphs") << document(joined(200'000, [](qsizetype i) {
            return paragraph(textRun("mot " + QByteArray::number(i)));
        })) << true;
        // Each row brings four nodes (row, cell, paragraph, text), so the whole comes to 80,002
        // with the table and the root, and the cut falls inside nested content.
        QTest::newRow("a table of 20,000 rows")
            << document(R"({"type":"table","content":[)" +
                        joined(20'000,
                               [](qsizetype i) {
                                   return R"({"type":"tableRow","content":[{"type":"tableCell","content":[)" +
                                          paragraph(textRun("cellule " + QByteArray::number(i))) + "]}]}";
                               }) +
                        "]}")
            << true;
        // 300 paragraphs of 109 characters make 32,700 characters in 601 nodes, which must come
        // through without a cut.
        QTest::newRow("as long as a tracker keeps")
            << document(joined(300, [](qsizetype) { return paragraph(textRun(words(109))); })) << false;
    }
    void descriptions_areReadAsFarAsTheyAreKept()
    {
        QFETCH(QByteArray, description);
        QFETCH(bool, cut);
        m_tracker->enqueue("GET", issuePath,
                           ScriptedReply::bytes(200, issueAnswer(description), "application/json"));
        // No store here: the client's own result is examined, before anything shortens it further.
        JiraClient client(JiraCredentials{m_tracker->site(), u"anne@example.com"_qs, u"jeton"_qs});

        const Issue issue = settle(client.issue(key), 120'000).result();

        QVERIFY(issue.description);
        QCOMPARE(issue.descriptionCut, cut);
        // Never more than the reading's bounds, and all that the store and the detail keep of the whole.
        QVERIFY(nodesOf(*issue.description) <= ADFDocumentReader::answerBounds.values);
        const ADFNode whole = ADFDocumentReader::read(description, std::nullopt).document;
        bool readCut = false;
        bool wholeCut = false;
        // The bounded reading may hold more than what is kept in the end, so the two trees are not
        // compared directly: both are shortened the same way first.
        QCOMPARE(ADFNode::beginningOf(issue.description->content(), readCut),
                 ADFNode::beginningOf(whole.content(), wholeCut));
        // A reading that stopped exactly where the kept part ends would give equal beginnings yet
        // look complete. Equal flags rule that out.
        QCOMPARE(readCut, wholeCut);
        if (!cut)
            QCOMPARE(*issue.description, whole);
    }

    void quitting_stopsTheReadingOfAnAnswer()
    {
        // Large enough for the reading to be still under way when the application quits.
        m_tracker->enqueue("GET", issuePath,
                           ScriptedReply::bytes(200, issueAnswer(mentions(300'000)), "application/json"));
        JiraClient client(JiraCredentials{m_tracker->site(), u"anne@example.com"_qs, u"jeton"_qs});
        // Three states: no value while the reading runs, a null pointer once it has ended
        // normally, an exception once it has failed. It is shared because both the coroutine and
        // the test hold it.
        auto outcome = std::make_shared<std::optional<std::exception_ptr>>();
        // Takes what it needs as parameters and captures nothing: a coroutine's frame keeps its
        // parameters, but not the closure it was called on. The client is only referred to, so it
        // has to outlive the reading.
        const auto reading = [](JiraClient &client,
                                std::shared_ptr<std::optional<std::exception_ptr>> outcome) -> QCoro::Task<> {
            try {
                co_await client.issue(key);
                *outcome = std::exception_ptr();
            } catch (...) {
                *outcome = std::current_exception();
            }
        };
        const QCoro::Task<> task = reading(client, outcome);
        // The answer is being read once a thread of the pool works on it.
        QVERIFY(
            QTest::qWaitFor([] { return QThreadPool::globalInstance()->activeThreadCount() > 0; }, 60'000));

        // The application quits: its event loop ends, and then the process waits for the pool.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        // `quit()` has no effect before a loop runs, hence the zero timer, which fires once
        // `exec()` is processing events.
        QCoreApplication::exec();

        // The main loop is over by now. `qWaitFor` processes events itself, which still lets the
        // coroutine resume and store its outcome.
        QVERIFY(QTest::qWaitFor([&] { return outcome->has_value(); }, 60'000));
        // A null pointer here would mean that the issue was read to its end in spite of the
        // quitting.
        QVERIFY(**outcome);
        QVERIFY(isCancellation(**outcome));
    }
};

QTEST_MAIN(SiteDocumentsTest)
#include "tst_sitedocuments.moc"
