#include "services/AttachmentCache.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

// A file name as a hostile or broken tracker may send it: far longer than any file system accepts, made of
// characters of every UTF-8 length, with an extension to keep.
QString longName(qsizetype bytes)
{
    const QString piece = u"aé€😀"_qs;
    // One piece is 1 + 2 + 3 + 4 bytes in UTF-8.
    return piece.repeated(bytes / 10) + u".png"_qs;
}

// Shortening costs one pass over the name, so a name of several megabytes costs milliseconds, not
// minutes, each time its attachment is opened.
void BM_fileName_shortensALongName(benchmark::State &state)
{
    const QString name = longName(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(AttachmentCache::fileName(name));
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_fileName_shortensALongName)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 4 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
