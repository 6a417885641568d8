/*
 * Drives the creation sheet with real clicks and keys, over a store whose backend gives scripted
 * answers. SheetOnStore fills the store, queues the answers to the first project's metadata, then
 * builds the sheet; a test may still change the store or queue more answers before it calls
 * show(). Requests with no queued answer stay held until the test answers them, which lets it look
 * at the sheet in the middle of a load or a creation. Results are read from the form, the chips,
 * the store's keys and toasts, and the drafts the backend recorded.
 */
#include "services/JiraError.h"
#include "store/AppStore.h"
#include "views/components/GlassChip.h"
#include "views/components/OptionListModel.h"
#include "views/components/OptionListView.h"
#include "views/components/Popover.h"
#include "views/create/CreateIssueView.h"

#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtTest>

namespace {

using Chip = CreateIssueView::Chip;

IssueType typeOf(const QString &id, const QString &name, bool isSubtask = false)
{
    IssueType type;
    type.id = id;
    type.name = name;
    type.isSubtask = isSubtask;
    return type;
}

// A project as the site's project list gives it (no types), or its full record.
Project projectOf(const QString &key, QList<IssueType> types = {})
{
    // KX gives the id id-KX and the name Projet KX. The project rows are looked up by that name,
    // while forms and drafts carry the key.
    Project project;
    project.id = u"id-"_qs + key;
    project.key = key;
    project.name = u"Projet "_qs + key;
    project.issueTypes = std::move(types);
    return project;
}

JiraUser userOf(const QString &id, const QString &name)
{
    return JiraUser{id, name, std::nullopt, std::nullopt};
}

// Number 3 gives the id 3 and the name Niveau 3. The level is the same for all of them, so the
// tests tell priorities apart by id and name.
IssuePriority priorityOf(int number)
{
    return IssuePriority{QString::number(number), u"Niveau "_qs + QString::number(number),
                         PriorityLevel::medium};
}

Issue issueAssignedTo(const QString &key, const JiraUser &user)
{
    Issue issue;
    issue.id = u"id-"_qs + key;
    issue.key = key;
    issue.summary = u"Ticket "_qs + key;
    // The project key is the part before the first dash: KX-1 belongs to KX.
    issue.projectKey = key.section(u'-', 0, 0);
    issue.assignee = user;
    // This label is what the label picker has to offer before a test creates one.
    issue.labels = {u"ux"_qs};
    return issue;
}

QStringList titlesOf(const QList<OptionItem> &rows)
{
    QStringList titles;
    for (const OptionItem &row : rows)
        titles.append(row.title);
    return titles;
}

// Returns a copy, so the row can still be used once the temporary list from options() is gone. An
// unknown title gives a default item, which does not fail by itself.
OptionItem rowTitled(const QList<OptionItem> &rows, const QString &title)
{
    const auto found =
        std::find_if(rows.cbegin(), rows.cend(), [&](const OptionItem &row) { return row.title == title; });
    return found != rows.cend() ? *found : OptionItem{};
}

// Finds the draft of the creation at this index, counted from 0, as the first argument of its
// call. An index beyond the last creation gives an empty draft, which then fails the caller's
// comparisons.
IssueDraft sentDraft(const FakeIssueService &backend, int index)
{
    int seen = 0;
    for (const FakeIssueService::Call &call : backend.calls()) {
        // The operation is tested first, so seen grows on creations only and the list reloads
        // between two of them do not shift the index: with index 1, the first creation raises seen
        // to 1 and the second matches.
        if (call.operation == u"create" && seen++ == index)
            return call.arguments.value(0).value<IssueDraft>();
    }
    return {};
}

// The sheet over a window, on a store whose site has the projects KX (task, story and sub-task types) and
// WEB (a bug and a story), signed in as Anne; the loaded issues are assigned to Léa.
struct SheetOnStore
{
    // The order of these members matters. The store is built on the harness and backend refers
    // into it; destruction runs the other way, so the window deletes the sheet while the store and
    // the harness still exist.
    StoreHarness harness;
    StoreInSession store{harness};
    FakeIssueService &backend = *harness.backend;
    QWidget window;
    // The window owns the sheet. The QPointer turns null when the sheet is deleted, whether by its
    // window or by a test that does it early.
    QPointer<CreateIssueView> sheet;

    // Pass false to leave the project's metadata requests held, for a test that looks at the sheet
    // before they are answered or expects no request at all.
    explicit SheetOnStore(bool answerMetadata = true)
    {
        store.setMe(userOf(u"anne"_qs, u"Anne Martin"_qs));
        store.setProjects({projectOf(u"KX"_qs), projectOf(u"WEB"_qs)});
        store.setPriorities({priorityOf(1), priorityOf(2), priorityOf(3)});
        store.setIssues({issueAssignedTo(u"KX-1"_qs, userOf(u"lea"_qs, u"Léa Roux"_qs))});
        if (answerMetadata) {
            // The sub-task type comes first and Tâche last, so taking the first type, or the first
            // that is no sub-task, would not give the default the tests expect, id 4.
            answerProject(
                projectOf(u"KX"_qs, {typeOf(u"1"_qs, u"Sous-tâche"_qs, true), typeOf(u"2"_qs, u"Bug"_qs),
                                     typeOf(u"3"_qs, u"Story"_qs), typeOf(u"4"_qs, u"Tâche"_qs)}),
                {userOf(u"zoe"_qs, u"Zoé Blanc"_qs), userOf(u"emile"_qs, u"émile Petit"_qs)});
        }
        window.resize(900, 700);
        sheet = new CreateIssueView(store, &window);
    }

    // Queues the three answers that loading one project takes. Calls add up: a second one, made
    // before the sheet is shown, serves the next project chosen.
    void answerProject(const Project &record, const QList<JiraUser> &assignable)
    {
        backend.willAnswer("statuses", QList<IssueStatus>());
        backend.willAnswer("assignableUsers", assignable);
        backend.willAnswer("project", record);
    }

    // What a successful creation needs: the new key, then the two list reloads.
    void willCreate(const QString &key)
    {
        backend.willAnswer("create", key);
        backend.willAnswer("issues", QList<Issue>());
        backend.willAnswer("issues", QList<Issue>());
    }

    // The sheet is opened with open(), which returns at once where exec() would block, so the test
    // can go on driving it. False means it did not appear in time.
    bool show()
    {
        window.show();
        sheet->open();
        return QTest::qWaitForWindowExposed(sheet.data());
    }

    QLineEdit *query(Chip chip) const { return sheet->chip(chip)->popover()->findChild<QLineEdit *>(); }
    OptionListView *list(Chip chip) const
    {
        return sheet->chip(chip)->popover()->findChild<OptionListView *>();
    }
    // Sends the key to the popover's window rather than to a chosen widget, so it takes the path
    // of a real key. The window handle exists only once the popover has been shown, so call
    // present() first.
    void hit(Chip chip, Qt::Key key, const QString &text = {}) const
    {
        QTest::sendKeyEvent(QTest::Click, sheet->chip(chip)->popover()->windowHandle(), key, text,
                            Qt::NoModifier);
    }
    // Opens the chip's popover with a click and waits until it is on screen; the result must be
    // checked before any key is sent to it.
    bool present(Chip chip) const
    {
        QTest::mouseClick(sheet->chip(chip), Qt::LeftButton);
        return sheet->chip(chip)->isPresented() && QTest::qWaitForWindowExposed(sheet->chip(chip)->popover());
    }
    void typeTitle(const QString &text) const { QTest::keyClicks(sheet->titleField(), text); }
    // The key goes straight to the title field, so this works wherever the focus is.
    void ctrlReturn() const { QTest::keyClick(sheet->titleField(), Qt::Key_Return, Qt::ControlModifier); }
};

} // namespace

// The creation sheet as real widgets on the scripted backend: what it starts with, what a change of project
// clears, its five pickers, and the creation, once or several in a row, refused, or outliving the sheet.
class CreateIssueViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the default locale so that what reads it does not follow the machine running the
    // tests; the assignee list, for one, is expected in French order.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void itOpensOnTheProjectAskedFor_withItsDefaultTypeAndTheTitleFocused()
    {
        SheetOnStore on;
        on.store.setCreateProjectKey(u"KX"_qs);
        QVERIFY(on.show());

        QCOMPARE(on.sheet->form().projectKey, u"KX"_qs);
        QTRY_VERIFY(on.sheet->titleField()->hasFocus());
        QCOMPARE(on.sheet->chip(Chip::project)->title(), u"Projet KX"_qs);
        // The task type of the project's full record, once its metadata has come.
        QTRY_COMPARE(on.sheet->form().typeID, std::optional<QString>("4"));
        QCOMPARE(on.sheet->chip(Chip::type)->title(), u"Tâche"_qs);
        // Sous-tâche, id 1 in the record, is not offered: the sheet leaves sub-task types out.
        QCOMPARE(titlesOf(on.sheet->options(Chip::type)), (QStringList{"Bug", "Story", "Tâche"}));
        // Opening the sheet asks for the project's record once, not once for each part that needs
        // it.
        QCOMPARE(on.backend.operations().count(u"project"_qs), 1);

        QCOMPARE(on.sheet->chip(Chip::priority)->title(), u"Priorité"_qs);
        QCOMPARE(on.sheet->chip(Chip::assignee)->title(), u"Non assigné"_qs);
        QCOMPARE(on.sheet->chip(Chip::labels)->title(), u"Étiquettes"_qs);
        QVERIFY(!on.sheet->createButton()->isEnabled());
        // Blanks alone are no title. The next typing is added to them, and the button comes on
        // with the first visible text.
        on.typeTitle(u"  "_qs);
        QVERIFY(!on.sheet->createButton()->isEnabled());
        on.typeTitle(u"Export"_qs);
        QVERIFY(on.sheet->createButton()->isEnabled());
        // Both the store and the harness are destroyed on return, so the test first lets the store
        // finish what it has started.
        QVERIFY(StoreHarness::waitUntilIdle(on.store));
    }

    // Tab goes through the sheet as it is drawn, from the top down and each row from the left: the project
    // and "Fermer", the title, the description, the four chips, "Créer d'autres tickets", "Créer le ticket";
    // then round again, and Maj+Tab the same way back.
    void tabGoesThroughTheSheetFromTheTopDown()
    {
        SheetOnStore on;
        on.store.setCreateProjectKey(u"KX"_qs);
        QVERIFY(on.show());
        QVERIFY(QTest::qWaitForWindowActive(on.sheet.data()));
        QTRY_VERIFY(on.sheet->titleField()->hasFocus());
        // A title enables the create button. Without it Tab would pass the disabled button by, and
        // the round would be one stop short.
        on.typeTitle(u"Export"_qs);
        QVERIFY(on.sheet->createButton()->isEnabled());
        const QList<QWidget *> order{
            on.sheet->chip(Chip::project),  on.sheet->findChild<QWidget *>(u"closeButton"_qs),
            on.sheet->titleField(),         on.sheet->descriptionField(),
            on.sheet->chip(Chip::type),     on.sheet->chip(Chip::priority),
            on.sheet->chip(Chip::assignee), on.sheet->chip(Chip::labels),
            on.sheet->createMoreSwitch(),   on.sheet->createButton()};
        // Each below the one before it, or beside it on its right.
        for (qsizetype i = 1; i < order.size(); ++i) {
            // The widgets may have different parents, so their corners are compared in the sheet's
            // own coordinates.
            const QRect before(order.at(i - 1)->mapTo(on.sheet, QPoint()), order.at(i - 1)->size());
            const QRect after(order.at(i)->mapTo(on.sheet, QPoint()), order.at(i)->size());
            // For a widget at top 300 and 28 high, bottom() is 327 and the middle 313. The next
            // one is below it from 327 on, or beside it if it starts above 313 and further right.
            QVERIFY(after.top() >= before.bottom() ||
                    (after.top() < before.center().y() && after.left() > before.left()));
        }
        for (const bool forwards : {true, false}) {
            QWidget *start = forwards ? order.constFirst() : order.constLast();
            start->setFocus(forwards ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            QList<QWidget *> visited{start};
            // Ten widgets take ten presses, which gives eleven entries with the start. The last
            // must be the start again; once it is taken off, ten remain to compare with the order.
            for (qsizetype press = 0; press < order.size(); ++press) {
                // The key goes to whichever widget has the focus now. In the title and the
                // description Tab must therefore move on, not insert a tab.
                QTest::keyClick(QApplication::focusWidget(), forwards ? Qt::Key_Tab : Qt::Key_Backtab,
                                forwards ? Qt::NoModifier : Qt::ShiftModifier);
                visited.append(QApplication::focusWidget());
            }
            // Round to where it started.
            QCOMPARE(visited.takeLast(), start);
            // The way back starts at the create button and visits the widgets last to first, so it
            // is reversed to compare with the same list.
            if (!forwards)
                std::reverse(visited.begin(), visited.end());
            QCOMPARE(visited, order);
        }
        QVERIFY(StoreHarness::waitUntilIdle(on.store));
    }

    void theTitleStaysOneLine_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("title");
        QTest::newRow("Return moves on to the description") << u"return"_qs << u"Export"_qs;
        QTest::newRow("Enter moves on to the description") << u"enter"_qs << u"Export"_qs;
        QTest::newRow("Shift+Return moves on to the description") << u"shift+return"_qs << u"Export"_qs;
        QTest::newRow("pasted line breaks become spaces") << u"paste"_qs << u"Export des données CSV"_qs;
    }

    void theTitleStaysOneLine()
    {
        QFETCH(QString, way);
        QFETCH(QString, title);
        SheetOnStore on;
        on.store.setCreateProjectKey(u"KX"_qs);
        QVERIFY(on.show());
        QTRY_VERIFY(on.sheet->titleField()->hasFocus());
        on.typeTitle(u"Export"_qs);
        if (way == u"paste"_qs) {
            // The pasted text starts with its own space, and the pair of carriage return and line
            // feed must become one space, not two, to give the expected title.
            QApplication::clipboard()->setText(u" des\r\ndonnées\nCSV"_qs);
            on.sheet->titleField()->paste();
            QVERIFY(on.sheet->titleField()->hasFocus());
        } else {
            const Qt::Key key = way == u"enter"_qs ? Qt::Key_Enter : Qt::Key_Return;
            QTest::keyClick(on.sheet->titleField(), key,
                            way.startsWith(u"shift"_qs) ? Qt::ShiftModifier : Qt::NoModifier);
            QTRY_VERIFY(on.sheet->descriptionField()->hasFocus());
        }
        QCOMPARE(on.sheet->titleField()->toPlainText(), title);
        QCOMPARE(on.sheet->titleField()->document()->blockCount(), 1);
        // The key that moves the focus must not also put a line break in the description.
        QCOMPARE(on.sheet->descriptionField()->toPlainText(), QString());
        // Return without Ctrl must not send the ticket.
        QVERIFY(on.backend.operations().count(u"create"_qs) == 0);
    }

    void aClickOnCreateMoresTextFlipsItsSwitch()
    {
        SheetOnStore on;
        QVERIFY(on.show());
        auto *label = on.sheet->findChild<QWidget *>(u"createMoreLabel"_qs);
        QVERIFY(label);
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(on.sheet->createMoreSwitch()->isChecked());
        QVERIFY(on.sheet->form().createMore);
        // A press on the text dragged away before its release flips nothing.
        QTest::mousePress(label, Qt::LeftButton);
        // The release is still sent to the label, but at a point 40 pixels past its right edge, so
        // the label has to check where the button came up.
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() + 40, 2));
        QVERIFY(on.sheet->form().createMore);
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(!on.sheet->form().createMore);
    }

    void aSiteWithoutProjectsCannotCreate()
    {
        SheetOnStore on(false);
        // Replaces the two projects set by the constructor before the sheet is shown.
        on.store.setProjects({});
        QVERIFY(on.show());
        on.typeTitle(u"Titre"_qs);

        QCOMPARE(on.sheet->form().projectKey, QString());
        QCOMPARE(on.sheet->form().typeID, std::optional<QString>());
        QCOMPARE(on.sheet->chip(Chip::project)->title(), u"Projet"_qs);
        QCOMPARE(on.sheet->chip(Chip::type)->title(), u"Type"_qs);
        QVERIFY(!on.sheet->createButton()->isEnabled());
        // The shortcut and a direct submit() do not go through the disabled button, so submit()
        // itself has to refuse a form without a project.
        on.ctrlReturn();
        on.sheet->submit();
        QVERIFY(!on.sheet->isSubmitting());
        // With no project there is nothing to load either, so the backend must not have been
        // called even once.
        QVERIFY(on.backend.calls().isEmpty());
    }

    void aTypeChosenBeforeTheMetadataArrivesIsKept()
    {
        SheetOnStore on(false);
        // Here the site's list already gives the types, so one can be chosen while the full record
        // is still on its way.
        on.store.setProjects(
            {projectOf(u"KX"_qs, {typeOf(u"2"_qs, u"Bug"_qs), typeOf(u"4"_qs, u"Tâche"_qs)})});
        QVERIFY(on.show());
        QTRY_VERIFY(!on.backend.held("project").isEmpty());
        on.sheet->setType(u"2"_qs);
        for (const int call : on.backend.held("statuses"))
            on.backend.answer(call, QList<IssueStatus>());
        for (const int call : on.backend.held("assignableUsers"))
            on.backend.answer(call, QList<JiraUser>());
        // The record lists Tâche too, whose id 4 would be the default. Finding 2 at the end shows
        // that the late answer did not replace the choice.
        for (const int call : on.backend.held("project"))
            on.backend.answer(
                call, projectOf(u"KX"_qs, {typeOf(u"2"_qs, u"Bug"_qs), typeOf(u"4"_qs, u"Tâche"_qs)}));
        QVERIFY(StoreHarness::waitUntilIdle(on.store));
        QCOMPARE(on.sheet->form().typeID, std::optional<QString>("2"));
    }

    void anotherProjectClearsTypeAndAssignee_andGetsItsOwnDefaultType()
    {
        SheetOnStore on;
        // Queued behind the answers for KX: opening the sheet uses the first set and the change of
        // project the second. WEB has no type named Tâche, and its default is expected to be
        // Récit, listed after Bug.
        on.answerProject(projectOf(u"WEB"_qs, {typeOf(u"20"_qs, u"Bug"_qs), typeOf(u"21"_qs, u"Récit"_qs)}),
                         {});
        // No project was asked for, and the sheet starts on KX, as type 4 below shows.
        QVERIFY(on.show());
        QTRY_COMPARE(on.sheet->form().typeID, std::optional<QString>("4"));
        // A row's action is run directly here, so the four choices are made without opening a
        // popover.
        rowTitled(on.sheet->options(Chip::type), u"Bug"_qs).run();
        rowTitled(on.sheet->options(Chip::assignee), u"Zoé Blanc"_qs).run();
        rowTitled(on.sheet->options(Chip::priority), u"Niveau 2"_qs).run();
        rowTitled(on.sheet->options(Chip::labels), u"ux"_qs).run();
        QCOMPARE(on.sheet->form().typeID, std::optional<QString>("2"));
        QCOMPARE(on.sheet->chip(Chip::assignee)->title(), u"Zoé Blanc"_qs);

        // The same project again changes nothing.
        rowTitled(on.sheet->options(Chip::project), u"Projet KX"_qs).run();
        QCOMPARE(on.sheet->form().typeID, std::optional<QString>("2"));

        const OptionItem web = rowTitled(on.sheet->options(Chip::project), u"Projet WEB"_qs);
        QCOMPARE(web.subtitle, std::optional<QString>("WEB"));
        web.run();
        QCOMPARE(on.sheet->form().projectKey, u"WEB"_qs);
        QCOMPARE(on.sheet->form().assignee, std::optional<JiraUser>());
        QCOMPARE(on.sheet->chip(Chip::assignee)->title(), u"Non assigné"_qs);
        QTRY_COMPARE(on.sheet->form().typeID, std::optional<QString>("21"));
        QCOMPARE(on.sheet->chip(Chip::type)->title(), u"Récit"_qs);
        // Priority and labels do not depend on the project, so they survive the change that
        // cleared the type and the assignee.
        QCOMPARE(on.sheet->form().priority->id, u"2"_qs);
        QCOMPARE(on.sheet->form().labels, QStringList{"ux"});
        QVERIFY(StoreHarness::waitUntilIdle(on.store));
    }

    void theAssigneeListFollowsTheStore()
    {
        SheetOnStore on(false);
        on.store.setCreateProjectKey(u"KX"_qs);
        QVERIFY(on.show());
        QTRY_VERIFY(!on.backend.held("assignableUsers").isEmpty());

        // Before the project's users are known: the assignees of the loaded issues, me first.
        QList<OptionItem> rows = on.sheet->options(Chip::assignee);
        // Anne is listed because she is signed in, though no loaded issue is assigned to her; Léa
        // comes from KX-1.
        QCOMPARE(titlesOf(rows), (QStringList{"Non assigné", "Anne Martin", "Léa Roux"}));
        QVERIFY(rows[0].isSelected);
        QCOMPARE(rows[1].subtitle, std::optional<QString>("Moi"));
        QCOMPARE(rows[2].subtitle, std::optional<QString>());

        QVERIFY(on.present(Chip::assignee));
        // The project's record stays held until the end of the test, so the list has to follow the
        // users' answer without waiting for it.
        on.backend.answer(on.backend.held("statuses").first(), QList<IssueStatus>());
        on.backend.answer(
            on.backend.held("assignableUsers").first(),
            QList<JiraUser>{userOf(u"zoe"_qs, u"Zoé Blanc"_qs), userOf(u"emile"_qs, u"émile Petit"_qs)});
        // The open list shows the project's users as soon as they come, in French order.
        QTRY_COMPARE(titlesOf(on.list(Chip::assignee)->rows().items()),
                     (QStringList{"Non assigné", "Anne Martin", "émile Petit", "Zoé Blanc"}));

        // The search ignores accents and case: zoe has to find Zoé Blanc, which Return then
        // chooses.
        QTest::keyClicks(on.query(Chip::assignee), u"zoe"_qs);
        on.hit(Chip::assignee, Qt::Key_Return, u"\r"_qs);
        QCOMPARE(on.sheet->form().assignee->id, u"zoe"_qs);
        QTRY_VERIFY(!on.sheet->chip(Chip::assignee)->isPresented());

        rowTitled(on.sheet->options(Chip::assignee), u"Non assigné"_qs).run();
        QCOMPARE(on.sheet->form().assignee, std::optional<JiraUser>());
        // Answers the last held request; without this the store would not become idle.
        on.backend.answer(on.backend.held("project").first(), projectOf(u"KX"_qs));
        QVERIFY(StoreHarness::waitUntilIdle(on.store));
    }

    void aDigitChoosesAPriority()
    {
        SheetOnStore on;
        QList<IssuePriority> ten;
        for (int number = 1; number <= 10; ++number)
            ten.append(priorityOf(number));
        on.store.setPriorities(ten);
        QVERIFY(on.show());
        const QList<OptionItem> rows = on.sheet->options(Chip::priority);
        QCOMPARE(rows.size(), 10);
        // The tenth row has a shortcut of two digits, which one key press cannot give.
        QCOMPARE(rows[9].shortcut, std::optional<QString>("10"));

        QVERIFY(on.present(Chip::priority));
        // One digit chooses at once and closes the list, even though 10 exists. Digits count from
        // 1 and the list from 0, so 2 gives ten[1].
        on.hit(Chip::priority, Qt::Key_2, u"2"_qs);

        QCOMPARE(on.sheet->form().priority, ten[1]);
        QCOMPARE(on.sheet->chip(Chip::priority)->title(), u"Niveau 2"_qs);
        QTRY_VERIFY(!on.sheet->chip(Chip::priority)->isPresented());
        QVERIFY(rowTitled(on.sheet->options(Chip::priority), u"Niveau 2"_qs).isSelected);
        QVERIFY(StoreHarness::waitUntilIdle(on.store));
    }

    void labelsAreChosenCreatedAndRemovedWithTheListOpen()
    {
        SheetOnStore on;
        QVERIFY(on.show());
        QVERIFY(on.present(Chip::labels));
        QCOMPARE(on.query(Chip::labels)->placeholderText(), u"Étiquettes…"_qs);

        QTest::keyClicks(on.query(Chip::labels), u"mon label"_qs);
        // No label matches, so the filtered list is empty and row 0 of the model is the offer to
        // create one. The typed space becomes a dash, as in the label that is created.
        QCOMPARE(titlesOf(on.list(Chip::labels)->rows().filtered()), QStringList{});
        QCOMPARE(on.list(Chip::labels)->rows().data(on.list(Chip::labels)->rows().index(0), Qt::DisplayRole),
                 QVariant(u"Créer l'étiquette « mon-label »"_qs));
        on.hit(Chip::labels, Qt::Key_Return, u"\r"_qs);

        QCOMPARE(on.sheet->form().labels, QStringList{"mon-label"});
        QVERIFY(on.sheet->chip(Chip::labels)->isPresented());
        // The search empties after a creation, so the full list is back for the next choice.
        QCOMPARE(on.query(Chip::labels)->text(), QString());
        QCOMPARE(titlesOf(on.list(Chip::labels)->rows().items()), (QStringList{"mon-label", "ux"}));
        QVERIFY(on.list(Chip::labels)->rows().items().first().isSelected);

        // Another case of a listed label is no new label.
        QTest::keyClicks(on.query(Chip::labels), u"MON-LABEL"_qs);
        QCOMPARE(on.list(Chip::labels)->rows().createCandidate(), std::optional<QString>());
        // With the search empty both labels are listed again, which the arrow keys below rely on.
        on.query(Chip::labels)->clear();

        // "ux" then "mon-label" again: the first is added, the second removed, the list stays.
        on.hit(Chip::labels, Qt::Key_Down);
        on.hit(Chip::labels, Qt::Key_Return, u"\r"_qs);
        on.hit(Chip::labels, Qt::Key_Up);
        on.hit(Chip::labels, Qt::Key_Return, u"\r"_qs);
        QCOMPARE(on.sheet->form().labels, QStringList{"ux"});
        QCOMPARE(on.sheet->chip(Chip::labels)->title(), u"ux"_qs);
        QVERIFY(on.sheet->chip(Chip::labels)->isPresented());
        QVERIFY(StoreHarness::waitUntilIdle(on.store));
    }

    void twoCreationsInARowKeepTheSheetAndItsProperties()
    {
        SheetOnStore on;
        on.store.setCreateProjectKey(u"KX"_qs);
        QVERIFY(on.show());
        QTRY_COMPARE(on.sheet->form().typeID, std::optional<QString>("4"));
        rowTitled(on.sheet->options(Chip::priority), u"Niveau 3"_qs).run();
        rowTitled(on.sheet->options(Chip::assignee), u"Zoé Blanc"_qs).run();
        // Chosen in reverse alphabetical order on purpose: the drafts must carry b then a, the
        // order of choice.
        on.sheet->toggle(u"b"_qs);
        on.sheet->toggle(u"a"_qs);
        QTest::mouseClick(on.sheet->createMoreSwitch(), Qt::LeftButton);
        QVERIFY(on.sheet->form().createMore);
        // Stays empty through both creations, which shows that the sheet was not closed and opened
        // again in between.
        QSignalSpy finished(on.sheet.data(), &QDialog::finished);

        for (const QString &key : {u"KX-7"_qs, u"KX-8"_qs}) {
            // The answers are queued before the ticket is sent, once for each round, because a
            // creation uses them up.
            on.willCreate(key);
            on.typeTitle(u"Ticket "_qs + key);
            QTest::keyClicks(on.sheet->descriptionField(), u"Details"_qs);
            // Sends from the description, so the check below that the title has the focus proves
            // that the sheet moved it there.
            on.sheet->descriptionField()->setFocus();
            QTest::keyClick(on.sheet->descriptionField(), Qt::Key_Return, Qt::ControlModifier);
            // The submission starts within the key press and its answer comes later through the
            // event loop, so this state can be seen before the wait below.
            QVERIFY(on.sheet->isSubmitting());
            QVERIFY(!on.sheet->createButton()->isEnabled());
            QTRY_VERIFY(!on.sheet->isSubmitting());

            QCOMPARE(on.store.focusedKey(), std::optional<QString>(key));
            QCOMPARE(on.store.toasts().last().message, key + u" créé"_qs);
            QCOMPARE(on.sheet->titleField()->toPlainText(), QString());
            QCOMPARE(on.sheet->descriptionField()->toPlainText(), QString());
            QTRY_VERIFY(on.sheet->titleField()->hasFocus());
            QVERIFY(on.sheet->isVisible());
        }
        QCOMPARE(finished.size(), 0);

        // The second draft must repeat the type, priority, assignee and labels of the first,
        // although only the texts were typed again.
        for (const int index : {0, 1}) {
            const IssueDraft draft = sentDraft(on.backend, index);
            QCOMPARE(draft.summary, index == 0 ? u"Ticket KX-7"_qs : u"Ticket KX-8"_qs);
            QCOMPARE(draft.projectKey, u"KX"_qs);
            QCOMPARE(draft.issueTypeID, std::optional<QString>("4"));
            QCOMPARE(draft.priorityID, std::optional<QString>("3"));
            QCOMPARE(draft.assigneeID, std::optional<QString>("zoe"));
            QCOMPARE(draft.labels, (QStringList{"b", "a"}));
            // The description is optional in a draft, so it is checked before it is read. Its text
            // is compared without the white space around it.
            QVERIFY(draft.description);
            QCOMPARE(draft.description->plainText().trimmed(), u"Details"_qs);
        }
        QVERIFY(StoreHarness::waitUntilIdle(on.store));
    }

    void aCreationWithoutCreateMoreClosesTheSheet()
    {
        SheetOnStore on;
        QVERIFY(on.show());
        on.willCreate(u"KX-9"_qs);
        QSignalSpy finished(on.sheet.data(), &QDialog::finished);
        on.typeTitle(u"Un seul"_qs);
        QTest::mouseClick(on.sheet->createButton(), Qt::LeftButton);

        QTRY_COMPARE(finished.size(), 1);
        // Accepted tells a creation from a closed sheet, which finishes with Rejected.
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        // Without the create more switch, the new ticket also opens in the inspector.
        QCOMPARE(on.store.inspectorKey(), std::optional<QString>("KX-9"));
        QVERIFY(StoreHarness::waitUntilIdle(on.store));
    }

    // A focused button of the sheet takes Return and keypad Enter as it takes Space, as every button of the
    // program does: "Créer le ticket" creates, the switch flips, the close button closes.
    void aFocusedButtonTakesReturn_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Three controls with three keys each give nine rows. The control is part of the row's
        // name, which keeps the names distinct.
        for (const QString &control : {u"create"_qs, u"create more"_qs, u"close"_qs}) {
            QTest::addRow("%s, Return", qPrintable(control)) << control << int(Qt::Key_Return) << 0;
            QTest::addRow("%s, keypad Enter", qPrintable(control))
                << control << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
            QTest::addRow("%s, Space", qPrintable(control)) << control << int(Qt::Key_Space) << 0;
        }
    }
    void aFocusedButtonTakesReturn()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        SheetOnStore on;
        QVERIFY(on.show());
        on.sheet->activateWindow();
        // A key sent to the window reaches its focused widget, and that needs the window to be
        // active.
        QVERIFY(QTest::qWaitForWindowActive(on.sheet.data()));
        // Queued whichever control is tested, but only the create button uses these answers.
        on.willCreate(u"KX-9"_qs);
        on.typeTitle(u"Au clavier"_qs);
        QSignalSpy finished(on.sheet.data(), &QDialog::finished);
        QAbstractButton *button = control == u"create" ? on.sheet->createButton()
                                  : control == u"create more"
                                      ? on.sheet->createMoreSwitch()
                                      : on.sheet->findChild<QAbstractButton *>(u"closeButton"_qs);
        QVERIFY(button && button->isEnabled());
        button->setFocus(Qt::TabFocusReason);
        // Through the window, as the desktop delivers a key.
        QTest::keyClick(on.sheet->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        if (control == u"create") {
            QTRY_COMPARE(finished.size(), 1);
            QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
            QCOMPARE(sentDraft(on.backend, 0).summary, u"Au clavier"_qs);
            QVERIFY(StoreHarness::waitUntilIdle(on.store));
        } else if (control == u"create more") {
            QTRY_VERIFY(on.sheet->createMoreSwitch()->isChecked());
            // The switch takes the key for itself: Return must not reach the sheet and send or
            // close it.
            QCOMPARE(finished.size(), 0);
        } else {
            QTRY_COMPARE(finished.size(), 1);
            QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
        }
    }

    void aRefusedCreationKeepsEverything()
    {
        SheetOnStore on;
        QVERIFY(on.show());
        QTRY_COMPARE(on.sheet->form().typeID, std::optional<QString>("4"));
        // The status is 400 and the message is the text that the error toast is expected to show
        // unchanged.
        on.backend.willFail("create", JiraError::http(400, "Le champ « Résumé » est invalide."));
        on.typeTitle(u"Refuse"_qs);
        QTest::keyClicks(on.sheet->descriptionField(), u"Texte"_qs);
        on.sheet->toggle(u"ux"_qs);
        // A copy taken just before sending, so that one comparison covers the whole form
        // afterwards, labels and type included.
        const CreationForm before = on.sheet->form();

        on.ctrlReturn();
        QTRY_VERIFY(!on.sheet->isSubmitting());

        QCOMPARE(on.sheet->form(), before);
        QCOMPARE(on.sheet->titleField()->toPlainText(), u"Refuse"_qs);
        QCOMPARE(on.sheet->descriptionField()->toPlainText(), u"Texte"_qs);
        // Enabled again, so the same ticket can be sent once more without touching a field.
        QVERIFY(on.sheet->createButton()->isEnabled());
        QVERIFY(on.sheet->isVisible());
        QCOMPARE(on.store.toasts().last().message, u"Le champ « Résumé » est invalide."_qs);
        QVERIFY(on.store.toasts().last().isError);
        QVERIFY(StoreHarness::waitUntilIdle(on.store));
    }

    // The title and the description being sent take no typing until the creation is answered, and show it:
    // nothing typed meanwhile is sent with them, emptied with them or closed away with the sheet.
    void theTextsBeingSentTakeNoTyping_data()
    {
        QTest::addColumn<bool>("createMore");
        QTest::addColumn<bool>("inTitle");
        QTest::newRow("in the title, creating more") << true << true;
        QTest::newRow("in the description, creating more") << true << false;
        QTest::newRow("in the title, closing after") << false << true;
        QTest::newRow("in the description, closing after") << false << false;
    }
    void theTextsBeingSentTakeNoTyping()
    {
        QFETCH(bool, createMore);
        QFETCH(bool, inTitle);
        SheetOnStore on;
        QVERIFY(on.show());
        QTRY_COMPARE(on.sheet->form().typeID, std::optional<QString>("4"));
        if (createMore)
            QTest::mouseClick(on.sheet->createMoreSwitch(), Qt::LeftButton);
        QCOMPARE(on.sheet->form().createMore, createMore);
        QSignalSpy finished(on.sheet.data(), &QDialog::finished);
        QPlainTextEdit *field = inTitle ? on.sheet->titleField() : on.sheet->descriptionField();
        // Read before anything is sent, as the reference for both the changed colour during the
        // sending and the usual one after it.
        const QColor typingColor = field->palette().color(QPalette::Text);
        on.typeTitle(u"Premier"_qs);
        QTest::keyClicks(on.sheet->descriptionField(), u"Texte"_qs);
        field->setFocus();

        QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
        // No answer was queued for the creation, so it stays held and the sheet can be examined
        // while it is sending.
        QTRY_COMPARE(on.backend.held("create").size(), 1);
        // Tries both to add and to remove text, as a field could refuse one and still accept the
        // other.
        QTest::keyClicks(field, u" ajout"_qs);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(on.sheet->titleField()->toPlainText(), u"Premier"_qs);
        QCOMPARE(on.sheet->descriptionField()->toPlainText(), u"Texte"_qs);
        QVERIFY(field->isReadOnly());
        QVERIFY(field->palette().color(QPalette::Text) != typingColor);

        // The reloads follow as soon as the creation is answered, so their answers have to be
        // queued before it.
        on.backend.willAnswer("issues", QList<Issue>());
        on.backend.willAnswer("issues", QList<Issue>());
        on.backend.answer(on.backend.held("create").first(), u"KX-7"_qs);
        QTRY_VERIFY(!on.sheet->isSubmitting());
        const IssueDraft draft = sentDraft(on.backend, 0);
        QCOMPARE(draft.summary, u"Premier"_qs);
        QCOMPARE(draft.description->plainText().trimmed(), u"Texte"_qs);
        QCOMPARE(finished.size(), createMore ? 0 : 1);
        if (createMore) {
            // Ready for the next issue: the fields take typing again, in their usual colour.
            QVERIFY(!field->isReadOnly());
            QCOMPARE(field->palette().color(QPalette::Text), typingColor);
            // The exact comparison after this typing also shows that the sent text and the refused
            // typing have left nothing in the field.
            QTest::keyClicks(field, u"Suivant"_qs);
            QCOMPARE(field->toPlainText(), u"Suivant"_qs);
        }
        QVERIFY(StoreHarness::waitUntilIdle(on.store));
    }

    void whileCreatingASecondSubmitDoesNothing_andTheCreationOutlivesTheSheet()
    {
        SheetOnStore on;
        QVERIFY(on.show());
        QTRY_COMPARE(on.sheet->form().typeID, std::optional<QString>("4"));
        // Only the reloads are given answers; the creation itself is held until the sheet is gone.
        on.backend.willAnswer("issues", QList<Issue>());
        on.backend.willAnswer("issues", QList<Issue>());
        on.typeTitle(u"Lent"_qs);
        on.ctrlReturn();
        QTRY_COMPARE(on.backend.held("create").size(), 1);
        // Tries to send again by the shortcut and by a direct call, since neither is stopped by
        // the disabled create button.
        on.ctrlReturn();
        on.sheet->submit();
        QCOMPARE(on.backend.operations().count(u"create"_qs), 1);
        // The sheet can be closed while it is sending.
        QVERIFY(on.sheet->closeButton()->isEnabled());

        QTest::keyClick(on.sheet->titleField(), Qt::Key_Escape);
        QVERIFY(!on.sheet->isVisible());
        // Deletes the sheet before the answer comes, so whatever completes the creation must not
        // depend on it. The window no longer has it as a child, so it is not deleted twice.
        delete on.sheet.data();
        on.backend.answer(on.backend.held("create").first(), u"KX-10"_qs);

        // The store alone finishes the work: it focuses the new ticket, opens it in the inspector
        // and shows the toast.
        QTRY_COMPARE(on.store.focusedKey(), std::optional<QString>("KX-10"));
        QCOMPARE(on.store.inspectorKey(), std::optional<QString>("KX-10"));
        QCOMPARE(on.store.toasts().last().message, u"KX-10 créé"_qs);
        QVERIFY(StoreHarness::waitUntilIdle(on.store));
    }
};

// Creates the QApplication that widgets need. The moc file is included below because the test
// class, with its Q_OBJECT, is defined in a source file and not in a header.
QTEST_MAIN(CreateIssueViewTest)
#include "tst_createissueview.moc"
