/*
 * Measures what it costs to build, lay out and paint the view of a rich-text description. Two
 * benchmarks use documents that cycle through blockKinds, while hugeDocument runs once for each of
 * the HugeDocuments shapes and is registered before main starts. All of them ask the layout for
 * its height at a fixed width, resize the view to it, then activate the layout, in that order.
 * Sizes, step times and memory are reported as counters beside the library's own timing.
 */
#include "services/adf/ADFNode.h"
#include "support/HugeDocuments.h"
#include "support/WidgetBenchmarks.h"
#include "views/detail/ADFContentView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QStyleFactory>

#include <benchmark/benchmark.h>

namespace {

// One block of every kind a description holds, each with the inline pieces people really use.
const char *const blockKinds[] = {
    R"({"type": "heading", "attrs": {"level": 2}, "content": [{"type": "text", "text": "Contexte de l’incident"}]})",
    R"({"type": "paragraph", "content": [{"type": "text", "text": "Depuis la version 4.2, l’export des "},
        {"type": "text", "text": "rapports mensuels", "marks": [{"type": "em"}]},
        {"type": "text", "text": " échoue pour les comptes de plus de "},
        {"type": "text", "text": "500", "marks": [{"type": "code"}]},
        {"type": "text", "text": " projets. Voir "},
        {"type": "text", "text": "le ticket parent", "marks": [{"type": "link", "attrs": {"href": "https://exemple.atlassian.net/browse/OPS-12"}}]},
        {"type": "text", "text": ", signalé par "}, {"type": "mention", "attrs": {"id": "u-1", "text": "@Ana Lima"}},
        {"type": "text", "text": " le "}, {"type": "date", "attrs": {"timestamp": "1742428800000"}},
        {"type": "text", "text": ", état "}, {"type": "status", "attrs": {"text": "En cours"}},
        {"type": "text", "text": " "}, {"type": "emoji", "attrs": {"shortName": ":warning:", "text": "⚠️"}}]})",
    R"({"type": "bulletList", "content": [
        {"type": "listItem", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "choisir le format CSV", "marks": [{"type": "strong"}]}]}]},
        {"type": "listItem", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "cocher « inclure les archives »"}]}]}]})",
    R"({"type": "orderedList", "attrs": {"order": 1}, "content": [
        {"type": "listItem", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Se connecter avec un compte administrateur"}]}]},
        {"type": "listItem", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Lancer l’export"}]},
          {"type": "bulletList", "content": [{"type": "listItem", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "attendre la fin"}]}]}]}]}]})",
    R"({"type": "taskList", "content": [
        {"type": "taskItem", "attrs": {"state": "DONE"}, "content": [{"type": "text", "text": "Reproduit sur la pré-production"}]},
        {"type": "taskItem", "attrs": {"state": "TODO"}, "content": [{"type": "text", "text": "Reproduit en production"}]}]})",
    R"({"type": "decisionList", "content": [{"type": "decisionItem", "attrs": {"state": "DECIDED"}, "content": [{"type": "text", "text": "Paginer la requête"}]}]})",
    R"({"type": "codeBlock", "attrs": {"language": "log"}, "content": [{"type": "text", "text": "2025-03-20T10:12:02Z ERROR export.worker Timeout after 30000 ms (job=42)\n2025-03-20T10:12:03Z WARN  export.queue retry 3/3 for tenant acme-42"}]})",
    R"({"type": "blockquote", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Côté base, la requête prend 45 s sur le plus gros client."}]}]})",
    R"({"type": "panel", "attrs": {"panelType": "warning"}, "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Ne pas relancer l’export pendant la sauvegarde."}]}]})",
    R"({"type": "rule"})",
    R"({"type": "table", "content": [
        {"type": "tableRow", "content": [{"type": "tableHeader", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Client"}]}]},
                                         {"type": "tableHeader", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Durée"}]}]}]},
        {"type": "tableRow", "content": [{"type": "tableCell", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Acme"}]}]},
                                         {"type": "tableCell", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "45 s"}]}]}]}]})",
    R"({"type": "mediaSingle", "content": [{"type": "media", "attrs": {"id": "a-1", "type": "file", "collection": ""}}]})",
    R"({"type": "expand", "attrs": {"title": "Journal complet"}, "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Les lignes du journal."}]}]})",
    R"({"type": "layoutSection", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Contenu d’un bloc inconnu."}]}]})",
};

QList<ADFNode> everyKind()
{
    QList<ADFNode> blocks;
    // A literal that fails to parse does not stop here: Qt returns a null document, whose object
    // is empty, and that is what fromJson receives.
    for (const char *json : blockKinds)
        blocks.append(ADFNode::fromJson(QJsonDocument::fromJson(json).object()));
    return blocks;
}

// A description of `count` blocks, the kinds taken in turn.
ADFNode descriptionOfBlocks(qsizetype count)
{
    const QList<ADFNode> kinds = everyKind();
    QList<ADFNode> blocks;
    // The remainder wraps around the fourteen kinds, so block 14 is a heading again. With 200
    // blocks, the first four kinds appear 15 times and the others 14. A count of zero gives a
    // document without blocks.
    for (qsizetype i = 0; i < count; ++i)
        blocks.append(kinds.at(i % kinds.size()));
    ADFNode document(QStringLiteral("doc"));
    document.setContent(blocks);
    return document;
}

// A description whose JSON text is at least `bytes` long.
ADFNode descriptionOfJsonSize(qsizetype bytes)
{
    // Starts with one block of each kind and grows by eight full rounds, 14, 126, 238 and so on,
    // so the mix stays even. The result can pass the requested size by up to one step. Each try
    // builds and serializes the whole document again, so this belongs outside a timed loop.
    qsizetype count = qsizetype(std::size(blockKinds));
    while (descriptionOfBlocks(count).toJsonText().size() < bytes)
        count += qsizetype(std::size(blockKinds)) * 8;
    return descriptionOfBlocks(count);
}

using HugeDocuments::peakMegabytes;

constexpr int detailWidth = 760;
constexpr int detailHeight = 820;

// The views of a description made and laid out at the width of the detail's column, as when it opens.
void buildAndLayOut(benchmark::State &state, const ADFNode &document)
{
    // Each pass makes a new view and destroys it at the end of the scope, so the time includes
    // tearing down its widgets.
    for (auto _ : state) {
        ADFContentView view(document, 10, true, nullptr);
        // Wrapped text gets taller as the column narrows, so the height is asked for at the final
        // width before the view is resized.
        const int height = view.layout()->totalHeightForWidth(detailWidth);
        view.resize(detailWidth, height);
        // The view is never shown and no events are processed here, so the layout is run
        // explicitly rather than left to a later event.
        view.layout()->activate();
        benchmark::DoNotOptimize(height);
    }
    // Serializing the document happens after the loop and is not timed.
    state.counters["json_KB"] = double(document.toJsonText().size()) / 1024.0;
    // A peak never goes down, so it also covers making the document and any benchmark run earlier
    // in the same process.
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_Description200Blocks(benchmark::State &state)
{
    // The library may call this function several times while it settles on an iteration count. The
    // static keeps one document for all the calls, built before timing starts.
    static const ADFNode document = descriptionOfBlocks(200);
    buildAndLayOut(state, document);
}
BENCHMARK(BM_Description200Blocks)->Unit(benchmark::kMillisecond);

void BM_Description1MB(benchmark::State &state)
{
    // Kept for all calls as well, which matters more here because finding the size builds many
    // documents.
    static const ADFNode document = descriptionOfJsonSize(1024 * 1024);
    buildAndLayOut(state, document);
}
BENCHMARK(BM_Description1MB)->Unit(benchmark::kMillisecond);

// A description far larger than any a tracker keeps, from the answer's JSON text to its views made, laid out
// at the detail's width and its first screenful painted, then painted again: each step's time and the
// process's peak memory. One iteration each, in a process of its own for the memory to be the shape's
// (--benchmark_filter=hugeDocument/<shape>).
void hugeDocument(benchmark::State &state, HugeDocuments::Shape shape)
{
    // Made before the loop, so it adds to no step's time, though the text stays in memory and
    // counts in the peak.
    const QByteArray json = HugeDocuments::json(shape);
    QImage screen(detailWidth, detailHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // One timer, restarted once each counter is stored, so a figure covers its own step only.
        // Nanoseconds are divided by 1e6: 2,500,000 become 2.5 ms.
        QElapsedTimer step;
        step.start();
        const ADFNode document = HugeDocuments::read(json);
        state.counters["read_ms"] = double(step.nsecsElapsed()) / 1e6;
        step.restart();
        // The first frame starts here, after reading, and covers making the views, layout,
        // clearing the image and painting. The wait from JSON text to picture is therefore read_ms
        // plus firstFrame_ms.
        ADFContentView view(document, 10, true, nullptr);
        const int height = view.layout()->totalHeightForWidth(detailWidth);
        view.resize(detailWidth, height);
        view.layout()->activate();
        screen.fill(Qt::white);
        // The view is as tall as the whole document; the region limits painting to the first
        // screenful.
        view.render(&screen, QPoint(), QRegion(0, 0, detailWidth, detailHeight));
        state.counters["firstFrame_ms"] = double(step.nsecsElapsed()) / 1e6;
        step.restart();
        // Nothing changed since the last frame, so this is the cost of painting alone, without
        // layout.
        view.render(&screen, QPoint(), QRegion(0, 0, detailWidth, detailHeight));
        state.counters["repaint_ms"] = double(step.nsecsElapsed()) / 1e6;
        step.restart();
        // Narrows the column from 760 to 600, which can wrap lines differently, so the height is
        // computed again. The step includes that computation, the layout and a new frame.
        view.resize(detailWidth - 160, view.layout()->totalHeightForWidth(detailWidth - 160));
        view.layout()->activate();
        view.render(&screen, QPoint(), QRegion(0, 0, detailWidth - 160, detailHeight));
        state.counters["resize_ms"] = double(step.nsecsElapsed()) / 1e6;
        // The height at the first width, not the narrowed one. Counters are assigned rather than
        // summed, so with more iterations only the last pass would remain.
        state.counters["height_px"] = height;
    }
    state.counters["json_MB"] = double(json.size()) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = peakMegabytes();
}

// The initializer runs during static initialization, so the benchmarks are registered before main
// runs them. The value itself only gives the lambda a reason to be called.
[[maybe_unused]] const bool hugeDocumentsRegistered = [] {
    for (const HugeDocuments::Shape shape : HugeDocuments::shapes) {
        benchmark::RegisterBenchmark((std::string("hugeDocument/") + HugeDocuments::name(shape)).c_str(),
                                     hugeDocument, shape)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

int main(int argc, char **argv)
{
    // The style is passed as a function, so it is created when the runner calls it. Fusion comes
    // with Qt and draws its own controls, which keeps the figures from depending on a desktop's
    // native style.
    return runWidgetBenchmarks(argc, argv, [] { return QStyleFactory::create(QStringLiteral("Fusion")); });
}
