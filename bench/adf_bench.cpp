#include "services/adf/ADFMarkdown.h"
#include "services/adf/ADFMarkdownDocument.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

// One section of a typical issue description: context, steps, a checklist, a log excerpt, a
// quoted reply and references, with the inline formatting people really use.
QString section(int n)
{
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

QString descriptionOfSize(qsizetype bytes)
{
    QString text;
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

void markdownToDocument(benchmark::State &state, const QString &markdown)
{
    const auto bytes = int64_t(markdown.toUtf8().size());
    for (auto _ : state) {
        ADFNode document = ADFMarkdown::document(markdown);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void documentToMarkdown(benchmark::State &state, const QString &markdown)
{
    const ADFNode document = ADFMarkdown::document(markdown);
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

} // namespace

BENCHMARK(BM_MarkdownToDocument20KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DocumentToMarkdown20KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarkdownToDocument1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentToMarkdown1MB)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
