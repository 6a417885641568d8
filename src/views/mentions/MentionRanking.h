#pragma once

#include "models/JiraUser.h"

#include <QList>
#include <QString>

// The people offered for a mention query, best first. Names and e-mails are compared folded (case and
// accents ignored, whatever the desktop's language): a name that begins with the query comes first, then a
// name with a word that does, then (only when nothing better matches) a name that contains it or an e-mail
// that begins with it. People known locally come before remote matches of the same rank, each person once.
namespace MentionRanking {

constexpr int maxSuggestions = 6;

// How well a person matches a folded, non-empty query: 0, 1 or 2 as above; none when it does not match.
std::optional<int> score(const JiraUser &person, const QString &foldedQuery);

QList<JiraUser> rank(const QString &query, const QList<JiraUser> &local, const QList<JiraUser> &remote);

} // namespace MentionRanking
