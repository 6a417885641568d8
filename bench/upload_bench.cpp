#include "platform/Failure.h"
#include "services/jira/JiraClient.h"
#include "support/LoopWatch.h"
#include "support/Settled.h"
#include "support/UploadSite.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The figure of a large attachment: a file of 250 MiB sent to an issue of a tracker that runs in a process of
// its own, with the longest turn of the window's event loop meanwhile (less the time its thread waited for a
// core), the most the window's thread worked between two turns, the whole time the upload took and how far
// the peak memory rose.

namespace {

constexpr qint64 fileMiB = 250;

QString told(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Failure &failure) {
        return failure.localizedDescription();
    } catch (...) {
    }
    return QStringLiteral("upload failed");
}

void uploadOf250MiB(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("enregistrement.bin"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("no file");
            return;
        }
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (qint64 i = 0; i < fileMiB; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()),
                                                  block.size() / 4);
            file.write(block);
        }
    }
    UploadSite tracker(QStringLiteral(KX_UPLOAD_SITE));
    if (!tracker.isListening()) {
        state.SkipWithError("no tracker");
        return;
    }
    // The tests' tracker reads a body this large far slower than a real one, and answers long after its end.
    JiraClient::Timeouts timeouts;
    timeouts.idle = std::chrono::minutes(5);
    timeouts.transfer = std::chrono::minutes(10);
    JiraClient client(
        JiraCredentials{tracker.site(), QStringLiteral("anne@acme.fr"), QStringLiteral("jeton")}, timeouts);
    for (auto _ : state) {
        LoopWatch watch;
        const qint64 before = LoopWatch::peakResidentKiB();
        watch.start();
        const Settled<QList<Attachment>> sent =
            settle(client.uploadAttachments(QStringLiteral("P0-1"), {QUrl::fromLocalFile(path)}), 600'000);
        watch.stop();
        if (!sent.value) {
            state.SkipWithError(qPrintable(told(sent.error)));
            return;
        }
        if (tracker.nextUpload(120'000).isEmpty()) {
            state.SkipWithError("the tracker received nothing");
            return;
        }
        state.counters["uploadMs"] = double(watch.elapsed());
        state.counters["longestStallMs"] = double(watch.longestStall());
        state.counters["longestWorkMs"] = double(watch.longestWork());
        state.counters["peakRiseMiB"] =
            double(std::max<qint64>(0, LoopWatch::peakResidentKiB() - before)) / 1024;
    }
}

} // namespace

BENCHMARK(uploadOf250MiB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
