#include "platform/PlatformError.h"
#include "services/jira/JiraClient.h"
#include "support/LoopWatch.h"
#include "support/Settled.h"
#include "support/UploadSite.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// A file of a hundred and more MiB attached to an issue of a tracker that runs in a process of its own, while
// a timer measures how long the window's thread goes without turning its event loop: the file is read and
// sent from where it lies, a piece at a time off that thread, so neither the loop nor the memory follows its
// size.
class LargeUploadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aLargeFile_isSentWhole_neverHoldingTheWindowOrTheMemory();
    void aFileCopiedOverWhileSent_attachesNothing_data();
    void aFileCopiedOverWhileSent_attachesNothing();
};

namespace {

#if defined(KESTRELUX_SANITIZED)
// Instrumented, every step is several times as slow.
constexpr qint64 fileMiB = 48;
#else
constexpr qint64 fileMiB = 160;
#endif

// Writes a file of that many MiB of random bytes.
bool writeRandom(const QString &path, qint64 mib)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (qint64 i = 0; i < mib; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

// The bytes this process has read so far, from files and sockets, in all its threads.
qint64 bytesRead()
{
    QFile io(u"/proc/self/io"_qs);
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace

void LargeUploadTest::aLargeFile_isSentWhole_neverHoldingTheWindowOrTheMemory()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"enregistrement.bin"_qs);
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (qint64 i = 0; i < fileMiB; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()),
                                                  block.size() / 4);
            sha256.addData(block);
            QCOMPARE(file.write(block), block.size());
        }
    }

    UploadSite tracker(QStringLiteral(KX_UPLOAD_SITE));
    QVERIFY(tracker.isListening());
    JiraClient client(JiraCredentials{tracker.site(), u"anne@acme.fr"_qs, u"jeton"_qs});

    // The first request of the process loads Qt's network plugins once for the application's life, which has
    // long done so when the user attaches a file.
    {
        QNetworkAccessManager warmUp;
        QNetworkReply *reply = warmUp.get(QNetworkRequest(tracker.site().resolved(QUrl(u"nothing"_qs))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        delete reply;
    }

    LoopWatch watch;
    const qint64 residentBefore = LoopWatch::peakResidentKiB();
    watch.start();
    Settled<QList<Attachment>> sent =
        settle(client.uploadAttachments(u"P0-1"_qs, {QUrl::fromLocalFile(path)}), 300000);
    watch.stop();
    const qint64 residentGrowth = LoopWatch::peakResidentKiB() - residentBefore;

    const QList<Attachment> attachments = std::move(sent).result();
    QCOMPARE(attachments.size(), 1);
    QCOMPARE(attachments.first().size, fileMiB * 1024 * 1024);
    // One request, of the whole file and its frames, whose one part holds the file's exact bytes.
    const QList<QByteArray> upload = tracker.nextUpload(120000).split(' ');
    QCOMPARE(upload.size(), 2);
    QVERIFY2(upload.first().toLongLong() > fileMiB * 1024 * 1024, upload.first().constData());
    QVERIFY2(upload.first().toLongLong() < fileMiB * 1024 * 1024 + 1024, upload.first().constData());
    QCOMPARE(upload.at(1), sha256.result().toHex());
    QCOMPARE(tracker.rest(), QByteArray());

    qInfo("upload of %lld MiB: %lld ms; window's thread: longest stall %lld ms (ended at %lld ms), most work "
          "between two turns %lld ms (%d over 50 ms); peak memory grew by %lld KiB",
          fileMiB, watch.elapsed(), watch.longestStall(), watch.longestStallEnded(), watch.longestWork(),
          watch.turnsWorkedOverBound(), residentGrowth);
#if !defined(KESTRELUX_SANITIZED)
    // The file read or sent on the window's thread would hold it at every piece, or for seconds at once; a
    // virtual machine's host taking the core away once in a while counts as work too, and is let pass once.
    QVERIFY2(watch.turnsWorkedOverBound() <= 1, qPrintable(QString::number(watch.turnsWorkedOverBound())));
    QVERIFY2(watch.longestWork() < 250, qPrintable(QString::number(watch.longestWork())));
    // Beside other builds and tests, the toolkit's own threads may hold a lock the window's thread waits for
    // while they wait for a core: such waits, not the program's work, make up the rest of a turn's length.
    QVERIFY2(watch.longestStall() < 250, qPrintable(QString::number(watch.longestStall())));
    // The sanitizer keeps freed memory aside for a while, so only a plain build measures what is held.
    QVERIFY2(residentGrowth < 32 * 1024, qPrintable(QString::number(residentGrowth)));
#else
    // Unoptimised and instrumented, every step on the window's thread takes several times as long; reading
    // the file there would still hold it for seconds.
    QVERIFY2(watch.longestWork() < 250, qPrintable(QString::number(watch.longestWork())));
#endif
}

// A file saved again under the same name while it is being sent, as a re-export does: nothing is attached,
// neither version nor a mix of both, and the error names the file and the issue.
void LargeUploadTest::aFileCopiedOverWhileSent_attachesNothing_data()
{
    QTest::addColumn<qint64>("newMiB");
    QTest::newRow("by one of the same size") << qint64(48);
    QTest::newRow("by a larger one") << qint64(64);
}

void LargeUploadTest::aFileCopiedOverWhileSent_attachesNothing()
{
    QFETCH(qint64, newMiB);
    constexpr qint64 sentMiB = 48;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"mut2.bin"_qs);
    const QString newer = folder.filePath(u"mut2-nouveau.bin"_qs);
    QVERIFY(writeRandom(path, sentMiB));
    QVERIFY(writeRandom(newer, newMiB));
    // Saved a while ago, as a file chosen to be sent is: the copy over it is a change of modification time
    // however coarse the file system's clock.
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    }

    UploadSite tracker(QStringLiteral(KX_UPLOAD_SITE));
    QVERIFY(tracker.isListening());
    JiraClient client(JiraCredentials{tracker.site(), u"anne@acme.fr"_qs, u"jeton"_qs});

    // The file is read through once before it is sent: once this process has read it and 8 MiB more, the
    // sending is under way, with most of the file still to go.
    const qint64 readBefore = bytesRead();
    QVERIFY(readBefore >= 0);
    bool copied = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        if (bytesRead() - readBefore < (sentMiB + 8) * 1024 * 1024)
            return;
        watch.stop();
        // As `cp` does over an existing file: the same file, truncated and written anew.
        copied = QProcess::execute(u"cp"_qs, {newer, path}) == 0;
    });
    watch.start(2);
    Settled<QList<Attachment>> sent =
        settle(client.uploadAttachments(u"P0-1"_qs, {QUrl::fromLocalFile(path)}), 120000);
    watch.stop();

    QVERIFY(copied);
    QCOMPARE(QFileInfo(path).size(), newMiB * 1024 * 1024);
    const std::optional<PlatformError> error = sent.failure<PlatformError>();
    QVERIFY(error);
    QCOMPARE(error->localizedDescription(),
             u"« mut2.bin » a changé pendant l'envoi vers P0-1 : rien n'a été joint."_qs);
    // The tracker received no whole body, so attached nothing.
    QCOMPARE(tracker.nextUpload(2000), QByteArray());
}

QTEST_GUILESS_MAIN(LargeUploadTest)
#include "tst_largeupload.moc"
