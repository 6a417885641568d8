/*
 * Checks the lists that IssueLists derives from loaded issues: the visible ones, list groups,
 * board columns, keys and filter choices. Small builders make issues and statuses from short
 * names, and describe, namesOf and everyList flatten results to strings that a table row can hold.
 * Most tests follow one path: configure a new IssueLists, load issues, read a list and compare it
 * with written keys or lines. Two tests take their expected value from a second IssueLists that
 * goes straight to the final state. No IssueLists is shared between tests; what they have in
 * common is the default locale, set before the first of them.
 */
#include "store/IssueLists.h"

#include <QLocale>
#include <QtTest>

#include <functional>

using Outputs = IssueLists::Outputs;
using Output = IssueLists::Output;
using ListsChange = std::function<Outputs(IssueLists &)>;
using StatusMap = QMap<QString, QList<IssueStatus>>;
// Changes some loaded issues in place and gives their rows.
using IssuesEdit = std::function<QList<qsizetype>(QList<Issue> &)>;

namespace {

// A fixed UTC instant rather than the current time, so expected orders depend neither on the clock
// nor on the machine's time zone. Tests give times as whole hours after it.
const QDateTime origin(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

QDateTime hour(int hours)
{
    // The cast comes before the multiplication, so the product is computed in 64 bits whatever the
    // hour count. For example, hour(50) is 180000 seconds after the origin, 11:00 UTC on 4 March
    // 2026.
    return origin.addSecs(qint64(hours) * 3600);
}

// The id is derived from the name, so two calls with the same name give the same status, while two
// spellings of one status get different ids. The category is passed apart, since custom names such
// as "Prêt" or "QA" need one too.
IssueStatus status(const QString &name, const QString &category)
{
    return IssueStatus(u"id:"_qs + name, name, category);
}

IssueStatus backlog()
{
    return status(u"Backlog"_qs, u"new"_qs);
}
IssueStatus toDo()
{
    return status(u"To Do"_qs, u"new"_qs);
}
IssueStatus inProgress()
{
    return status(u"In Progress"_qs, u"indeterminate"_qs);
}
// Same category as inProgress() under another name and id. The tables expect both in the group
// "inprogress", so this pair tells grouping by status group from grouping by name or id.
IssueStatus enCours()
{
    return status(u"En cours"_qs, u"indeterminate"_qs);
}
IssueStatus inReview()
{
    return status(u"In Review"_qs, u"indeterminate"_qs);
}
IssueStatus done()
{
    return status(u"Done"_qs, u"done"_qs);
}
IssueStatus cancelled()
{
    return status(u"Cancelled"_qs, u"done"_qs);
}

JiraUser user(const QString &id, const QString &name)
{
    return JiraUser{id, name, std::nullopt, std::nullopt};
}

// Id and name are both made from the level's raw number, the name being the letter p and that
// number. A group title such as "Haute" can therefore not have come from the priority's name; the
// tables show that it follows the level.
IssuePriority priority(PriorityLevel level)
{
    return IssuePriority{QString::number(toRaw(level)), u"p"_qs + QString::number(toRaw(level)), level};
}

// A to-do issue of the key's project, created and updated at the origin; the setters change one field each.
struct Make
{
    Issue issue;

    // Priority, assignee, labels, type and activity are left as Issue creates them, and tests use
    // such an issue as the one with nothing set. The id follows the key, so two Make objects with
    // one key stand for the same issue, which the reload tests count on.
    explicit Make(const QString &key)
    {
        issue.id = u"id-"_qs + key;
        issue.key = key;
        // Takes the text before the first dash: "ABC-12" gives "ABC", and "ABC-X" gives "ABC" as
        // well, though what follows its dash is no number.
        issue.projectKey = key.section(u'-', 0, 0);
        // Searches rely on this default text: "ticket" finds each issue whose summary was not
        // replaced, and "ticket k-1" finds K-1 through its summary, as the key alone does not hold
        // the word.
        issue.summary = u"Ticket "_qs + key;
        issue.status = toDo();
        issue.created = origin;
        issue.updated = origin;
    }
    // Like the other setters, it returns the same object, so calls chain on a temporary. That
    // temporary ends with the full expression: convert the chain to an Issue there and do not keep
    // the returned reference.
    Make &summary(const QString &text)
    {
        issue.summary = text;
        return *this;
    }
    Make &status(const IssueStatus &value)
    {
        issue.status = value;
        return *this;
    }
    Make &priority(PriorityLevel level)
    {
        // The leading colons are needed: inside Make the plain name means this setter, which hides
        // the free function that builds the IssuePriority.
        issue.priority = ::priority(level);
        return *this;
    }
    Make &assignee(const JiraUser &value)
    {
        issue.assignee = value;
        return *this;
    }
    Make &labels(const QStringList &value)
    {
        issue.labels = value;
        return *this;
    }
    // The id can be given apart from the name so that a test can load two types with equal names
    // and different ids, as happens for "Bug" in the test of the available types.
    Make &type(const QString &name, const QString &id = u"1"_qs)
    {
        issue.type = IssueType{id, name, false, 0};
        return *this;
    }
    Make &created(int hours)
    {
        issue.created = hour(hours);
        return *this;
    }
    Make &updated(int hours)
    {
        issue.updated = hour(hours);
        return *this;
    }
    // Adds a status change at that hour.
    Make &event(int hours)
    {
        // Events add up in call order, and the issue's update time stays as it was. An issue can
        // thus be updated at hour 9 while its last event is at hour 2, a difference that the
        // activity ordering rows need.
        issue.activity.append(
            ActivityEvent{hour(hours), std::nullopt, ActivityEvent::Status{std::nullopt, u"x"_qs}});
        return *this;
    }
    // Left implicit so that a braced list of Make chains can initialise a QList<Issue>. It returns
    // a copy, so the issue outlives the temporary Make.
    operator Issue() const { return issue; }
};

IssueScope activityScope()
{
    return IssueScope::activity(ActivityPeriod{ActivityRange::week, 0, false});
}

IssueScope projectScope(const QString &key)
{
    return IssueScope::project(key, ProjectView::all);
}

QStringList keysOf(const IssueSlice &issues)
{
    return issues.keys();
}

// "id|title|KEY-1 KEY-2" per group.
QStringList describe(const QList<IssueGroup> &groups)
{
    // A group without issues ends with a bare bar, as in "s:backlog|Backlog|", so empty board
    // columns stay visible in a comparison. The kind of a group is not part of the line;
    // groups_carryWhatTheyGather compares kinds directly.
    QStringList lines;
    for (const IssueGroup &group : groups)
        lines.append(group.id + u'|' + group.title + u'|' + group.issues.keys().join(u' '));
    return lines;
}

// The id stands beside the name, which keeps two users with the same name apart, such as
// "u-d:Denis" and "u-d2:Denis".
QStringList namesOf(const QList<JiraUser> &users)
{
    QStringList names;
    for (const JiraUser &user : users)
        names.append(user.id + u':' + user.name);
    return names;
}

// Every list the lists give, one line each, to compare two of them whole.
QStringList everyList(const IssueLists &lists)
{
    // Statuses are reduced to their group keys, and types further down to their names. Two results
    // that differ in just the spelling of a status within one group, or in a type's id, therefore
    // compare equal here.
    QStringList statuses;
    for (const IssueStatus &status : lists.availableStatuses())
        statuses.append(status.groupKey());
    QStringList types;
    for (const IssueType &type : lists.availableTypes())
        types.append(type.name);
    // Most lines carry a prefix, so a failed comparison names the list that differs. Building the
    // result also reads each of these lists once, and the edit test calls the function for that
    // effect alone. A list added to IssueLists has to be added here to be covered by that test.
    return QStringList{u"visible: "_qs + keysOf(lists.visibleIssues()).join(u' ')} +
           describe(lists.groups()) + describe(lists.boardColumns()) +
           QStringList{u"list keys: "_qs + lists.listKeys().join(u' '),
                       u"board keys: "_qs + lists.boardKeys().join(u' '),
                       u"statuses: "_qs + statuses.join(u' '),
                       u"assignees: "_qs + namesOf(lists.availableAssignees()).join(u' '),
                       u"labels: "_qs + lists.availableLabels().join(u' '),
                       u"types: "_qs + types.join(u' ')};
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot with the same name plus _data first
// to fill its table. The test then runs once per row. A QFETCH must use the name and type given to
// addColumn, because the match is made at run time and not by the compiler.
class IssueListsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls the slot with this name once, ahead of the first test and its table. The
    // default locale is thus in place before any IssueLists of these tests exists.
    void initTestCase()
    {
        // Names are ordered under the user's locale; these tables are written for French.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    // Within one set a single match is enough, while the sets are combined so that each non-empty
    // one must pass. An empty set puts no condition on the issue.
    void filters_passOnlyIssuesMatchingEveryChosenSet_data()
    {
        QTest::addColumn<IssueFilters>("filters");
        QTest::addColumn<Issue>("issue");
        QTest::addColumn<bool>("matches");

        // Has a value in each field a filter can look at, while the issue after it has just its
        // default status. Together they let a row test both a value that differs and a value that
        // is missing.
        const Issue full = Make(u"F-1"_qs)
                               .status(enCours())
                               .priority(PriorityLevel::high)
                               .assignee(user(u"acc-1"_qs, u"Ada"_qs))
                               .labels({u"front"_qs, u"urgent"_qs})
                               .type(u"Bug"_qs);
        const Issue bare = Make(u"B-1"_qs);
        // Each helper fills one position of the aggregate and leaves the rest empty. The positions
        // follow the member order of IssueFilters, and four of the five sets hold strings.
        // Swapping two of those members would still compile here but would move the choices into
        // another filter.
        auto statuses = [](QSet<QString> set) { return IssueFilters{set, {}, {}, {}, {}}; };
        auto priorities = [](QSet<PriorityLevel> set) { return IssueFilters{{}, set, {}, {}, {}}; };
        auto assignees = [](QSet<QString> set) { return IssueFilters{{}, {}, set, {}, {}}; };
        auto labels = [](QSet<QString> set) { return IssueFilters{{}, {}, {}, set, {}}; };
        auto types = [](QSet<QString> set) { return IssueFilters{{}, {}, {}, {}, set}; };

        QTest::newRow("no choice lets an issue through") << IssueFilters() << bare << true;
        QTest::newRow("status group covers other names of the group")
            << statuses({u"inprogress"_qs}) << full << true;
        QTest::newRow("status of another group") << statuses({u"todo"_qs}) << full << false;
        QTest::newRow("priority level chosen") << priorities({PriorityLevel::high}) << full << true;
        QTest::newRow("priority level not chosen") << priorities({PriorityLevel::urgent}) << full << false;
        // The issue has no priority object at all, yet it is expected to pass as level "none". The
        // next row is the counterpart: an absent priority matches no other level.
        QTest::newRow("no priority counts as none") << priorities({PriorityLevel::none}) << bare << true;
        QTest::newRow("no priority fails the other levels")
            << priorities({PriorityLevel::high, PriorityLevel::low}) << bare << false;
        QTest::newRow("assignee id chosen") << assignees({u"acc-1"_qs}) << full << true;
        QTest::newRow("another assignee") << assignees({u"acc-2"_qs}) << full << false;
        QTest::newRow("unassigned chosen keeps the unassigned")
            << assignees({IssueFilters::unassigned()}) << bare << true;
        QTest::newRow("unassigned chosen drops the assigned")
            << assignees({IssueFilters::unassigned()}) << full << false;
        // The choice for unassigned issues is the value from IssueFilters::unassigned(). An empty
        // account id in the set must not select them, so a missing assignee cannot simply be read
        // as an empty id.
        QTest::newRow("an empty id does not stand for unassigned") << assignees({QString()}) << bare << false;
        QTest::newRow("one shared label is enough") << labels({u"urgent"_qs, u"other"_qs}) << full << true;
        QTest::newRow("labels compare exactly") << labels({u"Front"_qs}) << full << false;
        QTest::newRow("no label fails a label choice") << labels({u"front"_qs}) << bare << false;
        QTest::newRow("type name chosen") << types({u"Bug"_qs}) << full << true;
        QTest::newRow("type name not chosen") << types({u"Story"_qs}) << full << false;
        QTest::newRow("no type counts as the empty name") << types({QString()}) << bare << true;
        QTest::newRow("no type fails named types") << types({u"Bug"_qs}) << bare << false;
        // The status passes, since "En cours" belongs to "inprogress", but the issue has priority
        // high and the set holds low. One failing set is enough to reject it.
        QTest::newRow("every chosen set must pass")
            << IssueFilters{{u"inprogress"_qs}, {PriorityLevel::low}, {}, {}, {}} << full << false;
        QTest::newRow("all chosen sets passing") << IssueFilters{{u"inprogress"_qs},
                                                                 {PriorityLevel::high},
                                                                 {u"acc-1"_qs},
                                                                 {u"front"_qs},
                                                                 {u"Bug"_qs}}
                                                 << full << true;
    }
    void filters_passOnlyIssuesMatchingEveryChosenSet()
    {
        QFETCH(IssueFilters, filters);
        QFETCH(Issue, issue);
        QFETCH(bool, matches);
        QCOMPARE(filters.matches(issue), matches);
    }

    // A filter counts as empty when its sets hold no entry, whatever an entry means. Choosing
    // "none", "unassigned" or the empty type name is still a choice, because each of them narrows
    // the list to issues lacking that value.
    void filters_areEmptyOnlyWithoutAnyChoice_data()
    {
        QTest::addColumn<IssueFilters>("filters");
        QTest::addColumn<bool>("empty");
        QTest::newRow("nothing chosen") << IssueFilters() << true;
        QTest::newRow("a status") << IssueFilters{{u"todo"_qs}, {}, {}, {}, {}} << false;
        QTest::newRow("a priority") << IssueFilters{{}, {PriorityLevel::none}, {}, {}, {}} << false;
        QTest::newRow("an assignee") << IssueFilters{{}, {}, {IssueFilters::unassigned()}, {}, {}} << false;
        QTest::newRow("a label") << IssueFilters{{}, {}, {}, {u"x"_qs}, {}} << false;
        QTest::newRow("the empty type") << IssueFilters{{}, {}, {}, {}, {QString()}} << false;
    }
    void filters_areEmptyOnlyWithoutAnyChoice()
    {
        QFETCH(IssueFilters, filters);
        QFETCH(bool, empty);
        QCOMPARE(filters.isEmpty(), empty);
    }

    // The query is matched as a piece of text inside a single field, after case and accents have
    // been folded on both sides and the outer whitespace of the query removed.
    void visible_queryMatchesKeySummaryLabelsAndAssigneeIgnoringCaseAndAccents_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("empty query keeps all")
            << QString() << QStringList{u"ABC-12"_qs, u"ABC-13"_qs, u"XYZ-1"_qs, u"XYZ-2"_qs};
        // The line separator U+2028 is whitespace too. Once trimmed, nothing is left of this
        // query, and it has to behave like the empty one instead of hiding everything.
        QTest::newRow("only spaces and newlines keep all")
            << u" \n\t \r\n\u2028"_qs << QStringList{u"ABC-12"_qs, u"ABC-13"_qs, u"XYZ-1"_qs, u"XYZ-2"_qs};
        QTest::newRow("no accents, lower case") << u"resume"_qs << QStringList{u"ABC-12"_qs};
        QTest::newRow("accents, upper case") << u"RÉSUMÉ"_qs << QStringList{u"ABC-12"_qs};
        // Here each accent is a combining mark after a plain "e", while the loaded summary uses
        // single accented letters. Both forms must fold to "resume" to match.
        QTest::newRow("decomposed accents") << u"re\u0301sume\u0301"_qs << QStringList{u"ABC-12"_qs};
        QTest::newRow("key in lower case") << u"abc-12"_qs << QStringList{u"ABC-12"_qs};
        QTest::newRow("part of keys") << u"abc-1"_qs << QStringList{u"ABC-12"_qs, u"ABC-13"_qs};
        QTest::newRow("a label alone") << u"backend"_qs << QStringList{u"ABC-13"_qs};
        QTest::newRow("a label, other case") << u"FRONT-END"_qs << QStringList{u"ABC-12"_qs};
        QTest::newRow("assignee name without accent") << u"elodie"_qs << QStringList{u"ABC-12"_qs};
        QTest::newRow("inside a word") << u"seau"_qs << QStringList{u"XYZ-1"_qs};
        QTest::newRow("trimmed before matching")
            << u"  erreur \n"_qs << QStringList{u"XYZ-1"_qs, u"XYZ-2"_qs};
        QTest::newRow("unassigned has no name to match") << u"non assigne"_qs << QStringList();
        QTest::newRow("no field holds it") << u"zzz"_qs << QStringList();
        // The summary of ABC-12 ends in "sprint" and its label starts with "Front". If the fields
        // were searched as one text joined by null characters, this query would match across the
        // join. The literal keeps its embedded null because its length is passed along with it.
        QTest::newRow("never across the end of a field") << u"sprint\u0000front"_qs << QStringList();
        // The same concern at the end of a field: the key is "ABC-12" with nothing after it, so a
        // query with a trailing null must not match a separator or terminator.
        QTest::newRow("never past the end of a field") << u"abc-12\u0000"_qs << QStringList();
        // The summary of XYZ-2 really contains a null character, so the query finds it, while
        // "Erreur réseau" in XYZ-1 does not match. Dropping nulls from queries would make this row
        // fail.
        QTest::newRow("a null character inside a field") << u"erreur\u0000"_qs << QStringList{u"XYZ-2"_qs};
        // Whitespace is removed at the ends only. "du sprint" has one space in the summary, and
        // two spaces in the query are not reduced to one.
        QTest::newRow("spaces inside the query count") << u"du  sprint"_qs << QStringList();
    }
    void visible_queryMatchesKeySummaryLabelsAndAssigneeIgnoringCaseAndAccents()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, keys);
        IssueLists lists;
        // Manual ordering keeps the loaded order, so the expected keys can be written in the order
        // in which the issues are listed below.
        lists.setOrdering(Ordering::manual);
        lists.setIssues(
            {Make(u"ABC-12"_qs)
                 .summary(u"Résumé du sprint"_qs)
                 .labels({u"Front-End"_qs})
                 .assignee(user(u"u-e"_qs, u"Élodie Durand"_qs)),
             Make(u"ABC-13"_qs).summary(u"Corriger l’export"_qs).labels({u"backend"_qs}),
             Make(u"XYZ-1"_qs).summary(u"Erreur réseau"_qs).assignee(user(u"u-b"_qs, u"Bruno"_qs)),
             Make(u"XYZ-2"_qs).summary(u"Erreur\u0000"_qs)});
        lists.setFilterText(query);
        QCOMPARE(keysOf(lists.visibleIssues()), keys);
    }

    // Both "Done" and "Cancelled" carry the category "done", so hiding completed issues leaves A-1
    // alone. Activity scopes keep all three even with the preference off.
    void visible_completedHiddenOutsideActivityScopes_data()
    {
        QTest::addColumn<IssueScope>("scope");
        QTest::addColumn<bool>("showCompleted");
        QTest::addColumn<QStringList>("keys");
        const QStringList all{u"A-1"_qs, u"A-2"_qs, u"A-3"_qs};
        QTest::newRow("my issues, hidden") << IssueScope::myIssues() << false << QStringList{u"A-1"_qs};
        QTest::newRow("my issues, shown") << IssueScope::myIssues() << true << all;
        QTest::newRow("recent, hidden") << IssueScope::recent() << false << QStringList{u"A-1"_qs};
        QTest::newRow("reported, hidden") << IssueScope::reported() << false << QStringList{u"A-1"_qs};
        QTest::newRow("project, hidden") << projectScope(u"A"_qs) << false << QStringList{u"A-1"_qs};
        QTest::newRow("activity, hidden preference ignored") << activityScope() << false << all;
        QTest::newRow("team activity")
            << IssueScope::activity(ActivityPeriod{ActivityRange::month, -1, true}) << false << all;
    }
    void visible_completedHiddenOutsideActivityScopes()
    {
        QFETCH(IssueScope, scope);
        QFETCH(bool, showCompleted);
        QFETCH(QStringList, keys);
        IssueLists lists;
        lists.setOrdering(Ordering::manual);
        lists.setScope(scope);
        lists.setShowCompleted(showCompleted);
        // The update hours fall from 3 to 1 because activity scopes order by latest activity and
        // not manually. With these values both orders give A-1, A-2, A-3, and one expected list
        // serves each kind of scope.
        lists.setIssues({Make(u"A-1"_qs).updated(3), Make(u"A-2"_qs).status(done()).updated(2),
                         Make(u"A-3"_qs).status(cancelled()).updated(1)});
        QCOMPARE(keysOf(lists.visibleIssues()), keys);
    }

    void visible_orderedStablyByOrdering_data()
    {
        QTest::addColumn<Ordering>("ordering");
        QTest::addColumn<IssueScope>("scope");
        QTest::addColumn<QList<Issue>>("issues");
        QTest::addColumn<QStringList>("keys");
        const IssueScope mine = IssueScope::myIssues();

        // P-4 comes first for its level, despite the earliest update. Among the low ones P-5 and
        // P-6 tie at hour 4 and keep their loaded order ahead of P-1 at hour 1. P-3 has no
        // priority and ranks with P-2's "none", so its later update, 9 against 5, puts it first of
        // the two.
        QTest::newRow("priority: level, then latest update, missing priority with none")
            << Ordering::priority << mine
            << QList<Issue>{Make(u"P-1"_qs).priority(PriorityLevel::low).updated(1),
                            Make(u"P-2"_qs).priority(PriorityLevel::none).updated(5),
                            Make(u"P-3"_qs).updated(9),
                            Make(u"P-4"_qs).priority(PriorityLevel::urgent).updated(0),
                            Make(u"P-5"_qs).priority(PriorityLevel::low).updated(4),
                            Make(u"P-6"_qs).priority(PriorityLevel::low).updated(4)}
            << QStringList{u"P-4"_qs, u"P-5"_qs, u"P-6"_qs, u"P-1"_qs, u"P-3"_qs, u"P-2"_qs};
        QTest::newRow("updated: latest first, ties in loaded order")
            << Ordering::updated << mine
            << QList<Issue>{Make(u"U-1"_qs).updated(2), Make(u"U-2"_qs).updated(5),
                            Make(u"U-3"_qs).updated(2), Make(u"U-4"_qs).updated(5)}
            << QStringList{u"U-2"_qs, u"U-4"_qs, u"U-1"_qs, u"U-3"_qs};
        // C-1 has the latest update but the earliest creation, and it comes last, which shows that
        // the update time plays no part in this ordering.
        QTest::newRow("created: latest first, ties in loaded order")
            << Ordering::created << mine
            << QList<Issue>{Make(u"C-1"_qs).created(1).updated(9), Make(u"C-2"_qs).created(3),
                            Make(u"C-3"_qs).created(2), Make(u"C-4"_qs).created(3)}
            << QStringList{u"C-2"_qs, u"C-4"_qs, u"C-3"_qs, u"C-1"_qs};
        // Project keys compare by character, so "AB" precedes "ABC" and the lower-case "abc" comes
        // after all upper-case ones. Numbers compare as numbers, which puts 9 before 10, and a key
        // without a number, "ABC-X", comes ahead of its project's numbered issues.
        QTest::newRow("key: project by plain order, then number")
            << Ordering::key << mine
            << QList<Issue>{Make(u"ABC-10"_qs), Make(u"AB-100"_qs), Make(u"ABC-9"_qs), Make(u"abc-1"_qs),
                            Make(u"ABC-X"_qs),  Make(u"ABD-2"_qs),  Make(u"ABC-1"_qs)}
            << QStringList{u"AB-100"_qs, u"ABC-X"_qs, u"ABC-1"_qs, u"ABC-9"_qs,
                           u"ABC-10"_qs, u"ABD-2"_qs, u"abc-1"_qs};
        // "02" and "2" are the same number, so K-02 and K-2 tie and stay as loaded. A comparison
        // of the texts would not treat them as equal.
        QTest::newRow("key: equal project and number stay in loaded order")
            << Ordering::key << mine << QList<Issue>{Make(u"K-02"_qs), Make(u"K-1"_qs), Make(u"K-2"_qs)}
            << QStringList{u"K-1"_qs, u"K-02"_qs, u"K-2"_qs};
        QTest::newRow("manual: loaded order")
            << Ordering::manual << mine
            << QList<Issue>{Make(u"M-3"_qs).updated(1), Make(u"M-1"_qs).updated(9),
                            Make(u"M-2"_qs).priority(PriorityLevel::urgent)}
            << QStringList{u"M-3"_qs, u"M-1"_qs, u"M-2"_qs};
        // An issue's last event counts when it has events, and its update time when it has none.
        // That gives 2 for K-1, 5 for K-2, 8 for K-3 and 2 for K-4, hence K-3, K-2, K-1, K-4,
        // where the tie between K-1 and K-4 keeps the loaded order.
        const QList<Issue> active{Make(u"K-1"_qs).updated(9).event(1).event(2), Make(u"K-2"_qs).updated(5),
                                  Make(u"K-3"_qs).updated(1).event(8), Make(u"K-4"_qs).updated(0).event(2)};
        QTest::newRow("activity scope: latest activity, whatever the key ordering")
            << Ordering::key << activityScope() << active
            << QStringList{u"K-3"_qs, u"K-2"_qs, u"K-1"_qs, u"K-4"_qs};
        QTest::newRow("activity scope: latest activity, whatever the manual ordering")
            << Ordering::manual << activityScope() << active
            << QStringList{u"K-3"_qs, u"K-2"_qs, u"K-1"_qs, u"K-4"_qs};
    }
    void visible_orderedStablyByOrdering()
    {
        QFETCH(Ordering, ordering);
        QFETCH(IssueScope, scope);
        QFETCH(QList<Issue>, issues);
        QFETCH(QStringList, keys);
        IssueLists lists;
        lists.setOrdering(ordering);
        lists.setScope(scope);
        lists.setIssues(issues);
        QCOMPARE(keysOf(lists.visibleIssues()), keys);
    }

    // Covers text that narrows, widens and is replaced. Erasing is the demanding case: an issue
    // hidden by "rec" must come back at "re", so a result cannot be worked out from the previous
    // visible list alone.
    void visible_textChangesGiveTheListOfTheLastText_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::newRow("typing") << QStringList{u"r"_qs, u"re"_qs, u"rec"_qs};
        QTest::newRow("typing then erasing") << QStringList{u"r"_qs, u"re"_qs, u"rec"_qs, u"re"_qs, u"r"_qs};
        QTest::newRow("erasing everything") << QStringList{u"e"_qs, u"ex"_qs, u""_qs};
        QTest::newRow("replacing the text") << QStringList{u"rec"_qs, u"exp"_qs};
        QTest::newRow("narrowing after a wider query")
            << QStringList{u"e"_qs, u"er"_qs, u"err"_qs, u"erreu"_qs};
        QTest::newRow("accented letter typed") << QStringList{u"r"_qs, u"ré"_qs, u"rés"_qs};
    }
    void visible_textChangesGiveTheListOfTheLastText()
    {
        QFETCH(QStringList, typed);
        const QStringList words{u"recherche"_qs, u"réseau"_qs, u"export"_qs,
                                u"erreur"_qs,    u"écran"_qs,  u"accès"_qs};
        QList<Issue> issues;
        // Issues six apart share a summary: numbers 0 and 6 are both "recherche réseau". They
        // differ in level and update hour, because those repeat every five and seven issues.
        // Matches are therefore spread over the ordering and do not sit side by side.
        for (int i = 0; i < 24; ++i) {
            issues.append(Make(u"W-"_qs + QString::number(i))
                              .summary(words[i % words.size()] + u' ' + words[(i * 5 + 1) % words.size()])
                              .priority(allPriorityLevels()[i % 5])
                              .updated(i % 7));
        }
        IssueLists typing;
        typing.setIssues(issues);
        for (const QString &text : typed) {
            typing.setFilterText(text);
            // The result is dropped on purpose. Reading the list after each text takes the lists
            // through each intermediate state, so anything carried from one text to the next would
            // show in the final comparison.
            typing.visibleIssues();
        }
        // Sees just the last text and supplies the expected value. The test therefore checks that
        // the history of the text has no influence; which texts match at all is checked by the
        // query table.
        IssueLists fresh;
        fresh.setIssues(issues);
        fresh.setFilterText(typed.last());
        QCOMPARE(keysOf(typing.visibleIssues()), keysOf(fresh.visibleIssues()));
        QCOMPARE(describe(typing.groups()), describe(fresh.groups()));
    }

    // The issue keeps its id and key through the reloads while its texts change. Search text
    // remembered for an issue must therefore be renewed when its summary or assignee differs, and
    // recognising the id is not enough.
    void visible_searchFollowsChangedIssueTexts()
    {
        IssueLists lists;
        const Issue before = Make(u"X-1"_qs).summary(u"alpha"_qs).assignee(user(u"u-1"_qs, u"Zoé"_qs));
        lists.setIssues({before});
        lists.setFilterText(u"alpha"_qs);
        QCOMPARE(keysOf(lists.visibleIssues()), QStringList{u"X-1"_qs});

        Issue renamed = before;
        renamed.summary = u"beta"_qs;
        // The query is still "alpha" here, so the reload by itself has to empty the list, without
        // any call that sets the text again.
        lists.setIssues({renamed});
        QCOMPARE(keysOf(lists.visibleIssues()), QStringList());
        lists.setFilterText(u"beta"_qs);
        QCOMPARE(keysOf(lists.visibleIssues()), QStringList{u"X-1"_qs});

        Issue reassigned = renamed;
        reassigned.assignee = user(u"u-2"_qs, u"Amélie"_qs);
        lists.setIssues({reassigned});
        lists.setFilterText(u"zoe"_qs);
        QCOMPARE(keysOf(lists.visibleIssues()), QStringList());
        lists.setFilterText(u"amelie"_qs);
        QCOMPARE(keysOf(lists.visibleIssues()), QStringList{u"X-1"_qs});

        // A reload that moves issues, adds one and renames another: each keeps its own texts.
        const Issue other = Make(u"X-2"_qs).summary(u"gamma"_qs);
        lists.setIssues({reassigned, other});
        Issue otherRenamed = other;
        otherRenamed.summary = u"delta"_qs;
        // X-3 takes the first row, X-1 moves from the first to the last, and X-2 keeps its row
        // under a new summary. Texts remembered by row would now belong to the wrong issues. In
        // the searches below "gamma" finds nothing, while "beta" still finds X-1.
        lists.setIssues({Make(u"X-3"_qs).summary(u"epsilon"_qs), otherRenamed, reassigned});
        const QList<std::pair<QString, QStringList>> searches{
            {u"beta"_qs, {u"X-1"_qs}},    {u"gamma"_qs, {}},           {u"delta"_qs, {u"X-2"_qs}},
            {u"epsilon"_qs, {u"X-3"_qs}}, {u"amelie"_qs, {u"X-1"_qs}},
        };
        for (const auto &[query, keys] : searches) {
            lists.setFilterText(query);
            QCOMPARE(keysOf(lists.visibleIssues()), keys);
        }
    }

    // Each row changes one or two of the five issues loaded in the test, addressed by position
    // from 0 to 4. The query and grouping are picked so that the change moves an issue between
    // groups, into or out of the search, or to another place in the order.
    void edit_givesWhatTheEditedIssuesLoadedAnewGive_data()
    {
        QTest::addColumn<Grouping>("grouping");
        QTest::addColumn<Ordering>("ordering");
        QTest::addColumn<QString>("query");
        QTest::addColumn<IssuesEdit>("edit");
        // Wraps a change to one issue as an IssuesEdit that also reports its row. Row and change
        // are captured by value, since the edit runs in the test, after this function and its
        // locals are gone.
        const auto at = [](qsizetype row, std::function<void(Issue &)> change) {
            return IssuesEdit([row, change](QList<Issue> &issues) {
                change(issues[row]);
                return QList<qsizetype>{row};
            });
        };

        QTest::newRow("status into another issue's group")
            << Grouping::status << Ordering::priority << QString()
            << at(0, [](Issue &i) { i.status = inReview(); });
        QTest::newRow("status of a group no issue had") << Grouping::status << Ordering::key << QString()
                                                        << at(0, [](Issue &i) { i.status = cancelled(); });
        // K-4 is the one done issue, so its group must disappear when it moves to "To Do", and not
        // remain as an empty group.
        QTest::newRow("last issue leaves its group")
            << Grouping::status << Ordering::key << QString() << at(3, [](Issue &i) { i.status = toDo(); });
        QTest::newRow("assignee nobody had, searched")
            << Grouping::assignee << Ordering::updated << u"hel"_qs
            << at(2, [](Issue &i) { i.assignee = user(u"u-9"_qs, u"Hélène"_qs); });
        QTest::newRow("renamed into the search") << Grouping::none << Ordering::key << u"nouveau"_qs
                                                 << at(4, [](Issue &i) { i.summary = u"Nouveau titre"_qs; });
        // The query matches the default summary "Ticket K-1". After the change the key still reads
        // K-1, but no field holds the whole query, so the issue must leave the list.
        QTest::newRow("renamed out of the search") << Grouping::none << Ordering::key << u"ticket k-1"_qs
                                                   << at(0, [](Issue &i) { i.summary = u"Autre"_qs; });
        QTest::newRow("label added, searched") << Grouping::status << Ordering::created << u"urgent"_qs
                                               << at(1, [](Issue &i) { i.labels.append(u"urgent"_qs); });
        QTest::newRow("priority raised")
            << Grouping::priority << Ordering::priority << QString()
            << at(4, [](Issue &i) { i.priority = priority(PriorityLevel::urgent); });
        QTest::newRow("updated later") << Grouping::project << Ordering::updated << QString()
                                       << at(1, [](Issue &i) { i.updated = hour(50); });
        // The two rows are not neighbours and change different fields: K-1 moves to another status
        // group, and K-4 gets an assignee and a label. Each row named in the result has to be
        // taken into account.
        QTest::newRow("two issues at once")
            << Grouping::status << Ordering::priority << u"ticket"_qs << IssuesEdit([](QList<Issue> &issues) {
                   issues[0].status = done();
                   issues[3].assignee = user(u"u-1"_qs, u"Zoé"_qs);
                   issues[3].labels = {u"api"_qs};
                   return QList<qsizetype>{0, 3};
               });
    }
    void edit_givesWhatTheEditedIssuesLoadedAnewGive()
    {
        QFETCH(Grouping, grouping);
        QFETCH(Ordering, ordering);
        QFETCH(QString, query);
        QFETCH(IssuesEdit, edit);
        const QList<Issue> before{
            Make(u"K-1"_qs).updated(3).labels({u"ux"_qs}),
            Make(u"K-2"_qs).status(inReview()).priority(PriorityLevel::high).updated(1),
            Make(u"L-3"_qs).assignee(user(u"u-1"_qs, u"Zoé"_qs)).type(u"Bug"_qs).created(4),
            Make(u"K-4"_qs).status(done()).updated(2),
            Make(u"L-5"_qs).priority(PriorityLevel::low).assignee(user(u"u-2"_qs, u"Amélie"_qs)),
        };
        const auto configured = [&](IssueLists &lists) {
            lists.setGrouping(grouping);
            lists.setOrdering(ordering);
            lists.setFilterText(query);
        };
        IssueLists edited;
        configured(edited);
        edited.setIssues(before);
        // Reads each list before the edit and drops the result. The edit then has to bring
        // existing values up to date, which is harder than computing them for the first time.
        everyList(edited);

        IssueLists fresh;
        configured(fresh);
        // Loads the same starting issues, so that the later setIssues reports its changes from the
        // state in which the edited lists also start.
        fresh.setIssues(before);

        QList<Issue> after = before;
        const QList<qsizetype> rows = edit(after);
        // editIssues receives the whole list after the change along with the changed rows, and
        // must report the same outputs as a full load of that list. The two calls act on separate
        // objects, so the order in which they run does not matter.
        QCOMPARE(edited.editIssues(after, rows), fresh.setIssues(after));
        QCOMPARE(everyList(edited), everyList(fresh));
        // The texts the search reads follow too.
        for (const QString &typed : {u"nouveau"_qs, u"hélène"_qs, u"urgent"_qs, u"api"_qs, u"zoe"_qs}) {
            edited.setFilterText(typed);
            fresh.setFilterText(typed);
            QCOMPARE(keysOf(edited.visibleIssues()), keysOf(fresh.visibleIssues()));
        }
    }

    // Hiding completed issues removes F-2 and the label choice removes F-3, which leaves F-1 and
    // F-4. The text then drops F-4, whose summary is "autre". Showing completed issues brings back
    // F-2, which has the label and the default summary, so the three rules act independently of
    // each other.
    void visible_filtersAndCompletedRuleCombine()
    {
        IssueLists lists;
        lists.setOrdering(Ordering::manual);
        lists.setShowCompleted(false);
        lists.setIssues(
            {Make(u"F-1"_qs).labels({u"api"_qs}), Make(u"F-2"_qs).labels({u"api"_qs}).status(done()),
             Make(u"F-3"_qs).labels({u"ux"_qs}), Make(u"F-4"_qs).labels({u"api"_qs}).summary(u"autre"_qs)});
        lists.setFilters(IssueFilters{{}, {}, {}, {u"api"_qs}, {}});
        QCOMPARE(keysOf(lists.visibleIssues()), (QStringList{u"F-1"_qs, u"F-4"_qs}));
        lists.setFilterText(u"ticket"_qs);
        QCOMPARE(keysOf(lists.visibleIssues()), QStringList{u"F-1"_qs});
        lists.setShowCompleted(true);
        QCOMPARE(keysOf(lists.visibleIssues()), (QStringList{u"F-1"_qs, u"F-2"_qs}));
    }

    void groups_followTheGrouping_data()
    {
        QTest::addColumn<Grouping>("grouping");
        QTest::addColumn<std::optional<JiraUser>>("me");
        QTest::addColumn<QList<Issue>>("issues");
        QTest::addColumn<QStringList>("groups");

        const QList<Issue> byStatus{
            Make(u"S-1"_qs).status(toDo()),      Make(u"S-2"_qs).status(inProgress()),
            Make(u"T-1"_qs).status(enCours()),   Make(u"S-3"_qs).status(inReview()),
            Make(u"S-4"_qs).status(backlog()),   Make(u"S-5"_qs).status(done()),
            Make(u"S-6"_qs).status(cancelled()), Make(u"S-7"_qs).status(status(u"Prêt"_qs, u"new"_qs))};
        // S-2 and T-1 share a group though their statuses are named differently. "To Do" and
        // "Done" appear under French titles, while "Prêt" keeps its own name and gets the folded
        // id "pret".
        QTest::newRow("status: in progress with review first, to do, backlog, done, cancelled")
            << Grouping::status << std::optional<JiraUser>() << byStatus
            << QStringList{u"s:inreview|En revue|S-3"_qs, u"s:inprogress|En cours|S-2 T-1"_qs,
                           u"s:pret|Prêt|S-7"_qs,         u"s:todo|À faire|S-1"_qs,
                           u"s:backlog|Backlog|S-4"_qs,   u"s:done|Terminé|S-5"_qs,
                           u"s:cancelled|Annulé|S-6"_qs};

        const JiraUser zoe = user(u"u-z"_qs, u"Zoé Arnaud"_qs);
        const QList<Issue> byAssignee{Make(u"A-1"_qs).assignee(user(u"u-e"_qs, u"Émile Zola"_qs)),
                                      Make(u"A-2"_qs),
                                      Make(u"A-3"_qs).assignee(zoe),
                                      Make(u"A-4"_qs).assignee(user(u"u-d"_qs, u"Denis Roux"_qs)),
                                      Make(u"A-5"_qs).assignee(user(u"u-f"_qs, u"fabien Petit"_qs)),
                                      Make(u"A-6"_qs).assignee(user(u"u-e"_qs, u"Émile Zola"_qs))};
        // Zoé leads as the signed-in user despite her name. The others follow the French order,
        // with "Émile" between "Denis" and "fabien"; by character code both "fabien" and "Émile"
        // would come after all unaccented capitals, with "Émile" last. The unassigned group has
        // nothing after "a:".
        QTest::newRow("assignee: me first, names in the user's order, unassigned last")
            << Grouping::assignee << std::optional<JiraUser>(zoe) << byAssignee
            << QStringList{u"a:u-z|Zoé Arnaud|A-3"_qs, u"a:u-d|Denis Roux|A-4"_qs,
                           u"a:u-e|Émile Zola|A-1 A-6"_qs, u"a:u-f|fabien Petit|A-5"_qs,
                           u"a:|Non assigné|A-2"_qs};
        QTest::newRow("assignee: without a signed-in user, names then unassigned")
            << Grouping::assignee << std::optional<JiraUser>() << byAssignee
            << QStringList{u"a:u-d|Denis Roux|A-4"_qs, u"a:u-e|Émile Zola|A-1 A-6"_qs,
                           u"a:u-f|fabien Petit|A-5"_qs, u"a:u-z|Zoé Arnaud|A-3"_qs,
                           u"a:|Non assigné|A-2"_qs};
        QTest::newRow("assignee: a signed-in user without issues has no group")
            << Grouping::assignee << std::optional<JiraUser>(user(u"u-x"_qs, u"Xavier"_qs))
            << QList<Issue>{Make(u"A-1"_qs).assignee(zoe), Make(u"A-2"_qs)}
            << QStringList{u"a:u-z|Zoé Arnaud|A-1"_qs, u"a:|Non assigné|A-2"_qs};

        // Levels without issues give no group, so the ids jump from 0 to 3. B-2 without a priority
        // and B-4 with "none" land in the same group.
        QTest::newRow("priority: levels with issues, missing priority with none")
            << Grouping::priority << std::optional<JiraUser>()
            << QList<Issue>{Make(u"B-1"_qs).priority(PriorityLevel::low), Make(u"B-2"_qs),
                            Make(u"B-3"_qs).priority(PriorityLevel::urgent),
                            Make(u"B-4"_qs).priority(PriorityLevel::none),
                            Make(u"B-5"_qs).priority(PriorityLevel::low)}
            << QStringList{u"p:0|Urgente|B-3"_qs, u"p:3|Basse|B-1 B-5"_qs, u"p:4|Aucune priorité|B-2 B-4"_qs};
        QTest::newRow("priority: every level")
            << Grouping::priority << std::optional<JiraUser>()
            << QList<Issue>{Make(u"B-1"_qs).priority(PriorityLevel::medium),
                            Make(u"B-2"_qs).priority(PriorityLevel::high),
                            Make(u"B-3"_qs).priority(PriorityLevel::urgent),
                            Make(u"B-4"_qs).priority(PriorityLevel::low)}
            << QStringList{u"p:0|Urgente|B-3"_qs, u"p:1|Haute|B-2"_qs, u"p:2|Moyenne|B-1"_qs,
                           u"p:3|Basse|B-4"_qs};

        // "AB" takes its title from the project details, "ABC" from the project list, and "ZED",
        // known to neither, from its key. "abc" is a project of its own: keys are compared with
        // their case, so it gets neither the issues nor the title of "ABC".
        QTest::newRow("project: keys in plain order, unknown projects titled by key")
            << Grouping::project << std::optional<JiraUser>()
            << QList<Issue>{Make(u"abc-1"_qs), Make(u"ABC-2"_qs), Make(u"AB-3"_qs), Make(u"ZED-4"_qs),
                            Make(u"ABC-5"_qs)}
            << QStringList{u"j:AB|Beta complet|AB-3"_qs, u"j:ABC|Projet Alpha|ABC-2 ABC-5"_qs,
                           u"j:ZED|ZED|ZED-4"_qs, u"j:abc|abc|abc-1"_qs};

        QTest::newRow("none: one group of everything")
            << Grouping::none << std::optional<JiraUser>()
            << QList<Issue>{Make(u"N-2"_qs).status(done()), Make(u"N-1"_qs)}
            << QStringList{u"all|Tous les tickets|N-2 N-1"_qs};
    }
    void groups_followTheGrouping()
    {
        QFETCH(Grouping, grouping);
        QFETCH(std::optional<JiraUser>, me);
        QFETCH(QList<Issue>, issues);
        QFETCH(QStringList, groups);
        IssueLists lists;
        lists.setOrdering(Ordering::manual);
        lists.setGrouping(grouping);
        lists.setMe(me);
        lists.setProjects({Project{u"1"_qs, u"ABC"_qs, u"Projet Alpha"_qs, std::nullopt, {}, false},
                           Project{u"2"_qs, u"AB"_qs, u"Beta"_qs, std::nullopt, {}, false}});
        // The detailed project has the same key as one in the list above but a longer name. The
        // expected title "Beta complet" shows that the details win over the list.
        lists.setProjectDetails(
            {{u"AB"_qs, Project{u"2"_qs, u"AB"_qs, u"Beta complet"_qs, std::nullopt, {}, false}}});
        lists.setIssues(issues);
        QCOMPARE(describe(lists.groups()), groups);
    }

    void groups_noVisibleIssueGivesNoGroup_data()
    {
        QTest::addColumn<Grouping>("grouping");
        // The rows come from allGroupings(), so a grouping added there is tested without a change
        // here.
        for (const Grouping grouping : allGroupings())
            QTest::newRow(qPrintable(toRaw(grouping))) << grouping;
    }
    // The scope is left at its default, which is not a project with a known workflow. That matters
    // for the board: in such a project empty workflow columns would remain, as
    // board_columnsPerStatusGroup expects. Clearing the text at the end shows that the groups
    // return.
    void groups_noVisibleIssueGivesNoGroup()
    {
        QFETCH(Grouping, grouping);
        IssueLists lists;
        lists.setGrouping(grouping);
        lists.setIssues({Make(u"E-1"_qs)});
        lists.setFilterText(u"absent"_qs);
        QVERIFY(lists.groups().isEmpty());
        QVERIFY(lists.listKeys().isEmpty());
        QVERIFY(lists.boardColumns().isEmpty());
        QVERIFY(lists.boardKeys().isEmpty());
        lists.setFilterText(QString());
        QCOMPARE(lists.groups().size(), 1);
    }

    void groups_carryWhatTheyGather()
    {
        IssueLists lists;
        lists.setOrdering(Ordering::manual);
        const JiraUser ada = user(u"u-a"_qs, u"Ada"_qs);
        // All three statuses fall into one group. K-1 is loaded first with manual ordering, so its
        // "En cours" is the status the group has to carry, not the "In Progress" of K-2.
        lists.setIssues({Make(u"K-1"_qs).status(enCours()).assignee(ada).priority(PriorityLevel::high),
                         Make(u"K-2"_qs).status(inProgress()), Make(u"Q-1"_qs).status(enCours())});
        lists.setProjects({Project{u"1"_qs, u"K"_qs, u"Kappa"_qs, std::nullopt, {}, false}});

        QCOMPARE(lists.groups().size(), 1);
        // The first visible issue of the group gives its status.
        QCOMPARE(lists.groups()[0].kind, IssueGroup::Kind(IssueGroup::Status{enCours()}));
        QCOMPARE(lists.groups()[0].issues.toList().size(), 3);

        lists.setGrouping(Grouping::assignee);
        QCOMPARE(lists.groups()[0].kind, IssueGroup::Kind(IssueGroup::Assignee{ada}));
        QCOMPARE(lists.groups()[1].kind, IssueGroup::Kind(IssueGroup::Assignee{std::nullopt}));

        lists.setGrouping(Grouping::priority);
        QCOMPARE(lists.groups()[0].kind, IssueGroup::Kind(IssueGroup::Priority{PriorityLevel::high}));
        QCOMPARE(lists.groups()[1].kind, IssueGroup::Kind(IssueGroup::Priority{PriorityLevel::none}));

        lists.setGrouping(Grouping::project);
        QCOMPARE(lists.groups()[0].kind, IssueGroup::Kind(IssueGroup::Project{Project{
                                             u"1"_qs, u"K"_qs, u"Kappa"_qs, std::nullopt, {}, false}}));
        QCOMPARE(lists.groups()[1].kind, IssueGroup::Kind(IssueGroup::Project{std::nullopt}));

        lists.setGrouping(Grouping::none);
        QCOMPARE(lists.groups()[0].kind, IssueGroup::Kind(IssueGroup::All{}));
    }

    // In an activity scope finished work leads, but cancelled work still comes last. After the
    // switch to the user's own issues the groups run in progress, to do, backlog, done, cancelled,
    // which puts done at index 3.
    void groups_activityScopeShowsDoneFirst()
    {
        IssueLists lists;
        lists.setScope(activityScope());
        lists.setIssues({Make(u"S-1"_qs).status(toDo()), Make(u"S-2"_qs).status(inProgress()),
                         Make(u"S-3"_qs).status(done()), Make(u"S-4"_qs).status(backlog()),
                         Make(u"S-5"_qs).status(cancelled())});
        QCOMPARE(
            describe(lists.groups()),
            (QStringList{u"s:done|Terminé|S-3"_qs, u"s:inprogress|En cours|S-2"_qs, u"s:todo|À faire|S-1"_qs,
                         u"s:backlog|Backlog|S-4"_qs, u"s:cancelled|Annulé|S-5"_qs}));
        lists.setScope(IssueScope::myIssues());
        QCOMPARE(lists.groups().first().id, u"s:inprogress"_qs);
        QCOMPARE(lists.groups()[3].id, u"s:done"_qs);
    }

    void groups_workflowRankComesBeforeName()
    {
        IssueLists lists;
        lists.setOrdering(Ordering::manual);
        const IssueStatus ready = status(u"Prêt"_qs, u"new"_qs);
        const IssueStatus analysis = status(u"Analyse"_qs, u"new"_qs);
        const IssueStatus waiting = status(u"Attente"_qs, u"new"_qs);
        lists.setIssues({Make(u"R-1"_qs).status(waiting), Make(u"R-2"_qs).status(analysis),
                         Make(u"R-3"_qs).status(ready)});
        // Without workflows every status ranks alike and names decide.
        QCOMPARE(describe(lists.groups()), (QStringList{u"s:analyse|Analyse|R-2"_qs,
                                                        u"s:attente|Attente|R-1"_qs, u"s:pret|Prêt|R-3"_qs}));
        // The workflow gives "Prêt" rank 0 and "Analyse" rank 1. "Attente" is in no workflow and
        // gets the fallback rank 999, so it now comes last although its name sorts before "Prêt".
        lists.setProjectStatuses(StatusMap{{u"R"_qs, {ready, analysis}}});
        QCOMPARE(describe(lists.groups()), (QStringList{u"s:pret|Prêt|R-3"_qs, u"s:analyse|Analyse|R-2"_qs,
                                                        u"s:attente|Attente|R-1"_qs}));
    }

    // The rank is an index from zero within one workflow, the first in key order that holds the
    // status's group. When none does, the rank is 999, which puts unknown statuses after known
    // ones.
    void statusRank_positionInFirstWorkflowHoldingTheGroup_data()
    {
        QTest::addColumn<StatusMap>("workflows");
        QTest::addColumn<IssueStatus>("status");
        QTest::addColumn<int>("rank");
        QTest::newRow("no workflow cached") << StatusMap() << toDo() << 999;
        QTest::newRow("position in the workflow")
            << StatusMap{{u"P"_qs, {backlog(), toDo(), inProgress()}}} << inProgress() << 2;
        QTest::newRow("another name of the same group")
            << StatusMap{{u"P"_qs, {backlog(), toDo(), inProgress()}}} << enCours() << 2;
        // "En cours" itself stands at index 2, but "In Progress" at index 0 belongs to the same
        // group, and the search stops there.
        QTest::newRow("first position of the group")
            << StatusMap{{u"P"_qs, {inProgress(), toDo(), enCours()}}} << enCours() << 0;
        // QMap iterates by key and not by insertion. "AAA" is visited first and holds the status
        // at index 1; visiting "BBB" first would give 0.
        QTest::newRow("workflows visited in key order")
            << StatusMap{{u"BBB"_qs, {toDo()}}, {u"AAA"_qs, {done(), toDo()}}} << toDo() << 1;
        // The statuses of a workflow that was passed over do not add to the index: the answer is
        // 2, not 3.
        QTest::newRow("a workflow without the group is passed over")
            << StatusMap{{u"AAA"_qs, {done()}}, {u"BBB"_qs, {backlog(), inReview(), toDo()}}} << toDo() << 2;
        QTest::newRow("empty workflow is passed over")
            << StatusMap{{u"AAA"_qs, {}}, {u"BBB"_qs, {inReview(), toDo()}}} << toDo() << 1;
        QTest::newRow("group in no workflow") << StatusMap{{u"P"_qs, {toDo(), done()}}} << inReview() << 999;
    }
    void statusRank_positionInFirstWorkflowHoldingTheGroup()
    {
        QFETCH(StatusMap, workflows);
        QFETCH(IssueStatus, status);
        QFETCH(int, rank);
        IssueLists lists;
        lists.setProjectStatuses(workflows);
        QCOMPARE(lists.statusRank(status), rank);
    }

    // In a project scope with a known workflow the columns come from the workflow, with or without
    // issues. Elsewhere a column exists only when a visible issue needs it.
    void board_columnsPerStatusGroup_data()
    {
        QTest::addColumn<IssueScope>("scope");
        QTest::addColumn<bool>("showCompleted");
        QTest::addColumn<QList<Issue>>("issues");
        QTest::addColumn<QStringList>("columns");

        const Issue todoIssue = Make(u"P-1"_qs).status(toDo());
        const Issue reviewIssue = Make(u"P-2"_qs).status(inReview());
        // Written without capital and accent on purpose. It has to land in the column of the
        // workflow's "Déploiement", whose spelling gives the title.
        const Issue deployIssue = Make(u"P-3"_qs).status(status(u"deploiement"_qs, u"indeterminate"_qs));
        const Issue doneIssue = Make(u"P-4"_qs).status(done());
        const Issue testIssue = Make(u"P-5"_qs).status(status(u"QA"_qs, u"indeterminate"_qs));
        const Issue abandonedIssue = Make(u"P-6"_qs).status(cancelled());
        const QStringList openWorkflow{u"s:backlog|Backlog|"_qs, u"s:todo|À faire|P-1"_qs,
                                       u"s:inprogress|En cours|"_qs, u"s:deploiement|Déploiement|P-3"_qs,
                                       u"s:inreview|En revue|P-2"_qs};

        QTest::newRow("project scope: every workflow column, completed ones hidden")
            << projectScope(u"P"_qs) << false << QList<Issue>{todoIssue, reviewIssue, deployIssue, doneIssue}
            << openWorkflow;
        // Showing completed issues adds both completed columns of the workflow, including
        // "Annulé", which has no issue. When they are hidden, the columns go as well, not just
        // their issues.
        QTest::newRow("project scope: completed columns shown")
            << projectScope(u"P"_qs) << true << QList<Issue>{todoIssue, reviewIssue, deployIssue, doneIssue}
            << openWorkflow + QStringList{u"s:done|Terminé|P-4"_qs, u"s:cancelled|Annulé|"_qs};
        // "QA" falls into the group "testing", which the workflow lacks. Its column is added after
        // the workflow's own, so the issue is not lost from the board.
        QTest::newRow("project scope: a status outside the workflow adds its column")
            << projectScope(u"P"_qs) << false << QList<Issue>{todoIssue, reviewIssue, deployIssue, testIssue}
            << openWorkflow + QStringList{u"s:testing|En test|P-5"_qs};
        QTest::newRow("project scope without issues: empty workflow columns")
            << projectScope(u"P"_qs) << false << QList<Issue>()
            << QStringList{u"s:backlog|Backlog|"_qs, u"s:todo|À faire|"_qs, u"s:inprogress|En cours|"_qs,
                           u"s:deploiement|Déploiement|"_qs, u"s:inreview|En revue|"_qs};
        // The scope names project Q while the issues belong to P, and they still appear. The lists
        // show what was loaded and do not filter by the scope's project.
        QTest::newRow("project without cached workflow: visible groups only")
            << projectScope(u"Q"_qs) << false << QList<Issue>{todoIssue, doneIssue, reviewIssue}
            << QStringList{u"s:todo|À faire|P-1"_qs, u"s:inreview|En revue|P-2"_qs};
        QTest::newRow("my issues: visible groups only")
            << IssueScope::myIssues() << true << QList<Issue>{reviewIssue, doneIssue, todoIssue}
            << QStringList{u"s:todo|À faire|P-1"_qs, u"s:inreview|En revue|P-2"_qs, u"s:done|Terminé|P-4"_qs};
        QTest::newRow("my issues without visible issue: no column")
            << IssueScope::myIssues() << true << QList<Issue>() << QStringList();
        // On the board done stays to the right of to do even in an activity scope, whereas the
        // list groups put done first there.
        QTest::newRow("activity scope keeps completed columns, in board order")
            << activityScope() << false << QList<Issue>{abandonedIssue, doneIssue, todoIssue}
            << QStringList{u"s:todo|À faire|P-1"_qs, u"s:done|Terminé|P-4"_qs, u"s:cancelled|Annulé|P-6"_qs};
    }
    void board_columnsPerStatusGroup()
    {
        QFETCH(IssueScope, scope);
        QFETCH(bool, showCompleted);
        QFETCH(QList<Issue>, issues);
        QFETCH(QStringList, columns);
        IssueLists lists;
        lists.setOrdering(Ordering::manual);
        lists.setScope(scope);
        lists.setShowCompleted(showCompleted);
        // The project's own spelling of a status stands for its column.
        lists.setProjectStatuses(
            StatusMap{{u"P"_qs,
                       {backlog(), status(u"À faire"_qs, u"new"_qs), inProgress(),
                        status(u"Déploiement"_qs, u"indeterminate"_qs), inReview(), done(), cancelled()}}});
        lists.setIssues(issues);
        QCOMPARE(describe(lists.boardColumns()), columns);
        for (const IssueGroup &column : lists.boardColumns())
            QVERIFY(std::holds_alternative<IssueGroup::Status>(column.kind));
    }

    // The issue and the workflow spell the status differently, so their ids differ too. Comparing
    // the whole kind shows which of the two statuses the column carries, which the title alone
    // would not prove.
    void board_projectStatusStandsForItsColumn()
    {
        IssueLists lists;
        lists.setScope(projectScope(u"P"_qs));
        const IssueStatus projectSpelling = status(u"Déploiement"_qs, u"indeterminate"_qs);
        lists.setProjectStatuses(StatusMap{{u"P"_qs, {projectSpelling}}});
        lists.setIssues({Make(u"P-1"_qs).status(status(u"deploiement"_qs, u"indeterminate"_qs))});
        QCOMPARE(lists.boardColumns().size(), 1);
        QCOMPARE(lists.boardColumns()[0].kind, IssueGroup::Kind(IssueGroup::Status{projectSpelling}));
        // The list groups keep the first visible issue's status.
        QCOMPARE(lists.groups()[0].title, u"deploiement"_qs);
    }

    void progress_listPutsReviewAboveBoardPutsItRight()
    {
        IssueLists lists;
        lists.setIssues({Make(u"R-1"_qs).status(inProgress()), Make(u"R-2"_qs).status(inReview())});
        QCOMPARE(describe(lists.groups()),
                 (QStringList{u"s:inreview|En revue|R-2"_qs, u"s:inprogress|En cours|R-1"_qs}));
        QCOMPARE(describe(lists.boardColumns()),
                 (QStringList{u"s:inprogress|En cours|R-1"_qs, u"s:inreview|En revue|R-2"_qs}));
        // Each order is asked in both directions. As a comparison for sorting it must answer true
        // one way and false the other, so one that is true both ways would fail here.
        QVERIFY(lists.listOrder(inReview(), inProgress()));
        QVERIFY(!lists.listOrder(inProgress(), inReview()));
        QVERIFY(lists.boardOrder(inProgress(), inReview()));
        QVERIFY(!lists.boardOrder(inReview(), inProgress()));
    }

    void keys_listSkipsCollapsedGroupsBoardDoesNot_data()
    {
        QTest::addColumn<QSet<QString>>("collapsed");
        QTest::addColumn<QStringList>("listKeys");
        QTest::newRow("nothing collapsed")
            << QSet<QString>() << QStringList{u"K-2"_qs, u"K-1"_qs, u"K-3"_qs, u"K-4"_qs};
        QTest::newRow("one group collapsed")
            << QSet<QString>{u"s:todo"_qs} << QStringList{u"K-2"_qs, u"K-4"_qs};
        QTest::newRow("every group collapsed")
            << QSet<QString>{u"s:todo"_qs, u"s:inprogress"_qs, u"s:done"_qs} << QStringList();
        // These ids belong to the assignee, priority and single-group views. None equals a status
        // group's id, so they hide nothing while the list is grouped by status.
        QTest::newRow("groups of another grouping")
            << QSet<QString>{u"a:"_qs, u"p:4"_qs, u"all"_qs}
            << QStringList{u"K-2"_qs, u"K-1"_qs, u"K-3"_qs, u"K-4"_qs};
    }
    void keys_listSkipsCollapsedGroupsBoardDoesNot()
    {
        QFETCH(QSet<QString>, collapsed);
        QFETCH(QStringList, listKeys);
        IssueLists lists;
        lists.setOrdering(Ordering::manual);
        lists.setIssues({Make(u"K-1"_qs), Make(u"K-2"_qs).status(inProgress()), Make(u"K-3"_qs),
                         Make(u"K-4"_qs).status(done())});
        lists.setCollapsedGroups(collapsed);
        QCOMPARE(lists.listKeys(), listKeys);
        // The same keys are expected for each row, since collapsing concerns the list alone. The
        // order differs from the list as well: the board starts with to do, the list with in
        // progress.
        QCOMPARE(lists.boardKeys(), (QStringList{u"K-1"_qs, u"K-3"_qs, u"K-2"_qs, u"K-4"_qs}));
    }

    // Each setter returns the outputs it may have changed, and the rows fix that answer for one
    // call on the same three loaded issues. Reporting too little would leave a reader with an old
    // list, while reporting too much would cause needless updates.
    void outputs_reportOnlyListsThatMayHaveChanged_data()
    {
        QTest::addColumn<ListsChange>("change");
        QTest::addColumn<Outputs>("outputs");
        // These five depend on the visible issues and are reported together when that list
        // changes. The choices offered for filters are not among them, as they do not depend on
        // what is visible.
        const Outputs fromVisible = Output::visibleIssues | Output::groups | Output::boardColumns |
                                    Output::listKeys | Output::boardKeys;

        QTest::newRow("same grouping")
            << ListsChange([](IssueLists &l) { return l.setGrouping(Grouping::status); }) << Outputs();
        QTest::newRow("other grouping")
            << ListsChange([](IssueLists &l) { return l.setGrouping(Grouping::assignee); })
            << Outputs(Output::groups | Output::listKeys);
        QTest::newRow("text that folds to no query")
            << ListsChange([](IssueLists &l) { return l.setFilterText(u" \n "_qs); }) << Outputs();
        // Each loaded issue has the default summary "Ticket ...", so all of them still match. The
        // query did change, but the visible list did not, and nothing is to be reported.
        QTest::newRow("keystroke keeping every issue")
            << ListsChange([](IssueLists &l) { return l.setFilterText(u"TICKET"_qs); }) << Outputs();
        QTest::newRow("keystroke hiding issues")
            << ListsChange([](IssueLists &l) { return l.setFilterText(u"k-1"_qs); }) << fromVisible;
        // By key the issues run K-1, K-2, K-3. None of the other orderings gives that sequence for
        // the issues loaded in the test, so the visible list surely changes.
        QTest::newRow("ordering that reorders")
            << ListsChange([](IssueLists &l) { return l.setOrdering(Ordering::key); }) << fromVisible;
        // The scope is set first and its own result ignored; just the answer of the ordering call
        // is checked. Activity scopes ignore the chosen ordering, so nothing changes.
        QTest::newRow("ordering in an activity scope") << ListsChange([](IssueLists &l) {
            l.setScope(activityScope());
            return l.setOrdering(Ordering::key);
        }) << Outputs();
        QTest::newRow("collapsed groups")
            << ListsChange([](IssueLists &l) { return l.setCollapsedGroups({u"s:todo"_qs}); })
            << Outputs(Output::listKeys);
        QTest::newRow("signed-in user while grouped by status")
            << ListsChange([](IssueLists &l) { return l.setMe(user(u"u"_qs, u"U"_qs)); }) << Outputs();
        // The new user has no issue here, so the groups come out the same, yet they are reported.
        // The outputs name lists that may have changed, and callers cannot take them as proof of a
        // difference.
        QTest::newRow("signed-in user while grouped by assignee") << ListsChange([](IssueLists &l) {
            l.setGrouping(Grouping::assignee);
            l.groups();
            return l.setMe(user(u"u"_qs, u"U"_qs));
        }) << Outputs(Output::groups | Output::listKeys);
        QTest::newRow("projects while grouped by status") << ListsChange([](IssueLists &l) {
            return l.setProjects({Project{u"1"_qs, u"K"_qs, u"K"_qs, {}, {}, false}});
        }) << Outputs();
        QTest::newRow("workflows") << ListsChange([](IssueLists &l) {
            return l.setProjectStatuses(StatusMap{{u"K"_qs, {toDo()}}});
        })
                                   << Outputs(Output::boardColumns | Output::boardKeys |
                                              Output::availableStatuses | Output::groups | Output::listKeys);
        QTest::newRow("hiding completed issues")
            << ListsChange([](IssueLists &l) { return l.setShowCompleted(false); }) << fromVisible;
        // None of the loaded issues has a priority, so a choice of "none" keeps them all. As with
        // the text, an unchanged visible list means an empty answer.
        QTest::newRow("filters that keep every issue") << ListsChange([](IssueLists &l) {
            return l.setFilters(IssueFilters{{}, {PriorityLevel::none}, {}, {}, {}});
        }) << Outputs();
        // K-9 is not among the loaded issues, yet its label joins the available ones. The next row
        // shows that the answer depends on the labels found and not on the mere arrival of
        // details.
        QTest::newRow("labels of detailed issues") << ListsChange([](IssueLists &l) {
            return l.setDetails({{u"K-9"_qs, Make(u"K-9"_qs).labels({u"new"_qs})}});
        }) << Outputs(Output::availableLabels);
        QTest::newRow("detailed issues without labels") << ListsChange([](IssueLists &l) {
            return l.setDetails({{u"K-9"_qs, Make(u"K-9"_qs)}});
        }) << Outputs();
        QTest::newRow("new issues") << ListsChange(
                                           [](IssueLists &l) { return l.setIssues({Make(u"K-1"_qs)}); })
                                    << (fromVisible | Output::availableStatuses | Output::availableAssignees |
                                        Output::availableLabels | Output::availableTypes);
    }
    void outputs_reportOnlyListsThatMayHaveChanged()
    {
        QFETCH(ListsChange, change);
        QFETCH(Outputs, outputs);
        IssueLists lists;
        lists.setIssues({Make(u"K-2"_qs).updated(1), Make(u"K-1"_qs).status(done()).updated(0),
                         Make(u"K-3"_qs).updated(2)});
        // Reads the visible list first, so that the change under test starts from a list already
        // worked out. Several rows expect no output because that list stays the same.
        lists.visibleIssues();
        QCOMPARE(change(lists), outputs);
    }

    // Keeps copies of the groups and columns, hides an issue and shows it again, and expects equal
    // values. Changing the grouping then replaces the groups but must leave the board columns
    // alone, since those are by status whatever the grouping.
    void outputs_unchangedListsKeepTheirValue()
    {
        IssueLists lists;
        lists.setIssues({Make(u"K-1"_qs), Make(u"K-2"_qs).status(inProgress())});
        const QList<IssueGroup> groups = lists.groups();
        const QList<IssueGroup> columns = lists.boardColumns();
        lists.setFilterText(u"K-2"_qs);
        QCOMPARE(describe(lists.groups()), QStringList{u"s:inprogress|En cours|K-2"_qs});
        lists.setFilterText(QString());
        QCOMPARE(lists.groups(), groups);
        QCOMPARE(lists.boardColumns(), columns);
        lists.setGrouping(Grouping::none);
        QCOMPARE(describe(lists.groups()), QStringList{u"all|Tous les tickets|K-1 K-2"_qs});
        QCOMPARE(lists.boardColumns(), columns);
    }

    void options_statusesOfLoadedIssuesInBoardOrder()
    {
        IssueLists lists;
        lists.setShowCompleted(false);
        lists.setFilters(IssueFilters{{u"todo"_qs}, {}, {}, {}, {}});
        lists.setIssues({Make(u"O-1"_qs).status(toDo()), Make(u"O-2"_qs).status(done()),
                         Make(u"O-3"_qs).status(enCours()), Make(u"O-4"_qs).status(inProgress()),
                         Make(u"O-5"_qs).status(backlog()), Make(u"O-6"_qs).status(inReview())});
        // One status stands for each group, and it is the first one loaded: "En cours" from O-3
        // and not "In Progress" from O-4.
        QCOMPARE(lists.availableStatuses(),
                 (QList<IssueStatus>{backlog(), toDo(), enCours(), inReview(), done()}));
    }

    void options_assigneesOncePerIdByName()
    {
        IssueLists lists;
        // The account id decides who is the same person. "u-e" appears twice and is listed once
        // under the name loaded first, while the two users named Denis both stay because their ids
        // differ. O-4 has no assignee and adds no entry.
        lists.setIssues({Make(u"O-1"_qs).assignee(user(u"u-e"_qs, u"Émile"_qs)),
                         Make(u"O-2"_qs).assignee(user(u"u-d"_qs, u"Denis"_qs)),
                         Make(u"O-3"_qs).assignee(user(u"u-e"_qs, u"Émile (ancien nom)"_qs)), Make(u"O-4"_qs),
                         Make(u"O-5"_qs).assignee(user(u"u-d2"_qs, u"Denis"_qs)),
                         Make(u"O-6"_qs).assignee(user(u"u-z"_qs, u"zoé"_qs))});
        QCOMPARE(namesOf(lists.availableAssignees()),
                 (QStringList{u"u-d:Denis"_qs, u"u-d2:Denis"_qs, u"u-e:Émile"_qs, u"u-z:zoé"_qs}));
    }

    void options_labelsFromIssuesDetailsAndOpenIssues()
    {
        IssueLists lists;
        lists.setIssues(
            {Make(u"O-1"_qs).labels({u"b"_qs, u"A"_qs}), Make(u"O-2"_qs).labels({u"é"_qs, u"A"_qs})});
        lists.setDetails({{u"X-1"_qs, Make(u"X-1"_qs).labels({u"détail"_qs})}});
        lists.setMyOpenIssues({Make(u"Y-1"_qs).labels({u"ouvert"_qs, u"a"_qs})});
        // The labels of three sources are merged, and "A", carried by two issues, appears once.
        // "a" and "A" remain separate labels, next to each other. The accented "é" sorts between
        // "détail" and "ouvert", where an order by character code would put it last.
        QCOMPARE(lists.availableLabels(),
                 (QStringList{u"a"_qs, u"A"_qs, u"b"_qs, u"détail"_qs, u"é"_qs, u"ouvert"_qs}));
    }

    void options_typesOncePerNameByName()
    {
        IssueLists lists;
        // Two projects each have a "Bug" type, with ids 1 and 9. Types are offered by name, so one
        // remains, the first loaded. O-3 has no type and adds no entry to the choices.
        lists.setIssues({Make(u"O-1"_qs).type(u"Story"_qs, u"3"_qs), Make(u"O-2"_qs).type(u"Bug"_qs, u"1"_qs),
                         Make(u"O-3"_qs), Make(u"P-1"_qs).type(u"Bug"_qs, u"9"_qs),
                         Make(u"P-2"_qs).type(u"Épopée"_qs, u"4"_qs)});
        QCOMPARE(lists.availableTypes(), (QList<IssueType>{IssueType{u"1"_qs, u"Bug"_qs, false, 0},
                                                           IssueType{u"4"_qs, u"Épopée"_qs, false, 0},
                                                           IssueType{u"3"_qs, u"Story"_qs, false, 0}}));
    }
};

// Runs the tests without creating an application object, which is enough as they call IssueLists
// directly and need no event loop. The moc output has to be included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_APPLESS_MAIN(IssueListsTest)
#include "tst_issuelists.moc"
