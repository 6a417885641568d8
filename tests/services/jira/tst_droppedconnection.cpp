/*
 * Runs operations of JiraClient against a server that takes the request and then closes the
 * connection, and counts how often each request arrives. A write must arrive exactly once, since a
 * second arrival could apply it twice, while a read may be repeated. The data function crosses the
 * operations with two ways of closing, and the test function runs one pair against a fresh server
 * and client. Whatever the pair, the caller must get the same network error.
 */
#include "platform/PlatformError.h"
#include "services/jira/JiraClient.h"
#include "support/HangUpServer.h"
#include "support/Settled.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// One operation of the client; uploads send the file given.
using Operation = std::function<QCoro::Task<>(JiraClient *, QUrl file)>;
// QtTest stores the values of a data column by metatype, which the std::function needs in order to
// be one.
Q_DECLARE_METATYPE(Operation)

class DroppedConnectionTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Set by initTestCase and read by the upload rows. The file lives in m_folder, which deletes
    // it when the test object goes.
    QUrl m_file;

private Q_SLOTS:
    void initTestCase();
    void droppedConnection_sendsWritesOnceAndReadsAgain_data();
    void droppedConnection_sendsWritesOnceAndReadsAgain();
};

namespace {

ADFNode paragraph(const QString &text)
{
    return ADFNode::fromJson(QJsonObject{
        {u"type"_qs, u"doc"_qs},
        {u"version"_qs, 1},
        {u"content"_qs,
         QJsonArray{QJsonObject{
             {u"type"_qs, u"paragraph"_qs},
             {u"content"_qs, QJsonArray{QJsonObject{{u"type"_qs, u"text"_qs}, {u"text"_qs, text}}}}}}}});
}

} // namespace

void DroppedConnectionTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // The file is closed when this object goes out of scope, which writes out what is still
    // buffered before an upload reads it.
    QFile file(m_folder.filePath(u"capture.png"_qs));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("contenu de la capture") > 0);
    m_file = QUrl::fromLocalFile(file.fileName());
}

void DroppedConnectionTest::droppedConnection_sendsWritesOnceAndReadsAgain_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("bytesBeforeClosing");
    QTest::addColumn<QString>("requestLine");
    QTest::addColumn<int>("fewestArrivals");
    QTest::addColumn<int>("mostArrivals");
    QTest::addColumn<QByteArray>("bodyHolds");

    // The draft and the transition are captured by value below: the operations run after this
    // function has returned.
    IssueDraft draft;
    draft.projectKey = u"ABC"_qs;
    draft.summary = u"Nouvelle"_qs;
    const WorkflowTransition start{u"21"_qs, u"Démarrer"_qs,
                                   IssueStatus(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs)};
    struct Write
    {
        const char *name;
        Operation operation;
        QString requestLine;
        // Something the body of that request holds.
        QByteArray bodyHolds;
    };
    const QList<Write> writes{
        {"comment",
         [](JiraClient *client, QUrl) {
             // An Operation gives no result, so discarded wraps the calls that have one. The
             // transition's task has none and is returned as it is.
             return discarded(client->addComment(u"ABC-1"_qs, paragraph(u"Salut"_qs), false));
         },
         u"POST /rest/api/3/issue/ABC-1/comment"_qs, "Salut"},
        {"transition", [start](JiraClient *client, QUrl) { return client->perform(start, u"ABC-1"_qs); },
         u"POST /rest/api/3/issue/ABC-1/transitions"_qs, "\"21\""},
        {"create", [draft](JiraClient *client, QUrl) { return discarded(client->create(draft)); },
         u"POST /rest/api/3/issue"_qs, "Nouvelle"},
        {"upload",
         [](JiraClient *client, QUrl file) {
             return discarded(client->uploadAttachments(u"ABC-1"_qs, {file}));
         },
         u"POST /rest/api/3/issue/ABC-1/attachments"_qs, "contenu de la capture"},
    };
    const Operation read = [](JiraClient *client, QUrl) { return discarded(client->currentUser()); };
    // A read sent as POST, whose body Qt does not send again by itself.
    const Operation search = [](JiraClient *client, QUrl) {
        return discarded(client->issues(IssueScope::recent()));
    };

    // Qt sends a request again once when the connection closes in silence, three times after bytes that are
    // no HTTP answer; a read may be sent again, a write never.
    const QList<std::tuple<const char *, QByteArray, int>> servers{
        {"closing in silence", QByteArray(), 2},
        {"closing after no HTTP answer", QByteArray("PAS DU HTTP\r\n\r\n"), 4},
    };
    // Two servers with four writes and two reads each make twelve rows, named like "comment,
    // closing in silence".
    for (const auto &[server, bytes, readArrivals] : servers) {
        for (const Write &write : writes) {
            QTest::addRow("%s, %s", write.name, server)
                << write.operation << bytes << write.requestLine << 1 << 1 << write.bodyHolds;
        }
        // A range, because these repeats are Qt's own: one arrival is enough, and readArrivals is
        // the most allowed.
        QTest::addRow("current user, %s", server)
            << read << bytes << u"GET /rest/api/3/myself"_qs << 1 << readArrivals << QByteArray();
        QTest::addRow("search, %s", server)
            << search << bytes << u"POST /rest/api/3/search/jql"_qs << 2 << 2 << QByteArray("issueHistory()");
    }
}

void DroppedConnectionTest::droppedConnection_sendsWritesOnceAndReadsAgain()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, bytesBeforeClosing);
    QFETCH(QString, requestLine);
    QFETCH(int, fewestArrivals);
    QFETCH(int, mostArrivals);
    QFETCH(QByteArray, bodyHolds);

    HangUpServer server(bytesBeforeClosing);
    QVERIFY(server.start());
    JiraClient client(JiraCredentials{server.site(), u"anne@example.com"_qs, u"s3"_qs});

    const Settled<void> outcome = settle(operation(&client, m_file));

    const std::optional<PlatformError> error = outcome.failure<PlatformError>();
    QVERIFY(error);
    QCOMPARE(error->domain(), PlatformError::Domain::Network);
    // Expected after the bytes that are no HTTP answer too, so the user reads the same message in
    // both cases.
    QCOMPARE(error->code(), int(QNetworkReply::RemoteHostClosedError));
    QCOMPARE(error->localizedDescription(), u"Connexion fermée par le serveur"_qs);

    const QStringList arrived = server.requestLines();
    // The lower bound is at least 1 in each row. It also keeps the loop below from passing on an
    // empty list, and constFirst from being called on one.
    QVERIFY2(arrived.size() >= fewestArrivals && arrived.size() <= mostArrivals,
             qPrintable(arrived.join(u", ")));
    for (const QString &line : arrived)
        QCOMPARE(line, requestLine);
    // The server had the whole request to act on.
    QVERIFY(server.bodies().constFirst().contains(bodyHolds));
}

QTEST_GUILESS_MAIN(DroppedConnectionTest)
#include "tst_droppedconnection.moc"
