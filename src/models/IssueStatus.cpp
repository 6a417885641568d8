/*
 * Maps the free status names of a site onto a category, which gives the broad state, and a group
 * key, which ties synonyms together. The constructor folds the name, then derives both separately:
 * the category from the tracker's key and words in the name, the group from a table of known
 * names. label() and progress() later read only those stored results. The table of groups is the
 * single source for both the synonym lookup and the labels, and each lookup is built once, on
 * first use.
 */
#include "models/IssueStatus.h"

#include "models/Text.h"
#include "models/Words.h"

#include <QStringList>

#include <array>

namespace {

// One known status. Its key becomes the group key of every status whose folded, trimmed name is
// among the names, and its label replaces the site's own wording on screen.
struct CanonicalGroup
{
    QString key;
    QString label;
    // Already folded: lower case, without accents.
    QStringList names;
};

const std::array<CanonicalGroup, 11> &canonicalNames()
{
    // The array size must match the rows: a missing row would compile but leave a group with an
    // empty key, which canonicalLabels() would then list too.
    static const std::array<CanonicalGroup, 11> groups{{
        {u"backlog"_qs, u"Backlog"_qs, {u"backlog"_qs}},
        {u"todo"_qs,
         u"À faire"_qs,
         {u"to do"_qs, u"todo"_qs, u"a faire"_qs, u"open"_qs, u"ouvert"_qs, u"ouverte"_qs, u"new"_qs,
          u"nouveau"_qs, u"nouvelle"_qs}},
        {u"inprogress"_qs,
         u"En cours"_qs,
         {u"in progress"_qs, u"en cours"_qs, u"in-progress"_qs, u"en cours de traitement"_qs,
          u"work in progress"_qs, u"doing"_qs}},
        {u"inreview"_qs,
         u"En revue"_qs,
         {u"in review"_qs, u"review"_qs, u"en revue"_qs, u"code review"_qs, u"revue de code"_qs,
          u"en relecture"_qs, u"relecture"_qs, u"under review"_qs}},
        {u"testing"_qs,
         u"En test"_qs,
         {u"testing"_qs, u"in test"_qs, u"en test"_qs, u"qa"_qs, u"in qa"_qs, u"en recette"_qs,
          u"recette"_qs}},
        {u"blocked"_qs, u"Bloqué"_qs, {u"blocked"_qs, u"bloque"_qs, u"bloquee"_qs}},
        {u"onhold"_qs, u"En pause"_qs, {u"on hold"_qs, u"en pause"_qs}},
        {u"waitingcustomer"_qs,
         u"En attente du client"_qs,
         {u"waiting for customer"_qs, u"en attente du client"_qs, u"en attente client"_qs,
          u"pending customer"_qs}},
        {u"waitingsupport"_qs,
         u"En attente du support"_qs,
         {u"waiting for support"_qs, u"en attente du support"_qs, u"en attente support"_qs}},
        {u"done"_qs,
         u"Terminé"_qs,
         {u"done"_qs, u"termine"_qs, u"terminee"_qs, u"resolu"_qs, u"resolue"_qs, u"resolved"_qs,
          u"closed"_qs, u"ferme"_qs, u"fermee"_qs, u"complete"_qs, u"completed"_qs, u"fini"_qs,
          u"finished"_qs}},
        // Sites write "won't do" with either apostrophe, so both spellings are known names.
        {u"cancelled"_qs,
         u"Annulé"_qs,
         {u"cancelled"_qs, u"canceled"_qs, u"annule"_qs, u"annulee"_qs, u"won't do"_qs, u"won\u2019t do"_qs,
          u"wont do"_qs, u"abandonne"_qs}},
    }};
    return groups;
}

// Known folded name to its group key.
const QHash<QString, QString> &synonyms()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> built;
        for (const CanonicalGroup &group : canonicalNames()) {
            // insert() replaces an existing entry, so a name listed in two groups would go to the
            // later one; keep each name in a single group.
            for (const QString &name : group.names)
                built.insert(name, group.key);
        }
        return built;
    }();
    return table;
}

// Expects a folded name, since the words it looks for are lower case without accents. The
// tracker's key decides first and the name only refines it: a status named "Done" under
// "indeterminate" is still in progress.
StatusCategory categoryFor(const QString &folded, const std::optional<QString> &jiraCategoryKey)
{
    // An absent key equals no text, so it falls through both tests to the last return, as "new"
    // does.
    if (jiraCategoryKey == u"indeterminate")
        return StatusCategory::inProgress;
    if (jiraCategoryKey == u"done") {
        // The tracker has a single finished category; abandoned work is told apart by its name.
        return Words::containsAny(folded, {u"cancel", u"annul", u"won't", u"wont", u"abandon", u"reject",
                                           u"rejet", u"refus", u"duplicate", u"doublon"})
                   ? StatusCategory::cancelled
                   : StatusCategory::done;
    }
    return Words::containsAny(folded, {u"backlog", u"icebox"}) ? StatusCategory::backlog
                                                               : StatusCategory::todo;
}

} // namespace

IssueStatus::IssueStatus(QString id, QString name, std::optional<QString> jiraCategoryKey)
    : m_id(std::move(id))
    , m_name(std::move(name))
{
    // Read from m_name because the parameter has already been moved from.
    const QString folded = Text::fold(m_name);
    m_category = categoryFor(folded, jiraCategoryKey);
    const QString trimmed = Text::trimSpacesAndTabs(folded);
    // An unknown name becomes its own group, so " Déploiement" and "deploiement" still meet under
    // "deploiement". A name spelled like a key, such as "OnHold", also lands in that group
    // although the table doesn't list it.
    m_groupKey = synonyms().value(trimmed, trimmed);
}

IssueStatus IssueStatus::guessed(const QString &name)
{
    const QString folded = Text::fold(name);
    std::optional<QString> categoryKey;
    // Finished words are tried before those for work under way, so "Review done" counts as
    // finished. Cancelled words belong here as well: "Annulé" gets the key "done", and
    // categoryFor() then turns it into cancelled because of "annul".
    if (Words::containsAny(folded, {u"done", u"termin", u"fini", u"closed", u"ferme", u"resol", u"livre",
                                    u"deploy", u"complete", u"annul", u"cancel", u"won't", u"rejet"}))
        categoryKey = u"done"_qs;
    else if (Words::containsAny(folded, {u"progress", u"cours", u"review", u"revue", u"test", u"qa", u"doing",
                                         u"valid", u"bloqu", u"block"}))
        categoryKey = u"indeterminate"_qs;
    else
        categoryKey = u"new"_qs;
    // The id is made from the folded name, so "Terminé" and "TERMINE" both get "name:termine". The
    // prefix marks it as built from a name.
    return IssueStatus(u"name:"_qs + folded, name, categoryKey);
}

const QHash<QString, QString> &IssueStatus::canonicalLabels()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> built;
        for (const CanonicalGroup &group : canonicalNames())
            built.insert(group.key, group.label);
        return built;
    }();
    return table;
}

QString IssueStatus::label() const
{
    // "Resolved" has the group key "done" and shows "Terminé"; a status outside the table keeps
    // its name with its case and accents.
    return canonicalLabels().value(m_groupKey, m_name);
}

double IssueStatus::progress() const
{
    // Tests the group key rather than the name, so synonyms are drawn alike: "QA" has the key
    // "testing", which holds "test", and gives 0.75, while "Doing" has "inprogress" and gives 0.5.
    if (m_category != StatusCategory::inProgress)
        return 0;
    // Review, test and validation stages are drawn nearly full.
    return Words::containsAny(m_groupKey,
                              {u"review", u"revue", u"relecture", u"qa", u"test", u"valid", u"verif"})
               ? 0.75
               : 0.5;
}

size_t qHash(const IssueStatus &status, size_t seed)
{
    return qHashMulti(seed, status.id(), status.name(), status.category(), status.groupKey());
}
