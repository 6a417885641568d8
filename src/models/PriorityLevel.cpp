/*
 * Converts priority levels to and from their raw numbers and derives a level from a tracker's
 * priority name. The name is folded first, then matched against word lists from the most specific
 * to the least.
 */
#include "models/PriorityLevel.h"

#include "models/Text.h"
#include "models/Words.h"

int toRaw(PriorityLevel level)
{
    return static_cast<int>(level);
}

std::optional<PriorityLevel> priorityLevelFromRaw(int raw)
{
    // Casting an unchecked number would give a level that matches no case. The test relies on the
    // cases being contiguous from urgent to none: 4 gives the level none, while 5 or -1 gives no
    // level at all.
    if (raw < toRaw(PriorityLevel::urgent) || raw > toRaw(PriorityLevel::none))
        return std::nullopt;
    return static_cast<PriorityLevel>(raw);
}

const QList<PriorityLevel> &allPriorityLevels()
{
    static const QList<PriorityLevel> all{PriorityLevel::urgent, PriorityLevel::high, PriorityLevel::medium,
                                          PriorityLevel::low, PriorityLevel::none};
    return all;
}

PriorityLevel priorityLevelFromJiraName(QStringView jiraName)
{
    // Folding lets the lists stay in lower case without accents: "Élevée" becomes "elevee" and is
    // found among the high words.
    const QString f = Text::fold(jiraName);
    // The order matters: "highest" holds "high" and "p10" holds "p1", so urgent and low words are tried
    // first.
    if (Words::containsAny(f, {u"highest", u"blocker", u"critical", u"urgent", u"critique", u"bloquant",
                               u"plus haute", u"p0"}))
        return PriorityLevel::urgent;
    if (Words::containsAny(f, {u"lowest", u"trivial", u"plus basse", u"low", u"minor", u"basse", u"faible",
                               u"mineur", u"p3", u"p4"}))
        return PriorityLevel::low;
    // "Plus haute" also holds "haute" and is kept out of here only because the urgent words came
    // first.
    if (Words::containsAny(f, {u"high", u"major", u"haute", u"elevee", u"majeur", u"p1"}))
        return PriorityLevel::high;
    if (Words::containsAny(f, {u"medium", u"normal", u"moyenne", u"p2"}))
        return PriorityLevel::medium;
    return PriorityLevel::none;
}
