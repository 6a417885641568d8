/*
 * Times how long a change of filter text, grouping, issue list or priority takes, up to and
 * including the next read of the three lists the screen shows. One generated set of 10,000 issues,
 * the same on every run, feeds all the benchmarks. Some drive IssueLists directly and others go
 * through AppStore, so matching pairs show what the store adds. Each benchmark loads and reads its
 * data once before its timed loop, which keeps that first load out of the figure.
 */
#include "store/AppStore.h"
#include "store/IssueLists.h"

#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int issueCount = 10000;
const QStringList projectKeys{u"ALPHA"_qs, u"BETA"_qs,   u"CORE"_qs, u"DOC"_qs,
                              u"INFRA"_qs, u"MOBILE"_qs, u"OPS"_qs,  u"WEB"_qs};

struct StatusSeed
{
    const char16_t *name;
    const char16_t *category;
};

// Tracker statuses with their tracker category keys; several names fall in one canonical group.
const StatusSeed statusSeeds[] = {
    {u"Backlog", u"new"},
    {u"To Do", u"new"},
    {u"À faire", u"new"},
    {u"In Progress", u"indeterminate"},
    {u"En cours", u"indeterminate"},
    {u"In Review", u"indeterminate"},
    {u"QA", u"indeterminate"},
    {u"Done", u"done"},
    {u"Terminé", u"done"},
    {u"Won’t Do", u"done"},
};

const char16_t *words[] = {u"connexion", u"écran",     u"réglages", u"erreur", u"synchronisation", u"tableau",
                           u"filtre",    u"recherche", u"export",   u"import", u"notification",    u"thème",
                           u"clavier",   u"fenêtre",   u"résumé",   u"accès",  u"journal",         u"cache"};

const char16_t *firstNames[] = {u"Amélie", u"Bruno",   u"Chloé",  u"Damien",
                                u"Élodie", u"Fabrice", u"Gaëlle", u"Hugo"};
const char16_t *lastNames[] = {u"Martin", u"Bernard", u"Dubois", u"Lefèvre", u"Moreau"};

struct Workspace
{
    QList<Issue> issues;
    QMap<QString, QList<IssueStatus>> projectStatuses;
    QList<Project> projects;
};

Workspace generate()
{
    // The fixed seed and a plain modulo give the same draws with every standard library, which
    // uniform_int_distribution does not promise. All draws share one sequence, so adding or
    // reordering a pick() changes the data after it and makes new figures incomparable with old
    // ones. The count must be above zero.
    std::mt19937 random(20260314);
    auto pick = [&random](int count) { return int(random() % unsigned(count)); };

    QList<IssueStatus> statuses;
    for (int i = 0; i < int(std::size(statusSeeds)); ++i) {
        statuses.append(IssueStatus(QString::number(i + 1), QString::fromUtf16(statusSeeds[i].name),
                                    QString::fromUtf16(statusSeeds[i].category)));
    }
    QList<JiraUser> users;
    for (const char16_t *first : firstNames) {
        for (const char16_t *last : lastNames) {
            const QString name = QString::fromUtf16(first) + u' ' + QString::fromUtf16(last);
            // The size is read before the append, so ids run from acc-0 to acc-39 for eight first
            // names times five last names; Chloé Dubois is acc-12.
            users.append(
                JiraUser{u"acc-"_qs + QString::number(users.size()), name, std::nullopt, std::nullopt});
        }
    }
    const QList<IssuePriority> priorities{{u"1"_qs, u"Highest"_qs, PriorityLevel::urgent},
                                          {u"2"_qs, u"High"_qs, PriorityLevel::high},
                                          {u"3"_qs, u"Medium"_qs, PriorityLevel::medium},
                                          {u"4"_qs, u"Low"_qs, PriorityLevel::low}};
    const QList<IssueType> types{{u"1"_qs, u"Bug"_qs, false, 0},
                                 {u"2"_qs, u"Story"_qs, false, 0},
                                 {u"3"_qs, u"Tâche"_qs, false, 0},
                                 {u"4"_qs, u"Epic"_qs, false, 1}};
    const QStringList labels{u"front"_qs, u"back"_qs,   u"ux"_qs,   u"perf"_qs,    u"sécurité"_qs,
                             u"dette"_qs, u"client"_qs, u"api"_qs,  u"mobile"_qs,  u"régression"_qs,
                             u"docs"_qs,  u"infra"_qs,  u"i18n"_qs, u"support"_qs, u"beta"_qs};

    Workspace workspace;
    const QDateTime origin(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < issueCount; ++i) {
        Issue issue;
        // Projects take turns and each numbers its issues from 1: for i = 17, 17 % 8 = 1 and 17 /
        // 8 + 1 = 3, which gives BETA-3.
        issue.projectKey = projectKeys[i % projectKeys.size()];
        issue.id = QString::number(100000 + i);
        issue.key = issue.projectKey + u'-' + QString::number(i / projectKeys.size() + 1);
        QStringList summary;
        for (int w = 0; w < 5; ++w)
            summary.append(QString::fromUtf16(words[pick(int(std::size(words)))]));
        issue.summary = summary.join(u' ');
        issue.status = statuses[pick(int(statuses.size()))];
        // About one issue in ten keeps the priority of a new Issue, and about one in six its
        // assignee.
        if (pick(10) > 0)
            issue.priority = priorities[pick(int(priorities.size()))];
        if (pick(6) > 0)
            issue.assignee = users[pick(int(users.size()))];
        for (int l = pick(4); l > 0; --l)
            issue.labels.append(labels[pick(int(labels.size()))]);
        issue.type = types[pick(int(types.size()))];
        // Creation times are ten minutes apart, so they rise with the index and span about 69
        // days; the update falls less than 90 days after the creation, in no order.
        issue.created = origin.addSecs(qint64(i) * 600);
        issue.updated = issue.created.addSecs(pick(90 * 24 * 3600));
        workspace.issues.append(issue);
    }
    for (int p = 0; p < projectKeys.size(); ++p) {
        QList<IssueStatus> workflow;
        // Start and step vary the workflows: project 0 takes all ten statuses, while project 1
        // starts at index 1 and steps by 2, which gives To Do, In Progress, In Review, Done and
        // Won’t Do. Issues draw from all ten, so a project can hold issues in a status outside its
        // own workflow.
        for (int s = p % 3; s < int(statuses.size()); s += 1 + p % 2)
            workflow.append(statuses[s]);
        workspace.projectStatuses.insert(projectKeys[p], workflow);
        workspace.projects.append(
            Project{QString::number(p), projectKeys[p], u"Projet "_qs + projectKeys[p], {}, {}, false});
    }
    return workspace;
}

void readAll(const IssueLists &lists)
{
    // DoNotOptimize keeps the compiler from dropping a result that nothing else uses. Any work the
    // lists put off until they are read is timed here too.
    benchmark::DoNotOptimize(lists.visibleIssues().size());
    benchmark::DoNotOptimize(lists.groups().size());
    benchmark::DoNotOptimize(lists.boardColumns().size());
}

std::unique_ptr<IssueLists> loadedLists(const Workspace &workspace, const IssueScope &scope)
{
    auto lists = std::make_unique<IssueLists>();
    lists->setScope(scope);
    lists->setIssues(workspace.issues);
    lists->setProjectStatuses(workspace.projectStatuses);
    lists->setProjects(workspace.projects);
    readAll(*lists);
    return lists;
}

const Workspace &workspace()
{
    // Built once, on the first call, which comes before the timed loop; the const reference keeps
    // one benchmark from changing the data of the next.
    static const Workspace generated = generate();
    return generated;
}

// One keystroke in the search field: the text grows by one character or loses it again, then the screen
// reads the visible list, the groups and the board columns.
void keystroke(benchmark::State &state, const QString &before, const QString &after, const IssueScope &scope)
{
    // Set before the lists are built, so that code using the default locale does not follow the
    // machine's settings.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto lists = loadedLists(workspace(), scope);
    lists->setFilterText(before);
    readAll(*lists);
    bool typed = false;
    for (auto _ : state) {
        typed = !typed;
        lists->setFilterText(typed ? after : before);
        readAll(*lists);
    }
    // Read outside the timing; it counts the list for the text of the last iteration, which is the
    // longer one when the number of iterations is odd.
    state.counters["visible"] = double(lists->visibleIssues().size());
}

void BM_KeystrokeFirstLetter(benchmark::State &state)
{
    keystroke(state, QString(), u"e"_qs, IssueScope::myIssues());
}

// Of the summary words, recherche holds both texts, while erreur, filtre and fenêtre hold only the
// shorter one.
void BM_KeystrokeNarrowing(benchmark::State &state)
{
    keystroke(state, u"re"_qs, u"rec"_qs, IssueScope::myIssues());
}

void BM_KeystrokeInProjectScope(benchmark::State &state)
{
    keystroke(state, u"co"_qs, u"con"_qs, IssueScope::project(u"CORE"_qs, ProjectView::all));
}

// A change of grouping, then the screen reads the visible list, the groups and the board columns.
void BM_GroupingChange(benchmark::State &state)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto lists = loadedLists(workspace(), IssueScope::myIssues());
    qsizetype next = 0;
    for (auto _ : state) {
        next = (next + 1) % allGroupings().size();
        lists->setGrouping(allGroupings()[next]);
        readAll(*lists);
    }
}

// For comparison: a whole new list of issues, as after a reload.
void BM_ReloadedIssues(benchmark::State &state)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto lists = loadedLists(workspace(), IssueScope::myIssues());
    for (auto _ : state) {
        // A copied QList shares its storage; detach() forces a separate block, so setIssues() is
        // not handed the one it already received. The copy is inside the loop and counts in the
        // figure.
        QList<Issue> copy = workspace().issues;
        copy.detach();
        lists->setIssues(copy);
        readAll(*lists);
    }
}

// The same two changes made through the store, as the search field and the grouping menu make them: the
// store's signals run, then the screen reads the three lists.
struct LoadedStore
{
    // Declared before the store and so destroyed after it: the settings folder is still there
    // while the store is torn down.
    QTemporaryDir folder;
    std::unique_ptr<AppStore> store;

    // The first `count` issues of the workspace are loaded.
    explicit LoadedStore(qsizetype count = issueCount)
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        StoreEnvironment environment;
        environment.defaults = UserDefaults(folder.filePath(u"defaults.ini"_qs));
        store = std::make_unique<AppStore>(std::move(environment));
        store->setProjectStatuses(workspace().projectStatuses);
        store->setProjects(workspace().projects);
        store->setIssues(workspace().issues.first(count));
        read();
    }
    void read() const
    {
        benchmark::DoNotOptimize(store->visibleIssues().size());
        benchmark::DoNotOptimize(store->groups().size());
        benchmark::DoNotOptimize(store->boardColumns().size());
    }
};

void BM_StoreKeystroke(benchmark::State &state)
{
    LoadedStore loaded;
    const QStringList texts{u"re"_qs, u"rec"_qs};
    qsizetype next = 0;
    for (auto _ : state) {
        // Swaps 0 and 1: the first iteration sets "rec", the second "re", and so on.
        next = 1 - next;
        loaded.store->setFilterText(texts[next]);
        loaded.read();
    }
}

void BM_StoreGroupingChange(benchmark::State &state)
{
    LoadedStore loaded;
    qsizetype next = 0;
    for (auto _ : state) {
        next = (next + 1) % allGroupings().size();
        loaded.store->setGrouping(allGroupings()[next]);
        loaded.read();
    }
}

// One priority change made on every issue of the list at once, all of them selected, as a picker of the
// selection bar makes it: the store's local change to every copy, then the screen reads the visible list,
// the groups and the board columns. The counter tells how many times the store announced new groups for one
// change. The argument is the number of issues loaded and selected.
void BM_StorePriorityChangeOnSelection(benchmark::State &state)
{
    LoadedStore loaded(state.range(0));
    QStringList keys;
    for (const Issue &issue : loaded.store->issues())
        keys.append(issue.key);
    loaded.store->setChecked(std::set<QString>(keys.cbegin(), keys.cend()));
    const IssuePriority priorities[] = {{u"2"_qs, u"High"_qs, PriorityLevel::high},
                                        {u"3"_qs, u"Medium"_qs, PriorityLevel::medium}};
    qint64 announced = 0;
    QObject::connect(loaded.store.get(), &AppStore::groupsChanged, [&announced] { ++announced; });
    qsizetype next = 0;
    // The generated issues have mixed priorities, so this untimed change first brings them all to
    // High. The first iteration then sets Medium, the next High again, so there is a real change
    // each time. Resetting the counter drops what this step announced.
    loaded.store->setPriority(priorities[next], keys);
    loaded.read();
    announced = 0;
    for (auto _ : state) {
        next = 1 - next;
        loaded.store->setPriority(priorities[next], loaded.store->actionTargets());
        loaded.read();
    }
    // The library chooses the number of iterations, so the total is divided by it: 30 signals over
    // 10 iterations read as 3.
    state.counters["groupsChanged per change"] = double(announced) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_KeystrokeFirstLetter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeNarrowing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeInProjectScope)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupingChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadedIssues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreGroupingChange)->Unit(benchmark::kMillisecond);
// The two sizes show how the cost grows with the selection. An argument must not exceed
// issueCount, because LoadedStore takes that many issues from the front of the generated list.
BENCHMARK(BM_StorePriorityChangeOnSelection)->Arg(400)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
