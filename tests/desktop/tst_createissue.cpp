/*
 * Creates issues from the keyboard in the main window and checks the toast, the focus, the store
 * and, where a FakeTracker answers, the request sent over HTTP. A test sets up its data, builds a
 * store on it, shows MainWindowOf, opens the sheet with Ctrl+N, fills it in and submits. The waits
 * between these steps matter, since the default issue type, the focus and the answers can arrive
 * later than the key that leads to them. Objects are declared so that the tracker or workspace
 * outlives the store, and the store the windows.
 */
#include "app/MainWindow.h"
#include "app/WindowManager.h"
#include "services/demo/DemoService.h"
#include "services/jira/JiraClient.h"
#include "store/AppStore.h"
#include "views/create/CreateIssueView.h"
#include "views/shell/RootView.h"

#include "support/DemoWorkspace.h"
#include "support/FakeTracker.h"
#include "support/RealInput.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"
#include "support/UpdaterFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimeZone>
#include <QtTest>

namespace {

// Types ASCII text into whatever has the window's keyboard focus.
void type(QWindow *window, const QString &text)
{
    // The focus can change between two keys, so callers wait for the wanted field to have it
    // before they type.
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// A value anywhere in the JSON that is null: what a schema-shaped request never carries.
bool holdsNull(const QJsonValue &value)
{
    // Undefined counts as null here, and the search goes down through arrays and objects; an empty
    // array or object holds none.
    if (value.isNull() || value.isUndefined())
        return true;
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::any_of(array.begin(), array.end(),
                           [](const QJsonValue &each) { return holdsNull(each); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        return std::any_of(object.begin(), object.end(),
                           [](const QJsonValue &each) { return holdsNull(each); });
    }
    return false;
}

// Every node of a document has a type; the root is a version 1 "doc".
bool isDocumentNode(const QJsonObject &node)
{
    if (!node.value(u"type").isString())
        return false;
    const QJsonArray content = node.value(u"content").toArray();
    // A node without "content" gives an empty array, for which all_of is true, so a leaf passes on
    // its type alone. The root's own type and version are checked by the test.
    return std::all_of(content.begin(), content.end(), [](const QJsonValue &child) {
        return child.isObject() && isDocumentNode(child.toObject());
    });
}

QStringList mentionIds(const QJsonValue &node)
{
    QStringList ids;
    const QJsonObject object = node.toObject();
    if (object.value(u"type").toString() == u"mention")
        ids.append(object.value(u"attrs").toObject().value(u"id").toString());
    // Goes depth first, so ids come in document order, and someone mentioned twice is listed
    // twice.
    for (const QJsonValue &child : object.value(u"content").toArray())
        ids += mentionIds(child);
    return ids;
}

// The signed-in user and one project, P0, of a bug and a task.
void fillWithOneProject(TrackerState &state)
{
    state.myself = FakeTracker::userRecord(u"acc-1"_qs, u"Anne Martin"_qs);
    QJsonObject project = FakeTracker::projectRecords(0, 1).first();
    // Bug is listed first although the tests expect the sheet to open on 10001, Task, so a sheet
    // that took the first type would fail them.
    project.insert(u"issueTypes"_qs,
                   QJsonArray{QJsonObject{{u"id"_qs, u"10004"_qs}, {u"name"_qs, u"Bug"_qs}},
                              QJsonObject{{u"id"_qs, u"10001"_qs}, {u"name"_qs, u"Task"_qs}}});
    state.projects = {project};
}

// The store as a sign-in on the tracker leaves it: its client, the user and the projects loaded.
void signInTo(StoreInSession &store, const FakeTracker &tracker, JiraClient::Timeouts timeouts = {})
{
    // The tracker has to be started by now, since its site goes into the credentials.
    const auto client = std::make_shared<JiraClient>(
        JiraCredentials{tracker.site(), u"anne@acme.fr"_qs, u"jeton"_qs}, timeouts);
    store.setService(client);
    // QCoro::waitFor() runs an event loop until the answer is in, so the user and projects are in
    // place when this returns.
    store.setMe(QCoro::waitFor(client->currentUser()));
    store.setProjects(QCoro::waitFor(client->projects()));
}

// The main window of a session, shown and active.
struct MainWindowOf
{
    // Declared before `windows`, whose construction takes a reference to it.
    TestUpdater updater;
    std::unique_ptr<WindowManager> windows;

    MainWindowOf(AppStore &store, UserDefaults &defaults)
        : windows(std::make_unique<WindowManager>(store, updater, defaults))
    {
    }

    bool show()
    {
        windows->showMainWindow();
        QWidget *main = windows->mainWindow();
        if (!QTest::qWaitForWindowExposed(main))
            return false;
        main->activateWindow();
        return QTest::qWaitForWindowActive(main);
    }

    RootView *root() const { return windows->mainWindow()->rootView(); }

    // Ctrl+N in the main window: the creation sheet, active, its title focused.
    CreateIssueView *openSheet() const
    {
        // The main window has to be active for this key. Three waits follow, for the sheet to
        // exist, to be the active window and to have its title focused; if one runs out the result
        // is null, which callers check.
        QTest::keyClick(windows->mainWindow()->windowHandle(), Qt::Key_N, Qt::ControlModifier);
        if (!QTest::qWaitFor([this] { return root()->creationSheet() != nullptr; }))
            return nullptr;
        auto *sheet = qobject_cast<CreateIssueView *>(root()->creationSheet());
        if (!sheet || !QTest::qWaitForWindowActive(sheet) ||
            !QTest::qWaitFor([sheet] { return sheet->titleField()->hasFocus(); }))
            return nullptr;
        return sheet;
    }
};

} // namespace

// A new issue from the keyboard alone, in a real main window: Ctrl+N, a title, Ctrl+Return; the toast, the
// sheet gone, the new issue focused and inspected, on the demo workspace and over HTTP on the fake tracker.
class CreateIssueDesktopTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the first test, so that formats and local times do not depend on the machine.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        qputenv("TZ", "Europe/Paris");
    }

    void onTheDemoWorkspace()
    {
        const DemoWorkspace workspace(QDateTime(QDate(2025, 3, 20), QTime(9, 30), QTimeZone("Europe/Paris")));
        StoreHarness harness;
        const std::unique_ptr<AppStore> demo = harness.makeDemoStore(workspace);
        AppStore &store = *demo;
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(store.phase(), AppStore::Phase::ready);
        MainWindowOf main(store, harness.defaults());
        QVERIFY(main.show());

        const QPointer<CreateIssueView> sheet = main.openSheet();
        QVERIFY(sheet);
        QVERIFY(store.isCreating());
        QVERIFY(!sheet->form().projectKey.isEmpty());
        // The project is expected at once but its type may be filled in later, hence the retry.
        QTRY_VERIFY(sheet->form().typeID.has_value());
        type(sheet->windowHandle(), u"Export CSV en panne"_qs);
        QTest::keyClick(sheet->windowHandle(), Qt::Key_Tab);
        // Typing before the focus has moved would add the text to the title.
        QTRY_VERIFY(sheet->descriptionField()->hasFocus());
        type(sheet->windowHandle(), u"Depuis hier"_qs);
        QTest::keyClick(sheet->windowHandle(), Qt::Key_Return, Qt::ControlModifier);

        QTRY_VERIFY(!main.root()->creationSheet());
        QVERIFY(!store.isCreating());
        // The key is not known beforehand, so it is read from the toast as its first word; the
        // next check then holds the whole message to that key followed by " créé".
        const QString key = store.toasts().last().message.section(u' ', 0, 0);
        QCOMPARE(store.toasts().last().message, key + u" créé"_qs);
        QCOMPARE(store.focusedKey(), std::optional<QString>(key));
        QCOMPARE(store.inspectorKey(), std::optional<QString>(key));
        // The inspector loads what the scope on screen may not list.
        QTRY_VERIFY(store.issue(key).has_value());
        const std::optional<Issue> created = store.issue(key);
        QCOMPARE(created->summary, u"Export CSV en panne"_qs);
        QVERIFY(created->description);
        QCOMPARE(created->description->plainText().trimmed(), u"Depuis hier"_qs);
        // Lets the store's tasks end while the workspace and harness they may use still exist.
        QVERIFY(StoreHarness::waitUntilIdle(store));
    }

    void onTheFakeTracker()
    {
        FakeTracker tracker;
        QVERIFY(tracker.start());
        TrackerState &state = tracker.state();
        const QJsonObject anne = FakeTracker::userRecord(u"acc-1"_qs, u"Anne Martin"_qs);
        const QJsonObject alice = FakeTracker::userRecord(u"acc-2"_qs, u"Alice Durand"_qs);
        state.myself = anne;
        state.users = QJsonArray{anne, alice};
        state.assignableUsers.insert(u"P0"_qs, QJsonArray{anne, alice});
        QJsonObject project = FakeTracker::projectRecords(0, 1).first();
        // The sub-task type comes first and Bug second, yet the sheet is expected to settle on
        // 10001, Task.
        project.insert(
            u"issueTypes"_qs,
            QJsonArray{
                QJsonObject{{u"id"_qs, u"10003"_qs}, {u"name"_qs, u"Sub-task"_qs}, {u"subtask"_qs, true}},
                QJsonObject{{u"id"_qs, u"10004"_qs}, {u"name"_qs, u"Bug"_qs}, {u"subtask"_qs, false}},
                QJsonObject{{u"id"_qs, u"10001"_qs}, {u"name"_qs, u"Task"_qs}, {u"subtask"_qs, false}}});
        state.projects = {project};
        // P0-1 is taken, so the issue created below becomes P0-2.
        state.issues = {FakeTracker::issueRecord(u"P0-1"_qs, u"Connexion impossible"_qs)};

        StoreHarness harness;
        StoreInSession store(harness);
        signInTo(store, tracker);
        MainWindowOf main(store, harness.defaults());
        QVERIFY(main.show());
        QVERIFY(StoreHarness::waitUntilIdle(store));

        const QPointer<CreateIssueView> sheet = main.openSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->form().projectKey, u"P0"_qs);
        QTRY_COMPARE(sheet->form().typeID, std::optional<QString>("10001"));
        type(sheet->windowHandle(), u"Export en panne"_qs);
        QTest::keyClick(sheet->windowHandle(), Qt::Key_Tab);
        QTRY_VERIFY(sheet->descriptionField()->hasFocus());
        type(sheet->windowHandle(), u"Vu avec @Alice Durand hier"_qs);
        // Drops the requests made by the sign-in and the sheet, so the list read below starts with
        // the submission.
        tracker.clearRequests();
        QTest::keyClick(sheet->windowHandle(), Qt::Key_Return, Qt::ControlModifier);

        QTRY_VERIFY(!main.root()->creationSheet());
        QTRY_COMPARE(store.focusedKey(), std::optional<QString>("P0-2"));
        QCOMPARE(store.inspectorKey(), std::optional<QString>("P0-2"));
        QCOMPARE(store.toasts().last().message, u"P0-2 créé"_qs);

        QList<RecordedRequest> creates;
        for (const RecordedRequest &request : tracker.requests()) {
            if (request.method == "POST" && request.path == u"rest/api/3/issue")
                creates.append(request);
        }
        QCOMPARE(creates.size(), 1);
        const QJsonObject body = creates.first().jsonBody();
        // QJsonObject gives its keys sorted, so the lists compared here are alphabetical. Equality
        // also rules out extra fields: what the user left unset is not sent, not even empty.
        QCOMPARE(body.keys(), QStringList{"fields"});
        QVERIFY(!holdsNull(body));
        const QJsonObject fields = body.value(u"fields").toObject();
        QCOMPARE(fields.keys(), (QStringList{"description", "issuetype", "project", "summary"}));
        QCOMPARE(fields.value(u"project").toObject(), (QJsonObject{{u"key"_qs, u"P0"_qs}}));
        QCOMPARE(fields.value(u"issuetype").toObject(), (QJsonObject{{u"id"_qs, u"10001"_qs}}));
        QCOMPARE(fields.value(u"summary").toString(), u"Export en panne"_qs);
        const QJsonObject description = fields.value(u"description").toObject();
        QCOMPARE(description.value(u"type").toString(), u"doc"_qs);
        QCOMPARE(description.value(u"version").toInt(), 1);
        QVERIFY(isDocumentNode(description));
        // "@Alice Durand" typed as plain text has to arrive as one mention node carrying her
        // account id, acc-2.
        QCOMPARE(mentionIds(description), QStringList{"acc-2"});
        QVERIFY(StoreHarness::waitUntilIdle(store));
    }

    // The sheet may be closed while its issue is being created, and the creation goes on: when it then
    // fails, refused or never answered, what the user wrote comes back in the next sheet, as it stays in the
    // sheet that is still open when the site refuses.
    void aCreationFailingOnceItsSheetIsClosed_givesItsTextToTheNextSheet_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("refused") << true;
        QTest::newRow("never answered") << false;
    }
    void aCreationFailingOnceItsSheetIsClosed_givesItsTextToTheNextSheet()
    {
        QFETCH(bool, answered);
        FakeTracker tracker;
        QVERIFY(tracker.start());
        fillWithOneProject(tracker.state());
        // Two ways to fail: a 400 with a message after 1.5 seconds, or no answer at all, which
        // ends at the client's deadline.
        if (answered) {
            ScriptedReply refusal = ScriptedReply::json(
                400, QJsonObject{{u"errorMessages"_qs, QJsonArray{u"Composant est obligatoire"_qs}}});
            // Long enough for the sheet to be closed first.
            refusal.delay = std::chrono::milliseconds(1500);
            tracker.enqueue("POST", u"rest/api/3/issue"_qs, refusal);
        } else {
            tracker.enqueue("POST", u"rest/api/3/issue"_qs, ScriptedReply::silence());
        }

        StoreHarness harness;
        StoreInSession store(harness);
        // A short deadline stands for the client's own: a creation never answered fails when it passes.
        using namespace std::chrono_literals;
        signInTo(store, tracker, JiraClient::Timeouts{3s, 3s, 30s});
        MainWindowOf main(store, harness.defaults());
        QVERIFY(main.show());
        QVERIFY(StoreHarness::waitUntilIdle(store));
        // Its calls name no window, so the keys go wherever the keyboard focus is, and the right
        // window and field have to hold it beforehand.
        RealInput input;
        QVERIFY(input.isAvailable());

        QPointer<CreateIssueView> sheet = main.openSheet();
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->form().typeID, std::optional<QString>("10001"));
        input.type(u"Export en panne"_qs);
        input.press(Qt::Key_Tab);
        QTRY_VERIFY(sheet->descriptionField()->hasFocus());
        // The asterisks have to come back as typed, which the plain text of the next sheet shows.
        input.type(u"Vu *hier*"_qs);
        // The type and the label are moved off what a new sheet starts with, so the comparison
        // with `written` cannot succeed on a fresh form.
        sheet->setType(u"10004"_qs);
        sheet->toggle(u"ux"_qs);
        const CreationForm written = sheet->form();
        QCOMPARE(written.summary, u"Export en panne"_qs);
        input.press(Qt::ControlModifier | Qt::Key_Return);
        // Escape has to come after the submission has started, or it would close a sheet with
        // nothing being created.
        QTRY_VERIFY(sheet->isSubmitting());
        input.press(Qt::Key_Escape);
        QTRY_VERIFY(!main.root()->creationSheet());
        QVERIFY(!store.isCreating());

        const QString kept = u" Ton texte t'attend dans « Nouveau ticket »."_qs;
        // Waits for a toast with this ending rather than for any toast, and longer than the usual
        // five seconds, since the unanswered creation has to reach its deadline first.
        QTRY_VERIFY_WITH_TIMEOUT(!store.toasts().isEmpty() && store.toasts().last().message.endsWith(kept),
                                 20000);
        const QString message = store.toasts().last().message;
        // The refusal's text is known and compared in full: the tracker's message, a full stop,
        // then the shared ending. For the missing answer the reason is left open and, besides the
        // ending, the beginning alone is checked.
        if (answered)
            QCOMPARE(message, u"Ticket non créé : Composant est obligatoire."_qs + kept);
        else
            QVERIFY2(message.startsWith(u"Ticket non créé : "_qs), qPrintable(message));
        QVERIFY(store.toasts().last().isError);

        // Without a window manager nothing hands the keyboard back to the main window.
        main.windows->mainWindow()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.windows->mainWindow()));
        sheet = main.openSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->form(), written);
        QCOMPARE(sheet->titleField()->toPlainText(), u"Export en panne"_qs);
        QCOMPARE(sheet->descriptionField()->toPlainText(), u"Vu *hier*"_qs);
        QCOMPARE(sheet->selectedType()->id, u"10004"_qs);

        // Sent again as it stands, it is created.
        tracker.clearRequests();
        // One scripted reply was queued and the first attempt used it up, so this one gets the
        // tracker's ordinary answer.
        input.press(Qt::ControlModifier | Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!main.root()->creationSheet(), 10000);
        QList<RecordedRequest> creates;
        for (const RecordedRequest &request : tracker.requests()) {
            if (request.method == "POST" && request.path == u"rest/api/3/issue"_qs)
                creates.append(request);
        }
        QCOMPARE(creates.size(), 1);
        const QJsonObject fields = creates.first().jsonBody().value(u"fields").toObject();
        QCOMPARE(fields.value(u"summary").toString(), u"Export en panne"_qs);
        QCOMPARE(fields.value(u"labels").toArray(), QJsonArray{u"ux"_qs});
        QCOMPARE(fields.value(u"issuetype").toObject(), (QJsonObject{{u"id"_qs, u"10004"_qs}}));
        QVERIFY(StoreHarness::waitUntilIdle(store));
    }

    // « Créer le ticket » pressed from the keyboard is busy while the site answers: the keyboard waits on the
    // sheet meanwhile and comes back to the button, so that after a refusal the next Return tries again,
    // never pressing the control beside it.
    void aRefusedCreationGivesTheKeyboardBackToCreate()
    {
        FakeTracker tracker;
        QVERIFY(tracker.start());
        fillWithOneProject(tracker.state());
        ScriptedReply refusal = ScriptedReply::json(
            400, QJsonObject{{u"errorMessages"_qs, QJsonArray{u"Composant est obligatoire"_qs}}});
        // Leaves time to observe the submitting state, which a quick refusal could end between two
        // polls.
        refusal.delay = std::chrono::milliseconds(800);
        tracker.enqueue("POST", u"rest/api/3/issue"_qs, refusal);

        StoreHarness harness;
        StoreInSession store(harness);
        signInTo(store, tracker);
        MainWindowOf main(store, harness.defaults());
        QVERIFY(main.show());
        QVERIFY(StoreHarness::waitUntilIdle(store));
        RealInput input;
        QVERIFY(input.isAvailable());

        const QPointer<CreateIssueView> sheet = main.openSheet();
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->form().typeID, std::optional<QString>("10001"));
        input.type(u"Export en panne"_qs);
        // Tabs until the button has the focus, so the test does not depend on how many controls
        // precede it; after 30 steps it gives up and the check below fails. The short wait gives
        // each key press time to arrive before the focus is looked at.
        for (int step = 0; step < 30 && !sheet->createButton()->hasFocus(); ++step) {
            input.press(Qt::Key_Tab);
            QTest::qWait(20);
        }
        QVERIFY(sheet->createButton()->hasFocus());
        input.press(Qt::Key_Return);
        QTRY_VERIFY(sheet->isSubmitting());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->isSubmitting(), 10000);
        // With the sheet still open the toast is the tracker's message alone, without the "Ticket
        // non créé" and the note on the kept text that follow a closed sheet.
        QCOMPARE(store.toasts().last().message, u"Composant est obligatoire"_qs);
        QTRY_VERIFY(sheet->createButton()->hasFocus());

        tracker.clearRequests();
        // The wait for the focus above matters: this Return goes to whatever has the keyboard.
        input.press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!main.root()->creationSheet(), 10000);
        // The tracker began without issues and the refusal used up no number, so this is P0-1.
        QCOMPARE(store.toasts().last().message, u"P0-1 créé"_qs);
        QVERIFY(StoreHarness::waitUntilIdle(store));
    }
};

QTEST_MAIN(CreateIssueDesktopTest)
#include "tst_createissue.moc"
