#include "services/update/Updater.h"
#include "support/FixtureBundle.h"
#include "support/ReleaseServer.h"
#include "support/Settled.h"
#include "support/TestSigner.h"
#include "support/UpdaterFixture.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

// A release of 100 MiB, checked and downloaded while a timer measures how long the main thread goes without
// turning its event loop: the archive is written and hashed off the main thread, a piece at a time.
class LargeDownloadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void check_ofALargeRelease_neverHoldsTheInterface();
};

namespace {

constexpr qint64 payloadMiB = 100;

// How long the calling thread has waited on a run queue for a core, in nanoseconds (the kernel's schedstat).
qint64 mainThreadRunQueueNs()
{
    QFile stat(u"/proc/thread-self/schedstat"_qs);
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    return stat.readAll().split(' ').value(1).toLongLong();
}

// Peak resident memory of this process so far, in KiB.
qint64 peakResidentKiB()
{
    QFile status(u"/proc/self/status"_qs);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

void LargeDownloadTest::check_ofALargeRelease_neverHoldsTheInterface()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString source = folder.filePath(u"source"_qs);
    QVERIFY(FixtureBundle::write(source + u"/Kestrelux.app"_qs, u"2.0"_qs, u"20"_qs));
    {
        QFile payload(source + u"/Kestrelux.app/payload.bin"_qs);
        QVERIFY(payload.open(QIODevice::WriteOnly));
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        for (qint64 i = 0; i < payloadMiB; ++i)
            QCOMPARE(payload.write(block), block.size());
    }
    const QString archive = folder.filePath(u"Kestrelux-2.0.zip"_qs);
    QProcess zip;
    zip.setWorkingDirectory(source);
    zip.start(u"zip"_qs, {u"-q"_qs, u"-0"_qs, u"-r"_qs, u"-y"_qs, u"-X"_qs, archive, u"Kestrelux.app"_qs});
    QVERIFY(zip.waitForFinished(60000));
    QCOMPARE(zip.exitCode(), 0);
    QVERIFY(QDir(source).removeRecursively());
    QFile archiveFile(archive);
    QVERIFY(archiveFile.open(QIODevice::ReadOnly));
    QVERIFY(archiveFile.size() > payloadMiB * 1024 * 1024);
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    QVERIFY(sha256.addData(&archiveFile));
    archiveFile.close();

    TestSigner signer;
    ReleaseInfo release;
    release.version = u"2.0"_qs;
    release.build = u"20"_qs;
    release.url = u"Kestrelux-2.0.zip"_qs;
    release.sha256 = QString::fromLatin1(sha256.result().toHex());

    // The server runs on a thread of its own, so that only the updater's work counts on the main thread.
    QThread serverThread;
    QObject serverContext;
    serverContext.moveToThread(&serverThread);
    serverThread.start();
    std::unique_ptr<ReleaseServer> server;
    QUrl feed;
    QMetaObject::invokeMethod(
        &serverContext,
        [&] {
            server = std::make_unique<ReleaseServer>();
            if (!server->start())
                return;
            server->enqueue(u"latest.json"_qs, ScriptedReply::json(200, release.toJson()));
            server->serveFile(u"Kestrelux-2.0.zip"_qs, archive);
            server->enqueue(
                u"Kestrelux-2.0.zip.minisig"_qs,
                ScriptedReply::bytes(200, signer.signFile(archive, "kestrelux build=20"), "text/plain"));
            feed = server->url(u"latest.json"_qs);
        },
        Qt::BlockingQueuedConnection);
    QVERIFY(!feed.isEmpty());

    UpdaterConfiguration setup = updaterTestConfiguration(folder.path());
    setup.bundledFeed = feed.toString();
    setup.publicKey = signer.publicKey();
    Updater updater(std::move(setup));

    // The first request of the process, and the first secure one, load Qt's network and TLS plugins once for
    // the application's life; the application has long done both (it talks to its tracker over TLS) when it
    // looks for updates.
    {
        QVERIFY(QSslSocket::supportsSsl());
        QNetworkAccessManager warmUp;
        QNetworkReply *reply = warmUp.get(QNetworkRequest(feed.resolved(QUrl(u"nothing"_qs))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        delete reply;
    }

    // A timer of the main thread ticks every 5 ms; between two ticks the thread was held by its own work, or
    // waited for a core of this shared machine. The kernel counts the second (schedstat's run queue time), so
    // the stall that the program causes is the gap less that wait.
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 lastWaitNs = mainThreadRunQueueNs();
    qint64 longestGap = 0;
    qint64 longestStall = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 waitNs = mainThreadRunQueueNs();
        longestGap = std::max(longestGap, now - lastTick);
        longestStall = std::max(longestStall, now - lastTick - (waitNs - lastWaitNs) / 1000000);
        lastTick = now;
        lastWaitNs = waitNs;
    });
    const qint64 residentBefore = peakResidentKiB();
    clock.start();
    ticker.start();
    Settled<void> checked = settle(updater.check(true), 300000);
    ticker.stop();
    const qint64 residentGrowth = peakResidentKiB() - residentBefore;

    QMetaObject::invokeMethod(
        &serverContext, [&] { server.reset(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();

    std::move(checked).result();
    QCOMPARE(updater.state(), UpdaterState::ready(release));
    qInfo("check and download of %lld MiB: %lld ms; main thread: longest stall %lld ms, longest gap between "
          "ticks "
          "%lld ms with the wait for a core; peak memory grew by %lld KiB",
          payloadMiB, clock.elapsed(), longestStall, longestGap, residentGrowth);
#if !defined(KESTRELUX_SANITIZED)
    QVERIFY2(longestStall < 50, qPrintable(QString::number(longestStall)));
    // The sanitizer keeps freed memory aside for a while, so only a plain build measures what is held.
    QVERIFY2(residentGrowth < 64 * 1024, qPrintable(QString::number(residentGrowth)));
#else
    // Unoptimised and instrumented, every step on the main thread takes several times as long; hashing or
    // reading the archive there would still hold it for seconds.
    QVERIFY2(longestStall < 250, qPrintable(QString::number(longestStall)));
#endif
}

QTEST_GUILESS_MAIN(LargeDownloadTest)
#include "tst_largedownload.moc"
