/*
 * Sorts a tracker's issue type into a kind by trying its sub-task flag and level first, then words
 * in its folded name. The first match wins, so the order of the tests is part of the result.
 */
#include "models/IssueType.h"

#include "models/Text.h"
#include "models/Words.h"

IssueType::Kind IssueType::kind() const
{
    if (isSubtask || hierarchyLevel < 0)
        return Kind::subtask;
    const QString f = Text::fold(name);
    // Must come before the task words: "Sous-tâche" folds to "sous-tache", which also holds
    // "tache".
    if (Words::containsAny(f, {u"sub", u"sous"}))
        return Kind::subtask;
    // A type above the standard level is epic-like whatever the site calls it.
    if (Words::containsAny(f, {u"epic", u"epopee"}) || hierarchyLevel != 0)
        return Kind::epic;
    // Only types of level 0 get this far, so a "Bug" of level 1 is an epic.
    if (Words::containsAny(f, {u"bug", u"anomalie", u"bogue", u"incident"}))
        return Kind::bug;
    if (Words::containsAny(f, {u"story", u"recit", u"histoire"}))
        return Kind::story;
    if (Words::containsAny(f, {u"task", u"tache"}))
        return Kind::task;
    return Kind::other;
}

size_t qHash(const IssueType &type, size_t seed)
{
    return qHashMulti(seed, type.id, type.name, type.isSubtask, type.hierarchyLevel);
}
