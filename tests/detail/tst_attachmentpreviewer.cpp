/*
 * Checks what becomes of an attachment once it is fetched: previewed, opened, revealed in the file
 * manager or saved. The harness supplies a backend, a desktop and a store, which respectively hold
 * or answer downloads, record what was asked of them, and collect the messages shown to the user.
 * A test either prepares the answer first and settles the action in one go, or starts the action,
 * looks at the loading marker while the download is held, and answers afterwards. Real files live
 * in a temporary folder renewed before each row.
 */
#include "services/JiraError.h"
#include "support/PreviewerHarness.h"
#include "support/Settled.h"
#include "views/detail/AttachmentPreviewer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Apart from the id and the name, the values are fixed, so two attachments made with the same
// arguments are equal and a whole attachment can be compared with previewed().
Attachment attachment(const QString &id, const QString &filename)
{
    Attachment made;
    made.id = id;
    made.filename = filename;
    made.mimeType = QStringLiteral("application/octet-stream");
    made.size = 12;
    made.created = QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
    return made;
}

// Gives false on a short write as well as on a failed opening, so a test cannot go on with a
// truncated file. The file is closed before its permissions change, and the execute bit is added
// to those it has instead of replacing them.
bool writeFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// A file that cannot be opened reads as empty. The callers compare with content that is not empty,
// so a missing file still fails their check.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps every file this process writes under a size for as long as it lives, the way a full disk would stop
// a copy part of the way through.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored the write fails with an error instead, which is what the code under test
        // has to handle.
        m_ignored = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // Only the soft limit is lowered. The hard one keeps its value, because a process without
        // privileges could not raise it again and the destructor would be unable to restore the
        // first state.
        rlimit limited = m_previous;
        limited.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit is lifted before the old signal handling returns, the reverse of the
        // constructor. In the other order, a write between the two steps could end the process.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_ignored);
    }
    bool isActive() const { return m_active; }

private:
    rlimit m_previous{};
    // Holds the handler that was in place before, as returned by std::signal, so that the
    // destructor can put it back.
    void (*m_ignored)(int) = nullptr;
    bool m_active = false;
};

} // namespace

Q_DECLARE_METATYPE(AttachmentDesktop::Instead)

class AttachmentPreviewerTest : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_folder;

    QString path(const QString &name) const { return m_folder->filePath(name); }
    QUrl fileUrl(const QString &name) const { return QUrl::fromLocalFile(path(name)); }

private Q_SLOTS:
    void init()
    {
        // QTest calls init() before each row of each test. emplace() destroys the folder of the
        // previous one with its files and makes a new one, so the tests that list the folder see
        // only what they put there.
        m_folder.emplace();
        QVERIFY(m_folder->isValid());
    }

    void preview_showsTheFileAndClearsTheMarker()
    {
        PreviewerHarness harness;
        const auto previewer = harness.makePreviewer();
        QSignalSpy urlChanges(previewer.get(), &AttachmentPreviewer::urlChanged);
        const Attachment report = attachment(QStringLiteral("10"), QStringLiteral("rapport.pdf"));

        QCoro::Task<> running = previewer->preview(report);
        // The action runs up to its download before the call returns, so the marker can be read at
        // once, while the backend still holds the request.
        QCOMPARE(previewer->loadingId(), std::optional<QString>(QStringLiteral("10")));
        harness.backend().answer(harness.backend().held(QStringLiteral("download")).first(),
                                 fileUrl(QStringLiteral("rapport.pdf")));
        settle(std::move(running)).result();

        QCOMPARE(previewer->url(), std::optional<QUrl>(fileUrl(QStringLiteral("rapport.pdf"))));
        QCOMPARE(previewer->previewed(), std::optional<Attachment>(report));
        QCOMPARE(previewer->loadingId(), std::nullopt);
        // The same file again changes nothing that views follow.
        harness.backend().willAnswer(QStringLiteral("download"), fileUrl(QStringLiteral("rapport.pdf")));
        settle(previewer->preview(report)).result();
        // The first preview took the url from nothing to the file, which is one signal. The second
        // ended on the same url and must emit none; closing the preview below then makes it 2.
        QCOMPARE(urlChanges.size(), 1);

        previewer->closePreview();
        QCOMPARE(previewer->url(), std::nullopt);
        QCOMPARE(previewer->previewed(), std::nullopt);
        QCOMPARE(urlChanges.size(), 2);
    }

    void overlappingPreviews_theLatestWins_data()
    {
        QTest::addColumn<bool>("olderEndsLast");
        QTest::newRow("older download ends last") << true;
        QTest::newRow("older download ends first") << false;
    }

    // A large file asked for first, then a small one: whichever download ends last, the file shown is the
    // one asked for last, and the marker stays on the attachment still being fetched.
    void overlappingPreviews_theLatestWins()
    {
        QFETCH(bool, olderEndsLast);
        PreviewerHarness harness;
        const auto previewer = harness.makePreviewer();
        const Attachment large = attachment(QStringLiteral("1"), QStringLiteral("video.mov"));
        const Attachment small = attachment(QStringLiteral("2"), QStringLiteral("note.txt"));

        QCoro::Task<> first = previewer->preview(large);
        QCoro::Task<> second = previewer->preview(small);
        QCOMPARE(previewer->loadingId(), std::optional<QString>(QStringLiteral("2")));
        // The backend lists the held calls in the order they came: held[0] is the video asked for
        // first and held[1] the note asked for last. Both downloads go on, as the second request
        // does not cancel the first.
        const QList<int> held = harness.backend().held(QStringLiteral("download"));
        QCOMPARE(held.size(), 2);

        if (olderEndsLast) {
            harness.backend().answer(held[1], fileUrl(QStringLiteral("note.txt")));
            settle(std::move(second)).result();
            QCOMPARE(previewer->url(), std::optional<QUrl>(fileUrl(QStringLiteral("note.txt"))));
            QCOMPARE(previewer->loadingId(), std::nullopt);
            // The note is already shown and the marker cleared when the older download ends. Its
            // answer has to be dropped, or the video would replace the file asked for last.
            harness.backend().answer(held[0], fileUrl(QStringLiteral("video.mov")));
            settle(std::move(first)).result();
        } else {
            harness.backend().answer(held[0], fileUrl(QStringLiteral("video.mov")));
            settle(std::move(first)).result();
            // The older download ends while the newer one is held. It must neither show its file
            // nor clear the marker, which belongs to attachment 2 by now.
            QCOMPARE(previewer->url(), std::nullopt);
            QCOMPARE(previewer->loadingId(), std::optional<QString>(QStringLiteral("2")));
            harness.backend().answer(held[1], fileUrl(QStringLiteral("note.txt")));
            settle(std::move(second)).result();
        }

        QCOMPARE(previewer->url(), std::optional<QUrl>(fileUrl(QStringLiteral("note.txt"))));
        QCOMPARE(previewer->previewed(), std::optional<Attachment>(small));
        QCOMPARE(previewer->loadingId(), std::nullopt);
    }

    void failedFetch_endsThePreviewShown()
    {
        PreviewerHarness harness;
        const auto previewer = harness.makePreviewer();
        harness.backend().willAnswer(QStringLiteral("download"), fileUrl(QStringLiteral("a.txt")));
        // A first preview has to succeed so that there is something to end. Otherwise the empty
        // url after the failure would prove nothing.
        settle(previewer->preview(attachment(QStringLiteral("1"), QStringLiteral("a.txt")))).result();
        QVERIFY(previewer->url());
        harness.backend().willFail(QStringLiteral("download"), JiraError::http(404, QString()));

        settle(previewer->preview(attachment(QStringLiteral("2"), QStringLiteral("b.txt")))).result();

        QCOMPARE(previewer->url(), std::nullopt);
        QCOMPARE(previewer->previewed(), std::nullopt);
        QCOMPARE(previewer->loadingId(), std::nullopt);
        QCOMPARE(harness.store->toasts().size(), 1);
        QCOMPARE(harness.store->toasts()[0].message, JiraError::http(404, QString()).localizedDescription());
        QVERIFY(harness.store->toasts()[0].isError);
    }

    void withoutBackend_nothingHappens()
    {
        // The argument leaves the harness without a backend. The four actions must then end
        // quietly: no file is handed to the desktop, no save dialog is asked for, no message is
        // shown and no marker stays behind.
        PreviewerHarness harness(false);
        const auto previewer = harness.makePreviewer();
        const Attachment report = attachment(QStringLiteral("1"), QStringLiteral("a.txt"));

        settle(previewer->open(report)).result();
        settle(previewer->reveal(report)).result();
        settle(previewer->save(report)).result();
        settle(previewer->preview(report)).result();

        QCOMPARE(previewer->loadingId(), std::nullopt);
        QCOMPARE(previewer->url(), std::nullopt);
        QVERIFY(harness.desktop.opened.isEmpty());
        QVERIFY(harness.desktop.revealed.isEmpty());
        QVERIFY(harness.desktop.saveNames.isEmpty());
        QVERIFY(harness.store->toasts().isEmpty());
    }

    void open_refusesFilesThatWouldRun_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("opened");

        QTest::newRow("document") << QStringLiteral("notes.txt") << QByteArray("Bonjour\n") << false << true;
        QTest::newRow("picture") << QStringLiteral("capture.png") << QByteArray("\x89PNG\r\n\x1a\n", 8)
                                 << false << true;
        // The name and the content are those of the document row, which is opened. Only the
        // permission differs, so the execute bit alone is enough for a refusal.
        QTest::newRow("execute bit") << QStringLiteral("notes.txt") << QByteArray("Bonjour\n") << true
                                     << false;
        QTest::newRow("desktop launcher")
            << QStringLiteral("outil.desktop") << QByteArray("[Desktop Entry]\nType=Application\nExec=sh\n")
            << false << false;
        // The content is that of the launcher above under a harmless name. It has to be refused
        // too, so the decision cannot rest on the extension alone.
        QTest::newRow("launcher under another name")
            << QStringLiteral("lisez-moi.txt") << QByteArray("[Desktop Entry]\nType=Application\nExec=sh\n")
            << false << false;
        // The literal is cut after \x7f because a hexadecimal escape takes in as many hexadecimal
        // digits as follow, and the E would be one of them. The length is given because the bytes
        // contain zeros, at the first of which a plain string would end: 7 bytes before them and 9
        // zeros make 16.
        QTest::newRow("program") << QStringLiteral("outil")
                                 << QByteArray("\x7f"
                                               "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                                               16)
                                 << false << false;
        QTest::newRow("script") << QStringLiteral("installer.sh") << QByteArray("#!/bin/sh\necho\n") << false
                                << false;
    }

    void open_refusesFilesThatWouldRun()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        QFETCH(bool, opened);
        PreviewerHarness harness;
        const auto previewer = harness.makePreviewer();
        QVERIFY(writeFile(path(name), content, executable));
        harness.backend().willAnswer(QStringLiteral("download"), fileUrl(name));

        settle(previewer->open(attachment(QStringLiteral("5"), name))).result();

        QCOMPARE(harness.desktop.opened, opened ? QList<QUrl>{fileUrl(name)} : QList<QUrl>());
        // Refused, the user is told and offered to save or show it instead.
        QCOMPARE(harness.desktop.refusedNames, opened ? QStringList() : QStringList{name});
        QCOMPARE(previewer->loadingId(), std::nullopt);
    }

    void refusedOpen_offersToSaveOrShow_data()
    {
        QTest::addColumn<AttachmentDesktop::Instead>("choice");
        QTest::newRow("save") << AttachmentDesktop::Instead::save;
        QTest::newRow("reveal") << AttachmentDesktop::Instead::reveal;
        QTest::newRow("nothing") << AttachmentDesktop::Instead::nothing;
    }

    void refusedOpen_offersToSaveOrShow()
    {
        QFETCH(AttachmentDesktop::Instead, choice);
        PreviewerHarness harness;
        const auto previewer = harness.makePreviewer();
        const QString launcher = path(QStringLiteral("outil.desktop"));
        QVERIFY(writeFile(launcher, "[Desktop Entry]\nType=Application\nExec=sh\n"));
        harness.backend().willAnswer(QStringLiteral("download"), QUrl::fromLocalFile(launcher));
        harness.desktop.instead = choice;
        const QString copy = path(QStringLiteral("copie.desktop"));
        // The destination is set for all three choices. A copy that is missing after reveal or
        // nothing therefore means that no save was tried, not that it had nowhere to go.
        harness.desktop.destination = copy;

        settle(previewer->open(attachment(QStringLiteral("5"), QStringLiteral("outil.desktop")))).result();

        QVERIFY(harness.desktop.opened.isEmpty());
        const bool saving = choice == AttachmentDesktop::Instead::save;
        const bool revealing = choice == AttachmentDesktop::Instead::reveal;
        QCOMPARE(harness.desktop.saveNames,
                 saving ? QStringList{QStringLiteral("outil.desktop")} : QStringList());
        QCOMPARE(QFile::exists(copy), saving);
        QCOMPARE(harness.desktop.revealed, revealing ? QStringList{launcher} : QStringList());
        // Only the save is confirmed by a message. A refusal followed by reveal or nothing leaves
        // the store without one, since the dialog has already told the user.
        QCOMPARE(harness.store->toasts().size(), saving ? 1 : 0);
    }

    void reveal_showsTheLocalCopy()
    {
        PreviewerHarness harness;
        const auto previewer = harness.makePreviewer();
        harness.backend().willAnswer(QStringLiteral("download"), fileUrl(QStringLiteral("a.txt")));

        settle(previewer->reveal(attachment(QStringLiteral("1"), QStringLiteral("a.txt")))).result();

        // The desktop gets a plain local path here, while opened files are recorded as URLs.
        QCOMPARE(harness.desktop.revealed, QStringList{path(QStringLiteral("a.txt"))});
        QCOMPARE(previewer->loadingId(), std::nullopt);
    }

    void save_fillsInASafeNameAndConfirmsWithTheAttachmentsName_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("offered");
        QTest::newRow("plain") << QStringLiteral("rapport.pdf") << QStringLiteral("rapport.pdf");
        // Slashes become dashes and the dots stay, so ../../.bashrc gives ..-..-.bashrc. Without a
        // separator the name can no longer lead out of the folder the dialog opens in.
        QTest::newRow("climbing out") << QStringLiteral("../../.bashrc") << QStringLiteral("..-..-.bashrc");
        QTest::newRow("folders") << QStringLiteral("/etc/passwd") << QStringLiteral("-etc-passwd");
        // A name made only of the two dots has no slash to replace and would still mean the parent
        // folder, so it is given up for a fixed name, as the empty one is.
        QTest::newRow("parent") << QStringLiteral("..") << QStringLiteral("fichier");
        QTest::newRow("empty") << QString() << QStringLiteral("fichier");
        QTest::newRow("control characters") << QStringLiteral("a\nb\tc.txt") << QStringLiteral("a-b-c.txt");
    }

    void save_fillsInASafeNameAndConfirmsWithTheAttachmentsName()
    {
        QFETCH(QString, filename);
        QFETCH(QString, offered);
        PreviewerHarness harness;
        const auto previewer = harness.makePreviewer();
        // The downloaded file is named cache whatever the attachment is called, so the name
        // offered can only come from the attachment.
        QVERIFY(writeFile(path(QStringLiteral("cache")), "contenu"));
        harness.backend().willAnswer(QStringLiteral("download"), fileUrl(QStringLiteral("cache")));
        harness.desktop.destination = path(QStringLiteral("choisi.bin"));

        settle(previewer->save(attachment(QStringLiteral("3"), filename))).result();

        QCOMPARE(harness.desktop.saveNames, QStringList{offered});
        QCOMPARE(readFile(path(QStringLiteral("choisi.bin"))), QByteArray("contenu"));
        QCOMPARE(harness.store->toasts().size(), 1);
        // The message quotes the attachment's own name, not the one offered: the row for
        // /etc/passwd offers -etc-passwd but confirms « /etc/passwd ».
        QCOMPARE(harness.store->toasts()[0].message,
                 QStringLiteral(u"« ") + filename + QStringLiteral(u" » enregistré"));
        QCOMPARE(harness.store->toasts()[0].symbol, QStringLiteral("arrow.down.circle.fill"));
        QCOMPARE(previewer->loadingId(), std::nullopt);
    }

    void save_dismissedWritesNothing()
    {
        PreviewerHarness harness;
        const auto previewer = harness.makePreviewer();
        QVERIFY(writeFile(path(QStringLiteral("cache")), "contenu"));
        harness.backend().willAnswer(QStringLiteral("download"), fileUrl(QStringLiteral("cache")));

        settle(previewer->save(attachment(QStringLiteral("3"), QStringLiteral("a.txt")))).result();

        // No destination was set on the desktop, which stands for a dismissed dialog. The recorded
        // name shows that the dialog was asked for, so the folder is unchanged because of the
        // answer and not because the save stopped earlier.
        QCOMPARE(harness.desktop.saveNames, QStringList{QStringLiteral("a.txt")});
        // Hidden files are listed as well, so a temporary file left under a name starting with a
        // dot would be noticed.
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("cache")});
        QVERIFY(harness.store->toasts().isEmpty());
        QCOMPARE(previewer->loadingId(), std::nullopt);
    }

    // The disk fills up while the copy is written over a file the user already had: that file stays whole.
    void save_failingPartWayKeepsTheExistingFile()
    {
        PreviewerHarness harness;
        const auto previewer = harness.makePreviewer();
        // The download is 1 MiB and the limit below 64 KiB, so the copy can write at most a
        // sixteenth of it before it fails. Both files are written before the limit is in force,
        // since it would stop the larger one too.
        const QByteArray download(1024 * 1024, 'x');
        QVERIFY(writeFile(path(QStringLiteral("cache")), download));
        QVERIFY(writeFile(path(QStringLiteral("rapport.pdf")), "la version de l'utilisateur"));
        harness.backend().willAnswer(QStringLiteral("download"), fileUrl(QStringLiteral("cache")));
        harness.desktop.destination = path(QStringLiteral("rapport.pdf"));

        {
            // The limit applies to the whole process, including a test log written to a file, so
            // it lives only in this block. isActive() is checked because without the limit the
            // copy would succeed and the test would no longer cover a failure.
            const FileSizeLimit limit(64 * 1024);
            QVERIFY(limit.isActive());
            settle(previewer->save(attachment(QStringLiteral("3"), QStringLiteral("rapport.pdf")))).result();
        }

        // The old content has to be there in full. Writing straight into the destination would
        // have truncated it on opening, long before the error came.
        QCOMPARE(readFile(path(QStringLiteral("rapport.pdf"))), QByteArray("la version de l'utilisateur"));
        // Nothing half-written is left beside it.
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("cache"), QStringLiteral("rapport.pdf")}));
        QCOMPARE(harness.store->toasts().size(), 1);
        QVERIFY(harness.store->toasts()[0].isError);
        QCOMPARE(harness.store->toasts()[0].symbol, QStringLiteral("exclamationmark.triangle.fill"));
        QVERIFY(!harness.store->toasts()[0].message.isEmpty());
    }

    // The issue detail closes while a download runs: the download's end finds no previewer and changes
    // nothing.
    void previewerGoneBeforeTheDownloadEnds_isLeftAlone()
    {
        PreviewerHarness harness;
        auto previewer = harness.makePreviewer();
        QCoro::Task<> running = previewer->preview(attachment(QStringLiteral("1"), QStringLiteral("a.txt")));
        QCoro::Task<> opening = previewer->open(attachment(QStringLiteral("2"), QStringLiteral("b.txt")));
        // Both tasks are suspended on their downloads when the previewer is destroyed. When they
        // resume they may not touch its members, so they have to notice that it is gone before
        // doing anything with the answer.
        previewer.reset();

        for (const int call : harness.backend().held(QStringLiteral("download")))
            harness.backend().answer(call, fileUrl(QStringLiteral("a.txt")));
        // The tasks outlive the previewer and still have to end normally. Settling them runs what
        // follows the download, without which the empty list below would prove nothing.
        settle(std::move(running)).result();
        settle(std::move(opening)).result();

        QVERIFY(harness.desktop.opened.isEmpty());
    }
};

QTEST_MAIN(AttachmentPreviewerTest)
#include "tst_attachmentpreviewer.moc"
