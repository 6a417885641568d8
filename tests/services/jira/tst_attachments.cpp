/*
 * Runs JiraClient's attachment uploads and downloads against a local HTTP server and a throwaway
 * cache folder. A test registers files or queues replies on the tracker, passes the client's task
 * to settle(), then checks the value or error it ended with, the requests the tracker recorded and
 * what is left on disk. init() builds the folders, the tracker and the client in that order, since
 * each step needs the one before, and cleanup() takes them down with the client first. Files to
 * upload live in one temporary folder and downloaded copies in another, so a test can demand that
 * the cache holds its one expected file or nothing.
 */
#include "platform/PlatformError.h"
#include "services/Cancellation.h"
#include "services/JiraError.h"
#include "services/jira/JiraClient.h"
#include "support/FakeTracker.h"
#include "support/Settled.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <memory>

using namespace std::chrono_literals;

// QTest::addColumn and QFETCH carry values through QVariant, which needs both types declared
// before the data tables use them. The optional is a type of its own, so declaring ScriptedReply
// does not cover it.
Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(std::optional<ScriptedReply>)

class JiraClientAttachmentsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_cache;
    // Holds the files to upload. It is kept apart from m_cache because several tests list the
    // cache folder and would fail on a stray entry.
    std::unique_ptr<QTemporaryDir> m_files;
    // Must be started before a test asks for its port or site address: the port is part of the
    // cache path that attachmentsRoot() expects.
    std::unique_ptr<FakeTracker> m_tracker;
    // Signed in to m_tracker's site. Tests that need other time limits or a second site build a
    // client of their own.
    std::unique_ptr<JiraClient> m_client;

    // The fake tracker's folder in the cache: copies are kept per site.
    QString attachmentsRoot() const
    {
        return m_cache->path() + u"/Kestrelux/attachments/http_127.0.0.1_"_qs +
               QString::number(m_tracker->port());
    }
    // Returns an empty URL when the file can't be written in full.
    QUrl localFile(const QString &name, const QByteArray &content) const;
    // Register the file on the tracker before calling this: the size is looked up there by id, and
    // an unknown id gives 0.
    Attachment attachment(const QString &id, const QString &filename, std::optional<QUrl> content) const;
    // Empty when the Content-Type is not the expected multipart form, so callers test for that
    // before using the result.
    QByteArray boundaryOfLastRequest() const;

private Q_SLOTS:
    // QtTest calls these two around each test, and again around each row of a data table, so rows
    // never share a cache, a tracker or its recorded requests. A slot ending in _data fills the
    // table of the slot with the same name: rename one and the other must follow.
    void init();
    void cleanup();

    void upload_twoFiles_sendsOneExactMultipartRequest();
    void upload_mimeTypeFollowsTheExtension_data();
    void upload_mimeTypeFollowsTheExtension();
    void upload_fileNamesCannotBreakThePartHeader_data();
    void upload_fileNamesCannotBreakThePartHeader();
    void upload_emptyList_sendsOnlyTheClosingLine();
    void upload_refusals_data();
    void upload_refusals();
    void upload_unreadableFile_sendsNothing_data();
    void upload_unreadableFile_sendsNothing();
    void upload_answerThatIsNotAttachments_failsToDecode();
    void upload_unsafeKey_readsAndSendsNothing();

    void download_savesThePrivateCopyInItsFolder();
    void download_folders_areTheOwnersOnly_data();
    void download_folders_areTheOwnersOnly();
    void download_largeFile_arrivesWhole();
    void download_unboundedBody_isStoppedAndLeavesNothing_data();
    void download_unboundedBody_isStoppedAndLeavesNothing();
    void download_cutShort_failsAndCachesNothing_data();
    void download_cutShort_failsAndCachesNothing();
    void download_folderInTheWay_isLeftAlone();
    void download_cachedCopy_isReusedWithoutARequest();
    void download_sameIdAndNameOnTwoSites_neverShareACopy_data();
    void download_sameIdAndNameOnTwoSites_neverShareACopy();
    void download_withoutContentAddress_fails();
    void download_hostileNames_stayInsideTheFolder_data();
    void download_hostileNames_stayInsideTheFolder();
    void download_unsafeId_isRefused_data();
    void download_unsafeId_isRefused();
    void download_refused_namesTheFileAsTheTrackerGaveIt_data();
    void download_refused_namesTheFileAsTheTrackerGaveIt();
    void download_addressThatIsNotWeb_isRefused_data();
    void download_addressThatIsNotWeb_isRefused();
    void download_credentialsStayWithTheSite_data();
    void download_credentialsStayWithTheSite();
    void download_endlessRedirects_fail();
    void download_siteCookie_staysWithItsOrigin();

    void transfers_timeOutIsAVisibleFailure();
    void download_stopped_isACancellationAndLeavesNothing();
};

namespace {

// The entries of a folder, hidden ones included.
QStringList entries(const QString &path)
{
    // Hidden entries count because a forgotten temporary file may well start with a dot. A folder
    // that does not exist gives an empty list too, so comparing with an empty list means "no file
    // here", whether or not the folder was made.
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}

QByteArray contentOf(const QUrl &url)
{
    // A file that can't be opened reads as empty. Callers compare with content that is not empty,
    // so a missing copy still fails the test.
    QFile file(url.toLocalFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QUrl JiraClientAttachmentsTest::localFile(const QString &name, const QByteArray &content) const
{
    // The name goes into the path as it is, so it may hold quotes, line breaks or control
    // characters but no slash.
    QFile file(m_files->path() + u'/' + name);
    // A short write counts as a failure, as a truncated file would make a later comparison of
    // contents misleading.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    // The file is closed, and so flushed, when the QFile goes out of scope on return; the client
    // then reads the complete content.
    return QUrl::fromLocalFile(file.fileName());
}

Attachment JiraClientAttachmentsTest::attachment(const QString &id, const QString &filename,
                                                 std::optional<QUrl> content) const
{
    Attachment attachment;
    attachment.id = id;
    attachment.filename = filename;
    attachment.mimeType = u"application/octet-stream"_qs;
    // The size the tracker gives is that of the file it serves.
    attachment.size = m_tracker->state().files.value(id).size();
    // Without a value this describes an attachment the tracker gave no address for, which can then
    // be served from the cache alone.
    attachment.contentURL = std::move(content);
    return attachment;
}

QByteArray JiraClientAttachmentsTest::boundaryOfLastRequest() const
{
    // The boundary must be the fixed prefix followed by an upper-case UUID, in groups of 8, 4, 4,
    // 4 and 12 digits. The anchors reject a quoted boundary or any extra parameter. The pattern is
    // static so that it is compiled once.
    static const QRegularExpression form(
        u"^multipart/form-data; boundary=(Kestrelux-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})$"_qs);
    const QRegularExpressionMatch match =
        form.match(QString::fromLatin1(m_tracker->lastRequest().header("Content-Type")));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

void JiraClientAttachmentsTest::init()
{
    // New folders for each test and each row: a copy cached by one would otherwise answer the next
    // one's download without a request.
    m_cache = std::make_unique<QTemporaryDir>();
    m_files = std::make_unique<QTemporaryDir>();
    QVERIFY(m_cache->isValid() && m_files->isValid());
    // The attachment cache lives under the user's caches folder, which this test's own folder stands for.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache->path()));
    // Started before the client is built, because site() goes into the credentials and depends on
    // the port being known.
    m_tracker = std::make_unique<FakeTracker>();
    QVERIFY(m_tracker->start());
    // The same person is expected later as the author of uploaded attachments, and is the answer
    // scripted for the current user.
    const QJsonObject anne{{u"accountId"_qs, u"u-anne"_qs}, {u"displayName"_qs, u"Anne Roux"_qs}};
    m_tracker->state().myself = anne;
    m_tracker->state().issues.append(QJsonObject{{u"id"_qs, u"10"_qs},
                                                 {u"key"_qs, u"ABC-1"_qs},
                                                 {u"fields"_qs, QJsonObject{{u"summary"_qs, u"Un"_qs}}}});
    m_client =
        std::make_unique<JiraClient>(JiraCredentials{m_tracker->site(), u"anne@example.com"_qs, u"s3"_qs});
}

void JiraClientAttachmentsTest::cleanup()
{
    // The client goes first, while the server it talks to and the folder it writes in still exist.
    // Resetting the two QTemporaryDir objects deletes their folders with all they contain.
    m_client.reset();
    m_tracker.reset();
    m_files.reset();
    m_cache.reset();
}

void JiraClientAttachmentsTest::upload_twoFiles_sendsOneExactMultipartRequest()
{
    // Content that looks like multipart framing must travel untouched.
    const QByteArray letter = "Bonjour\r\n--Kestrelux\r\n\r\nfin";
    // The length is given because the content starts with a zero byte: taken as a C string it
    // would be empty. The eight bytes are 00, FF, CR, LF, 89 and the three letters, so a text
    // conversion or a line-ending change anywhere on the way would show.
    const QByteArray binary("\x00\xff\r\n\x89PNG", 8);
    const QUrl first = localFile(u"le \"grand\" été.txt"_qs, letter);
    const QUrl second = localFile(u"mesures.zzqx"_qs, binary);
    QVERIFY(!first.isEmpty() && !second.isEmpty());

    // settle() runs the task to its end and keeps either its value or the exception it threw;
    // failure<T>() gives that exception back when it is of type T. No test here therefore needs a
    // try block.
    const Settled<QList<Attachment>> outcome =
        settle(m_client->uploadAttachments(u"ABC-1"_qs, {first, second}));
    QVERIFY(outcome.value);
    // One request for both files, not one each.
    QCOMPARE(m_tracker->requests().size(), 1);
    const RecordedRequest request = m_tracker->lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, u"rest/api/3/issue/ABC-1/attachments"_qs);
    QCOMPARE(request.header("Authorization"), m_client->credentials().authorizationHeader().toUtf8());
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    // Jira refuses attachment uploads that lack this header, as a guard against cross-site
    // requests.
    QCOMPARE(request.header("X-Atlassian-Token"), QByteArray("no-check"));
    // The boundary differs for each upload, so the expected body can only be put together once the
    // request has been recorded.
    const QByteArray boundary = boundaryOfLastRequest();
    QVERIFY2(!boundary.isEmpty(), request.header("Content-Type").constData());

    // The body is compared byte for byte. Each part is a delimiter line, two headers, an empty
    // line and the content; the line break before the next delimiter belongs to the delimiter, not
    // to the file. Quotes in the name have become apostrophes and each é is sent as its two UTF-8
    // bytes, C3 A9. The last delimiter ends in two more hyphens.
    const QByteArray expected = "--" + boundary + "\r\n" +
                                "Content-Disposition: form-data; name=\"file\"; filename=\"le 'grand' "
                                "\xc3\xa9t\xc3\xa9.txt\"\r\n"
                                "Content-Type: text/plain\r\n\r\n" +
                                letter + "\r\n--" + boundary + "\r\n" +
                                "Content-Disposition: form-data; name=\"file\"; filename=\"mesures.zzqx\"\r\n"
                                "Content-Type: application/octet-stream\r\n\r\n" +
                                binary + "\r\n--" + boundary + "--\r\n";
    QCOMPARE(request.body, expected);

    // Reading the body back shows that a receiver splits it in the same places. The letter
    // contains a line "--Kestrelux", which is only the start of the real delimiter and must not
    // end the part: all 27 bytes come back.
    const std::optional<QList<UploadedPart>> parts = uploadedParts(request);
    QVERIFY(parts);
    QCOMPARE(parts->size(), 2);
    QCOMPARE(parts->at(0).name, QByteArray("file"));
    QCOMPARE(parts->at(0).filename, u"le 'grand' été.txt"_qs.toUtf8());
    QCOMPARE(parts->at(0).content, letter);
    QCOMPARE(parts->at(1).name, QByteArray("file"));
    QCOMPARE(parts->at(1).contentType, QByteArray("application/octet-stream"));
    QCOMPARE(parts->at(1).content, binary);

    // The tracker's answer, in its order, as attachments.
    const QList<Attachment> &created = *outcome.value;
    QCOMPARE(created.size(), 2);
    QCOMPARE(created.at(0).filename, u"le 'grand' été.txt"_qs);
    QCOMPARE(created.at(0).mimeType, u"text/plain"_qs);
    QCOMPARE(created.at(0).size, letter.size());
    QCOMPARE(created.at(0).author->id, u"u-anne"_qs);
    QCOMPARE(created.at(1).filename, u"mesures.zzqx"_qs);
    // The address is the tracker's own for the new id, so an attachment just uploaded can be
    // passed on to download().
    QCOMPARE(created.at(1).contentURL, std::optional(m_tracker->contentUrl(created.at(1).id)));
    QCOMPARE(m_tracker->state().files.value(created.at(1).id), binary);

    // Every upload draws its own boundary.
    QVERIFY(settle(m_client->uploadAttachments(u"ABC-1"_qs, {first})).value);
    QVERIFY(!boundaryOfLastRequest().isEmpty());
    QVERIFY(boundaryOfLastRequest() != boundary);
}

void JiraClientAttachmentsTest::upload_mimeTypeFollowsTheExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("picture") << u"photo.png"_qs << QByteArray("image/png");
    QTest::newRow("upper-case extension") << u"Rapport.PDF"_qs << QByteArray("application/pdf");
    // Only what follows the last dot counts: "gz" decides, not "tar.gz".
    QTest::newRow("last extension only") << u"sauvegarde.tar.gz"_qs << QByteArray("application/gzip");
    QTest::newRow("unknown extension") << u"données.zzqx"_qs << QByteArray("application/octet-stream");
    QTest::newRow("no extension") << u"LISEZMOI"_qs << QByteArray("application/octet-stream");
    // MIME databases know this name as a whole, so a lookup by full file name would give a
    // makefile type. The client is expected to look at the extension alone.
    QTest::newRow("a well-known name is still without extension")
        << u"Makefile"_qs << QByteArray("application/octet-stream");
    // A dot at the very start marks a hidden file and does not begin an extension; a dot at the
    // very end leaves an empty one. Both fall back to the generic type.
    QTest::newRow("dot file") << u".profile"_qs << QByteArray("application/octet-stream");
    QTest::newRow("trailing dot") << u"note."_qs << QByteArray("application/octet-stream");
}

void JiraClientAttachmentsTest::upload_mimeTypeFollowsTheExtension()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, type);
    // The single letter is plain text. Were the type guessed from the content, the rows without a
    // usable extension would come out as text/plain and fail.
    const QUrl file = localFile(name, "x");
    QVERIFY(settle(m_client->uploadAttachments(u"ABC-1"_qs, {file})).value);
    const std::optional<QList<UploadedPart>> parts = uploadedParts(m_tracker->lastRequest());
    QVERIFY(parts && parts->size() == 1);
    QCOMPARE(parts->at(0).contentType, type);
    QCOMPARE(parts->at(0).filename, name.toUtf8());
}

void JiraClientAttachmentsTest::upload_fileNamesCannotBreakThePartHeader_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sent");
    // In the table, "sent" is the name as it stands between the quotes of the part's header,
    // before any unescaping by the receiver.
    QTest::newRow("quotes become apostrophes") << u"\"devis\".txt"_qs << u"'devis'.txt"_qs;
    // Each CR and each LF becomes one space: the first pair gives two spaces, the two pairs after
    // "image" give four. Left in place, the first pair would start a header of the file name's
    // choosing and the double one would end the headers early.
    QTest::newRow("line breaks cannot start a header")
        << u"a\r\nContent-Type: image\r\n\r\n.txt"_qs << u"a  Content-Type: image    .txt"_qs;
    QTest::newRow("a lone line feed") << u"avant\napres.txt"_qs << u"avant apres.txt"_qs;
    QTest::newRow("other control characters") << u"bip\x07\x1b.txt"_qs << u"bip  .txt"_qs;
    // A quoted name reads "\x" as "x": a backslash is sent escaped, a semicolon as it is.
    QTest::newRow("backslash escaped, semicolon stays") << u"a\\b; c.txt"_qs << u"a\\\\b; c.txt"_qs;
    // U+202E turns the reading direction round, so the rest of the name would be displayed
    // backwards. It is dropped without a space in its place, unlike the control characters above.
    QTest::newRow("controls that reorder the name") << u"rapport\u202Efdp.txt"_qs << u"rapportfdp.txt"_qs;
}

void JiraClientAttachmentsTest::upload_fileNamesCannotBreakThePartHeader()
{
    QFETCH(QString, name);
    QFETCH(QString, sent);
    const QUrl file = localFile(name, "contenu");
    QVERIFY(!file.isEmpty());
    QVERIFY(settle(m_client->uploadAttachments(u"ABC-1"_qs, {file})).value);
    const std::optional<QList<UploadedPart>> parts = uploadedParts(m_tracker->lastRequest());
    QVERIFY(parts);
    QCOMPARE(parts->size(), 1);
    // The name is compared in its escaped form, so the backslash row expects two backslashes here.
    QCOMPARE(parts->at(0).filename, sent.toUtf8());
    QCOMPARE(parts->at(0).contentType, QByteArray("text/plain"));
    // Type and content are checked as well: a name that broke out of its header would shift where
    // the part's headers end and its content begins.
    QCOMPARE(parts->at(0).content, QByteArray("contenu"));
}

void JiraClientAttachmentsTest::upload_emptyList_sendsOnlyTheClosingLine()
{
    const Settled<QList<Attachment>> outcome = settle(m_client->uploadAttachments(u"ABC-1"_qs, {}));
    // The value must be present and hold an empty list. An upload that failed would have no value
    // at all, which the comparison tells apart.
    QCOMPARE(outcome.value, std::optional(QList<Attachment>()));
    const QByteArray boundary = boundaryOfLastRequest();
    QVERIFY(!boundary.isEmpty());
    // With no parts there is no opening delimiter, just the closing one, so the body is still
    // well-formed multipart.
    QCOMPARE(m_tracker->lastRequest().body, "--" + boundary + "--\r\n");
}

void JiraClientAttachmentsTest::upload_refusals_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // Status 413 gets this fixed message whatever the body holds, because a proxy in front of Jira
    // may answer it with a page of its own.
    const QString tooLarge = u"Fichier trop volumineux pour Jira."_qs;
    QTest::newRow("too large, whatever the tracker says")
        << ScriptedReply::json(413, QJsonObject{{u"errorMessages"_qs, QJsonArray{u"Request too big"_qs}}})
        << 413 << tooLarge;
    QTest::newRow("too large, from a proxy page")
        << ScriptedReply::bytes(413, "<html>413</html>", "text/html") << 413 << tooLarge;
    // The field name and its message are joined as "file : Type refusé".
    QTest::newRow("field errors read like any refusal")
        << ScriptedReply::json(400, QJsonObject{{u"errors"_qs, QJsonObject{{u"file"_qs, u"Type refusé"_qs}}}})
        << 400 << u"file : Type refusé"_qs;
    QTest::newRow("plain-text refusal")
        << ScriptedReply::bytes(403, "XSRF check failed", "text/plain") << 403 << u"XSRF check failed"_qs;
    // A page of markup is no use as a message, so the payload stays empty and the status alone
    // tells what happened.
    QTest::newRow("html error page says nothing")
        << ScriptedReply::bytes(500, "<!DOCTYPE html><p>Oups</p>", "text/html") << 500 << QString();
}

void JiraClientAttachmentsTest::upload_refusals()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(int, status);
    QFETCH(QString, message);
    // Queued for whichever request comes next, so the row's reply takes the place of the tracker's
    // normal answer to the upload.
    m_tracker->enqueueNext(reply);
    const Settled<QList<Attachment>> outcome =
        settle(m_client->uploadAttachments(u"ABC-1"_qs, {localFile(u"a.txt"_qs, "a")}));
    const std::optional<JiraError> error = outcome.failure<JiraError>();
    QVERIFY(error);
    QCOMPARE(error->kind(), JiraError::Kind::Http);
    QCOMPARE(error->status(), status);
    QCOMPARE(error->payload(), message);
}

void JiraClientAttachmentsTest::upload_unreadableFile_sendsNothing_data()
{
    QTest::addColumn<QString>("missing");
    QTest::newRow("file that does not exist") << u"absent.txt"_qs;
    // A folder has a valid path but no content to read, so a check that the path exists would not
    // be enough.
    QTest::newRow("a folder") << u"dossier"_qs;
}

void JiraClientAttachmentsTest::upload_unreadableFile_sendsNothing()
{
    QFETCH(QString, missing);
    QVERIFY(QDir(m_files->path()).mkdir(u"dossier"_qs));
    const QUrl readable = localFile(u"a.txt"_qs, "a");
    const QUrl unreadable = QUrl::fromLocalFile(m_files->path() + u'/' + missing);
    // The readable file comes first on purpose: the failure of the second must be found before
    // anything of the first has left.
    const Settled<QList<Attachment>> outcome =
        settle(m_client->uploadAttachments(u"ABC-1"_qs, {readable, unreadable}));
    const std::optional<PlatformError> error = outcome.failure<PlatformError>();
    QVERIFY(error);
    QCOMPARE(error->domain(), PlatformError::Domain::File);
    QVERIFY(!error->localizedDescription().isEmpty());
    // Leaves the event loop time to deliver a request that was wrongly started; without the wait
    // the empty list would prove little.
    QTest::qWait(50);
    QVERIFY(m_tracker->requests().isEmpty());
}

void JiraClientAttachmentsTest::upload_answerThatIsNotAttachments_failsToDecode()
{
    // The status is a success and the body valid JSON, but an object where a list is expected.
    // That makes it a decoding error and not an HTTP one.
    m_tracker->enqueueNext(ScriptedReply::json(200, QJsonObject{{u"id"_qs, u"1"_qs}}));
    const Settled<QList<Attachment>> outcome =
        settle(m_client->uploadAttachments(u"ABC-1"_qs, {localFile(u"a.txt"_qs, "a")}));
    const std::optional<JiraError> error = outcome.failure<JiraError>();
    QVERIFY(error);
    QCOMPARE(error->kind(), JiraError::Kind::Decoding);
}

void JiraClientAttachmentsTest::upload_unsafeKey_readsAndSendsNothing()
{
    // Two things are wrong at once: the key would climb out of the issue's path, and the file does
    // not exist. Getting InvalidResponse and not a file error shows that the key is checked before
    // any file is opened.
    const Settled<QList<Attachment>> outcome = settle(m_client->uploadAttachments(
        u"../attachment/1"_qs, {QUrl::fromLocalFile(m_files->path() + u"/absent"_qs)}));
    const std::optional<JiraError> error = outcome.failure<JiraError>();
    QVERIFY(error);
    QCOMPARE(error->kind(), JiraError::Kind::InvalidResponse);
    QTest::qWait(50);
    QVERIFY(m_tracker->requests().isEmpty());
}

void JiraClientAttachmentsTest::download_savesThePrivateCopyInItsFolder()
{
    m_tracker->state().files.insert(u"10001"_qs, "%PDF-1.7 contenu");
    const Settled<QUrl> outcome = settle(m_client->download(
        attachment(u"10001"_qs, u"Rapport été.pdf"_qs, m_tracker->contentUrl(u"10001"_qs))));
    QVERIFY(outcome.value);
    const QString folder = attachmentsRoot() + u"/10001"_qs;
    QCOMPARE(*outcome.value, QUrl::fromLocalFile(folder + u"/Rapport été.pdf"_qs));
    QCOMPARE(contentOf(*outcome.value), QByteArray("%PDF-1.7 contenu"));
    // Written through a temporary file that was renamed into place: nothing else is left.
    QCOMPARE(entries(folder), QStringList{u"Rapport été.pdf"_qs});
    // Content from a tracker must not become runnable by being downloaded, so no execute bit may
    // be set, whoever it is for.
    const QFile::Permissions permissions = QFileInfo(outcome.value->toLocalFile()).permissions();
    QVERIFY(!(permissions & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ExeUser)));
    QVERIFY(permissions & QFile::ReadOwner);

    QCOMPARE(m_tracker->requests().size(), 1);
    const RecordedRequest request = m_tracker->lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, u"rest/api/3/attachment/content/10001"_qs);
    QCOMPARE(request.header("Authorization"), m_client->credentials().authorizationHeader().toUtf8());
    // An attachment can be of any type, so the download asks for none in particular, while the
    // upload above asks for JSON.
    QVERIFY(!request.hasHeader("Accept"));
}

void JiraClientAttachmentsTest::download_folders_areTheOwnersOnly_data()
{
    QTest::addColumn<bool>("madeBefore");
    QTest::newRow("made by the download") << false;
    QTest::newRow("left open by an earlier version") << true;
}

void JiraClientAttachmentsTest::download_folders_areTheOwnersOnly()
{
    QFETCH(bool, madeBefore);
    const QString kestrelux = m_cache->path() + u"/Kestrelux"_qs;
    // From the outermost folder in, so that creating the last one creates them all.
    const QStringList levels{kestrelux, kestrelux + u"/attachments"_qs, attachmentsRoot(),
                             attachmentsRoot() + u"/10001"_qs};
    // Equals mode 755. Qt reports the owner's rights and the current user's rights as separate
    // flags; here both are the same person, so both sets appear in this value and in the expected
    // one.
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                                    QFile::WriteUser | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::ExeOther;
    // Folders that already exist must be tightened too. Setting the mode only at creation would
    // pass the first row and fail this one.
    if (madeBefore) {
        QVERIFY(QDir().mkpath(levels.last()));
        for (const QString &level : levels)
            QVERIFY(QFile::setPermissions(level, open));
    }
    m_tracker->state().files.insert(u"10001"_qs, "contenu");
    QVERIFY(
        settle(m_client->download(attachment(u"10001"_qs, u"a.txt"_qs, m_tracker->contentUrl(u"10001"_qs))))
            .value);

    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    // Each level is checked, as one left open would still show others the names of what lies
    // directly inside it.
    for (const QString &level : levels)
        QCOMPARE(QFileInfo(level).permissions(), ownerOnly);
}

void JiraClientAttachmentsTest::download_largeFile_arrivesWhole()
{
    QByteArray content(6 * 1024 * 1024, Qt::Uninitialized);
    // The pattern repeats every 251 bytes, a prime, so it does not line up with blocks whose size
    // is a power of two: 65536 leaves 25 when divided by 251. Blocks swapped or repeated on the
    // way therefore change the content even when the total size is right.
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 7919) % 251);
    m_tracker->state().files.insert(u"10001"_qs, content);
    const Settled<QUrl> outcome = settle(
        m_client->download(attachment(u"10001"_qs, u"gros.bin"_qs, m_tracker->contentUrl(u"10001"_qs))));
    QVERIFY(outcome.value);
    QCOMPARE(contentOf(*outcome.value), content);
}

void JiraClientAttachmentsTest::download_unboundedBody_isStoppedAndLeavesNothing_data()
{
    QTest::addColumn<qint64>("declared");
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<bool>("diskNearlyFull");
    QTest::addColumn<QString>("message");
    const QByteArray chunk(64 * 1024, 'x');
    const QString tooLong =
        u"Téléchargement de « a.bin » interrompu : Jira envoie plus que la taille annoncée du fichier."_qs;
    const QString noRoom =
        u"Téléchargement de « a.bin » interrompu : il resterait trop peu d’espace sur le disque."_qs;
    // The LL suffix makes the product 64 bits wide; as a 32-bit int, 2 to the power of 31 would
    // overflow.
    const qint64 twoGigabytes = 2LL * 1024 * 1024 * 1024;
    // The 2 MiB body has a true length and an end, and is still refused. Any slack allowed beyond
    // the 5 declared bytes must therefore stay under 2 MiB.
    QTest::newRow("longer than declared")
        << qint64(5)
        << ScriptedReply::bytes(200, QByteArray(2 * 1024 * 1024, 'x'), "application/octet-stream") << false
        << tooLong;
    // With no Content-Length there is nothing to refuse at the start, so the bytes must be counted
    // as they arrive.
    QTest::newRow("endless, without a length")
        << qint64(100 * 1024) << ScriptedReply::endless(chunk, std::nullopt) << false << tooLong;
    // Here the reply's length agrees with what it sends. The limit must come from the attachment's
    // declared size and not from what the reply announces.
    QTest::newRow("2 GB announced for 5 bytes")
        << qint64(5) << ScriptedReply::endless(chunk, twoGigabytes) << false << tooLong;
    // A size no file has is not known: the body is held to the slack alone, and no reckoning with the
    // size overflows.
    QTest::newRow("2^63 - 1 declared") << std::numeric_limits<qint64>::max()
                                       << ScriptedReply::endless(chunk, std::nullopt) << false << tooLong;
    QTest::newRow("-2^63 declared") << std::numeric_limits<qint64>::min()
                                    << ScriptedReply::endless(chunk, std::nullopt) << false << tooLong;
    QTest::newRow("-5 declared") << qint64(-5) << ScriptedReply::endless(chunk, std::nullopt) << false
                                 << tooLong;
    // Exactly as long as declared, so the size check has nothing against it and the disk check
    // alone can stop it.
    QTest::newRow("the disk's margin")
        << qint64(1000) << ScriptedReply::bytes(200, QByteArray(1000, 'x'), "application/octet-stream")
        << true << noRoom;
}

void JiraClientAttachmentsTest::download_unboundedBody_isStoppedAndLeavesNothing()
{
    QFETCH(qint64, declared);
    QFETCH(ScriptedReply, reply);
    QFETCH(bool, diskNearlyFull);
    QFETCH(QString, message);
    // Queued for this path alone. No file 7 is registered, so the helper would give size 0, which
    // the row's own value then replaces.
    m_tracker->enqueue("GET", u"rest/api/3/attachment/content/7"_qs, reply);
    Attachment file = attachment(u"7"_qs, u"a.bin"_qs, m_tracker->contentUrl(u"7"_qs));
    file.size = declared;
    // A margin of all that is free now stands for a disk the file would fill.
    if (diskNearlyFull)
        m_client->setDiskMargin(QStorageInfo(m_cache->path()).bytesAvailable());
    QElapsedTimer clock;
    clock.start();

    const Settled<QUrl> outcome = settle(m_client->download(file), 60000);

    QVERIFY(outcome.error);
    QVERIFY(!isCancellation(outcome.error));
    // The two limits may be reported through different error types, so either is accepted and the
    // message decides which limit stopped the download.
    const std::optional<JiraError> jira = outcome.failure<JiraError>();
    const std::optional<PlatformError> platform = outcome.failure<PlatformError>();
    QVERIFY(jira || platform);
    QCOMPARE(jira ? jira->localizedDescription() : platform->localizedDescription(), message);
    // An endless reply must be cut off soon after it passes the limit, not by some general timeout
    // much later.
    QVERIFY(clock.elapsed() < 30000);
    QCOMPARE(entries(attachmentsRoot() + u"/7"_qs), QStringList());
}

void JiraClientAttachmentsTest::download_cutShort_failsAndCachesNothing_data()
{
    QTest::addColumn<QByteArray>("raw");
    // 14 of the 1000 announced bytes arrive before the connection closes.
    QTest::newRow("inside a sized body")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: 1000\r\n\r\n"
                      "%PDF-1.7 moiti");
    // 32 of 40 bytes arrive. A nearly complete file is as unusable as a barely started one and
    // must be treated the same.
    QTest::newRow("after most of its body")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: 40\r\n\r\n"
                      "%PDF-1.7 presque tout le contenu");
}

void JiraClientAttachmentsTest::download_cutShort_failsAndCachesNothing()
{
    QFETCH(QByteArray, raw);
    // Should Qt send the request again on a new connection, that try is cut too.
    for (int i = 0; i < 8; ++i)
        m_tracker->enqueueNext(ScriptedReply::garbage(raw));
    // No file is registered, so the attachment's size is 0 and gives no hint that bytes are
    // missing. The shortfall shows against the reply's Content-Length.
    const Attachment file = attachment(u"10001"_qs, u"rapport.pdf"_qs, m_tracker->contentUrl(u"10001"_qs));
    const Settled<QUrl> outcome = settle(m_client->download(file));
    QVERIFY(!outcome.value);
    const std::optional<PlatformError> error = outcome.failure<PlatformError>();
    QVERIFY(error);
    QCOMPARE(error->domain(), PlatformError::Domain::Network);
    QVERIFY(!isCancellation(outcome.error));
    // No partial copy stands in the cache for a later download to reuse.
    QCOMPARE(entries(attachmentsRoot() + u"/10001"_qs), QStringList());
}

void JiraClientAttachmentsTest::download_folderInTheWay_isLeftAlone()
{
    const QString folder = attachmentsRoot() + u"/10001"_qs;
    // Puts a folder that is not empty exactly where the copy should go. It must neither pass for a
    // cached copy nor be removed to make room.
    QVERIFY(QDir().mkpath(folder + u"/a.txt/inside"_qs));
    m_tracker->state().files.insert(u"10001"_qs, "contenu");
    const Settled<QUrl> outcome =
        settle(m_client->download(attachment(u"10001"_qs, u"a.txt"_qs, m_tracker->contentUrl(u"10001"_qs))));
    const std::optional<PlatformError> error = outcome.failure<PlatformError>();
    QVERIFY(error);
    QCOMPARE(error->domain(), PlatformError::Domain::File);
    QVERIFY(QFileInfo(folder + u"/a.txt/inside"_qs).isDir());
    // The temporary file must be gone as well once it can't be moved into place.
    QCOMPARE(entries(folder), QStringList{u"a.txt"_qs});
}

void JiraClientAttachmentsTest::download_cachedCopy_isReusedWithoutARequest()
{
    m_tracker->state().files.insert(u"10001"_qs, "version 1");
    const Attachment file = attachment(u"10001"_qs, u"notes.txt"_qs, m_tracker->contentUrl(u"10001"_qs));
    const Settled<QUrl> first = settle(m_client->download(file));
    QVERIFY(first.value);
    // Both versions are nine bytes long, so the size is no clue that the tracker's file changed.
    // The cached copy is found by site, id and name, and its content is not compared with the
    // tracker's.
    m_tracker->state().files.insert(u"10001"_qs, "version 2");
    m_tracker->clearRequests();

    QCOMPARE(settle(m_client->download(file)).value, first.value);
    // Even without a content address, the copy is there.
    QCOMPARE(settle(m_client->download(attachment(u"10001"_qs, u"notes.txt"_qs, std::nullopt))).value,
             first.value);
    QTest::qWait(50);
    QVERIFY(m_tracker->requests().isEmpty());
    QCOMPARE(contentOf(*first.value), QByteArray("version 1"));
}

void JiraClientAttachmentsTest::download_sameIdAndNameOnTwoSites_neverShareACopy_data()
{
    QTest::addColumn<QString>("filename");
    QTest::newRow("a picture") << u"image.png"_qs;
    // 304 bytes, over the 255 a file name may take. Shortening must not be what keeps the sites
    // apart, since both names shorten to the same one.
    QTest::newRow("a name the cache shortens") << QString(300, u'a') + u".png"_qs;
}

void JiraClientAttachmentsTest::download_sameIdAndNameOnTwoSites_neverShareACopy()
{
    QFETCH(QString, filename);
    // Attachment ids are counted per site: the second site has its own 10001 of the same name.
    FakeTracker other;
    QVERIFY(other.start());
    other.state().myself = m_tracker->state().myself;
    m_tracker->state().files.insert(u"10001"_qs, "premier site");
    other.state().files.insert(u"10001"_qs, "second site");
    JiraClient otherClient(JiraCredentials{other.site(), u"anne@example.com"_qs, u"s3"_qs});

    const Settled<QUrl> first =
        settle(m_client->download(attachment(u"10001"_qs, filename, m_tracker->contentUrl(u"10001"_qs))));
    QVERIFY(first.value);
    // The helper takes the size from the first tracker: 12 bytes, while the second site sends 11.
    // A body shorter than the declared size is accepted as long as the reply itself is complete.
    const Settled<QUrl> second =
        settle(otherClient.download(attachment(u"10001"_qs, filename, other.contentUrl(u"10001"_qs))));
    QVERIFY(second.value);

    QCOMPARE_NE(*second.value, *first.value);
    QCOMPARE(contentOf(*first.value), QByteArray("premier site"));
    QCOMPARE(contentOf(*second.value), QByteArray("second site"));
    QCOMPARE(other.requests().size(), 1);
    // Back on the first site, its own copy is still the one handed back.
    QCOMPARE(settle(m_client->download(attachment(u"10001"_qs, filename, std::nullopt))).value, first.value);
}

void JiraClientAttachmentsTest::download_withoutContentAddress_fails()
{
    const Settled<QUrl> outcome =
        settle(m_client->download(attachment(u"10001"_qs, u"a.txt"_qs, std::nullopt)));
    const std::optional<JiraError> error = outcome.failure<JiraError>();
    QVERIFY(error);
    QCOMPARE(error->kind(), JiraError::Kind::InvalidResponse);
    QCOMPARE(error->localizedDescription(), u"Réponse inattendue de Jira."_qs);
    // The refusal comes before any folder is created, not even the site's.
    QVERIFY(!QFileInfo::exists(attachmentsRoot()));
}

void JiraClientAttachmentsTest::download_hostileNames_stayInsideTheFolder_data()
{
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QString>("local");
    // The slash becomes a hyphen and the dots stay: without a separator, ".." is just two
    // characters at the start of a name.
    QTest::newRow("climbing to the parent") << u"../x"_qs << u"..-x"_qs;
    QTest::newRow("two levels up") << u"../../../.bashrc"_qs << u"..-..-..-.bashrc"_qs;
    QTest::newRow("a sub-folder") << u"a/b"_qs << u"a-b"_qs;
    QTest::newRow("slashes and colons") << u"a/b:c.txt"_qs << u"a-b-c.txt"_qs;
    QTest::newRow("absolute path") << u"/etc/passwd"_qs << u"-etc-passwd"_qs;
    // "." and ".." contain nothing to replace, yet as names they would mean the folder itself and
    // its parent. They and the empty name get a fixed name instead.
    QTest::newRow("the folder itself") << u"."_qs << u"fichier"_qs;
    QTest::newRow("the parent folder") << u".."_qs << u"fichier"_qs;
    QTest::newRow("empty") << QString() << u"fichier"_qs;
    QTest::newRow("control characters")
        << u"x\ny"_qs + QChar(0) + u'z' + QChar(0x7f) + u".txt"_qs << u"x-y-z-.txt"_qs;
    QTest::newRow("three dots are a name") << u"..."_qs << u"..."_qs;
    const QString longName = QString(200, u'é') + u".pdf"_qs;
    // 200 é take 400 bytes, plus 4 for ".pdf". The extension is kept, leaving 251 bytes, in which
    // 125 é of two bytes each fit: 254 in all.
    QTest::newRow("too long for the file system keeps its extension")
        << longName << QString(125, u'é') + u".pdf"_qs;
    // Each half of a surrogate pair reaches the disk as the three bytes of U+FFFD: 86 of them are 258 bytes.
    QTest::newRow("halves of surrogate pairs measured as written")
        << QString(86, QChar(0xd800)) << QString(85, QChar::ReplacementCharacter);
    // 84 halves take 252 bytes and ".png" 4 more, one over the limit of 255. With 83 the name is
    // 253 bytes long.
    QTest::newRow("halves of surrogate pairs before an extension")
        << QString(84, QChar(0xdc00)) + u".png"_qs << QString(83, QChar::ReplacementCharacter) + u".png"_qs;
    // An emoji takes four bytes. After 64 letters and ".txt", 187 bytes are left: 46 emoji use
    // 184, and the last 3 stay unused because cutting a pair in two would leave an invalid half.
    QTest::newRow("whole surrogate pairs stay whole")
        << QString(64, u'x') + QString(u"😀"_qs).repeated(50) + u".txt"_qs
        << QString(64, u'x') + QString(u"😀"_qs).repeated(46) + u".txt"_qs;
}

void JiraClientAttachmentsTest::download_hostileNames_stayInsideTheFolder()
{
    QFETCH(QString, filename);
    QFETCH(QString, local);
    m_tracker->state().files.insert(u"10001"_qs, "contenu");
    const Settled<QUrl> outcome =
        settle(m_client->download(attachment(u"10001"_qs, filename, m_tracker->contentUrl(u"10001"_qs))));
    QVERIFY(outcome.value);
    const QString folder = attachmentsRoot() + u"/10001"_qs;
    QCOMPARE(outcome.value->toLocalFile(), folder + u'/' + local);
    // The limit is in bytes of the encoded name, not in characters, so it is measured as the name
    // goes to disk. This checks the table's own expectation.
    QVERIFY(QFile::encodeName(local).size() <= 255);
    QCOMPARE(contentOf(*outcome.value), QByteArray("contenu"));
    // Nothing anywhere else: only the one file in the attachment's own folder.
    QCOMPARE(entries(m_cache->path()), QStringList{u"Kestrelux"_qs});
    QCOMPARE(entries(m_cache->path() + u"/Kestrelux"_qs), QStringList{u"attachments"_qs});
    QCOMPARE(entries(attachmentsRoot()), QStringList{u"10001"_qs});
    QCOMPARE(entries(folder), QStringList{local});
    // The second download finds the same copy.
    QCOMPARE(settle(m_client->download(attachment(u"10001"_qs, filename, std::nullopt))).value,
             outcome.value);
}

void JiraClientAttachmentsTest::download_unsafeId_isRefused_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("parent") << u".."_qs;
    QTest::newRow("path") << u"1/../../x"_qs;
    // An empty id would add no folder of its own, and the file would land directly in the site's
    // folder.
    QTest::newRow("empty") << QString();
    // Written as U+FFFD, it would share the folder of the id U+FFFD.
    QTest::newRow("half a surrogate pair") << QString(QChar(0xd800));
    QTest::newRow("a hundred halves of surrogate pairs") << QString(100, QChar(0xdbff));
}

void JiraClientAttachmentsTest::download_unsafeId_isRefused()
{
    QFETCH(QString, id);
    m_tracker->state().files.insert(u"10001"_qs, "contenu");
    // The address is a good one that the tracker would serve, so the id alone must cause the
    // refusal.
    const Settled<QUrl> outcome =
        settle(m_client->download(attachment(id, u"a.txt"_qs, m_tracker->contentUrl(u"10001"_qs))));
    const std::optional<JiraError> error = outcome.failure<JiraError>();
    QVERIFY(error);
    QCOMPARE(error->kind(), JiraError::Kind::InvalidResponse);
    QTest::qWait(50);
    QVERIFY(m_tracker->requests().isEmpty());
    // The id is checked before the cache is touched: not even the top folder may appear.
    QCOMPARE(entries(m_cache->path()), QStringList());
}

void JiraClientAttachmentsTest::download_refused_namesTheFileAsTheTrackerGaveIt_data()
{
    QTest::addColumn<std::optional<ScriptedReply>>("reply");
    QTest::addColumn<int>("status");
    QTest::newRow("the fake tracker has no such file") << std::optional<ScriptedReply>() << 404;
    QTest::newRow("server error with a body")
        << std::optional(ScriptedReply::bytes(500, "panne", "text/plain")) << 500;
    // Neither redirection can be followed, so each is reported as a failure with its own status,
    // 302.
    QTest::newRow("a redirection without a target") << std::optional(ScriptedReply::empty(302)) << 302;
    QTest::newRow("a redirection to a file")
        << std::optional(ScriptedReply::redirect(302, QUrl(u"file:///etc/passwd"_qs))) << 302;
}

void JiraClientAttachmentsTest::download_refused_namesTheFileAsTheTrackerGaveIt()
{
    QFETCH(std::optional<ScriptedReply>, reply);
    QFETCH(int, status);
    if (reply)
        m_tracker->enqueueNext(*reply);
    const Settled<QUrl> outcome = settle(
        m_client->download(attachment(u"10001"_qs, u"a/b:c.txt"_qs, m_tracker->contentUrl(u"10001"_qs))));
    const std::optional<JiraError> error = outcome.failure<JiraError>();
    QVERIFY(error);
    QCOMPARE(error->kind(), JiraError::Kind::Http);
    QCOMPARE(error->status(), status);
    // The message shows the name with its slash and colon, not the cleaned "a-b-c.txt" used on
    // disk. Nor does it quote the "panne" of the 500 reply, unlike an upload, where a plain-text
    // refusal becomes the message.
    QCOMPARE(error->payload(), u"Téléchargement de « a/b:c.txt » impossible."_qs);
    // One request: the redirections were not followed and the failures were not tried again.
    QCOMPARE(m_tracker->requests().size(), 1);
    QCOMPARE(entries(attachmentsRoot() + u"/10001"_qs), QStringList());
}

void JiraClientAttachmentsTest::download_addressThatIsNotWeb_isRefused_data()
{
    QTest::addColumn<QUrl>("address");
    // Qt's network classes open file, data and qrc addresses by themselves, so without a check of
    // the scheme such an address would copy local content into the cache as if the tracker had
    // sent it.
    QTest::newRow("local file") << QUrl(u"file:///etc/hostname"_qs);
    QTest::newRow("data") << QUrl(u"data:text/plain,secret"_qs);
    QTest::newRow("resource") << QUrl(u"qrc:/qt-project.org/qmime/freedesktop.org.xml"_qs);
    QTest::newRow("ftp") << QUrl(u"ftp://127.0.0.1/x"_qs);
    // No scheme and no host: it is refused, not completed with the site's address.
    QTest::newRow("relative") << QUrl(u"rest/api/3/attachment/content/10001"_qs);
}

void JiraClientAttachmentsTest::download_addressThatIsNotWeb_isRefused()
{
    QFETCH(QUrl, address);
    const Settled<QUrl> outcome = settle(m_client->download(attachment(u"10001"_qs, u"a.txt"_qs, address)));
    const std::optional<JiraError> error = outcome.failure<JiraError>();
    QVERIFY(error);
    QCOMPARE(error->kind(), JiraError::Kind::InvalidResponse);
    QVERIFY(!QFileInfo::exists(attachmentsRoot() + u"/10001/a.txt"_qs));
}

void JiraClientAttachmentsTest::download_credentialsStayWithTheSite_data()
{
    // The servers the download passes through, in order: each one redirects to the next, the last one
    // hands the file over. "abroad" is a server on another port of the same host, so another origin.
    QTest::addColumn<QStringList>("hops");
    // For each request the site receives, in order: y when it carries the credentials, n when not.
    QTest::addColumn<QString>("siteAuthorized");
    // The site receives no request at all here, hence the empty string.
    QTest::newRow("content address on another origin") << QStringList{u"abroad"_qs} << QString();
    QTest::newRow("content address on the site") << QStringList{u"site"_qs} << u"y"_qs;
    QTest::newRow("site redirects to another origin") << QStringList{u"site"_qs, u"abroad"_qs} << u"y"_qs;
    QTest::newRow("redirect within the site keeps them") << QStringList{u"site"_qs, u"site"_qs} << u"yy"_qs;
    QTest::newRow("back to the site from another origin, without them")
        << QStringList{u"abroad"_qs, u"site"_qs} << u"n"_qs;
    // The site gets two requests. The first carries the credentials; the second arrives by way of
    // the other origin and must come without them, although it goes to the very server they belong
    // to: "yn".
    QTest::newRow("once dropped, they stay dropped")
        << QStringList{u"site"_qs, u"abroad"_qs, u"site"_qs} << u"yn"_qs;
}

void JiraClientAttachmentsTest::download_credentialsStayWithTheSite()
{
    QFETCH(QStringList, hops);
    QFETCH(QString, siteAuthorized);
    FakeTracker abroad;
    QVERIFY(abroad.start());
    // The two servers hold different content under the same id, so the downloaded text tells which
    // one served it.
    abroad.state().files.insert(u"777"_qs, "contenu signé");
    m_tracker->state().files.insert(u"777"_qs, "contenu du site");
    // The return type is spelled out to give a reference. A deduced one would be a copy, and
    // replies queued on it would never be served.
    const auto server = [&](qsizetype hop) -> FakeTracker & {
        return hops.at(hop) == u"site" ? *m_tracker : abroad;
    };
    // The last hop is the registered file; the earlier ones are addresses that exist through their
    // queued redirection alone.
    const auto path = [&](qsizetype hop) {
        return hop == hops.size() - 1 ? u"rest/api/3/attachment/content/777"_qs
                                      : u"rest/api/3/attachment/content/hop"_qs + QString::number(hop);
    };
    // For site, abroad, site: hop0 on the site redirects to hop1 abroad, which redirects to
    // content/777 on the site. With a single hop the loop does nothing and the download starts at
    // the file.
    for (qsizetype hop = 0; hop + 1 < hops.size(); ++hop)
        server(hop).enqueue("GET", path(hop),
                            ScriptedReply::redirect(302, server(hop + 1).url(path(hop + 1))));

    const Settled<QUrl> outcome =
        settle(m_client->download(attachment(u"777"_qs, u"a.txt"_qs, server(0).url(path(0)))));
    QVERIFY(outcome.value);
    QCOMPARE(contentOf(*outcome.value),
             QByteArray(hops.constLast() == u"site" ? "contenu du site" : "contenu signé"));

    // As many requests as the server has hops: none skipped and none repeated.
    QCOMPARE(abroad.requests().size(), hops.count(u"abroad"_qs));
    for (const RecordedRequest &request : abroad.requests())
        QVERIFY(!request.hasHeader("Authorization"));
    QString authorized;
    for (const RecordedRequest &request : m_tracker->requests()) {
        // A header that is present must be the complete, correct one; a damaged one would
        // otherwise count as "y" below.
        QVERIFY(!request.hasHeader("Authorization") ||
                request.header("Authorization") == m_client->credentials().authorizationHeader().toUtf8());
        authorized += request.hasHeader("Authorization") ? u'y' : u'n';
    }
    QCOMPARE(authorized, siteAuthorized);
}

void JiraClientAttachmentsTest::download_endlessRedirects_fail()
{
    const QString path = u"rest/api/3/attachment/content/loop"_qs;
    // More redirections than the client is expected to follow, so the chain ends by the client's
    // own limit and not because the queue ran dry.
    for (int i = 0; i < 20; ++i)
        m_tracker->enqueue("GET", path, ScriptedReply::redirect(302, m_tracker->url(path)));
    const Settled<QUrl> outcome =
        settle(m_client->download(attachment(u"9"_qs, u"boucle"_qs, m_tracker->url(path))));
    const std::optional<JiraError> error = outcome.failure<JiraError>();
    QVERIFY(error);
    QCOMPARE(error->status(), 302);
    QCOMPARE(error->payload(), u"Téléchargement de « boucle » impossible."_qs);
    // The first request and ten followed redirections. The eleventh answer is again a 302, and
    // that is the status the error carries.
    QCOMPARE(m_tracker->requests().size(), 11);
}

// A cookie the site sets goes back to the site only: not to another port of its host, which is another
// origin, although cookies themselves know nothing of ports.
void JiraClientAttachmentsTest::download_siteCookie_staysWithItsOrigin()
{
    FakeTracker abroad;
    QVERIFY(abroad.start());
    abroad.state().files.insert(u"777"_qs, "contenu");
    ScriptedReply myself = ScriptedReply::json(200, m_tracker->state().myself);
    myself.headers.append(
        {QByteArray("Set-Cookie"), QByteArray("JSESSIONID=session-du-site; Path=/; HttpOnly")});
    m_tracker->enqueue("GET", u"rest/api/3/myself"_qs, myself);
    // Must come before the download: this is the reply that gives the client its cookie.
    QVERIFY(settle(m_client->currentUser()).value);

    const QString hop = u"rest/api/3/attachment/content/hop"_qs;
    const QString content = u"rest/api/3/attachment/content/777"_qs;
    m_tracker->enqueue("GET", hop, ScriptedReply::redirect(302, abroad.url(content)));
    const Settled<QUrl> outcome =
        settle(m_client->download(attachment(u"777"_qs, u"a.txt"_qs, m_tracker->url(hop))));
    QVERIFY(outcome.value);

    // The site has its cookie back; the other origin has nothing of it.
    QCOMPARE(m_tracker->lastRequest().path, hop);
    QVERIFY(m_tracker->lastRequest().header("Cookie").contains("JSESSIONID=session-du-site"));
    QCOMPARE(abroad.requests().size(), 1);
    QVERIFY(!abroad.lastRequest().hasHeader("Cookie"));
}

void JiraClientAttachmentsTest::transfers_timeOutIsAVisibleFailure()
{
    // The third limit is the one at work here. The other two are long enough that a transfer
    // running under either would break the 8-second bound below.
    JiraClient client(JiraCredentials{m_tracker->site(), QString(), u"t"_qs},
                      JiraClient::Timeouts{10s, 10s, 250ms});
    // One silent reply for each of the two transfers, which run one after the other, so about 500
    // ms pass in all.
    m_tracker->enqueueNext(ScriptedReply::silence());
    m_tracker->enqueueNext(ScriptedReply::silence());
    QElapsedTimer clock;
    clock.start();
    const Settled<QList<Attachment>> upload =
        settle(client.uploadAttachments(u"ABC-1"_qs, {localFile(u"a.txt"_qs, "a")}));
    const Settled<QUrl> download =
        settle(client.download(attachment(u"5"_qs, u"b.txt"_qs, m_tracker->contentUrl(u"5"_qs))));
    // Qt's timers may fire a few per cent early.
    QVERIFY(clock.elapsed() >= 400);
    QVERIFY(clock.elapsed() < 8000);
    for (const std::exception_ptr &failure : {upload.error, download.error}) {
        QVERIFY(failure);
        // A timeout that passed for a cancellation could be dropped quietly, as if the user had
        // asked for it.
        QVERIFY(!isCancellation(failure));
    }
    QVERIFY(upload.failure<PlatformError>() && upload.failure<PlatformError>()->timedOut());
    QVERIFY(download.failure<PlatformError>() && download.failure<PlatformError>()->timedOut());
    QCOMPARE(entries(attachmentsRoot() + u"/5"_qs), QStringList());
}

void JiraClientAttachmentsTest::download_stopped_isACancellationAndLeavesNothing()
{
    m_tracker->enqueueNext(ScriptedReply::silence());
    std::stop_source stop;
    // Fires while settle() is running the event loop, when the request has been sent and is still
    // waiting for its answer.
    QTimer::singleShot(100ms, [&stop] { stop.request_stop(); });
    const Settled<QUrl> outcome = settle(m_client->download(
        attachment(u"5"_qs, u"b.txt"_qs, m_tracker->contentUrl(u"5"_qs)), stop.get_token()));
    QVERIFY(outcome.error);
    QVERIFY(isCancellation(outcome.error));
    QCOMPARE(entries(attachmentsRoot() + u"/5"_qs), QStringList());

    // Already stopped: nothing is asked, not even of the cache.
    const Settled<QUrl> early = settle(m_client->download(
        attachment(u"6"_qs, u"c.txt"_qs, m_tracker->contentUrl(u"6"_qs)), stop.get_token()));
    QVERIFY(early.failure<Cancelled>());
    const Settled<QList<Attachment>> upload =
        settle(m_client->uploadAttachments(u"ABC-1"_qs, {localFile(u"a.txt"_qs, "a")}, stop.get_token()));
    QVERIFY(upload.failure<Cancelled>());
    QTest::qWait(50);
    // The silent request of the first download is the only one. The wait before it gives a wrongly
    // sent request time to show up.
    QCOMPARE(m_tracker->requests().size(), 1);
}

// Creates a QCoreApplication, so there is an event loop for network and timers but no need for a
// display. The .moc file comes after it because a class with Q_OBJECT defined in a .cpp file needs
// its generated code included there.
QTEST_GUILESS_MAIN(JiraClientAttachmentsTest)
#include "tst_attachments.moc"
