/*
 * Merges local and remote people into one list, scores each against the folded query and keeps the
 * best few, a lower score being better.
 */
#include "views/mentions/MentionRanking.h"

#include "models/Text.h"

#include <QSet>

#include <algorithm>

namespace MentionRanking {

std::optional<int> score(const JiraUser &person, const QString &foldedQuery)
{
    const QString name = Text::fold(person.name);
    if (name.startsWith(foldedQuery))
        return 0;
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    // The words hold no space, so a query such as "ann l" can match only through the tests on the
    // whole name or the e-mail.
    if (std::any_of(words.cbegin(), words.cend(),
                    [&](const QString &word) { return word.startsWith(foldedQuery); }))
        return 1;
    if (name.contains(foldedQuery))
        return 2;
    if (person.email && Text::fold(*person.email).startsWith(foldedQuery))
        return 2;
    return std::nullopt;
}

QList<JiraUser> rank(const QString &query, const QList<JiraUser> &local, const QList<JiraUser> &remote)
{
    QList<JiraUser> candidates;
    QSet<QString> seen;
    for (const QList<JiraUser> *source : {&local, &remote}) {
        for (const JiraUser &person : *source) {
            // The local list is read first, so its entry wins over a remote one with the same id.
            if (seen.contains(person.id))
                continue;
            seen.insert(person.id);
            candidates.append(person);
        }
    }
    const QString folded = Text::fold(query);
    if (folded.isEmpty())
        return candidates.mid(0, maxSuggestions);

    QList<std::pair<int, JiraUser>> scored;
    // Starts at the worst score. For "an", Anna scores 0, Lee Andrews 1 and Joanna 2, so best ends
    // at 0 and Joanna is dropped.
    int best = 2;
    for (const JiraUser &person : std::as_const(candidates)) {
        if (const std::optional<int> found = score(person, folded)) {
            scored.append({*found, person});
            best = std::min(best, *found);
        }
    }
    // A match inside a name or on an e-mail is noise as soon as a name or a word begins with the query.
    if (best < 2)
        scored.removeIf([](const std::pair<int, JiraUser> &entry) { return entry.first == 2; });
    // The sort must be stable: it keeps local people ahead of remote ones with an equal score.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<JiraUser> ranked;
    for (const auto &entry : std::as_const(scored)) {
        if (ranked.size() == maxSuggestions)
            break;
        ranked.append(entry.second);
    }
    return ranked;
}

} // namespace MentionRanking
