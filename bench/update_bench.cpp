#include "services/update/Updater.h"
#include "support/FixtureBundle.h"
#include "support/ReleaseServer.h"
#include "support/TestSigner.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

// Two figures of the updater. First, the longest turn of the window's event loop while the updater takes a
// release of an application of 150,000 files from its feed to the new copy running, with an installed copy of
// as many: the check that downloads, unpacks and walks the content; a second check that replaces that
// download; the installation up to the application's end (the walks for obstacles and room, the staged copy);
// then the new copy's launch, which removes what the update left. The feed is a local file, so that only the
// updater's work counts. Second, what a download past its bound costs before it is refused
// (downloadPastItsBound).

namespace {

constexpr int fileCount = 150000;

// How long the calling thread has waited on a run queue for a core, in nanoseconds (the kernel's schedstat).
qint64 runQueueNs()
{
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    return stat.readAll().split(' ').value(1).toLongLong();
}

// An application folder of that many small files, in folders of a thousand.
bool writeLargeBundle(const QString &folder, const QString &version, const QString &build)
{
    if (!FixtureBundle::write(folder, version, build))
        return false;
    for (int i = 0; i < fileCount; ++i) {
        const QString subfolder = folder + QStringLiteral("/share/d%1").arg(i / 1000);
        if (i % 1000 == 0 && !QDir().mkpath(subfolder))
            return false;
        QFile file(subfolder + QStringLiteral("/f%1").arg(i));
        if (!file.open(QIODevice::WriteOnly) || file.write("k") != 1)
            return false;
    }
    return true;
}

bool runTool(const QString &program, const QStringList &arguments, const QString &folder)
{
    QProcess tool;
    tool.setWorkingDirectory(folder);
    tool.start(program, arguments);
    return tool.waitForFinished(-1) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Runs the event loop until the task ends, noting the longest time between two turns of a 5 ms timer, and
// the same less the time the thread waited for a core of this shared machine meanwhile: the stall the
// program causes.
class LoopWatch
{
public:
    LoopWatch()
    {
        m_ticker.setInterval(5);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            const qint64 waited = runQueueNs();
            m_longest = std::max(m_longest, now - m_last);
            m_longestOfRun = std::max(m_longestOfRun, now - m_last);
            m_longestStall = std::max(m_longestStall, now - m_last - (waited - m_lastWaited) / 1000000);
            m_last = now;
            m_lastWaited = waited;
        });
    }

    void run(QCoro::Task<> task)
    {
        QEventLoop loop;
        bool done = false;
        auto finished = [](QCoro::Task<> running, bool &flag, QEventLoop &waiting) -> QCoro::Task<> {
            co_await running;
            flag = true;
            waiting.quit();
        }(std::move(task), done, loop);
        watch([&] {
            if (!done)
                loop.exec();
        });
    }

    // Turns the loop until the condition holds.
    void runUntil(const std::function<bool()> &condition)
    {
        watch([&] {
            while (!condition())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        });
    }

    qint64 longest() const { return m_longest; }
    qint64 longestStall() const { return m_longestStall; }
    // The longest turn of the last run alone, to tell which step stalls.
    qint64 longestOfLastRun() const { return m_longestOfRun; }

private:
    void watch(const std::function<void()> &loop)
    {
        m_clock.start();
        m_last = 0;
        m_longestOfRun = 0;
        m_lastWaited = runQueueNs();
        m_ticker.start();
        loop();
        m_ticker.stop();
    }

    QTimer m_ticker;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_longestOfRun = 0;
    qint64 m_lastWaited = 0;
    qint64 m_longestStall = 0;
};

void updateOf150000Files(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        const QString source = folder.filePath(QStringLiteral("source"));
        const QString parent = folder.filePath(QStringLiteral("programmes"));
        const QString installed = parent + QStringLiteral("/Kestrelux.app");
        const QString site = folder.filePath(QStringLiteral("site"));
        if (!writeLargeBundle(source + QStringLiteral("/Kestrelux.app"), QStringLiteral("2.0"),
                              QStringLiteral("20")) ||
            !writeLargeBundle(installed, QStringLiteral("1.0"), QStringLiteral("10")) ||
            !QDir().mkpath(site) ||
            !runTool(QStringLiteral("zip"),
                     {QStringLiteral("-q"), QStringLiteral("-0"), QStringLiteral("-r"), QStringLiteral("-y"),
                      site + QStringLiteral("/Kestrelux-2.0.zip"), QStringLiteral("Kestrelux.app")},
                     source)) {
            state.SkipWithError("the release could not be made");
            return;
        }
        const QString archive = site + QStringLiteral("/Kestrelux-2.0.zip");
        QFile archiveFile(archive);
        QCryptographicHash sha256(QCryptographicHash::Sha256);
        if (!archiveFile.open(QIODevice::ReadOnly) || !sha256.addData(&archiveFile)) {
            state.SkipWithError("the archive could not be read");
            return;
        }
        TestSigner signer;
        QFile signature(archive + QStringLiteral(".minisig"));
        QFile feed(site + QStringLiteral("/latest.json"));
        ReleaseInfo release;
        release.version = QStringLiteral("2.0");
        release.build = QStringLiteral("20");
        release.url = QStringLiteral("Kestrelux-2.0.zip");
        release.sha256 = QString::fromLatin1(sha256.result().toHex());
        release.size = archiveFile.size();
        if (!signature.open(QIODevice::WriteOnly) ||
            signature.write(signer.signFile(archive, "kestrelux build=20")) < 0 ||
            !feed.open(QIODevice::WriteOnly) || feed.write(QJsonDocument(release.toJson()).toJson()) < 0) {
            state.SkipWithError("the release could not be published");
            return;
        }
        signature.close();
        feed.close();

        const auto configuration = [&](const QString &build) {
            UpdaterConfiguration setup;
            setup.version = build == QStringLiteral("10") ? QStringLiteral("1.0") : QStringLiteral("2.0");
            setup.build = build;
            setup.bundledFeed = QUrl::fromLocalFile(feed.fileName()).toString();
            setup.bundlePath = installed;
            setup.publicKey = signer.publicKey();
            setup.workRoot = folder.filePath(QStringLiteral("work"));
            setup.exchangeTool =
                QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/kestrelux-exchange");
            setup.settings = UserDefaults(folder.filePath(QStringLiteral("settings.ini")));
            setup.network = std::make_shared<QNetworkAccessManager>();
            setup.clock = [] { return QDateTime::currentDateTimeUtc(); };
            setup.quit = [] {};
            setup.holdUntilExit = [](const QString &) {};
            setup.launchDelay = std::chrono::hours(1);
            return setup;
        };
        Updater running(configuration(QStringLiteral("10")));
        LoopWatch watch;
        state.ResumeTiming();

        std::map<std::string, qint64> phases;
        watch.run(running.check(true));
        phases["checkMs"] = watch.longestOfLastRun();
        // Again: the first download's folder is replaced.
        watch.run(running.check(true));
        phases["recheckMs"] = watch.longestOfLastRun();
        if (!running.state().is<UpdaterState::Ready>()) {
            state.SkipWithError("the release was not made ready");
            return;
        }
        watch.run(running.installAndRelaunch());
        phases["installMs"] = watch.longestOfLastRun();
        if (!running.state().is<UpdaterState::Installing>()) {
            state.SkipWithError("the installation was refused");
            return;
        }
        // The installer swaps the copies and starts the new one, as this process has nothing to wait for.
        watch.runUntil([&] { return FixtureBundle::launched(parent) == QStringLiteral("20"); });
        phases["swapMs"] = watch.longestOfLastRun();
        Updater relaunched(configuration(QStringLiteral("20")));
        relaunched.start();
        const QString work = folder.filePath(QStringLiteral("work"));
        watch.runUntil([&] {
            return QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) ==
                       QStringList{QStringLiteral("install.lock")} &&
                   QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size() == 2;
        });

        phases["newCopysStartMs"] = watch.longestOfLastRun();

        state.PauseTiming();
        for (const auto &[phase, longest] : phases)
            state.counters[phase] = double(longest);
        state.counters["longestTurnMs"] = double(watch.longest());
        state.counters["longestStallMs"] = double(watch.longestStall());
        state.ResumeTiming();
    }
}
BENCHMARK(updateOf150000Files)->Iterations(1)->Unit(benchmark::kMillisecond);

// The process's peak resident memory in KiB since the last reset.
qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Starts the peak resident memory over from what is resident now.
void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A feed that announces 2,000,000 bytes and a server that sends the archive without end, with a length of
// 4 GiB announced (argument 1) or none (argument 0): how long the download takes to be refused, how much the
// server handed to the connection meanwhile, and how far the process's resident memory rose.
void downloadPastItsBound(benchmark::State &state)
{
    const bool announced = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        ReleaseServer server;
        if (!server.start()) {
            state.SkipWithError("no port for the release server");
            return;
        }
        ScriptedReply endless = ScriptedReply::endless(
            QByteArray(64 * 1024, 'z'), announced ? std::optional(qint64(4) << 30) : std::nullopt);
        endless.endlessWritten = std::make_shared<qint64>(0);
        server.enqueue(QStringLiteral("Kestrelux-2.0.zip"), endless);
        UpdaterConfiguration setup;
        setup.version = QStringLiteral("1.0");
        setup.build = QStringLiteral("10");
        setup.bundledFeed = server.url(QStringLiteral("latest.json")).toString();
        setup.publicKey = TestSigner().publicKey();
        setup.workRoot = folder.filePath(QStringLiteral("work"));
        setup.settings = UserDefaults(folder.filePath(QStringLiteral("settings.ini")));
        setup.network = std::make_shared<QNetworkAccessManager>();
        setup.clock = [] { return QDateTime::currentDateTimeUtc(); };
        setup.quit = [] {};
        setup.launchDelay = std::chrono::hours(1);
        Updater updater(std::move(setup));
        ReleaseInfo release;
        release.version = QStringLiteral("2.0");
        release.build = QStringLiteral("20");
        release.url = QStringLiteral("Kestrelux-2.0.zip");
        release.sha256 = QString(64, u'0');
        release.size = 2'000'000;
        LoopWatch watch;
        const qint64 before = peakResidentKiB();
        resetPeakResident();
        QElapsedTimer clock;
        clock.start();
        state.ResumeTiming();

        watch.run(updater.download(release));

        state.PauseTiming();
        state.counters["refusedAfterMs"] = double(clock.elapsed());
        state.counters["sentMiB"] = double(*endless.endlessWritten) / (1024 * 1024);
        state.counters["peakRiseMiB"] = double(std::max<qint64>(0, peakResidentKiB() - before)) / 1024;
        state.counters["longestTurnMs"] = double(watch.longest());
        if (!updater.state().is<UpdaterState::Failed>())
            state.SkipWithError("the download was not refused");
        state.ResumeTiming();
    }
}
BENCHMARK(downloadPastItsBound)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
