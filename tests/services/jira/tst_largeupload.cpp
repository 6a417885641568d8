#include "services/jira/JiraClient.h"
#include "support/LoopWatch.h"
#include "support/Settled.h"
#include "support/UploadSite.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTemporaryDir>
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
};

namespace {

#if defined(KESTRELUX_SANITIZED)
// Instrumented, every step is several times as slow.
constexpr qint64 fileMiB = 48;
#else
constexpr qint64 fileMiB = 160;
#endif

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

QTEST_GUILESS_MAIN(LargeUploadTest)
#include "tst_largeupload.moc"
