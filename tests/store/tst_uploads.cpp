/*
 * Drives uploads and clipboard pastes through an AppStore on a fake backend, and checks the
 * store's copies of the issue, its count of files in flight, its toasts and the temporary folders
 * of pasted pictures. makeStore() builds a ready store holding one issue in three places. The
 * backend answers at once when willAnswer() was called before; otherwise it holds the call until
 * the test uses answer() or fail(), which lets a test look at the state in between. settle() then
 * waits for the outcome. The time zone and TMPDIR are set once for the whole process, so a test
 * that moves TMPDIR has to put it back.
 */
#include "platform/PlatformError.h"
#include "services/JiraError.h"
#include "store/AppStore.h"
#include "support/Settled.h"
#include "support/StoreHarness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include <sys/resource.h>

namespace {

// The issue in the store and the uploads share this key. The expected toasts spell it out, so
// changing it means changing them too.
const QString key = QStringLiteral("ABC-12");

// A store in a ready session on the harness's backend (or none), whose clipboard the test fills.
class UploadStore : public AppStore
{
public:
    UploadStore(StoreEnvironment environment, std::shared_ptr<IssueService> backend)
        : AppStore(std::move(environment))
    {
        // Without a backend the store is still put in the ready phase, so those tests meet a
        // missing service and not a signed-out session.
        if (backend)
            setService(std::move(backend));
        setPhase(Phase::ready);
    }

    using AppStore::resetData;
};

// The store reads this through a pointer when it pastes, so it must outlive the store. The tests
// declare it first, which makes it the last of the two to be destroyed.
struct Clipboard
{
    QList<QUrl> files;
    QImage picture;
};

// Everything but the id and the name is fixed, so two calls with the same arguments give equal
// attachments.
Attachment attachment(const QString &id, const QString &filename)
{
    Attachment made;
    made.id = id;
    made.filename = filename;
    made.mimeType = QStringLiteral("application/octet-stream");
    made.size = 10;
    made.created = QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
    return made;
}

// Gives an equal value on each call. Tests compare the store's copies with a fresh one to show
// that no field has changed.
Issue listedIssue()
{
    Issue made;
    made.id = QStringLiteral("10012");
    made.key = key;
    made.projectKey = QStringLiteral("ABC");
    made.summary = QStringLiteral("Export des factures");
    made.status = IssueStatus(QStringLiteral("1"), QStringLiteral("To Do"), QStringLiteral("new"));
    made.created = QDateTime(QDate(2025, 2, 1), QTime(8, 0), Qt::UTC);
    // Earlier than the harness's clock, which the picture test shows to be at 20 March, so an
    // upload that touches the issue is visible in this field.
    made.updated = QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
    made.attachments = {attachment(QStringLiteral("a1"), QStringLiteral("maquette.png"))};
    return made;
}

// The paths need not exist: uploadAttachments() hands its list to the backend as it is, and only
// the paste path picks out regular files. Names count from 1, so two calls share their first
// names.
QList<QUrl> someFiles(int count)
{
    QList<QUrl> files;
    for (int i = 1; i <= count; ++i)
        files.append(QUrl::fromLocalFile(QStringLiteral("/home/moi/fichier-%1.txt").arg(i)));
    return files;
}

// Pass a clipboard only for pastes. Withholding the backend leaves harness.backend in place but
// unconnected, so a test can still check that it received no call.
std::unique_ptr<UploadStore> makeStore(StoreHarness &harness, Clipboard *clipboard = nullptr,
                                       bool withBackend = true)
{
    StoreEnvironment environment = harness.environment();
    // Captured by pointer and read at paste time. With no clipboard the store sees an empty list
    // and a null image, as if nothing had been copied.
    environment.pastedFiles = [clipboard] { return clipboard ? clipboard->files : QList<QUrl>(); };
    environment.pastedImage = [clipboard] { return clipboard ? clipboard->picture : QImage(); };
    auto store = std::make_unique<UploadStore>(
        std::move(environment), withBackend ? harness.backend : std::shared_ptr<IssueService>());
    const Issue issue = listedIssue();
    // The same issue goes in the list, the details and the user's open issues, because an upload
    // has to bring all three copies up to date.
    store->setIssues({issue});
    store->setDetails({{key, issue}});
    store->setMyOpenIssues({issue});
    return store;
}

// One pixel off the centre has another colour and the sides differ in length, so a mirrored,
// turned or recoloured copy would not compare equal.
QImage picture()
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 60));
    image.setPixelColor(1, 2, QColor(10, 220, 40));
    return image;
}

// Held calls of the backend's upload, oldest first.
QList<int> heldUploads(const FakeIssueService &backend)
{
    // The numbers are indexes into backend.calls(), so they serve for uploadedFiles() as well as
    // for answer() and fail().
    return backend.held(QStringLiteral("uploadAttachments"));
}

// Argument 0 of the call is the issue key and argument 1 the list of files.
QList<QUrl> uploadedFiles(const FakeIssueService &backend, int call)
{
    return backend.calls()[call].arguments[1].value<QList<QUrl>>();
}

} // namespace

class UploadsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Names of pasted pictures hold the local time, so the zone is fixed to make them the same
        // on any machine.
        qputenv("TZ", "Europe/Paris");
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        QVERIFY(m_temporary.isValid());
        // Sends the pictures' folders into this test's own directory, where pasteFolders() can
        // look for leftovers. m_temporary was made before this line, so its own place does not
        // depend on it.
        qputenv("TMPDIR", QFile::encodeName(m_temporary.path()));
    }

    // The message follows the records in the answer, not the files sent: one file answered by two
    // records reads "2 fichiers", and two files answered by none fall back to the singular with
    // the name "Fichier".
    void upload_addsTheNewAttachmentsAndConfirms_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QList<Attachment>>("answer");
        QTest::addColumn<QString>("message");

        QTest::newRow("one file") << 1
                                  << QList{attachment(QStringLiteral("a2"), QStringLiteral("rapport.pdf"))}
                                  << QStringLiteral("« rapport.pdf » joint à ABC-12");
        QTest::newRow("three files") << 3
                                     << QList{attachment(QStringLiteral("a2"), QStringLiteral("un.txt")),
                                              attachment(QStringLiteral("a3"), QStringLiteral("deux.txt")),
                                              attachment(QStringLiteral("a4"), QStringLiteral("trois.txt"))}
                                     << QStringLiteral("3 fichiers joints à ABC-12");
        QTest::newRow("two records for one file")
            << 1
            << QList{attachment(QStringLiteral("a2"), QStringLiteral("un.txt")),
                     attachment(QStringLiteral("a3"), QStringLiteral("deux.txt"))}
            << QStringLiteral("2 fichiers joints à ABC-12");
        QTest::newRow("no record") << 2 << QList<Attachment>()
                                   << QStringLiteral("« Fichier » joint à ABC-12");
    }

    void upload_addsTheNewAttachmentsAndConfirms()
    {
        QFETCH(int, files);
        QFETCH(QList<Attachment>, answer);
        QFETCH(QString, message);
        StoreHarness harness;
        const auto store = makeStore(harness);
        // Set before the upload starts, so the call is answered without being held.
        harness.backend->willAnswer(QStringLiteral("uploadAttachments"), answer);

        const QList<Attachment> added = settle(store->uploadAttachments(someFiles(files), key)).result();

        QCOMPARE(added, answer);
        // One call carries all the files of an upload, even in the row with three.
        QCOMPARE(harness.backend->calls().size(), 1);
        QCOMPARE(harness.backend->calls()[0].arguments[0].toString(), key);
        QCOMPARE(uploadedFiles(*harness.backend, 0), someFiles(files));
        // New records go after those already there: a1, then a2, a3 and a4 in the row with three
        // files.
        const QList<Attachment> expected = listedIssue().attachments + answer;
        for (const Issue &copy :
             {store->issues().first(), store->details().value(key), store->myOpenIssues().first()}) {
            QCOMPARE(copy.attachments, expected);
            // The time comes from the store's clock and not from the records, and it moves even
            // when the answer holds no record.
            QCOMPARE(copy.updated, harness.time.now());
        }
        QCOMPARE(store->toasts().size(), 1);
        QCOMPARE(store->toasts()[0].message, message);
        QCOMPARE(store->toasts()[0].symbol, QStringLiteral("paperclip"));
        QVERIFY(!store->toasts()[0].isError);
        // The entry stays in the map with the value 0 when the last file is done, so the whole map
        // is compared and not just the value.
        QCOMPARE(store->uploading(), (QMap<QString, int>{{key, 0}}));
    }

    void upload_countsTheFilesInFlightOfOverlappingUploads_data()
    {
        // Two files and then one make 3 in flight. If the first upload ends, 3 - 2 leaves 1; if
        // the second does, 3 - 1 leaves 2.
        QTest::addColumn<bool>("firstEndsFirst");
        QTest::addColumn<int>("afterOneEnds");
        QTest::newRow("first upload ends first") << true << 1;
        QTest::newRow("second upload ends first") << false << 2;
    }

    void upload_countsTheFilesInFlightOfOverlappingUploads()
    {
        QFETCH(bool, firstEndsFirst);
        QFETCH(int, afterOneEnds);
        StoreHarness harness;
        const auto store = makeStore(harness);
        QList<int> counts;
        // Records the count at each signal. The default of -1 tells a removed entry from one at 0.
        connect(store.get(), &AppStore::uploadingChanged, this,
                [&] { counts.append(store->uploading().value(key, -1)); });

        auto first = store->uploadAttachments(someFiles(2), key);
        auto second = store->uploadAttachments(someFiles(1), key);
        const QList<int> held = heldUploads(*harness.backend);
        QCOMPARE(held.size(), 2);
        // Both steps are there before any waiting, so the count rises during the call itself and
        // not when the backend answers.
        QCOMPARE(counts, (QList<int>{2, 3}));

        const int endsFirst = firstEndsFirst ? held[0] : held[1];
        const int endsLast = firstEndsFirst ? held[1] : held[0];
        harness.backend->answer(endsFirst, QList{attachment(QStringLiteral("a2"), QStringLiteral("x.txt"))});
        // Waits for the first ending to be counted before the other call is answered; otherwise
        // the value in between could not be checked.
        QVERIFY(QTest::qWaitFor([&] { return counts.size() == 3; }));
        QCOMPARE(store->uploading().value(key), afterOneEnds);
        harness.backend->answer(endsLast, QList{attachment(QStringLiteral("a3"), QStringLiteral("y.txt"))});
        settle(std::move(first)).result();
        settle(std::move(second)).result();

        // Four signals in all: one for each start and one for each end, with no repeats.
        QCOMPARE(counts, (QList<int>{2, 3, afterOneEnds, 0}));
        QCOMPARE(store->uploading(), (QMap<QString, int>{{key, 0}}));
    }

    void upload_endingWithFewerFilesCountedThanItsOwnLeavesZero_data()
    {
        // An empty optional means that the key is gone from the map, which is not the same as a
        // count of 0.
        QTest::addColumn<std::optional<int>>("countedAtTheEnd");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("one left for two files, accepted") << std::optional<int>(1) << true;
        QTest::newRow("one left for two files, refused") << std::optional<int>(1) << false;
        QTest::newRow("entry gone") << std::optional<int>() << true;
    }

    // Taking two files off a count of one would give -1, so the result has to stop at 0. With the
    // entry gone, the ending upload puts the key back at 0. The refused row shows that a failure
    // follows the same rule.
    void upload_endingWithFewerFilesCountedThanItsOwnLeavesZero()
    {
        QFETCH(std::optional<int>, countedAtTheEnd);
        QFETCH(bool, succeeds);
        StoreHarness harness;
        const auto store = makeStore(harness);
        auto upload = store->uploadAttachments(someFiles(2), key);
        QCOMPARE(store->uploading().value(key), 2);
        // The count has been lowered by someone else meanwhile.
        store->setUploading(countedAtTheEnd ? QMap<QString, int>{{key, *countedAtTheEnd}}
                                            : QMap<QString, int>());

        const int call = heldUploads(*harness.backend).first();
        if (succeeds)
            harness.backend->answer(call, QList<Attachment>());
        else
            harness.backend->fail(call, JiraError::http(500, QStringLiteral("panne")));
        // A refused upload also ends normally here: its failure goes to a toast and does not come
        // out of result().
        settle(std::move(upload)).result();

        QCOMPARE(store->uploading(), (QMap<QString, int>{{key, 0}}));
    }

    void upload_failureLeavesTheIssueAndRestoresTheCounter_data()
    {
        // A function and not a value, so that each row can fail the call with an error of its own
        // type.
        QTest::addColumn<std::function<void(FakeIssueService &, int)>>("fail");
        QTest::addColumn<QString>("toast");

        QTest::newRow("refused") << std::function<void(FakeIssueService &, int)>([](FakeIssueService &b,
                                                                                    int call) {
            b.fail(call, JiraError::http(413, QStringLiteral("Fichier trop volumineux.")));
        }) << JiraError::http(413, QStringLiteral("Fichier trop volumineux.")).localizedDescription();
        QTest::newRow("network") << std::function<void(FakeIssueService &, int)>([](FakeIssueService &b,
                                                                                    int call) {
            b.fail(call, PlatformError::network(QNetworkReply::HostNotFoundError,
                                                QStringLiteral("Hôte introuvable")));
        }) << QStringLiteral("Hôte introuvable");
        QTest::newRow("time-out") << std::function<void(FakeIssueService &, int)>([](FakeIssueService &b,
                                                                                     int call) {
            b.fail(call, PlatformError::networkTimeout());
        }) << PlatformError::networkTimeout().localizedDescription();
        // An empty text means that no toast is expected: a cancelled upload ends in silence.
        QTest::newRow("cancelled") << std::function<void(FakeIssueService &, int)>(
                                          [](FakeIssueService &b, int call) { b.fail(call, Cancelled()); })
                                   << QString();
        // An aborted request arrives as a network error with a text of its own, yet counts as a
        // cancellation, so that text must not be shown.
        QTest::newRow("aborted request")
            << std::function<void(FakeIssueService &, int)>([](FakeIssueService &b, int call) {
                   b.fail(call, PlatformError::network(QNetworkReply::OperationCanceledError,
                                                       QStringLiteral("Opération annulée")));
               })
            << QString();
    }

    // An upload of one file and a failing one of two give 3 in flight. The failure must take off
    // only its own two, leaving 1.
    void upload_failureLeavesTheIssueAndRestoresTheCounter()
    {
        QFETCH(std::function<void(FakeIssueService &, int)>, fail);
        QFETCH(QString, toast);
        StoreHarness harness;
        const auto store = makeStore(harness);
        // Another upload to the same issue stays in flight throughout.
        auto other = store->uploadAttachments(someFiles(1), key);
        auto failing = store->uploadAttachments(someFiles(2), key);
        QCOMPARE(store->uploading().value(key), 3);

        // Held calls are listed oldest first, so the last is the failing upload.
        fail(*harness.backend, heldUploads(*harness.backend).last());
        const QList<Attachment> added = settle(std::move(failing)).result();

        QVERIFY(added.isEmpty());
        // Whole issues are compared, so a failure may change neither the attachments nor the time
        // of update.
        QCOMPARE(store->issues().first(), listedIssue());
        QCOMPARE(store->details().value(key), listedIssue());
        QCOMPARE(store->myOpenIssues().first(), listedIssue());
        QCOMPARE(store->uploading().value(key), 1);
        if (toast.isEmpty()) {
            QVERIFY(store->toasts().isEmpty());
        } else {
            QCOMPARE(store->toasts().size(), 1);
            QCOMPARE(store->toasts()[0].message, toast);
            QCOMPARE(store->toasts()[0].symbol, QStringLiteral("exclamationmark.triangle.fill"));
            QVERIFY(store->toasts()[0].isError);
        }
        // Lets the other upload finish too, so nothing is still in flight when the store goes, and
        // the count comes down to 0.
        harness.backend->answer(heldUploads(*harness.backend).first(), QList<Attachment>());
        settle(std::move(other)).result();
        QCOMPARE(store->uploading().value(key), 0);
    }

    // An upload can outlive the session that started it. Its answer must not be added to issues
    // loaded since, even under the same key, but its files still leave the count and its toast
    // still appears.
    void upload_endingAfterTheSessionChangedLeavesTheNewCopiesAlone()
    {
        StoreHarness harness;
        const auto store = makeStore(harness);
        auto upload = store->uploadAttachments(someFiles(1), key);
        // Signed out and in again meanwhile; the new session has loaded an issue with the same key.
        store->resetData();
        store->setIssues({listedIssue()});
        // The count survives the reset because the file is still on its way. Clearing it would
        // lose track of an upload that has yet to end.
        QCOMPARE(store->uploading().value(key), 1);

        harness.backend->answer(heldUploads(*harness.backend).first(),
                                QList{attachment(QStringLiteral("a2"), QStringLiteral("rapport.pdf"))});
        settle(std::move(upload)).result();

        // The new copy has neither the a2 attachment nor a new time of update.
        QCOMPARE(store->issues(), QList{listedIssue()});
        QCOMPARE(store->uploading().value(key), 0);
        QCOMPARE(store->toasts().size(), 1);
        QCOMPARE(store->toasts()[0].message, QStringLiteral("« rapport.pdf » joint à ABC-12"));
    }

    void upload_withoutBackendOrFilesDoesNothing_data()
    {
        QTest::addColumn<bool>("withBackend");
        QTest::addColumn<int>("files");
        QTest::newRow("no backend") << false << 2;
        QTest::newRow("no file") << true << 0;
    }

    void upload_withoutBackendOrFilesDoesNothing()
    {
        QFETCH(bool, withBackend);
        QFETCH(int, files);
        StoreHarness harness;
        const auto store = makeStore(harness, nullptr, withBackend);
        // Counts changes and not values, so a count that went up and came back down would be
        // noticed too.
        QSignalSpy counter(store.get(), &AppStore::uploadingChanged);

        QVERIFY(settle(store->uploadAttachments(someFiles(files), key)).result().isEmpty());

        QVERIFY(harness.backend->calls().isEmpty());
        QCOMPARE(counter.count(), 0);
        QVERIFY(store->uploading().isEmpty());
        QVERIFY(store->toasts().isEmpty());
        QCOMPARE(store->issues().first(), listedIssue());
    }

    void paste_uploadsOnlyTheRegularFiles_data()
    {
        QTest::addColumn<bool>("withPicture");
        QTest::newRow("files only") << false;
        QTest::newRow("files and a picture") << true;
    }

    // Five entries are copied: a file, a folder, a missing path, a web address and another file.
    // Only the two files go out, in the order copied.
    void paste_uploadsOnlyTheRegularFiles()
    {
        QFETCH(bool, withPicture);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString first = folder.filePath(QStringLiteral("notes.txt"));
        const QString second = folder.filePath(QStringLiteral("plan.pdf"));
        for (const QString &path : {first, second}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("contenu");
        }
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("dossier")));
        StoreHarness harness;
        Clipboard clipboard{
            {QUrl::fromLocalFile(first), QUrl::fromLocalFile(folder.filePath(QStringLiteral("dossier"))),
             QUrl::fromLocalFile(folder.filePath(QStringLiteral("absent.txt"))),
             QUrl(QStringLiteral("https://exemple.org/page.html")), QUrl::fromLocalFile(second)},
            withPicture ? picture() : QImage()};
        const auto store = makeStore(harness, &clipboard);
        harness.backend->willAnswer(QStringLiteral("uploadAttachments"), QList<Attachment>());

        settle(store->uploadFromPasteboard(key)).result();

        // One call also in the row with a picture: files take precedence and the picture is not
        // sent.
        QCOMPARE(harness.backend->operations(), QStringList{QStringLiteral("uploadAttachments")});
        QCOMPARE(uploadedFiles(*harness.backend, 0),
                 (QList{QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
        // The picture was not even written to a temporary folder.
        QVERIFY(pasteFolders().isEmpty());
    }

    void paste_picture_isUploadedAsPngFromAPrivateFolderRemovedAfterwards()
    {
        StoreHarness harness;
        Clipboard clipboard{{}, picture()};
        const auto store = makeStore(harness, &clipboard);

        auto paste = store->uploadFromPasteboard(key);
        // The call is left held, so the file can be examined while the upload still needs it.
        QCOMPARE(heldUploads(*harness.backend).size(), 1);
        const QList<QUrl> files = uploadedFiles(*harness.backend, 0);
        QCOMPARE(files.size(), 1);
        const QFileInfo file(files[0].toLocalFile());
        // 09:00 UTC is 10:00 in Paris.
        QCOMPARE(file.fileName(), QStringLiteral("Capture 2025-03-20 à 10.00.00.png"));
        const QFileInfo folder(file.absolutePath());
        // The canonical path is used because the temporary directory may be reached through a
        // symbolic link.
        QCOMPARE(folder.absolutePath(), QFileInfo(m_temporary.path()).canonicalFilePath());
        QVERIFY(
            QRegularExpression(
                QStringLiteral("^Kestrelux-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                .match(folder.fileName())
                .hasMatch());
        // Keeps only the bits of the group and of others, which must all be off, since a picture
        // from the clipboard may be private.
        QCOMPARE(folder.permissions() &
                     (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
        // The format is given, so the data itself must be PNG whatever the name says. The image is
        // then converted, because the reader may choose another pixel format than the one
        // compared.
        QImage written(file.absoluteFilePath(), "PNG");
        QCOMPARE(written.convertToFormat(QImage::Format_ARGB32), picture());
        QCOMPARE(store->uploading().value(key), 1);

        harness.backend->answer(heldUploads(*harness.backend).first(),
                                QList{attachment(QStringLiteral("a2"), file.fileName())});
        settle(std::move(paste)).result();

        // The folder had to stay until the backend answered, and it goes with its file once the
        // upload has ended.
        QVERIFY(!QFileInfo::exists(folder.absoluteFilePath()));
        QCOMPARE(store->details().value(key).attachments.last().filename, file.fileName());
        QCOMPARE(store->toasts()[0].message,
                 QStringLiteral("« Capture 2025-03-20 à 10.00.00.png » joint à ABC-12"));
    }

    // Names go down to the second, so two pastes in the same second give the same file name. A
    // folder for each keeps the second from overwriting the first, and keeps the end of one from
    // removing the other's file.
    void paste_twoPicturesUseTwoFolders()
    {
        StoreHarness harness;
        Clipboard clipboard{{}, picture()};
        const auto store = makeStore(harness, &clipboard);
        auto first = store->uploadFromPasteboard(key);
        auto second = store->uploadFromPasteboard(key);
        const QList<int> held = heldUploads(*harness.backend);
        QCOMPARE(held.size(), 2);
        const QString firstFolder =
            QFileInfo(uploadedFiles(*harness.backend, held[0])[0].toLocalFile()).absolutePath();
        const QString secondFolder =
            QFileInfo(uploadedFiles(*harness.backend, held[1])[0].toLocalFile()).absolutePath();
        QVERIFY(firstFolder != secondFolder);
        harness.backend->answer(held[0], QList<Attachment>());
        harness.backend->answer(held[1], QList<Attachment>());
        settle(std::move(first)).result();
        settle(std::move(second)).result();
        QVERIFY(pasteFolders().isEmpty());
    }

    void paste_withNothingUsableSaysSo_data()
    {
        QTest::addColumn<bool>("folderOnly");
        QTest::newRow("plain text only") << false;
        QTest::newRow("a copied folder") << true;
    }

    void paste_withNothingUsableSaysSo()
    {
        QFETCH(bool, folderOnly);
        StoreHarness harness;
        // Text on the clipboard reaches neither the file list nor the picture.
        Clipboard clipboard{folderOnly ? QList{QUrl::fromLocalFile(m_temporary.path())} : QList<QUrl>(),
                            QImage()};
        const auto store = makeStore(harness, &clipboard);

        settle(store->uploadFromPasteboard(key)).result();

        QVERIFY(harness.backend->calls().isEmpty());
        // The map has no entry at all, unlike after an upload that ended, which leaves a 0.
        QVERIFY(store->uploading().isEmpty());
        QCOMPARE(store->toasts().size(), 1);
        QCOMPARE(store->toasts()[0].message, QStringLiteral("Rien à joindre dans le presse-papiers"));
        QCOMPARE(store->toasts()[0].symbol, QStringLiteral("doc.on.clipboard"));
        QVERIFY(store->toasts()[0].isError);
    }

    // With no service there is nothing to report: no toast, no change of the count, and no folder
    // left behind.
    void paste_pictureWithoutBackendGoesNoFurther()
    {
        StoreHarness harness;
        Clipboard clipboard{{}, picture()};
        const auto store = makeStore(harness, &clipboard, false);
        QSignalSpy counter(store.get(), &AppStore::uploadingChanged);

        settle(store->uploadFromPasteboard(key)).result();

        QVERIFY(store->toasts().isEmpty());
        QCOMPARE(counter.count(), 0);
        QVERIFY(pasteFolders().isEmpty());
    }

    void paste_pictureIntoATemporaryDirectoryNotMadeYet()
    {
        // Two levels are missing, so making just the last one would not be enough.
        const QString missing = m_temporary.filePath(QStringLiteral("absent/plus-loin"));
        // Taken before the paste, because a relative path would put the folder in the current
        // directory. Comparing lists allows for folders that were there already.
        const QStringList startedIn = QDir::current().entryList({QStringLiteral("Kestrelux-*")}, QDir::Dirs);
        StoreHarness harness;
        Clipboard clipboard{{}, picture()};
        const auto store = makeStore(harness, &clipboard);
        qputenv("TMPDIR", QFile::encodeName(missing));

        auto paste = store->uploadFromPasteboard(key);
        // Can be put back as soon as the paste call returns: the file is written by then and only
        // the upload is pending.
        qputenv("TMPDIR", QFile::encodeName(m_temporary.path()));

        QCOMPARE(heldUploads(*harness.backend).size(), 1);
        const QFileInfo file(uploadedFiles(*harness.backend, 0).first().toLocalFile());
        QVERIFY(file.isAbsolute());
        QCOMPARE(QFileInfo(file.absolutePath()).absolutePath(), missing);
        QCOMPARE(QDir::current().entryList({QStringLiteral("Kestrelux-*")}, QDir::Dirs), startedIn);
        harness.backend->answer(heldUploads(*harness.backend).first(), QList<Attachment>());
        settle(std::move(paste)).result();
        // The levels made on the way may stay, but the paste's own folder must be gone from them.
        QVERIFY(QDir(missing).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }

    // A picture is written under a file size limit of zero, so the error comes from the write and
    // not from making the folder. SIGXFSZ is ignored because its default action ends the process;
    // once ignored, the write fails with EFBIG instead.
    void paste_pictureThatCannotBeWrittenGivesTheSystemsReason()
    {
        // Noise does not compress: the PNG data is larger than a file's write buffer.
        QImage noise(256, 256, QImage::Format_ARGB32);
        // A fixed start gives the same noise on each run. The arithmetic is unsigned, so it wraps
        // at 32 bits.
        quint32 seed = 12345;
        for (int y = 0; y < noise.height(); ++y) {
            for (int x = 0; x < noise.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                noise.setPixel(x, y, seed);
            }
        }
        StoreHarness harness;
        Clipboard clipboard{{}, noise};
        const auto store = makeStore(harness, &clipboard);
        // No file of this process may grow meanwhile: the write fails as on a full disk, with its own reason.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again without special rights.
        rlimit none = previous;
        none.rlim_cur = 0;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &none), 0);

        // The outcome is kept and the limit and handler are restored before anything is checked,
        // because a failing check returns at once and would leave both in force for the tests
        // after it.
        Settled<void> pasted = settle(store->uploadFromPasteboard(key));
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);

        std::move(pasted).result();
        QVERIFY(harness.backend->calls().isEmpty());
        QCOMPARE(store->toasts().size(), 1);
        // The expected text is asked of the system, as its wording can differ between platforms
        // and languages.
        QCOMPARE(store->toasts()[0].message, QString::fromLocal8Bit(std::strerror(EFBIG)).trimmed());
        QCOMPARE(store->toasts()[0].symbol, QStringLiteral("exclamationmark.triangle.fill"));
        // The folder was made before the write failed, so it has to be removed on this path too.
        QVERIFY(pasteFolders().isEmpty());
    }

    void paste_pictureThatCannotBeWrittenIsReported()
    {
        // A temporary "directory" that is a plain file: no folder can be made inside it.
        QTemporaryDir elsewhere;
        const QString blocker = elsewhere.filePath(QStringLiteral("pas-un-dossier"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        StoreHarness harness;
        Clipboard clipboard{{}, picture()};
        const auto store = makeStore(harness, &clipboard);
        qputenv("TMPDIR", QFile::encodeName(blocker));

        // Waited for before TMPDIR is put back, so the whole paste sees the unusable path.
        settle(store->uploadFromPasteboard(key)).result();
        qputenv("TMPDIR", QFile::encodeName(m_temporary.path()));

        QVERIFY(harness.backend->calls().isEmpty());
        QVERIFY(store->uploading().isEmpty());
        QCOMPARE(store->toasts().size(), 1);
        // Any text will do: the reason depends on the system, and what matters is that the user
        // gets one.
        QVERIFY(!store->toasts()[0].message.isEmpty());
        QCOMPARE(store->toasts()[0].symbol, QStringLiteral("exclamationmark.triangle.fill"));
        QVERIFY(store->toasts()[0].isError);
    }

private:
    // The folders pastes made in the temporary directory and left there.
    QStringList pasteFolders() const
    {
        // Reads the directory anew on each call and looks only at its direct children. The tests
        // share it, so a folder left by one would also show up in a later one.
        return QDir(m_temporary.path()).entryList({QStringLiteral("Kestrelux-*")}, QDir::Dirs | QDir::Hidden);
    }

    // Lives as long as the test object and is deleted with its contents at the end.
    QTemporaryDir m_temporary;
};

// No display is needed: the clipboard comes from the functions in the environment, and QImage
// works without a GUI application.
QTEST_GUILESS_MAIN(UploadsTest)
#include "tst_uploads.moc"
