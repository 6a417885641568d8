/*
 * Drives the palette model and its row builder through a real store whose backend is scripted,
 * then compares section ids, row order, titles and the resulting store state with literal values.
 * A fixture fills the store with a few issues and two projects, opens the palette in a given mode
 * and then builds the model on it. Tests queue the backend's answers first, then set a query,
 * press a key or run a row, and read the effect from the store, the recorded backend operations,
 * the clipboard record or the recording opener. Larger cases are data tables whose rows feed one
 * test body. Tests that start backend work wait for the store to become idle before they end or
 * count operations.
 */
#include "models/Text.h"
#include "store/AppStore.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"
#include "views/palette/PaletteModel.h"

#include <QtTest>

#include <memory>

namespace {

const IssueStatus toDo(QStringLiteral("1"), QStringLiteral("To Do"), QStringLiteral("new"));
const IssueStatus inProgress(QStringLiteral("3"), QStringLiteral("In Progress"),
                             QStringLiteral("indeterminate"));
const IssueStatus done(QStringLiteral("5"), QStringLiteral("Done"), QStringLiteral("done"));

// Builds an issue from the few fields the palette shows or matches on; the defaults give a to-do
// issue with no label and nobody assigned.
Issue makeIssue(const QString &key, const QString &summary, const IssueStatus &status = toDo,
                QStringList labels = {}, const QString &assignee = QString())
{
    Issue issue;
    issue.id = QStringLiteral("id-") + key;
    issue.key = key;
    issue.summary = summary;
    issue.status = status;
    issue.labels = std::move(labels);
    // The project key is what stands before the first hyphen: "WEB-1" gives "WEB".
    issue.projectKey = key.section(QLatin1Char('-'), 0, 0);
    // An empty name leaves the assignee unset rather than set to a user with no name.
    if (!assignee.isEmpty())
        issue.assignee = JiraUser{QStringLiteral("u-") + assignee, assignee, std::nullopt, std::nullopt};
    return issue;
}

Project makeProject(const QString &key, const QString &name)
{
    Project project;
    project.id = QStringLiteral("p-") + key;
    project.key = key;
    project.name = name;
    return project;
}

// Constants at namespace scope are initialised from top to bottom within a file, so the statuses
// must stay above this list, and this list above the two that copy scopeIssues[1].
const QList<Issue> scopeIssues{
    makeIssue(QStringLiteral("WEB-1"), QStringLiteral("Écran de connexion"), toDo, {QStringLiteral("ui")},
              QStringLiteral("Léa Roux")),
    makeIssue(QStringLiteral("WEB-2"), QStringLiteral("Theme sombre"), inProgress,
              {QStringLiteral("design")}),
};
// WEB-2 is also in the scope list, so rows built from both lists show whether duplicates are
// dropped; MOB-3 is here alone, so finding it proves that these issues are searched too.
const QList<Issue> openIssues{
    scopeIssues[1],
    makeIssue(QStringLiteral("MOB-3"), QStringLiteral("Paiement par carte"), done,
              {QStringLiteral("Économie")}, QStringLiteral("Zoé")),
};
// What the tracker finds, whatever the query: one issue already listed, one only it knows.
const QList<Issue> trackerIssues{scopeIssues[1],
                                 makeIssue(QStringLiteral("API-4"), QStringLiteral("Journal"))};

// Each section as "id: row, row…".
QStringList shape(const QList<PaletteSection> &sections)
{
    QStringList lines;
    for (const PaletteSection &section : sections) {
        QStringList ids;
        for (const OptionItem &item : section.items)
            ids.append(item.id);
        // A section without rows still gives a line, "options: " with its trailing space, so an
        // empty section and an absent one compare differently.
        lines.append(section.id + QStringLiteral(": ") + ids.join(QStringLiteral(", ")));
    }
    return lines;
}

QStringList idsOf(const QList<OptionItem> &items)
{
    QStringList ids;
    for (const OptionItem &item : items)
        ids.append(item.id);
    return ids;
}

// A store in session on the scripted backend, with the palette open and its model.
struct Palette
{
    // Members are built in this order and destroyed in reverse: the store is constructed from the
    // harness, and the model, which is given the store and the opener, goes first.
    StoreHarness harness;
    StoreInSession store{harness};
    RecordingOpener opener;
    // Held by pointer because it can only be built once the constructor body has filled the store
    // and opened the palette.
    std::unique_ptr<PaletteModel> model;

    // The lists can be replaced, so a test can control how many local issues a query meets; the
    // two projects are the same for all.
    explicit Palette(PaletteMode mode = PaletteMode::root(), QList<Issue> issues = scopeIssues,
                     QList<Issue> mine = openIssues)
    {
        store.setIssues(std::move(issues));
        store.setMyOpenIssues(std::move(mine));
        store.setProjects({makeProject(QStringLiteral("WEB"), QStringLiteral("Site web")),
                           makeProject(QStringLiteral("MOB"), QStringLiteral("Application mobile"))});
        // Opened before the model exists, so this mode is the one the model starts in; later calls
        // to setPalette reach it as a change of mode.
        store.setPalette(mode);
        model = std::make_unique<PaletteModel>(store, opener);
    }

    // Counts the searches the backend has received so far, whatever their text.
    int searches() const { return int(harness.backend->operations().count(QStringLiteral("search"))); }

    // Types the query; one of two characters or more waits for the tracker's answer.
    bool type(const QString &query, const QList<Issue> &found = trackerIssues)
    {
        // Taken before the query is set, so the wait below looks for one more search than before
        // and works for a second call on the same palette.
        const int before = searches();
        // Mirrors the model's own threshold: length is counted in graphemes after trimming, so "
        // \t " counts 0 and stays local, while " web " counts 3 and goes to the tracker.
        const bool remote = Text::graphemes(Text::trimWhitespace(query)).size() >= 2;
        // The answer has to be queued before the query is set, so that it is there whenever the
        // delayed search is sent.
        if (remote)
            harness.backend->willAnswer(QStringLiteral("search"), found);
        model->setQuery(query);
        if (!remote)
            return true;
        // Both conditions are needed: before the delay ends no search has been sent, and once it
        // is sent its answer may still be pending. A false result means the wait timed out, which
        // callers turn into a failure with QVERIFY.
        return QTest::qWaitFor([&] { return searches() == before + 1 && !model->searching(); });
    }
};

// The ids of the command rows when no issue is targeted, in display order. Tests also use the
// positions: 1 is the layout row, 2 the completed row and 3 the appearance row.
const QStringList noTargetActions{u"new"_qs,        u"layout"_qs, u"completed"_qs,
                                  u"appearance"_qs, u"reload"_qs, u"settings"_qs};
// With no query the navigation section stops at six places, although eleven exist for the two
// projects of the fixture.
const QString firstSixPlaces =
    u"navigation: go-mine, go-recent, go-reported, go-this-week, go-last-week, go-this-month"_qs;

} // namespace

// Each test function builds its own Palette, and so does each data row, so no store state passes
// from one case to the next.
class PaletteModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other functions, so every palette is built under the
    // French locale that goes with the French titles expected below.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    // Each row pairs a query with the whole expected list of sections, so an extra section fails
    // as surely as a missing one.
    void rootSectionsFollowTheQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("sections");

        const QString actions = u"actions: "_qs + noTargetActions.join(u", "_qs);
        QTest::newRow("empty: every action, six places") << QString() << QStringList{actions, firstSixPlaces};
        QTest::newRow("spaces only read as empty") << u"  \t "_qs << QStringList{actions, firstSixPlaces};
        // The z comes from the assignee Zoé. With one character there is no search, so the
        // tracker's WEB-2 and API-4 do not appear.
        QTest::newRow("one character filters the local issues only")
            << u"z"_qs << QStringList{u"issues: issue:MOB-3"_qs};
        // Accents are ignored on both sides: "thème" finds "Theme sombre". WEB-2 is also in the
        // tracker's answer but keeps its single local row, and API-4 follows although its own text
        // does not match.
        QTest::newRow("accented query finds the plain title")
            << u"thème"_qs << QStringList{u"issues: issue:WEB-2, issue:API-4"_qs};
        QTest::newRow("plain capitals find the accented title")
            << u"ECRAN"_qs << QStringList{u"issues: issue:WEB-1, issue:WEB-2, issue:API-4"_qs};
        // Matches MOB-3 through its label "Économie"; local matches come first, then what the
        // tracker adds.
        QTest::newRow("labels and assignees match")
            << u"economie"_qs << QStringList{u"issues: issue:MOB-3, issue:WEB-2, issue:API-4"_qs};
        // The layout row is titled "Afficher en tableau" while the list layout is on, and
        // "tableau" contains "lea", which is what "léa" becomes without its accent.
        QTest::newRow("assignee name; an action title holding the letters")
            << u"léa"_qs
            << QStringList{u"issues: issue:WEB-1, issue:WEB-2, issue:API-4"_qs, u"actions: layout"_qs};
        // WEB-2 is in the scope, in the open issues and in the tracker's answer, yet is listed
        // once, at its first place. The surrounding spaces play no part in the match.
        QTest::newRow("scope, mine and tracker listed once, projects by key")
            << u" web "_qs
            << QStringList{u"issues: issue:WEB-1, issue:WEB-2, issue:API-4"_qs,
                           u"navigation: go-WEB, go-WEB-sprint"_qs};
        // go-last-month is the seventh place, so the limit of six holds for the empty query and
        // not for the result of a filter.
        QTest::newRow("actions by title, places beyond the first six")
            << u"activité"_qs
            << QStringList{u"issues: issue:WEB-2, issue:API-4"_qs,
                           u"navigation: go-this-week, go-last-week, go-this-month, go-last-month"_qs};
        // The tracker's issues are not filtered again by the local match, so they are listed even
        // when the query is in none of their fields.
        QTest::newRow("nothing matches but the tracker")
            << u"qqq"_qs << QStringList{u"issues: issue:WEB-2, issue:API-4"_qs};
    }
    void rootSectionsFollowTheQuery()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, sections);
        Palette palette;

        QVERIFY(palette.type(query));

        QCOMPARE(shape(palette.model->makeSections()), sections);
        const bool remote = Text::graphemes(Text::trimWhitespace(query)).size() >= 2;
        // A remote query costs exactly one search and a shorter one costs none, which a comparison
        // of the sections alone would not show.
        QCOMPARE(palette.searches(), remote ? 1 : 0);
    }

    // Shortening a query must drop the earlier answer; otherwise API-4 would stay listed under a
    // query the tracker was never asked.
    void shortQueriesStartNoSearchAndForgetTheTrackersIssues()
    {
        Palette palette;
        QVERIFY(palette.type(u"web"_qs));
        // remote() holds the answer as received, WEB-2 included; duplicates are removed later,
        // when the sections are made.
        QCOMPARE(palette.model->remote().size(), 2);

        palette.model->setQuery(u"w"_qs);
        // Waits 100 ms beyond the search delay, so a search wrongly scheduled for "w" would have
        // been sent by the time the count is read.
        QTest::qWait(int(PaletteModel::searchDelay.count()) + 100);

        QCOMPARE(palette.searches(), 1);
        QVERIFY(palette.model->remote().isEmpty());
        QVERIFY(!palette.model->searching());
        // Only local matches remain: WEB-1 and WEB-2 hold a w and MOB-3 does not.
        QCOMPARE(
            shape(palette.model->makeSections()),
            (QStringList{u"issues: issue:WEB-1, issue:WEB-2"_qs, u"navigation: go-WEB, go-WEB-sprint"_qs}));
    }

    // The cases sit around the limit of twelve: above it, on it, just below it, and reached only
    // with the tracker's help.
    void issueRowsStopAtTwelve_data()
    {
        QTest::addColumn<int>("local");
        QTest::addColumn<int>("tracker");
        QTest::addColumn<int>("rows");
        QTest::newRow("twenty local") << 20 << 0 << 12;
        QTest::newRow("exactly twelve") << 12 << 0 << 12;
        QTest::newRow("eleven") << 11 << 0 << 11;
        // The ten local issues take their places first and leave two, so REM-1 and REM-2 are
        // listed and REM-3 to REM-5 are cut.
        QTest::newRow("ten local, then the tracker's") << 10 << 5 << 12;
    }
    void issueRowsStopAtTwelve()
    {
        QFETCH(int, local);
        QFETCH(int, tracker);
        QFETCH(int, rows);
        QList<Issue> issues;
        // Keys and summaries both match "cap", so every local issue is a candidate.
        for (int number = 1; number <= local; ++number)
            issues.append(makeIssue(u"CAP-"_qs + QString::number(number), u"Capture"_qs));
        QList<Issue> found;
        // The summary "Ailleurs" does not match the query, so these rows can only come from the
        // tracker's answer.
        for (int number = 1; number <= tracker; ++number)
            found.append(makeIssue(u"REM-"_qs + QString::number(number), u"Ailleurs"_qs));
        // The open issues are left empty, so the local matches are exactly those generated above.
        Palette palette(PaletteMode::root(), issues, {});

        QVERIFY(palette.type(u"cap"_qs, found));

        const QList<PaletteSection> sections = palette.model->makeSections();
        QCOMPARE(sections.first().id, u"issues"_qs);
        QCOMPARE(sections.first().items.size(), rows);
        QCOMPARE(sections.first().items.first().id, u"issue:CAP-1"_qs);
        // The last row shows where the cut fell. With 10 local issues and 12 rows it is REM-2 (12
        // - 10); with 20 local issues it is CAP-12.
        QCOMPARE(sections.first().items.last().id, rows > local
                                                       ? u"issue:REM-"_qs + QString::number(rows - local)
                                                       : u"issue:CAP-"_qs + QString::number(rows));
    }

    // Checks the content of an issue row and then all that activating it changes: the focus, the
    // inspector and the palette, which closes.
    void issueRowOpensTheIssueInTheInspector()
    {
        Palette palette;
        // "z" leaves a single row, so index 0 is surely MOB-3 and no search is needed.
        QVERIFY(palette.type(u"z"_qs));
        const OptionItem row = palette.model->rows().first();
        QCOMPARE(row.title, u"Paiement par carte"_qs);
        QCOMPARE(row.subtitle, std::optional(u"MOB-3"_qs));
        QCOMPARE(row.icon, OptionIcon{OptionIcon::Status{done}});

        palette.model->activate(0);

        QCOMPARE(palette.store.focusedKey(), std::optional(u"MOB-3"_qs));
        QCOMPARE(palette.store.inspectorKey(), std::optional(u"MOB-3"_qs));
        QCOMPARE(palette.store.palette(), std::optional<PaletteMode>());
    }

    // createTitle is empty where no creation row is expected; the sections column already proves
    // its absence.
    void pickerSectionsFilterAndOfferNewLabels_data()
    {
        QTest::addColumn<PickerKind>("kind");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QString>("createTitle");

        // The labels come from the scope and from the user's open issues together, since
        // "Économie" is carried by MOB-3 alone. É sorts as an e, between design and ui.
        QTest::newRow("labels, empty")
            << PickerKind::labels << QString()
            << QStringList{u"options: label:design, label:Économie, label:ui"_qs} << QString();
        // The comparison with existing labels ignores case, so "DESIGN" finds design and offers no
        // second label differing only in case.
        QTest::newRow("labels, another case of an existing label")
            << PickerKind::labels << u"DESIGN"_qs << QStringList{u"options: label:design"_qs} << QString();
        // The name is trimmed and its inner space becomes a hyphen: " new label " gives
        // "new-label". The options section stays in place with no rows, before the creation row.
        QTest::newRow("labels, two new words") << PickerKind::labels << u" new label "_qs
                                               << QStringList{u"options: "_qs, u"create: create-label"_qs}
                                               << u"Créer l'étiquette « new-label »"_qs;
        // A partial match does not prevent creation: "e" is inside design and Économie but equals
        // no label, so both options and the creation row are offered.
        QTest::newRow("labels, a part of two labels")
            << PickerKind::labels << u"e"_qs
            << QStringList{u"options: label:design, label:Économie"_qs, u"create: create-label"_qs}
            << u"Créer l'étiquette « e »"_qs;
        QTest::newRow("labels, only spaces")
            << PickerKind::labels << u"   "_qs
            << QStringList{u"options: label:design, label:Économie, label:ui"_qs} << QString();
        // Creation belongs to labels: a status query without a match leaves an empty options
        // section and nothing else.
        QTest::newRow("status, nothing matches")
            << PickerKind::status << u"zzz"_qs << QStringList{u"options: "_qs} << QString();
        QTest::newRow("status, by title without accent")
            << PickerKind::status << u"COURS"_qs << QStringList{u"options: status:inprogress"_qs}
            << QString();
    }
    void pickerSectionsFilterAndOfferNewLabels()
    {
        QFETCH(PickerKind, kind);
        QFETCH(QString, query);
        QFETCH(QStringList, sections);
        QFETCH(QString, createTitle);
        Palette palette(PaletteMode::picker(kind, {u"WEB-1"_qs}));

        // Set directly rather than through type(), which would wait for a search that never comes
        // for a query of two characters or more.
        palette.model->setQuery(query);

        const QList<PaletteSection> made = palette.model->makeSections();
        QCOMPARE(shape(made), sections);
        QVERIFY(!made.first().title);
        if (!createTitle.isEmpty()) {
            // The creation row is the sole row of the last section. It keeps the palette open, so
            // more labels can be set on the same issues.
            const OptionItem &create = made.last().items.first();
            QCOMPARE(create.title, createTitle);
            QVERIFY(create.keepsOpen);
            QCOMPARE(create.icon, OptionIcon{OptionIcon::Symbol{u"plus"_qs}});
        }
        // A picker never asks the tracker.
        QTest::qWait(int(PaletteModel::searchDelay.count()) + 50);
        QCOMPARE(palette.searches(), 0);
    }

    // Adding a label to several issues skips those that have it already, so none gets it twice and
    // no needless update is sent.
    void createdLabelGoesOnlyToIssuesWithoutIt()
    {
        QList<Issue> issues = scopeIssues;
        issues.append(makeIssue(u"WEB-5"_qs, u"Pied de page"_qs, toDo, {u"ux-2"_qs}));
        // WEB-5, the issue that has the label already, stands between the two others, so skipping
        // it must not end the work on the keys after it.
        const QStringList keys{u"WEB-1"_qs, u"WEB-5"_qs, u"WEB-2"_qs};
        Palette palette(PaletteMode::picker(PickerKind::labels, keys), issues);
        // The space becomes a hyphen, so "ux 2" names ux-2, the label WEB-5 carries.
        palette.model->setQuery(u"ux 2"_qs);
        QCOMPARE(palette.model->rows().size(), 1);
        // Two answers for three issues: WEB-5 needs no update.
        palette.harness.backend->willAnswer(u"update"_qs);
        palette.harness.backend->willAnswer(u"update"_qs);

        palette.model->activate(0);

        // Read before the wait for the backend: the store shows the new labels at once, without
        // waiting for the updates to be answered.
        QCOMPARE(palette.store.issue(u"WEB-1"_qs)->labels, (QStringList{u"ui"_qs, u"ux-2"_qs}));
        QCOMPARE(palette.store.issue(u"WEB-5"_qs)->labels, (QStringList{u"ux-2"_qs}));
        QCOMPARE(palette.store.issue(u"WEB-2"_qs)->labels, (QStringList{u"design"_qs, u"ux-2"_qs}));
        QVERIFY(StoreHarness::waitUntilIdle(palette.store));
        // Counted once the store is idle, so an unwanted third update would be included.
        QCOMPARE(palette.harness.backend->operations().count(u"update"_qs), 2);
        QCOMPARE(palette.model->query(), QString());
        QCOMPARE(palette.store.palette(), std::optional(PaletteMode::picker(PickerKind::labels, keys)));
        // The list is made again from the store and now names ux-2 once, although three issues
        // carry it.
        QCOMPARE(shape(palette.model->makeSections()),
                 (QStringList{u"options: label:design, label:Économie, label:ui, label:ux-2"_qs}));
    }

    // The state is written as tokens: "checked=K,K", "focus=K", "inspector=K", "filter=T", "collapsed" (every
    // group of the list collapsed).
    void actionRowsFollowTheTargets_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("copied");
        // With several targets the rows that make sense for a single issue are left out:
        // copy-branch, copy-link, browser and window. That leaves 12 rows, against 16 for one
        // target.
        const QStringList some{u"new"_qs,       u"status"_qs,     u"priority"_qs, u"assignee"_qs,
                               u"me"_qs,        u"labels"_qs,     u"copy-key"_qs, u"layout"_qs,
                               u"completed"_qs, u"appearance"_qs, u"reload"_qs,   u"settings"_qs};
        const QStringList one{u"new"_qs,       u"status"_qs,     u"priority"_qs, u"assignee"_qs,
                              u"me"_qs,        u"labels"_qs,     u"copy-key"_qs, u"copy-branch"_qs,
                              u"copy-link"_qs, u"browser"_qs,    u"window"_qs,   u"layout"_qs,
                              u"completed"_qs, u"appearance"_qs, u"reload"_qs,   u"settings"_qs};
        QTest::newRow("no target") << u""_qs << noTargetActions << u""_qs;
        QTest::newRow("two checked issues") << u"checked=WEB-1,WEB-2"_qs << some << u"WEB-1, WEB-2"_qs;
        QTest::newRow("one checked issue") << u"checked=WEB-2"_qs << one << u"WEB-2"_qs;
        // "sombre" is in the summary of WEB-2, so the filter keeps the focused issue on screen and
        // it counts as a target.
        QTest::newRow("a focused issue shown") << u"focus=WEB-2 filter=sombre"_qs << one << u"WEB-2"_qs;
        // A focused issue nothing on screen names is no target.
        QTest::newRow("a focused issue the filter hides")
            << u"focus=WEB-2 filter=connexion"_qs << noTargetActions << u""_qs;
        QTest::newRow("a focused issue in a collapsed group")
            << u"focus=WEB-2 collapsed"_qs << noTargetActions << u""_qs;
        // The inspector names the issue on screen, so it is a target again although the filter
        // hides its row in the list.
        QTest::newRow("a hidden focused issue in the inspector")
            << u"focus=WEB-2 filter=connexion inspector=WEB-2"_qs << one << u"WEB-2"_qs;
        // Checked issues count even when their groups are collapsed, and they win over the focus:
        // both keys are copied, not WEB-2 alone.
        QTest::newRow("hidden checked issues")
            << u"focus=WEB-2 collapsed checked=WEB-1,WEB-2"_qs << some << u"WEB-1, WEB-2"_qs;
    }
    void actionRowsFollowTheTargets()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, actions);
        QFETCH(QString, copied);
        Palette palette;
        // Tokens are separated by spaces and applied from left to right, so a filter value in the
        // table cannot itself contain a space.
        for (const QString &token : state.split(u' ', Qt::SkipEmptyParts)) {
            // Takes all that follows the first "="; the token "collapsed" has none and gives an
            // empty value, which its branch does not use.
            const QString value = token.section(u'=', 1);
            if (token.startsWith(u"checked=")) {
                const QStringList keys = value.split(u',');
                palette.store.setChecked(std::set<QString>(keys.cbegin(), keys.cend()));
            } else if (token.startsWith(u"focus=")) {
                palette.store.setFocusedKey(value);
            } else if (token.startsWith(u"inspector=")) {
                palette.store.setInspectorKey(value);
            } else if (token.startsWith(u"filter=")) {
                palette.store.setFilterText(value);
            } else {
                // Any other token fails here, so a misspelt state in the table cannot pass as a
                // palette with nothing set.
                QCOMPARE(token, u"collapsed"_qs);
                QSet<QString> groups;
                // Group ids are read from the store at this moment, after the tokens to the left
                // have been applied.
                for (const IssueGroup &group : palette.store.groups())
                    groups.insert(group.id);
                palette.store.setCollapsedGroups(groups);
            }
        }

        // The row builder is used directly, without the model, since neither a query nor a mode
        // matters to these rows.
        const PaletteRows rows(palette.store, palette.opener);
        const QList<OptionItem> built = rows.actionItems();
        QCOMPARE(idsOf(built), actions);

        // The rows keep the targets they were built for.
        palette.store.setChecked({});
        // Checked, focused and inspected issues are all cleared after the rows are built, so a row
        // that looked up its targets when run would find none.
        palette.store.setFocusedKey(std::nullopt);
        palette.store.setInspectorKey(std::nullopt);
        // When there is no target the copy-key row does not exist, nothing runs, and the copied
        // list must be empty.
        for (const OptionItem &item : built) {
            if (item.id == u"copy-key")
                item.run();
        }
        QCOMPARE(palette.harness.copied, copied.isEmpty() ? QStringList() : QStringList{copied});
    }

    // Layout and completed rows name the state they lead to, while the appearance row names the
    // current one in brackets.
    void actionRowsNameTheStateTheyChange()
    {
        Palette palette;
        palette.store.setLayout(LayoutMode::board);
        palette.store.setAppearance(AppearanceMode::dark);
        palette.store.setShowCompleted(false);
        const PaletteRows rows(palette.store, palette.opener);
        QList<OptionItem> built = rows.actionItems();
        // No issue is targeted, so index 1 is the layout row. From the board it offers the list
        // with shortcut 1; from the list it offers the board with shortcut 2.
        QCOMPARE(built[1].title, u"Afficher en liste"_qs);
        QCOMPARE(built[1].shortcut, std::optional(u"1"_qs));
        QCOMPARE(built[2].title, u"Afficher les tickets terminés"_qs);
        QCOMPARE(built[3].title, u"Changer l'apparence (Sombre)"_qs);

        // Running the appearance row moves one step, here from dark to system.
        built[3].run();
        QCOMPARE(palette.store.appearance(), AppearanceMode::system);
        built[1].run();
        QCOMPARE(palette.store.layout(), LayoutMode::list);
        // Titles are fixed when the items are built, so the list must be asked for again; the same
        // PaletteRows then reads the new layout from the store.
        built = rows.actionItems();
        QCOMPARE(built[1].title, u"Afficher en tableau"_qs);
        QCOMPARE(built[1].shortcut, std::optional(u"2"_qs));
    }

    void assigningMeWithoutTheSignedInUserChangesNothing()
    {
        Palette palette;
        palette.store.setFocusedKey(u"WEB-1"_qs);
        // The PaletteRows is a temporary destroyed at the end of this statement, while a row is
        // run further down: a row's action must not depend on the builder that made it.
        const QList<OptionItem> built = PaletteRows(palette.store, palette.opener).actionItems();
        const auto me = std::find_if(built.cbegin(), built.cend(),
                                     [](const OptionItem &item) { return item.id == u"me"; });
        QVERIFY(me != built.cend());

        me->run();

        QVERIFY(StoreHarness::waitUntilIdle(palette.store));
        // Checked once the store is idle, so an assignment sent late would be seen. The local
        // issue must keep its assignee as well.
        QVERIFY(!palette.harness.backend->operations().contains(u"assign"_qs));
        QCOMPARE(palette.store.issue(u"WEB-1"_qs)->assignee->name, u"Léa Roux"_qs);
    }

    void navigationRowsSelectTheirScope()
    {
        Palette palette;
        // One answer for each of the two scopes selected below, as each selection loads its
        // issues.
        palette.harness.backend->willAnswer(u"issues"_qs, QList<Issue>());
        palette.harness.backend->willAnswer(u"issues"_qs, QList<Issue>());
        // Set before the rows are built; it is the true at the end of the activity period expected
        // below.
        palette.store.setActivityTeamWide(true);
        const QList<OptionItem> places = PaletteRows(palette.store, palette.opener).navigationItems();
        // Seven fixed places, then two for each of the two projects, the project itself and its
        // active sprint: 7 + 2 * 2 = 11. MOB, the second project, therefore has indexes 9 and 10.
        QCOMPARE(places.size(), 11);
        QCOMPARE(places[4].title, u"Activité · Semaine dernière"_qs);
        QCOMPARE(places[9].title, u"Application mobile"_qs);
        QCOMPARE(places[10].title, u"Application mobile · Sprint actif"_qs);
        QCOMPARE(places[10].subtitle, std::optional(u"MOB"_qs));

        places[4].run();
        // Last week is written as the week range with an offset of -1 from the current one.
        QCOMPARE(palette.store.scope(), IssueScope::activity(ActivityPeriod{ActivityRange::week, -1, true}));
        places[10].run();
        QCOMPARE(palette.store.scope(), IssueScope::project(u"MOB"_qs, ProjectView::active));
    }

    // Each row gives the state before one key press and all that may change after it. A false in
    // "used" means the model leaves the key to the text field, so palette, highlight and query
    // must be unchanged.
    void keys_data()
    {
        QTest::addColumn<PaletteMode>("mode");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("highlighted");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("used");
        // "closed", "root" or the picker's kind.
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("highlightAfter");
        QTest::addColumn<QString>("queryAfter");
        // The issue opened in its own window, or inspected.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("inspected");

        const PaletteMode root = PaletteMode::root();
        const PaletteMode status = PaletteMode::picker(PickerKind::status, {u"WEB-1"_qs});
        const PaletteMode assignee = PaletteMode::picker(PickerKind::assignee, {u"WEB-1"_qs});
        const Qt::KeyboardModifiers none;
        const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
        const Qt::KeyboardModifiers ctrlShift(Qt::ControlModifier | Qt::ShiftModifier);
        const int enter = Qt::Key_Return;

        // "#" matches nothing and is too short to be searched, which gives an empty root list.
        // Return is still consumed there and the palette stays open.
        QTest::newRow("return on an empty list") << root << u"#"_qs << 0 << enter << none << QString() << true
                                                 << u"root"_qs << 0 << u"#"_qs << QString() << QString();
        // One row exists and the highlight is at 3: nothing runs, and the highlight is not pulled
        // back by Return.
        QTest::newRow("return past the last row")
            << root << u"z"_qs << 3 << enter << none << QString() << true << u"root"_qs << 3 << u"z"_qs
            << QString() << QString();
        // Closing the palette does not clear the query: "z" is still there afterwards.
        QTest::newRow("return runs the issue row and closes")
            << root << u"z"_qs << 0 << enter << none << QString() << true << u"closed"_qs << 0 << u"z"_qs
            << QString() << u"MOB-3"_qs;
        QTest::newRow("keypad enter too")
            << root << u"z"_qs << 0 << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
            << QString() << true << u"closed"_qs << 0 << u"z"_qs << QString() << u"MOB-3"_qs;
        // Ctrl+Return hands the issue to the opener and leaves the inspector alone, unlike plain
        // Return.
        QTest::newRow("ctrl+return opens the issue in its window")
            << root << u"z"_qs << 0 << enter << ctrl << QString() << true << u"closed"_qs << 0 << u"z"_qs
            << u"MOB-3"_qs << QString();
        // The shortcut needs Ctrl alone; with Shift added, Return acts as the plain key and
        // inspects the issue.
        QTest::newRow("ctrl+shift+return runs the issue row")
            << root << u"z"_qs << 0 << enter << ctrlShift << QString() << true << u"closed"_qs << 0 << u"z"_qs
            << QString() << u"MOB-3"_qs;
        // The test body focuses WEB-1, so row 1 of the root list is the status command. It opens
        // its picker, and the highlight goes from 1 to 0 with the new mode.
        QTest::newRow("ctrl+return on an action runs it")
            << root << QString() << 1 << enter << ctrl << QString() << true << u"status"_qs << 0 << QString()
            << QString() << QString();
        // Escape works in two steps: with a query it clears it and stays open, and with none it
        // closes the list.
        QTest::newRow("escape clears the query")
            << root << u"z"_qs << 0 << int(Qt::Key_Escape) << none << QString() << true << u"root"_qs << 0
            << QString() << QString() << QString();
        QTest::newRow("escape closes the root list")
            << root << QString() << 2 << int(Qt::Key_Escape) << none << QString() << true << u"closed"_qs << 2
            << QString() << QString() << QString();
        QTest::newRow("escape clears a picker's query")
            << status << u"a"_qs << 0 << int(Qt::Key_Escape) << none << QString() << true << u"status"_qs << 0
            << QString() << QString() << QString();
        // A picker opened by its key ("s") has no list to go back to: one press closes the palette.
        QTest::newRow("escape closes a picker opened by its key")
            << status << QString() << 1 << int(Qt::Key_Escape) << ctrl << QString() << true << u"closed"_qs
            << 1 << QString() << QString() << QString();
        QTest::newRow("down") << root << QString() << 0 << int(Qt::Key_Down) << none << QString() << true
                              << u"root"_qs << 1 << QString() << QString() << QString();
        QTest::newRow("down on the last row")
            << root << u"z"_qs << 0 << int(Qt::Key_Down) << none << QString() << true << u"root"_qs << 0
            << u"z"_qs << QString() << QString();
        // On an empty list Down brings a highlight that was out of range back to 0.
        QTest::newRow("down on an empty list")
            << root << u"#"_qs << 4 << int(Qt::Key_Down) << none << QString() << true << u"root"_qs << 0
            << u"#"_qs << QString() << QString();
        QTest::newRow("up") << root << QString() << 3 << int(Qt::Key_Up) << none << QString() << true
                            << u"root"_qs << 2 << QString() << QString() << QString();
        QTest::newRow("up on the first row")
            << root << QString() << 0 << int(Qt::Key_Up) << none << QString() << true << u"root"_qs << 0
            << QString() << QString() << QString();
        // used is false and the query stays empty: the model does not insert the character itself.
        QTest::newRow("digit at the root goes to the field")
            << root << QString() << 0 << int(Qt::Key_2) << none << u"2"_qs << false << u"root"_qs << 0
            << QString() << QString() << QString();
        QTest::newRow("letter at the root goes to the field")
            << root << QString() << 0 << int(Qt::Key_S) << none << u"s"_qs << false << u"root"_qs << 0
            << QString() << QString() << QString();
        QTest::newRow("digit chooses a status and closes")
            << status << QString() << 0 << int(Qt::Key_2) << none << u"2"_qs << true << u"closed"_qs << 0
            << QString() << QString() << QString();
        // On an AZERTY keyboard digits are typed with Shift, so Shift must not stop a digit from
        // choosing a status.
        QTest::newRow("digit typed with Maj (AZERTY)")
            << status << QString() << 0 << int(Qt::Key_2) << Qt::KeyboardModifiers(Qt::ShiftModifier)
            << u"2"_qs << true << u"closed"_qs << 0 << QString() << QString() << QString();
        // Digits choose a row only while the query is empty; after "a", a 2 is part of the text.
        QTest::newRow("digit after a query goes to the field")
            << status << u"a"_qs << 0 << int(Qt::Key_2) << none << u"2"_qs << false << u"status"_qs << 0
            << u"a"_qs << QString() << QString();
        QTest::newRow("digit with Ctrl goes on")
            << status << QString() << 0 << int(Qt::Key_2) << ctrl << u"2"_qs << false << u"status"_qs << 0
            << QString() << QString() << QString();
        QTest::newRow("digit no row answers to")
            << status << QString() << 0 << int(Qt::Key_9) << none << u"9"_qs << false << u"status"_qs << 0
            << QString() << QString() << QString();
        // The assignee picker does not answer to digits, so a 1 stays available for typing a name.
        QTest::newRow("digit in a picker without digits")
            << assignee << QString() << 0 << int(Qt::Key_1) << none << u"1"_qs << false << u"assignee"_qs << 0
            << QString() << QString() << QString();
    }
    void keys()
    {
        QFETCH(PaletteMode, mode);
        QFETCH(QString, query);
        QFETCH(int, highlighted);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, used);
        QFETCH(QString, after);
        QFETCH(int, highlightAfter);
        QFETCH(QString, queryAfter);
        QFETCH(QString, window);
        QFETCH(QString, inspected);
        Palette palette(mode);
        // Gives the root list its command rows for one issue, which the Ctrl+Return case on row 1
        // relies on.
        palette.store.setFocusedKey(u"WEB-1"_qs);
        // Queued before the key press so that a request for transitions finds an answer. An empty
        // list is enough, since the checks below concern the palette and the selection.
        palette.harness.backend->willAnswer(u"transitions"_qs, QList<WorkflowTransition>());
        palette.model->setQuery(query);
        // Values beyond the last row are kept as given, which the cases with a highlight of 3 or 4
        // need.
        palette.model->setHighlighted(highlighted);

        QCOMPARE(palette.model->handleKey(KeyPress{key, modifiers, text}), used);

        QString state = u"closed"_qs;
        if (const std::optional<PaletteMode> &now = palette.store.palette()) {
            // get_if gives null when the open mode is not a picker, and that reads as the root
            // list; with no palette open the state stays "closed".
            const auto *picker = std::get_if<PaletteMode::Picker>(&now->value);
            state = picker ? toRaw(picker->kind) : u"root"_qs;
        }
        QCOMPARE(state, after);
        QCOMPARE(palette.model->highlighted(), highlightAfter);
        QCOMPARE(palette.model->query(), queryAfter);
        // The whole list is compared, so an issue opened twice or opened without reason fails too.
        QCOMPARE(palette.opener.issues, window.isEmpty() ? QStringList() : QStringList{window});
        QCOMPARE(palette.store.inspectorKey().value_or(QString()), inspected);
        QVERIFY(StoreHarness::waitUntilIdle(palette.store));
    }

    // The model was built on the root list and then saw the picker replace it, so Escape has
    // somewhere to return to. A model built directly on a picker closes instead.
    void escapeInAPickerReachedFromTheRootGoesBackToIt()
    {
        Palette palette;
        palette.store.setFocusedKey(u"WEB-1"_qs);
        palette.harness.backend->willAnswer(u"transitions"_qs, QList<WorkflowTransition>());
        palette.store.setPalette(PaletteMode::picker(PickerKind::status, {u"WEB-1"_qs}));

        QVERIFY(palette.model->handleKey(KeyPress{Qt::Key_Escape, Qt::NoModifier, QString()}));

        QCOMPARE(palette.store.palette(), std::optional(PaletteMode::root()));
        QVERIFY(StoreHarness::waitUntilIdle(palette.store));
    }

    // Opened in an issue window, the palette is about that window's issue, whatever the main window targets:
    // its command rows act on it, a picker they open stays in that window, and Escape goes back to the root
    // list there. An issue chosen there shows in the main window, which comes forward; the main window's own
    // palette brings nothing forward.
    void aPaletteInAnIssueWindowActsOnItsIssue_data()
    {
        QTest::addColumn<std::optional<QString>>("window");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<int>("mainShown");
        // MOB-3 is outside the scope list and comes from the open issues, so the window's target
        // does not depend on what the main list shows.
        QTest::newRow("issue window") << std::optional(u"MOB-3"_qs) << QStringList{u"MOB-3"_qs} << 1;
        QTest::newRow("main window") << std::optional<QString>() << QStringList{u"WEB-1"_qs, u"WEB-2"_qs}
                                     << 0;
    }
    void aPaletteInAnIssueWindowActsOnItsIssue()
    {
        QFETCH(std::optional<QString>, window);
        QFETCH(QStringList, targets);
        QFETCH(int, mainShown);
        Palette palette(PaletteMode::root(window));
        // The main window's focus and checked issues are set in both cases; for the issue window
        // they are the distraction that must be ignored.
        palette.store.setFocusedKey(u"WEB-2"_qs);
        palette.store.setChecked({u"WEB-1"_qs, u"WEB-2"_qs});
        QCOMPARE(palette.model->targetKeys(), targets);

        const QList<OptionItem> rows = palette.model->rows();
        const auto row = [&rows](const QString &id) {
            return std::find_if(rows.cbegin(), rows.cend(),
                                [&id](const OptionItem &item) { return item.id == id; });
        };
        QVERIFY(row(u"copy-key"_qs) != rows.cend());
        // Run straight from the item rather than through activate(), so the palette stays open for
        // the next step.
        row(u"copy-key"_qs)->run();
        QCOMPARE(palette.harness.copied, QStringList{targets.join(u", "_qs)});

        // activate() takes an index into rows(), hence the distance from the first row. The copy
        // above changed neither mode nor query, so the list taken earlier still has the right
        // positions.
        palette.model->activate(int(row(u"priority"_qs) - rows.cbegin()));
        // The picker carries both the targets and the window, which lets the Escape below rebuild
        // the root mode of that same window.
        QCOMPARE(palette.store.palette(),
                 std::optional(PaletteMode::picker(PickerKind::priority, targets, window)));
        QCOMPARE(palette.model->targetKeys(), targets);
        QVERIFY(palette.model->handleKey(KeyPress{Qt::Key_Escape, Qt::NoModifier, QString()}));
        QCOMPARE(palette.store.palette(), std::optional(PaletteMode::root(window)));

        QVERIFY(palette.type(u"Paiement"_qs));
        const QList<OptionItem> found = palette.model->rows();
        const auto issue = std::find_if(found.cbegin(), found.cend(),
                                        [](const OptionItem &item) { return item.id == u"issue:MOB-3"; });
        QVERIFY(issue != found.cend());
        // The row is looked up by id because the tracker's issues are listed with it.
        palette.model->activate(int(issue - found.cbegin()));
        QCOMPARE(palette.store.palette(), std::optional<PaletteMode>());
        QCOMPARE(palette.store.inspectorKey(), std::optional(u"MOB-3"_qs));
        QCOMPARE(palette.opener.mainShown, mainShown);
        QVERIFY(StoreHarness::waitUntilIdle(palette.store));
    }

    // Return toggles a label and the picker stays open: the next name is typed afresh, not after the first.
    void aToggledLabelClearsTheQuery()
    {
        const QStringList keys{u"WEB-1"_qs};
        Palette palette(PaletteMode::picker(PickerKind::labels, keys));
        // "desi" is only part of design, so the existing label has to come before the offer to
        // create one.
        palette.model->setQuery(u"desi"_qs);
        const QList<OptionItem> rows = palette.model->rows();
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.constFirst().title, u"design"_qs);
        QVERIFY(rows.constFirst().keepsOpen);
        palette.harness.backend->willAnswer(u"update"_qs);

        QVERIFY(palette.model->handleKey(KeyPress{Qt::Key_Return, Qt::NoModifier, QString()}));

        // The label is on the issue before the update is answered, and the query is already empty
        // for the next name.
        QCOMPARE(palette.store.issue(u"WEB-1"_qs)->labels.contains(u"design"_qs), true);
        QCOMPARE(palette.store.palette(), std::optional(PaletteMode::picker(PickerKind::labels, keys)));
        QCOMPARE(palette.model->query(), QString());
        QVERIFY(StoreHarness::waitUntilIdle(palette.store));
    }

    // Text, highlight and the tracker's issues belong to one mode; kept across a change, "web"
    // would filter the priorities and row 2 would be highlighted in a different list.
    void aNewModeStartsAfresh()
    {
        Palette palette;
        QVERIFY(palette.type(u"web"_qs));
        palette.model->setHighlighted(2);
        // Attached after the palette is set up, so it counts the one change made below.
        QSignalSpy modes(palette.model.get(), &PaletteModel::modeChanged);

        palette.store.setPalette(PaletteMode::picker(PickerKind::priority, {u"WEB-1"_qs}));

        QCOMPARE(modes.size(), 1);
        QCOMPARE(palette.model->query(), QString());
        QCOMPARE(palette.model->highlighted(), 0);
        QVERIFY(palette.model->remote().isEmpty());
        QCOMPARE(palette.model->makeSections().first().id, u"options"_qs);
    }
};

// Provides main() and runs the tests. The .moc include that follows is needed because a class with
// Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(PaletteModelTest)
#include "tst_palettemodel.moc"
