/*
 * Times the conversions between Markdown text, ADFNode trees and JSON text on generated inputs of
 * about 20 KB and 1 MB. The input texts are built once on first use and kept for the life of the
 * process, so benchmarks that share a text measure the same bytes. A small BM_ function pairs one
 * input with one helper; the helper prepares its source and byte count before the state loop,
 * times the conversion inside it, and reports throughput afterwards. Registration at the bottom
 * sets the display unit and, for two inputs, a fixed iteration count.
 */
#include "services/adf/ADFMarkdown.h"
#include "services/adf/ADFMarkdownDocument.h"

#include <benchmark/benchmark.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <sys/resource.h>

namespace {

// One section of a typical issue description: context, steps, a checklist, a log excerpt, a
// quoted reply and references, with the inline formatting people really use.
QString section(int n)
{
    // A single arg() call fills every %1 in the template, so the heading, links and log lines of a
    // section share one number. A digit written straight after %1 would be read as part of the
    // marker: %10 is marker ten, not %1 followed by 0.
    const QString i = QString::number(n);
    return QStringLiteral("## Contexte %1\n"
                          "\n"
                          "Depuis la version **4.%1**, l’export des *rapports mensuels* échoue pour les "
                          "comptes qui ont plus de `500` projets. Voir [le ticket "
                          "parent](https://exemple.atlassian.net/browse/OPS-%1) "
                          "et la discussion sur ~~Slack~~ le canal #support.\n"
                          "Le problème touche surtout les clients **_entreprise_** (environ 12 % du parc).\n"
                          "\n"
                          "### Étapes pour reproduire\n"
                          "\n"
                          "1. Se connecter avec un compte administrateur\n"
                          "2. Ouvrir *Rapports* › *Exports*\n"
                          "   - choisir le format `CSV`\n"
                          "   - cocher « inclure les archives »\n"
                          "3. Lancer l’export et attendre la fin du traitement\n"
                          "\n"
                          "- [x] Reproduit sur la pré-production\n"
                          "- [ ] Reproduit en production\n"
                          "- [ ] Correctif validé par @Ana Lima\n"
                          "\n"
                          "```log\n"
                          "2025-03-20T10:1%1:02Z ERROR export.worker Timeout after 30000 ms (job=%1)\n"
                          "2025-03-20T10:1%1:03Z WARN  export.queue retry 3/3 for tenant acme-%1\n"
                          "```\n"
                          "\n"
                          "> Côté base, la requête prend 45 s sur le plus gros client.\n"
                          "> - index manquant sur `reports.tenant_id`\n"
                          "> - pagination absente\n"
                          "\n"
                          "---\n"
                          "\n"
                          "Références : <https://exemple.atlassian.net/wiki/spaces/OPS/pages/%1> et "
                          "[la procédure](https://exemple.atlassian.net/wiki/x/%1).\n"
                          "\n")
        .arg(i);
}

// Appends numbered sections until the text reaches at least the requested UTF-8 size, so the
// result overshoots by less than one section. A size of zero or less gives an empty text.
QString descriptionOfSize(qsizetype bytes)
{
    QString text;
    // The size is taken in UTF-8 because size() on a QString counts UTF-16 units, and the accented
    // letters here take two bytes each. Encoding the whole text again on each round is quadratic
    // work, which the callers pay once by keeping the result in a static.
    for (int n = 1; text.toUtf8().size() < bytes; ++n)
        text += section(n);
    return text;
}

const QString &description20k()
{
    static const QString text = descriptionOfSize(20 * 1024);
    return text;
}

const QString &description1m()
{
    static const QString text = descriptionOfSize(1024 * 1024);
    return text;
}

// One long line of prose that mixes emphasis and links, as a paste from a chat can be.
const QString &proseLine1m()
{
    // The piece is 11 ASCII characters, so 1048576 / 11 gives 95325 copies and 1048575 bytes.
    // Change the divisor along with the piece.
    static const QString text = QStringLiteral("*a* [l](u) ").repeated(1024 * 1024 / 11);
    return text;
}

// Many short lines: one paragraph of a million inline nodes.
const QString &shortLines1m()
{
    // Two bytes a line make 524288 lines and exactly 1 MiB, with no blank line to split the
    // paragraph.
    static const QString text = QStringLiteral("x\n").repeated(1024 * 1024 / 2);
    return text;
}

// The process's peak resident size so far, in megabytes. Run one benchmark alone
// (--benchmark_filter) to read the peak of that conversion.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, hence the single division by 1024. The figure is a
    // high-water mark that doesn't fall when memory is freed, so a later benchmark in the same
    // process reports at least the peak of the earlier ones.
    return double(usage.ru_maxrss) / 1024.0;
}

void markdownToDocument(benchmark::State &state, const QString &markdown)
{
    // Throughput counts the UTF-8 bytes of the Markdown read, measured once ahead of the timed
    // loop.
    const auto bytes = int64_t(markdown.toUtf8().size());
    for (auto _ : state) {
        // The tree is local to the iteration, so the time includes destroying it as well as
        // parsing.
        ADFNode document = ADFMarkdown::document(markdown);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["peak_MB"] = peakMegabytes();
}

// The same JSON text through Qt's JSON objects, for comparison with the direct writer.
QByteArray jsonTextThroughQtObjects(const ADFNode &document)
{
    // The time covers building the whole QJsonObject tree and then serialising it. Compact leaves
    // out indentation, which would otherwise add work and bytes to this side of the comparison.
    return QJsonDocument(document.toJson().toObject()).toJson(QJsonDocument::Compact);
}

QByteArray jsonTextOf(const ADFNode &document)
{
    return document.toJsonText();
}

// The writer is a template argument, so both ways of producing JSON run through the same loop and
// counters.
template<QByteArray (*write)(const ADFNode &)>
void documentToJson(benchmark::State &state, const QString &markdown)
{
    const ADFNode document = ADFMarkdown::document(markdown);
    // One untimed write gives the size of this writer's own output; throughput here means JSON
    // bytes produced, not Markdown bytes read.
    const auto bytes = int64_t(write(document).size());
    for (auto _ : state) {
        QByteArray json = write(document);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["peak_MB"] = peakMegabytes();
}

void jsonToMarkdown(benchmark::State &state, const QString &markdown)
{
    const QByteArray json = jsonTextOf(ADFMarkdown::document(markdown));
    for (auto _ : state) {
        // Qt's parsing of the text is timed together with building the ADFNode and writing the
        // Markdown, so this is the full path from JSON bytes. Throughput is counted in those JSON
        // bytes.
        const ADFNode document = ADFNode::fromJson(QJsonDocument::fromJson(json).object());
        QString written = ADFMarkdown::markdown(document);
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(json.size()));
    state.counters["peak_MB"] = peakMegabytes();
}

void documentToMarkdown(benchmark::State &state, const QString &markdown)
{
    const ADFNode document = ADFMarkdown::document(markdown);
    // Counts the Markdown written rather than the input, since the writer may spell the same
    // document differently.
    const auto bytes = int64_t(ADFMarkdown::markdown(document).toUtf8().size());
    for (auto _ : state) {
        QString written = ADFMarkdown::markdown(document);
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_MarkdownToDocument20KB(benchmark::State &state)
{
    markdownToDocument(state, description20k());
}

void BM_DocumentToMarkdown20KB(benchmark::State &state)
{
    documentToMarkdown(state, description20k());
}

void BM_MarkdownToDocument1MB(benchmark::State &state)
{
    markdownToDocument(state, description1m());
}

void BM_DocumentToMarkdown1MB(benchmark::State &state)
{
    documentToMarkdown(state, description1m());
}

void BM_MarkdownToDocumentProseLine1MB(benchmark::State &state)
{
    markdownToDocument(state, proseLine1m());
}

void BM_MarkdownToDocumentShortLines1MB(benchmark::State &state)
{
    markdownToDocument(state, shortLines1m());
}

void BM_DocumentToMarkdownShortLines1MB(benchmark::State &state)
{
    documentToMarkdown(state, shortLines1m());
}

void BM_DocumentToMarkdownProseLine1MB(benchmark::State &state)
{
    documentToMarkdown(state, proseLine1m());
}

void BM_DocumentToJsonProseLine1MB(benchmark::State &state)
{
    documentToJson<jsonTextOf>(state, proseLine1m());
}

void BM_DocumentToJson20KB(benchmark::State &state)
{
    documentToJson<jsonTextOf>(state, description20k());
}

void BM_DocumentToJson1MB(benchmark::State &state)
{
    documentToJson<jsonTextOf>(state, description1m());
}

void BM_DocumentToJsonShortLines1MB(benchmark::State &state)
{
    documentToJson<jsonTextOf>(state, shortLines1m());
}

void BM_DocumentToJsonThroughQtObjectsShortLines1MB(benchmark::State &state)
{
    // Takes the same input as BM_DocumentToJsonShortLines1MB, so the two results can be compared
    // directly.
    documentToJson<jsonTextThroughQtObjects>(state, shortLines1m());
}

void BM_JsonToMarkdown20KB(benchmark::State &state)
{
    jsonToMarkdown(state, description20k());
}

void BM_JsonToMarkdown1MB(benchmark::State &state)
{
    jsonToMarkdown(state, description1m());
}

void BM_JsonToMarkdownProseLine1MB(benchmark::State &state)
{
    jsonToMarkdown(state, proseLine1m());
}

void BM_JsonToMarkdownShortLines1MB(benchmark::State &state)
{
    jsonToMarkdown(state, shortLines1m());
}

} // namespace

BENCHMARK(BM_MarkdownToDocument20KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DocumentToMarkdown20KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarkdownToDocument1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentToMarkdown1MB)->Unit(benchmark::kMillisecond);
// Iterations(1) replaces the library's own choice of iteration count, so this time and the next
// are single samples and vary more between runs than the others.
BENCHMARK(BM_MarkdownToDocumentProseLine1MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MarkdownToDocumentShortLines1MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DocumentToMarkdownShortLines1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentToMarkdownProseLine1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentToJsonProseLine1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentToJson20KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DocumentToJson1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentToJsonShortLines1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentToJsonThroughQtObjectsShortLines1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonToMarkdown20KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JsonToMarkdown1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonToMarkdownProseLine1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonToMarkdownShortLines1MB)->Unit(benchmark::kMillisecond);

// Supplies main, which reads flags such as --benchmark_filter and runs the benchmarks registered
// above during static initialisation.
BENCHMARK_MAIN();
