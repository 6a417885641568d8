/*
 * Times the path from the bytes of one search page to a list of Issue models. The builders nest:
 * searchPage asks issue for each record, and issue assembles its parts from user, status and
 * paragraph. Their output depends only on the number passed in, so every run decodes the same
 * content. The page is made once before the timed loop, which then parses it, reads the DTOs and
 * maps each one.
 */
#include "services/jira/dto/SearchResponseDTO.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

// Sizes the page and also scales the items-per-second figure, so the two stay in step.
constexpr int issuesPerPage = 100;

QJsonObject user(int n)
{
    // Pads the number to two digits so that ids keep one length: 3 ends in "03", for 24 characters
    // in all. From 100 on they would grow longer.
    const QString id = u"5b10ac8d82e05b22cc7d4e%1"_qs.arg(n, 2, 10, QLatin1Char('0'));
    QJsonObject avatars;
    for (const char *size : {"48x48", "24x24", "16x16", "32x32"})
        avatars.insert(QLatin1StringView(size), u"https://avatar-management.example.net/%1/%2.png"_qs.arg(
                                                    id, QLatin1StringView(size)));
    return QJsonObject{{u"accountId"_qs, id},
                       {u"accountType"_qs, u"atlassian"_qs},
                       {u"displayName"_qs, u"Personne %1"_qs.arg(n)},
                       {u"emailAddress"_qs, u"personne%1@example.com"_qs.arg(n)},
                       {u"active"_qs, true},
                       {u"timeZone"_qs, u"Europe/Paris"_qs},
                       {u"avatarUrls"_qs, avatars}};
}

QJsonObject status(int n)
{
    // One index serves both arrays, which keeps each name beside its category and needs n to be
    // non-negative. For n = 6 the index is 2: id "10002", "In Review", "indeterminate", category
    // id 3.
    static const char *const names[] = {"To Do", "In Progress", "In Review", "Done"};
    static const char *const categories[] = {"new", "indeterminate", "indeterminate", "done"};
    return QJsonObject{{u"id"_qs, QString::number(10000 + n % 4)},
                       {u"name"_qs, QLatin1StringView(names[n % 4])},
                       {u"statusCategory"_qs, QJsonObject{{u"id"_qs, n % 4 + 1},
                                                          {u"key"_qs, QLatin1StringView(categories[n % 4])},
                                                          {u"colorName"_qs, u"blue-gray"_qs}}}};
}

QJsonObject paragraph(const QString &text)
{
    // Two runs, the second with a mark, so each paragraph makes the decoder read both plain and
    // marked text.
    return QJsonObject{
        {u"type"_qs, u"paragraph"_qs},
        {u"content"_qs,
         QJsonArray{QJsonObject{{u"type"_qs, u"text"_qs}, {u"text"_qs, text}},
                    QJsonObject{{u"type"_qs, u"text"_qs},
                                {u"text"_qs, u" important"_qs},
                                {u"marks"_qs, QJsonArray{QJsonObject{{u"type"_qs, u"strong"_qs}}}}}}}};
}

QJsonObject issue(int n)
{
    const QString key = u"WEB-%1"_qs.arg(1000 + n);
    // Paragraphs sit both at the top level and inside list items, so reading a description has to
    // descend several levels.
    const QJsonObject description{
        {u"type"_qs, u"doc"_qs},
        {u"version"_qs, 1},
        {u"content"_qs,
         QJsonArray{
             paragraph(u"Quand on ouvre le tableau, la colonne %1 se vide."_qs.arg(n)),
             QJsonObject{{u"type"_qs, u"bulletList"_qs},
                         {u"content"_qs,
                          QJsonArray{QJsonObject{{u"type"_qs, u"listItem"_qs},
                                                 {u"content"_qs, QJsonArray{paragraph(u"Étape"_qs)}}},
                                     QJsonObject{{u"type"_qs, u"listItem"_qs},
                                                 {u"content"_qs, QJsonArray{paragraph(u"Résultat"_qs)}}}}}},
             paragraph(u"Voir aussi le ticket précédent."_qs)}}};
    // The remainders make users repeat across issues: n = 8 gives assignee 1 and reporter 2. Days
    // use n % 28 + 1, which stays within 1 to 28 and so is valid in any month; n = 28 wraps back
    // to "01". The subtask takes the status after its parent's.
    QJsonObject fields{
        {u"summary"_qs, u"Corriger l’affichage du tableau n° %1"_qs.arg(n)},
        {u"status"_qs, status(n)},
        {u"priority"_qs, QJsonObject{{u"id"_qs, QString::number(n % 5 + 1)}, {u"name"_qs, u"Medium"_qs}}},
        {u"assignee"_qs, user(n % 7)},
        {u"reporter"_qs, user(n % 3)},
        {u"labels"_qs, QJsonArray{u"frontend"_qs, u"tableau"_qs}},
        {u"issuetype"_qs, QJsonObject{{u"id"_qs, u"10001"_qs},
                                      {u"name"_qs, u"Bug"_qs},
                                      {u"subtask"_qs, false},
                                      {u"hierarchyLevel"_qs, 0}}},
        {u"project"_qs, QJsonObject{{u"id"_qs, u"10000"_qs},
                                    {u"key"_qs, u"WEB"_qs},
                                    {u"name"_qs, u"Site web"_qs},
                                    {u"projectTypeKey"_qs, u"software"_qs}}},
        {u"created"_qs, u"2025-03-%1T09:15:00.000+0100"_qs.arg(n % 28 + 1, 2, 10, QLatin1Char('0'))},
        {u"updated"_qs, u"2025-04-%1T17:42:31.512+0200"_qs.arg(n % 28 + 1, 2, 10, QLatin1Char('0'))},
        {u"description"_qs, description},
        {u"subtasks"_qs,
         QJsonArray{QJsonObject{{u"id"_qs, QString::number(50000 + n)},
                                {u"key"_qs, u"WEB-%1"_qs.arg(5000 + n)},
                                {u"fields"_qs, QJsonObject{{u"summary"_qs, u"Sous-tâche"_qs},
                                                           {u"status"_qs, status(n + 1)}}}}}}};
    // Optional fields are present on some issues only, so both cases get decoded. Of a page's 100
    // issues, 50 have a due date, 34 a parent and 17 both.
    if (n % 2)
        fields.insert(u"duedate"_qs, u"2025-05-15"_qs);
    if (n % 3 == 0)
        fields.insert(u"parent"_qs, QJsonObject{{u"id"_qs, u"9000"_qs},
                                                {u"key"_qs, u"WEB-1"_qs},
                                                {u"fields"_qs, QJsonObject{{u"summary"_qs, u"Refonte"_qs}}}});
    return QJsonObject{{u"id"_qs, QString::number(20000 + n)},
                       {u"key"_qs, key},
                       {u"self"_qs, u"https://acme.atlassian.net/rest/api/3/issue/%1"_qs.arg(20000 + n)},
                       {u"fields"_qs, fields}};
}

// A search page as the tracker sends it for an issue list.
QByteArray searchPage()
{
    QJsonArray issues;
    for (int n = 0; n < issuesPerPage; ++n)
        issues.append(issue(n));
    // Compact output leaves out indentation, which would otherwise add to the bytes counted in the
    // throughput.
    return QJsonDocument(QJsonObject{{u"issues"_qs, issues},
                                     {u"nextPageToken"_qs, u"CAEaAggD"_qs},
                                     {u"isLast"_qs, false}})
        .toJson(QJsonDocument::Compact);
}

void decodeAndMapSearchPage(benchmark::State &state)
{
    const QByteArray page = searchPage();
    // Read once, so every model is mapped against the same instant and the clock call stays out of
    // the timing.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        // Parsing is inside the loop, so a pass covers the whole way from bytes to models,
        // including the release of both lists at its end.
        const SearchResponseDTO response = JsonReader::readObject<SearchResponseDTO>(JsonReader::parse(page));
        QList<Issue> issues;
        issues.reserve(response.issues.size());
        for (const IssueDTO &dto : response.issues)
            issues.append(dto.model(now));
        // Makes the compiler treat the list as used, so the mapping cannot be dropped as dead
        // work.
        benchmark::DoNotOptimize(issues);
    }
    // Both totals cover all iterations; the library divides them by the elapsed time to give
    // rates.
    state.SetItemsProcessed(state.iterations() * issuesPerPage);
    state.SetBytesProcessed(state.iterations() * page.size());
}

} // namespace

BENCHMARK(decodeAndMapSearchPage)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
