/*
 * Exercises CreationForm through plain values: a test fills its fields or calls its static
 * functions, then compares the result with literals. Helpers in the unnamed namespace build
 * projects and users from short strings and reduce results to lists of ids or block types, so that
 * a table row shows both the input and the expected order. A slot with a _data twin runs once per
 * row and fetches its columns by name, so names and types must agree in the two. Tests build their
 * own form; what they share is the default locale, set before the first one runs.
 */
#include "models/JiraUser.h"
#include "store/CreationForm.h"

#include <QtTest>

namespace {

// "Name" is a standard type, "Name*" a sub-task type; ids are "t0", "t1"… in the given order.
Project projectWithTypes(const QStringList &types)
{
    // The fields not set here keep their defaults, since the tests look only at the types.
    Project project;
    project.key = QStringLiteral("KX");
    project.name = QStringLiteral("Kestrel");
    // The id comes from the position in the whole list, sub-tasks included: {"Task*", "Incident"}
    // gives t0, a sub-task named "Task", and t1, a standard type.
    for (qsizetype index = 0; index < types.size(); ++index) {
        IssueType type;
        type.id = QStringLiteral("t") + QString::number(index);
        type.name = types[index];
        // The star is only a marker and is cut off, so a sub-task can bear exactly the name of a
        // standard type.
        if (type.name.endsWith(u'*')) {
            type.name.chop(1);
            type.isSubtask = true;
        }
        project.issueTypes.append(type);
    }
    return project;
}

// "id:Name".
JiraUser userOf(const QString &text)
{
    // The second section runs to the end of the text, so a name may itself hold a colon; without a
    // colon the whole text is the id and the name is empty.
    return JiraUser{text.section(u':', 0, 0), text.section(u':', 1), std::nullopt, std::nullopt};
}

// Order and duplicates are kept, which lets a row give users unsorted and check how the form
// arranges them.
QList<JiraUser> usersOf(const QStringList &texts)
{
    QList<JiraUser> users;
    for (const QString &text : texts)
        users.append(userOf(text));
    return users;
}

// Keeps the order of the users, so comparing with the expected ids checks sorting and duplicates
// as well as membership.
QStringList idsOf(const QList<JiraUser> &users)
{
    QStringList ids;
    for (const JiraUser &user : users)
        ids.append(user.id);
    return ids;
}

// Looks at the top level only: a list nested in a list item does not appear, and "- un\n  - deux"
// gives the single entry "bulletList".
QStringList blockTypes(const ADFNode &document)
{
    QStringList types;
    for (const ADFNode &block : document.content())
        types.append(block.type());
    return types;
}

// Sets the type and assignee, which a change of project clears, along with the fields that survive
// it, so that a cleared value can be told from one that was never there.
CreationForm filledForm()
{
    CreationForm form;
    form.projectKey = QStringLiteral("KX");
    form.typeID = QStringLiteral("10002");
    form.summary = QStringLiteral("La synchro échoue");
    form.details = QStringLiteral("Depuis lundi");
    form.priority = IssuePriority{QStringLiteral("2"), QStringLiteral("High")};
    form.assignee = userOf(QStringLiteral("u1:Anne Martin"));
    form.labels = {QStringLiteral("sync"), QStringLiteral("Backend")};
    return form;
}

} // namespace

// Lets test columns carry an optional string through QVariant. The macro has to stand outside any
// namespace and ahead of the first use of the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(std::optional<QString>)

// The rules of the creation form, apart from any widget: the default type, what a change of project clears,
// the draft sent, the people offered for assignment and the labels offered.
class CreationFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this once before the other slots. It fixes the default locale, so the expected
    // orders do not depend on the language of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    // An empty "chosen" means that no type is preselected. The ids in "offered" still count the
    // sub-tasks left out, so they may start at t1.
    void defaultType_data()
    {
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<std::optional<QString>>("chosen");

        // Both t2 and t3 are tasks; the first in project order wins, although Bug and Story stand
        // before it.
        QTest::newRow("a task before a story and a bug")
            << QStringList{"Bug", "Story", "Tâche", "Task"} << QStringList{"t0", "t1", "t2", "t3"}
            << std::optional<QString>("t2");
        QTest::newRow("a story when there is no task")
            << QStringList{"Epic", "Bug", "Récit"} << QStringList{"t0", "t1", "t2"}
            << std::optional<QString>("t2");
        QTest::newRow("neither: the first type that is not a sub-task")
            << QStringList{"Sous-tâche*", "Bug", "Epic"} << QStringList{"t1", "t2"}
            << std::optional<QString>("t1");
        // t0 would win by its name, but sub-tasks are dropped before the default is looked for;
        // the story t2 then beats Incident, which comes earlier.
        QTest::newRow("a sub-task type named like a task is not offered")
            << QStringList{"Task*", "Incident", "Story"} << QStringList{"t1", "t2"}
            << std::optional<QString>("t2");
        QTest::newRow("only sub-task types: none")
            << QStringList{"Sous-tâche*", "Subtask*"} << QStringList{} << std::optional<QString>();
        QTest::newRow("no types") << QStringList{} << QStringList{} << std::optional<QString>();
    }
    void defaultType()
    {
        QFETCH(QStringList, types);
        QFETCH(QStringList, offered);
        QFETCH(std::optional<QString>, chosen);

        // The default is picked from the list already filtered, the same one whose ids are
        // compared, so the two checks follow the path from project to preselected type.
        const QList<IssueType> offeredTypes = CreationForm::offeredTypes(projectWithTypes(types));
        QStringList ids;
        for (const IssueType &type : offeredTypes)
            ids.append(type.id);
        QCOMPARE(ids, offered);
        QCOMPARE(CreationForm::defaultTypeID(offeredTypes), chosen);
    }

    void withoutAProjectRecordNoTypeIsOffered()
    {
        QVERIFY(CreationForm::offeredTypes(std::nullopt).isEmpty());
    }

    void theChosenTypeMustStillBeOffered()
    {
        const QList<IssueType> offered = CreationForm::offeredTypes(projectWithTypes({"Bug", "Sous-tâche*"}));
        CreationForm form;
        form.typeID = QStringLiteral("t0");
        QCOMPARE(form.selectedType(offered)->name, QStringLiteral("Bug"));
        // t1 exists in the project, but as a sub-task it is not in the offered list, so a stored
        // id alone does not make a selection.
        form.typeID = QStringLiteral("t1");
        QCOMPARE(form.selectedType(offered), std::optional<IssueType>());
    }

    void projectChange_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<bool>("changed");

        QTest::newRow("another project") << QStringLiteral("WEB") << true;
        QTest::newRow("the same project") << QStringLiteral("KX") << false;
        // A null key counts as a change too: leaving KX for no project clears the same fields as
        // moving to WEB.
        QTest::newRow("no project") << QString() << true;
    }
    void projectChange()
    {
        QFETCH(QString, project);
        QFETCH(bool, changed);

        const CreationForm before = filledForm();
        CreationForm form = before;
        QCOMPARE(form.changeProject(project), changed);
        // Choosing the current project again must leave the whole form equal to what it was, type
        // and assignee included.
        if (!changed) {
            QCOMPARE(form, before);
            return;
        }
        QCOMPARE(form.projectKey, project);
        // Type and assignee depend on the project, so they go; the four fields compared after them
        // must outlive the change.
        QCOMPARE(form.typeID, std::optional<QString>());
        QCOMPARE(form.assignee, std::optional<JiraUser>());
        QCOMPARE(form.priority, before.priority);
        QCOMPARE(form.labels, before.labels);
        QCOMPARE(form.summary, before.summary);
        QCOMPARE(form.details, before.details);
    }

    // An empty "sentSummary" means that no draft comes out at all; "blocks" and "plainText" are
    // then not read.
    void draft_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("details");
        QTest::addColumn<std::optional<QString>>("sentSummary");
        // Empty: no description.
        QTest::addColumn<QStringList>("blocks");
        QTest::addColumn<QString>("plainText");

        QTest::newRow("title and description")
            << "KX"
            << "Connexion impossible"
            << "Depuis la mise à jour" << std::optional<QString>("Connexion impossible")
            << QStringList{"paragraph"} << "Depuis la mise à jour";
        // The title holds nothing but white space, so there is no draft even though a project and
        // a description are given.
        QTest::newRow("a title of spaces and line breaks")
            << "KX"
            << " \n\t \r\n"
            << "Texte" << std::optional<QString>() << QStringList{} << "";
        QTest::newRow("no project") << ""
                                    << "Titre"
                                    << "" << std::optional<QString>() << QStringList{} << "";
        // Only the two ends are trimmed: the leading line break and spaces go, the break between
        // "ligne" and "seconde" stays.
        QTest::newRow("line breaks inside the title stay")
            << "KX"
            << "\n  Première ligne\nseconde  \n "
            << "" << std::optional<QString>("Première ligne\nseconde") << QStringList{} << "";
        QTest::newRow("a blank description is left out")
            << "KX"
            << "Titre"
            << "  \n\r\n\t " << std::optional<QString>("Titre") << QStringList{} << "";
        // The two "- " lines join in one bulletList after the heading, so three typed lines give
        // two blocks.
        QTest::newRow("carriage returns and line feeds make lines")
            << "KX"
            << "Titre"
            << "# Étapes\r\n- ouvrir\r\n- fermer\r\n"
            << std::optional<QString>("Titre") << QStringList{"heading", "bulletList"}
            << "Étapes\nouvrir\nfermer";
        // The blank lines at the start make no block, and the indented item sits inside the first
        // one, which leaves one top-level list.
        QTest::newRow("the description is taken as typed")
            << "KX"
            << "Titre"
            << "\n\n- un\n  - deux" << std::optional<QString>("Titre") << QStringList{"bulletList"}
            << "un\ndeux";
    }
    void draft()
    {
        QFETCH(QString, project);
        QFETCH(QString, summary);
        QFETCH(QString, details);
        QFETCH(std::optional<QString>, sentSummary);
        QFETCH(QStringList, blocks);
        QFETCH(QString, plainText);

        CreationForm form;
        form.projectKey = project;
        form.summary = summary;
        form.details = details;
        // isComplete() and draft() are held to the same expectation, so the form cannot report
        // itself complete and then yield no draft, or the reverse.
        QCOMPARE(form.isComplete(), sentSummary.has_value());
        const std::optional<IssueDraft> draft = form.draft({});
        QCOMPARE(draft.has_value(), sentSummary.has_value());
        if (!draft)
            return;
        QCOMPARE(draft->summary, *sentSummary);
        QCOMPARE(draft->projectKey, project);
        QCOMPARE(draft->description.has_value(), !blocks.isEmpty());
        if (!draft->description)
            return;
        QCOMPARE(draft->description->type(), QStringLiteral("doc"));
        QCOMPARE(draft->description->version(), std::optional<qint64>(1));
        QCOMPARE(blockTypes(*draft->description), blocks);
        // The carriage returns typed in the description must be gone from the text of the
        // document.
        QVERIFY(!draft->description->plainText().contains(u'\r'));
        // Blank lines and outer white space are dropped before comparing, so the spacing between
        // blocks does not matter: "Étapes\n\nouvrir" would count as "Étapes\nouvrir".
        QCOMPARE(draft->description->plainText().trimmed().split(u'\n', Qt::SkipEmptyParts).join(u'\n'),
                 plainText);
    }

    void theDraftCarriesEveryPropertyInItsOrder()
    {
        CreationForm form = filledForm();
        // These labels are in neither alphabetical nor code point order, so a draft that sorted
        // them would fail the comparison.
        form.labels = {QStringLiteral("zeta"), QStringLiteral("Alpha"), QStringLiteral("beta")};
        const std::optional<IssueDraft> draft = form.draft({});
        QVERIFY(draft);
        QCOMPARE(draft->issueTypeID, std::optional<QString>("10002"));
        QCOMPARE(draft->priorityID, std::optional<QString>("2"));
        QCOMPARE(draft->assigneeID, std::optional<QString>("u1"));
        QCOMPARE(draft->labels, (QStringList{"zeta", "Alpha", "beta"}));

        // The same form without its optional properties must still give a draft: project and title
        // are enough, and the missing ones stay empty instead of becoming empty strings.
        form.typeID.reset();
        form.priority.reset();
        form.assignee.reset();
        form.labels.clear();
        const std::optional<IssueDraft> bare = form.draft({});
        QVERIFY(bare);
        QCOMPARE(bare->issueTypeID, std::optional<QString>());
        QCOMPARE(bare->priorityID, std::optional<QString>());
        QCOMPARE(bare->assigneeID, std::optional<QString>());
        QVERIFY(bare->labels.isEmpty());
    }

    void mentionsOfKnownPeopleAreLinked_butNotInCode()
    {
        CreationForm form = filledForm();
        // The known name contains a space, so the link has to cover both words. Its second
        // occurrence is inside backticks and must add no mention, while the unknown name stays as
        // plain text.
        form.details = QStringLiteral("Vu avec @Alice Dupré et @Inconnu\n\n`@Alice Dupré`");
        const std::optional<IssueDraft> draft =
            form.draft(usersOf({"acc-2:Alice Dupré", "acc-3:Bruno Lefèvre"}));
        QVERIFY(draft && draft->description);
        QCOMPARE(idsOf(draft->description->mentionedUsers()), QStringList{"acc-2"});
        QVERIFY(draft->description->plainText().contains(QStringLiteral("@Inconnu")));
    }

    // "projectListed" tells a project without a list from one whose list is empty. "me" is empty
    // when nobody is signed in.
    void assignableUsers_data()
    {
        QTest::addColumn<bool>("projectListed");
        QTest::addColumn<QStringList>("projectUsers");
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QString>("me");
        QTest::addColumn<QStringList>("ids");

        // French order ignores case and accents: anne, Émile, Zoé (code points would give Zoé, anne, Émile).
        QTest::newRow("the project's users, me added first")
            << true << QStringList{"z:Zoé", "e:Émile", "a:anne"} << QStringList{"l:Léa"} << "me:Bob"
            << QStringList{"me", "a", "e", "z"};
        // The signed-in user is taken out of the sorted part: Bob would otherwise appear between
        // anne and Zoé.
        QTest::newRow("me listed among them comes first, once")
            << true << QStringList{"z:Zoé", "me:Bob", "a:anne"} << QStringList{} << "me:Bob"
            << QStringList{"me", "a", "z"};
        QTest::newRow("an empty project list still wins over the loaded issues")
            << true << QStringList{} << QStringList{"l:Léa"} << "me:Bob" << QStringList{"me"};
        QTest::newRow("before the project is loaded: the loaded issues' assignees")
            << false << QStringList{} << QStringList{"l:Léa", "c:Céline"} << "me:Bob"
            << QStringList{"me", "c", "l"};
        QTest::newRow("without a signed-in user: by name alone")
            << true << QStringList{"z:Zoé", "b:bob", "a:Anne"} << QStringList{} << ""
            << QStringList{"a", "b", "z"};
    }
    void assignableUsers()
    {
        QFETCH(bool, projectListed);
        QFETCH(QStringList, projectUsers);
        QFETCH(QStringList, loaded);
        QFETCH(QString, me);
        QFETCH(QStringList, ids);

        // An absent list lets the loaded issues' assignees in, an empty one does not; passing an
        // empty list in place of nullopt would lose that difference.
        const std::optional<QList<JiraUser>> listed =
            projectListed ? std::optional(usersOf(projectUsers)) : std::nullopt;
        const std::optional<JiraUser> signedIn = me.isEmpty() ? std::nullopt : std::optional(userOf(me));
        QCOMPARE(idsOf(CreationForm::assignableUsers(listed, usersOf(loaded), signedIn)), ids);
    }

    void labelList_data()
    {
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("listed");

        // Labels follow code points, unlike people's names: "Z" comes before "a", and "É" lies
        // beyond the ASCII letters, so "Écran" ends the list.
        QTest::newRow("capitals before lower case, whatever the locale")
            << QStringList{"ux", "backend", "Zeta", "Écran", "api"} << QStringList{}
            << QStringList{"Zeta", "api", "backend", "ux", "Écran"};
        // The result joins both lists: "ux" is in each but appears once, and the new label is
        // sorted in among the others.
        QTest::newRow("a created label is listed, once")
            << QStringList{"ux", "api"} << QStringList{"ux", "nouveau-label"}
            << QStringList{"api", "nouveau-label", "ux"};
        QTest::newRow("nothing known") << QStringList{} << QStringList{} << QStringList{};
    }
    void labelList()
    {
        QFETCH(QStringList, available);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, listed);

        QCOMPARE(CreationForm::labelList(available, chosen), listed);
    }

    // "title" is what labelsTitle() gives after the toggle: the labels joined by a comma and a
    // space in their own order.
    void toggle_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("title");

        QTest::newRow("added at the end")
            << QStringList{"b", "a"} << "c" << QStringList{"b", "a", "c"} << "b, a, c";
        QTest::newRow("removed") << QStringList{"b", "a", "c"} << "a" << QStringList{"b", "c"} << "b, c";
        QTest::newRow("only the first of equal ones goes")
            << QStringList{"a", "b", "a"} << "a" << QStringList{"b", "a"} << "b, a";
        QTest::newRow("another case is another label")
            << QStringList{"ux"} << "UX" << QStringList{"ux", "UX"} << "ux, UX";
        // With no label left, the title falls back to a fixed word in place of an empty string.
        QTest::newRow("the last one removed") << QStringList{"ux"} << "ux" << QStringList{} << "Étiquettes";
    }
    void toggle()
    {
        QFETCH(QStringList, labels);
        QFETCH(QString, label);
        QFETCH(QStringList, after);
        QFETCH(QString, title);

        CreationForm form;
        form.labels = labels;
        // One call does either job: a label that is present is removed, one that is absent is
        // appended. The comparison is exact, case included.
        form.toggle(label);
        QCOMPARE(form.labels, after);
        QCOMPARE(form.labelsTitle(), title);
    }
};

// The .moc file has to be included after this because the Q_OBJECT class is declared in a source
// file and not in a header.
QTEST_MAIN(CreationFormTest)
#include "tst_creationform.moc"
