/*
 * Checks how status, priority and issue type names coming from a tracker, in English or French,
 * are turned into fixed categories, group keys, labels, levels and kinds. Qt Test runs each
 * private slot as a test; a slot ending in _data first fills a table, and the slot of the same
 * name without that suffix then runs once per row, reading the columns with QFETCH. The slots
 * share no member state, so each one builds its own values and can run alone. The rows also record
 * which rule wins when several could match a name, so reordering the matching rules shows up as a
 * failing row.
 */
#include "models/IssuePriority.h"
#include "models/IssueStatus.h"
#include "models/IssueType.h"
#include "models/PriorityLevel.h"
#include "models/StatusCategory.h"

#include <QtTest>

#include <algorithm>
#include <optional>

using CategoryKey = std::optional<QString>;

// Qt Test finds the slots through the meta-object, so a test added outside the private slots
// section, or in a class without Q_OBJECT, would not run. A table slot must keep exactly the name
// of its test plus _data, or the test loses its rows.
class VocabularyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Ties the raw integers to list position in both directions: inProgress sits at index 2, so
    // toRaw gives 2 and statusCategoryFromRaw(2) gives inProgress back. Inserting or moving a
    // category shifts the numbers after it and fails here.
    void statusCategory_rawValuesFollowCaseOrder()
    {
        const QList<StatusCategory> all = allStatusCategories();
        // The extra parentheses keep the commas of the braced list from being read as separate
        // macro arguments.
        QCOMPARE(all, (QList<StatusCategory>{StatusCategory::backlog, StatusCategory::todo,
                                             StatusCategory::inProgress, StatusCategory::done,
                                             StatusCategory::cancelled}));
        for (qsizetype i = 0; i < all.size(); ++i) {
            QCOMPARE(toRaw(all.at(i)), int(i));
            QCOMPARE(statusCategoryFromRaw(int(i)), std::optional(all.at(i)));
        }
        // The two values just outside the range 0 to 4 must give an empty optional, not the
        // nearest category.
        QCOMPARE(statusCategoryFromRaw(-1), std::nullopt);
        QCOMPARE(statusCategoryFromRaw(5), std::nullopt);
    }

    void statusCategory_sortsBacklogFirst()
    {
        // Starts from a scrambled list with cancelled in front. std::sort uses the < of the
        // category type, so the test holds that < and the order of allStatusCategories() agree.
        QList<StatusCategory> shuffled{StatusCategory::cancelled, StatusCategory::inProgress,
                                       StatusCategory::backlog, StatusCategory::done, StatusCategory::todo};
        std::sort(shuffled.begin(), shuffled.end());
        QCOMPARE(shuffled, allStatusCategories());
    }

    void statusCategory_closedOnlyWhenDoneOrCancelled_data()
    {
        // The column name and type given here must match the QFETCH in the test slot; a mismatch
        // aborts at run time, not at compile time.
        QTest::addColumn<StatusCategory>("category");
        QTest::addColumn<bool>("closed");
        QTest::newRow("backlog") << StatusCategory::backlog << false;
        QTest::newRow("todo") << StatusCategory::todo << false;
        QTest::newRow("in progress") << StatusCategory::inProgress << false;
        QTest::newRow("done") << StatusCategory::done << true;
        QTest::newRow("cancelled") << StatusCategory::cancelled << true;
    }
    void statusCategory_closedOnlyWhenDoneOrCancelled()
    {
        QFETCH(StatusCategory, category);
        QFETCH(bool, closed);
        QCOMPARE(isClosed(category), closed);
    }

    // Each row gives a name and a category key, then the four results expected from them. Category
    // and group key are worked out separately and may disagree. In these rows the label is the
    // canonical one when the group is known and the raw name otherwise. Progress is 0.5 for an
    // in-progress status, 0.75 if its name also marks a review or test stage, and 0.0 for the
    // other categories, done included.
    void status_normalisesTrackerNames_data()
    {
        QTest::addColumn<QString>("name");
        // The alias lets addColumn and QFETCH name the very same optional type, which Qt compares
        // when the value is fetched.
        QTest::addColumn<CategoryKey>("categoryKey");
        QTest::addColumn<StatusCategory>("category");
        QTest::addColumn<QString>("groupKey");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("progress");

        // An empty optional means no key at all, which is a different input from a key with an
        // unrecognised value such as "other" below.
        const CategoryKey none;
        const CategoryKey fresh = u"new"_qs;
        const CategoryKey working = u"indeterminate"_qs;
        const CategoryKey finished = u"done"_qs;

        QTest::newRow("french in progress") << u"En cours"_qs << working << StatusCategory::inProgress
                                            << u"inprogress"_qs << u"En cours"_qs << 0.5;
        // The name decides the extra progress here: "En cours" with the same key stays at 0.5.
        QTest::newRow("review stage is nearly full")
            << u"Code Review"_qs << working << StatusCategory::inProgress << u"inreview"_qs << u"En revue"_qs
            << 0.75;
        QTest::newRow("accented done")
            << u"Terminé"_qs << finished << StatusCategory::done << u"done"_qs << u"Terminé"_qs << 0.0;
        // The finished key alone would give done; the cancel wording in the name then turns it
        // into cancelled. The next row differs only in its apostrophe, U+2019: the category stays
        // done while the group lookup still reaches cancelled.
        QTest::newRow("ascii won't do is cancelled")
            << u"Won't Do"_qs << finished << StatusCategory::cancelled << u"cancelled"_qs << u"Annulé"_qs
            << 0.0;
        QTest::newRow("typographic won't do: done category, cancelled group")
            << u"Won\u2019t Do"_qs << finished << StatusCategory::done << u"cancelled"_qs << u"Annulé"_qs
            << 0.0;
        // A cancel word changes the category without joining the cancelled group. The group key is
        // then the normalised name itself, and the label stays as received.
        QTest::newRow("rejected is cancelled") << u"Rejected"_qs << finished << StatusCategory::cancelled
                                               << u"rejected"_qs << u"Rejected"_qs << 0.0;
        QTest::newRow("duplicate is cancelled") << u"Doublon"_qs << finished << StatusCategory::cancelled
                                                << u"doublon"_qs << u"Doublon"_qs << 0.0;
        // The group key is trimmed and lower-cased, while the label keeps the outer spaces because
        // no canonical label replaces it.
        QTest::newRow("unknown name keeps its spelling as label")
            << u"  Ready for Dev  "_qs << fresh << StatusCategory::todo << u"ready for dev"_qs
            << u"  Ready for Dev  "_qs << 0.0;
        // This row and the next two show that a backlog word in the name gives backlog with no
        // key, with "new" and with an unknown key.
        QTest::newRow("icebox without key")
            << u"Icebox"_qs << none << StatusCategory::backlog << u"icebox"_qs << u"Icebox"_qs << 0.0;
        QTest::newRow("icebox with new key")
            << u"Icebox"_qs << fresh << StatusCategory::backlog << u"icebox"_qs << u"Icebox"_qs << 0.0;
        QTest::newRow("backlog word under an unknown key")
            << u"Backlog produit"_qs << CategoryKey(u"other"_qs) << StatusCategory::backlog
            << u"backlog produit"_qs << u"Backlog produit"_qs << 0.0;
        QTest::newRow("only the key decides finished") << u"Not done yet"_qs << fresh << StatusCategory::todo
                                                       << u"not done yet"_qs << u"Not done yet"_qs << 0.0;
        QTest::newRow("category key is case-sensitive")
            << u"Doing"_qs << CategoryKey(u"Indeterminate"_qs) << StatusCategory::todo << u"inprogress"_qs
            << u"En cours"_qs << 0.0;
        // Progress reaches 0.75 although the group is not inreview, so the stage is read from the
        // name and not from the group key.
        QTest::newRow("validation is a review stage")
            << u"Validation"_qs << working << StatusCategory::inProgress << u"validation"_qs
            << u"Validation"_qs << 0.75;
        QTest::newRow("review words count only in progress")
            << u"QA"_qs << fresh << StatusCategory::todo << u"testing"_qs << u"En test"_qs << 0.0;
        QTest::newRow("blocked in progress is half full")
            << u"Bloquée"_qs << working << StatusCategory::inProgress << u"blocked"_qs << u"Bloqué"_qs << 0.5;
        QTest::newRow("tabs and spaces trimmed")
            << u"\t À FAIRE \t"_qs << fresh << StatusCategory::todo << u"todo"_qs << u"À faire"_qs << 0.0;
        // The line break survives normalisation, so "a faire\n" differs from the known "a faire"
        // and becomes a group of its own, with the raw name as label.
        QTest::newRow("line breaks are not trimmed")
            << u"À faire\n"_qs << fresh << StatusCategory::todo << u"a faire\n"_qs << u"À faire\n"_qs << 0.0;
        QTest::newRow("waiting for customer")
            << u"Waiting for Customer"_qs << working << StatusCategory::inProgress << u"waitingcustomer"_qs
            << u"En attente du client"_qs << 0.5;
        QTest::newRow("waiting for support")
            << u"En attente support"_qs << working << StatusCategory::inProgress << u"waitingsupport"_qs
            << u"En attente du support"_qs << 0.5;
        // Being in the onhold group does not affect the category, which follows the "new" key.
        QTest::newRow("on hold") << u"On Hold"_qs << fresh << StatusCategory::todo << u"onhold"_qs
                                 << u"En pause"_qs << 0.0;
        QTest::newRow("recette is testing") << u"En recette"_qs << working << StatusCategory::inProgress
                                            << u"testing"_qs << u"En test"_qs << 0.75;
        QTest::newRow("closed is done")
            << u"Closed"_qs << finished << StatusCategory::done << u"done"_qs << u"Terminé"_qs << 0.0;
        QTest::newRow("open is todo")
            << u"Ouverte"_qs << fresh << StatusCategory::todo << u"todo"_qs << u"À faire"_qs << 0.0;
        QTest::newRow("empty name") << QString() << none << StatusCategory::todo << QString() << QString()
                                    << 0.0;
    }
    void status_normalisesTrackerNames()
    {
        QFETCH(QString, name);
        QFETCH(CategoryKey, categoryKey);
        QFETCH(StatusCategory, category);
        QFETCH(QString, groupKey);
        QFETCH(QString, label);
        QFETCH(double, progress);

        // The id has no part in the derived values, so one fixed id serves every row and is merely
        // expected back unchanged.
        const IssueStatus status(u"10001"_qs, name, categoryKey);
        QCOMPARE(status.id(), u"10001"_qs);
        QCOMPARE(status.name(), name);
        QCOMPARE(status.category(), category);
        QCOMPARE(status.groupKey(), groupKey);
        QCOMPARE(status.label(), label);
        // QCOMPARE compares doubles with a relative tolerance, which shrinks to nothing at zero:
        // rows expecting 0.0 need exactly 0.0.
        QCOMPARE(status.progress(), progress);
    }

    void status_guessedFromBareName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<StatusCategory>("category");
        QTest::addColumn<QString>("groupKey");

        QTest::newRow("annulé: finished, then a cancel word")
            << u"Annulé"_qs << u"name:annule"_qs << StatusCategory::cancelled << u"cancelled"_qs;
        QTest::newRow("bloqué is in progress")
            << u"Bloqué"_qs << u"name:bloque"_qs << StatusCategory::inProgress << u"blocked"_qs;
        QTest::newRow("backlog") << u"Backlog"_qs << u"name:backlog"_qs << StatusCategory::backlog
                                 << u"backlog"_qs;
        QTest::newRow("rejected holds no guess word")
            << u"Rejected"_qs << u"name:rejected"_qs << StatusCategory::todo << u"rejected"_qs;
        // The word is enough for the done category but is no known name of the done group, so the
        // group key is the normalised name.
        QTest::newRow("livré is finished")
            << u"Livré"_qs << u"name:livre"_qs << StatusCategory::done << u"livre"_qs;
        QTest::newRow("in review") << u"In Review"_qs << u"name:in review"_qs << StatusCategory::inProgress
                                   << u"inreview"_qs;
        // The spaces inside the id mean that "Done" and " Done " get different ids while sharing
        // one group.
        QTest::newRow("id is not trimmed, group is")
            << u" Done "_qs << u"name: done "_qs << StatusCategory::done << u"done"_qs;
        QTest::newRow("typographic apostrophe is no finished word")
            << u"Won\u2019t Do"_qs << u"name:won\u2019t do"_qs << StatusCategory::todo << u"cancelled"_qs;
        // Both "test" and "termine" occur in the name, and the finished word decides. The group
        // lookup compares the whole name, so neither testing nor done matches.
        QTest::newRow("finished words win over in-progress words")
            << u"Test terminé"_qs << u"name:test termine"_qs << StatusCategory::done << u"test termine"_qs;
        QTest::newRow("unknown") << u"Idée"_qs << u"name:idee"_qs << StatusCategory::todo << u"idee"_qs;
    }
    void status_guessedFromBareName()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(StatusCategory, category);
        QFETCH(QString, groupKey);

        const IssueStatus status = IssueStatus::guessed(name);
        QCOMPARE(status.id(), id);
        QCOMPARE(status.name(), name);
        QCOMPARE(status.category(), category);
        QCOMPARE(status.groupKey(), groupKey);
    }

    // Compares the whole table, so adding, dropping or relabelling a group must be matched here.
    // QHash equality ignores insertion order.
    void status_canonicalLabelsHoldTheElevenGroups()
    {
        const QHash<QString, QString> expected{
            {u"backlog"_qs, u"Backlog"_qs},
            {u"todo"_qs, u"À faire"_qs},
            {u"inprogress"_qs, u"En cours"_qs},
            {u"inreview"_qs, u"En revue"_qs},
            {u"testing"_qs, u"En test"_qs},
            {u"blocked"_qs, u"Bloqué"_qs},
            {u"onhold"_qs, u"En pause"_qs},
            {u"waitingcustomer"_qs, u"En attente du client"_qs},
            {u"waitingsupport"_qs, u"En attente du support"_qs},
            {u"done"_qs, u"Terminé"_qs},
            {u"cancelled"_qs, u"Annulé"_qs},
        };
        QCOMPARE(IssueStatus::canonicalLabels(), expected);
    }

    // Known names land in their group whatever their case and accents; anything longer is no synonym.
    void status_knownNamesReachTheirGroup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("groupKey");
        QTest::newRow("to do") << u"To Do"_qs << u"todo"_qs;
        QTest::newRow("nouvelle") << u"Nouvelle"_qs << u"todo"_qs;
        QTest::newRow("work in progress") << u"Work in progress"_qs << u"inprogress"_qs;
        QTest::newRow("in-progress") << u"In-Progress"_qs << u"inprogress"_qs;
        QTest::newRow("revue de code") << u"Revue de code"_qs << u"inreview"_qs;
        QTest::newRow("under review") << u"Under Review"_qs << u"inreview"_qs;
        QTest::newRow("in qa") << u"In QA"_qs << u"testing"_qs;
        QTest::newRow("blocked") << u"Blocked"_qs << u"blocked"_qs;
        QTest::newRow("pending customer") << u"Pending customer"_qs << u"waitingcustomer"_qs;
        QTest::newRow("waiting for support") << u"Waiting for support"_qs << u"waitingsupport"_qs;
        QTest::newRow("résolue") << u"Résolue"_qs << u"done"_qs;
        QTest::newRow("fermée") << u"Fermée"_qs << u"done"_qs;
        QTest::newRow("canceled") << u"Canceled"_qs << u"cancelled"_qs;
        QTest::newRow("wont do") << u"Wont do"_qs << u"cancelled"_qs;
        QTest::newRow("abandonné") << u"Abandonné"_qs << u"cancelled"_qs;
        // Group lookup compares the whole name, so "done" at the start is not enough and the
        // normalised name becomes the key.
        QTest::newRow("a longer name is not a synonym") << u"Done for now"_qs << u"done for now"_qs;
    }
    void status_knownNamesReachTheirGroup()
    {
        QFETCH(QString, name);
        QFETCH(QString, groupKey);
        // No category key is passed, which shows that the group depends on the name alone.
        QCOMPARE(IssueStatus(u"1"_qs, name, std::nullopt).groupKey(), groupKey);
    }

    // Changes one constructor argument at a time, so an equality operator that skipped a field
    // would fail on the matching line.
    void status_equalityAndHashCoverEveryField()
    {
        const IssueStatus a(u"1"_qs, u"Done"_qs, u"done"_qs);
        const IssueStatus same(u"1"_qs, u"Done"_qs, u"done"_qs);
        QCOMPARE(a, same);
        // Equal values must hash alike under the same seed, or lookups in a QHash or QSet would
        // miss them.
        QCOMPARE(qHash(a, 7), qHash(same, 7));
        QVERIFY(a != IssueStatus(u"2"_qs, u"Done"_qs, u"done"_qs));
        // "Done" and "done" normalise to the same group, yet equality compares the raw spelling.
        QVERIFY(a != IssueStatus(u"1"_qs, u"done"_qs, u"done"_qs));
        QVERIFY(a != IssueStatus(u"1"_qs, u"Done"_qs, u"indeterminate"_qs));
        // Unequal values may share a hash in general, so this holds for this pair and not as a
        // law. It shows that the category key feeds the hash.
        QVERIFY(qHash(a) != qHash(IssueStatus(u"1"_qs, u"Done"_qs, u"indeterminate"_qs)));
    }

    // Raw values run from 0 for urgent to 4 for none, so a smaller number means more pressing and
    // an ascending sort puts none last. Raw values on either side of that range give an empty
    // optional.
    void priorityLevel_rawValuesFollowCaseOrder()
    {
        const QList<PriorityLevel> all = allPriorityLevels();
        QCOMPARE(all, (QList<PriorityLevel>{PriorityLevel::urgent, PriorityLevel::high, PriorityLevel::medium,
                                            PriorityLevel::low, PriorityLevel::none}));
        for (qsizetype i = 0; i < all.size(); ++i) {
            QCOMPARE(toRaw(all.at(i)), int(i));
            QCOMPARE(priorityLevelFromRaw(int(i)), std::optional(all.at(i)));
        }
        QCOMPARE(priorityLevelFromRaw(-1), std::nullopt);
        QCOMPARE(priorityLevelFromRaw(5), std::nullopt);
        QVERIFY(PriorityLevel::urgent < PriorityLevel::none);
    }

    // Levels are found by looking for words inside the name, so the order of the checks matters
    // whenever one word contains another or a name holds two. The rows with overlapping words fix
    // that order.
    void priorityLevel_fromTrackerName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<PriorityLevel>("level");
        // "highest" also contains "high", so the urgent words must be tried before the high ones.
        QTest::newRow("highest is urgent though it holds high") << u"Highest"_qs << PriorityLevel::urgent;
        QTest::newRow("high") << u"High"_qs << PriorityLevel::high;
        QTest::newRow("medium") << u"Medium"_qs << PriorityLevel::medium;
        QTest::newRow("normal") << u"Normal"_qs << PriorityLevel::medium;
        QTest::newRow("low") << u"Low"_qs << PriorityLevel::low;
        QTest::newRow("lowest") << u"Lowest"_qs << PriorityLevel::low;
        QTest::newRow("minor") << u"Minor"_qs << PriorityLevel::low;
        QTest::newRow("trivial") << u"Trivial"_qs << PriorityLevel::low;
        QTest::newRow("critique") << u"Critique"_qs << PriorityLevel::urgent;
        // "haute" alone gives high, and "très" does not raise it; "plus haute" in the next row is
        // what counts as urgent.
        QTest::newRow("très haute is only high") << u"Très haute"_qs << PriorityLevel::high;
        QTest::newRow("plus haute is urgent") << u"Plus haute"_qs << PriorityLevel::urgent;
        QTest::newRow("élevée") << u"Élevée"_qs << PriorityLevel::high;
        QTest::newRow("bloquant") << u"Bloquant"_qs << PriorityLevel::urgent;
        QTest::newRow("p0") << u"P0"_qs << PriorityLevel::urgent;
        // The match is on a part of the name: "p10" contains "p1" and therefore gives high, even
        // though it also contains a 0.
        QTest::newRow("p10 holds p1") << u"P10"_qs << PriorityLevel::high;
        QTest::newRow("p2") << u"P2"_qs << PriorityLevel::medium;
        QTest::newRow("p4") << u"P4"_qs << PriorityLevel::low;
        // Both words are present and low wins, so the low check has to come before the high one.
        QTest::newRow("low words before high words") << u"High-Low"_qs << PriorityLevel::low;
        QTest::newRow("moyenne") << u"Moyenne"_qs << PriorityLevel::medium;
        // An empty name and a name without any known word both end at none, not at medium.
        QTest::newRow("empty") << QString() << PriorityLevel::none;
        QTest::newRow("unknown") << u"Whenever"_qs << PriorityLevel::none;
    }
    void priorityLevel_fromTrackerName()
    {
        QFETCH(QString, name);
        QFETCH(PriorityLevel, level);
        QCOMPARE(priorityLevelFromJiraName(name), level);
    }

    // Translation needs the whole name to match, ignoring case. This is stricter than the level
    // lookup, which accepts words inside a longer name.
    void priority_displayNameTranslatesStandardNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("highest") << u"Highest"_qs << u"Urgente"_qs;
        QTest::newRow("upper case") << u"HIGHEST"_qs << u"Urgente"_qs;
        QTest::newRow("high") << u"High"_qs << u"Haute"_qs;
        QTest::newRow("medium") << u"medium"_qs << u"Moyenne"_qs;
        QTest::newRow("low") << u"Low"_qs << u"Basse"_qs;
        // "Low" and "Lowest" share the level low but have different display names, so the text is
        // chosen from the name and not from the level.
        QTest::newRow("lowest") << u"Lowest"_qs << u"Très basse"_qs;
        QTest::newRow("trailing space is not standard") << u"Highest "_qs << u"Highest "_qs;
        QTest::newRow("other names unchanged") << u"Critical"_qs << u"Critical"_qs;
    }
    void priority_displayNameTranslatesStandardNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, displayName);
        // The level is passed in by the caller, so it is worked out from the name first to keep
        // the two fields consistent.
        const IssuePriority priority{u"3"_qs, name, priorityLevelFromJiraName(name)};
        QCOMPARE(priority.displayName(), displayName);
    }

    void priority_equalityAndHashCoverEveryField()
    {
        const IssuePriority a{u"1"_qs, u"High"_qs, PriorityLevel::high};
        QCOMPARE(a, (IssuePriority{u"1"_qs, u"High"_qs, PriorityLevel::high}));
        QCOMPARE(qHash(a, 3), qHash(IssuePriority{u"1"_qs, u"High"_qs, PriorityLevel::high}, 3));
        // Same id and name with another level must differ, since the level is stored separately
        // and not recomputed from the name.
        QVERIFY(a != (IssuePriority{u"1"_qs, u"High"_qs, PriorityLevel::urgent}));
        QVERIFY(qHash(a) != qHash(IssuePriority{u"1"_qs, u"High"_qs, PriorityLevel::urgent}));
    }

    // The rows fix an order of precedence. The subtask flag, a negative level or a subtask name
    // gives subtask; a level above 0 or an epic name gives epic; the remaining names at level 0
    // are sorted into bug, story, task or other.
    void type_kind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isSubtask");
        QTest::addColumn<int>("hierarchyLevel");
        QTest::addColumn<IssueType::Kind>("kind");
        QTest::newRow("sub-task") << u"Sub-task"_qs << false << 0 << IssueType::Kind::subtask;
        // The name also contains "tâche", so the subtask check must come before the task check.
        QTest::newRow("sous-tâche") << u"Sous-tâche"_qs << false << 0 << IssueType::Kind::subtask;
        QTest::newRow("flagged sub-task whatever its name")
            << u"Bug"_qs << true << 0 << IssueType::Kind::subtask;
        // The level beats the name here: at -1 even "Epic" is a subtask, so the negative level has
        // to be tested before the epic name.
        QTest::newRow("negative level") << u"Epic"_qs << false << -1 << IssueType::Kind::subtask;
        QTest::newRow("epic") << u"Epic"_qs << false << 1 << IssueType::Kind::epic;
        // Level 0 says nothing about an epic, so the name decides, with its accents ignored.
        QTest::newRow("épopée") << u"Épopée"_qs << false << 0 << IssueType::Kind::epic;
        QTest::newRow("level above standard") << u"Feature"_qs << false << 1 << IssueType::Kind::epic;
        QTest::newRow("level wins over bug") << u"Bug"_qs << false << 2 << IssueType::Kind::epic;
        QTest::newRow("bug") << u"Bug"_qs << false << 0 << IssueType::Kind::bug;
        QTest::newRow("incident") << u"Incident"_qs << false << 0 << IssueType::Kind::bug;
        QTest::newRow("anomalie") << u"Anomalie"_qs << false << 0 << IssueType::Kind::bug;
        QTest::newRow("story") << u"Story"_qs << false << 0 << IssueType::Kind::story;
        QTest::newRow("récit") << u"Récit"_qs << false << 0 << IssueType::Kind::story;
        QTest::newRow("tâche") << u"Tâche"_qs << false << 0 << IssueType::Kind::task;
        QTest::newRow("task") << u"Task"_qs << false << 0 << IssueType::Kind::task;
        QTest::newRow("improvement") << u"Improvement"_qs << false << 0 << IssueType::Kind::other;
        // Finding "sub" anywhere in the name is enough, so a word that merely starts with it is
        // classed as a subtask too.
        QTest::newRow("subscription holds sub")
            << u"Subscription"_qs << false << 0 << IssueType::Kind::subtask;
    }
    void type_kind()
    {
        QFETCH(QString, name);
        QFETCH(bool, isSubtask);
        QFETCH(int, hierarchyLevel);
        QFETCH(IssueType::Kind, kind);
        const IssueType type{u"10"_qs, name, isSubtask, hierarchyLevel};
        QCOMPARE(type.kind(), kind);
    }
};

// Generates a main() that creates no QCoreApplication, which suits tests of plain values; a test
// needing an event loop would need another macro. The .moc include after it is required because a
// Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(VocabularyTest)
#include "tst_vocabulary.moc"
