#include "store/AppStore.h"
#include "support/BenchFolder.h"
#include "views/palette/PaletteModel.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int issueCount = 10'000;

const QStringList words{u"Écran"_qs,    u"connexion"_qs, u"paiement"_qs, u"carte"_qs,
                        u"thème"_qs,    u"sombre"_qs,    u"journal"_qs,  u"événements"_qs,
                        u"export"_qs,   u"rapport"_qs,   u"mobile"_qs,   u"notification"_qs,
                        u"réglages"_qs, u"compte"_qs,    u"facture"_qs,  u"synchronisation"_qs};
const QStringList people{u"Léa Roux"_qs, u"Zoé Martin"_qs, u"Hugo Lefèvre"_qs, u"Inès Garnier"_qs};
const QStringList labelNames{u"ui"_qs, u"backend"_qs, u"dette-technique"_qs, u"économie"_qs};

// Ten thousand issues over twenty projects, with four-word summaries, labels and assignees, and the user's
// open issues among them: the largest site the palette is meant to search at each keystroke.
class LargeStore
{
public:
    LargeStore()
        : m_store(std::make_unique<AppStore>(m_folder.environment()))
    {

        QList<Project> projects;
        for (int index = 0; index < 20; ++index) {
            Project project;
            project.id = QString::number(index);
            project.key = u"P"_qs + QString::number(index);
            project.name = u"Projet "_qs + words[index % words.size()];
            projects.append(project);
        }
        QList<Issue> issues;
        QList<Issue> mine;
        for (int number = 1; number <= issueCount; ++number) {
            Issue issue;
            issue.id = QString::number(number);
            issue.projectKey = projects[number % projects.size()].key;
            issue.key = issue.projectKey + u'-' + QString::number(number);
            QStringList summary;
            for (int word = 0; word < 4; ++word)
                summary.append(words[(number * 7 + word * 3) % words.size()]);
            issue.summary = summary.join(u' ');
            issue.status = IssueStatus(u"1"_qs, u"To Do"_qs, u"new"_qs);
            issue.labels = {labelNames[number % labelNames.size()]};
            const QString &name = people[number % people.size()];
            issue.assignee = JiraUser{name, name, std::nullopt, std::nullopt};
            issues.append(issue);
            if (number % 20 == 0)
                mine.append(issue);
        }
        m_store->setProjects(projects);
        m_store->setIssues(issues);
        m_store->setMyOpenIssues(mine);
        m_store->setPalette(PaletteMode::root());
    }

    AppStore &store() { return *m_store; }

private:
    BenchFolder m_folder;
    std::unique_ptr<AppStore> m_store;
};

// The sections for a three-letter query, the issues' texts already folded by an earlier keystroke. "xyz"
// matches no issue, so every issue is looked at; "mob" fills the twelve issue rows early.
void sectionsForAThreeLetterQuery(benchmark::State &state, const QString &query)
{
    LargeStore large;
    NoWindows opener;
    PaletteModel model(large.store(), opener);
    model.setQuery(query);
    model.makeSections();
    for (auto _ : state)
        benchmark::DoNotOptimize(model.makeSections());
}

// The first keystroke after the issues changed: their texts are folded again.
void firstKeystrokeAfterAReload(benchmark::State &state)
{
    LargeStore large;
    NoWindows opener;
    for (auto _ : state) {
        PaletteModel model(large.store(), opener);
        model.setQuery(u"xyz"_qs);
        benchmark::DoNotOptimize(model.makeSections());
    }
}

} // namespace

BENCHMARK_CAPTURE(sectionsForAThreeLetterQuery, noMatch, u"xyz"_qs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sectionsForAThreeLetterQuery, manyMatches, u"mob"_qs)->Unit(benchmark::kMillisecond);
BENCHMARK(firstKeystrokeAfterAReload)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
