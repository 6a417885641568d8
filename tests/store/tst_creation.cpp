/*
 * Checks which project a new issue is proposed for, and what the store does before, during and
 * after a creation. Tests mostly start create while the backend holds the call, change something
 * (the sheet, the session), then answer or fail the call and let the task finish. The effects
 * looked at are the toast, the remembered project in the defaults, the focused and inspected keys,
 * the list requests, and the form kept for the next sheet. Failures travel through the data tables
 * as exception pointers, which failWith turns back into typed errors.
 */
#include "platform/Failure.h"
#include "platform/PlatformError.h"
#include "services/JiraError.h"
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QtTest>

#include <exception>

namespace {

// The entry of the defaults that holds the last project used. Tests write it to set a past choice
// and read it back to see whether a creation changed it.
const QString lastProjectKey = QStringLiteral("lastProject");

Project projectWith(const QString &key)
{
    Project project;
    project.id = QStringLiteral("id-") + key;
    project.key = key;
    project.name = QStringLiteral("Projet ") + key;
    return project;
}

Issue issueWith(const QString &key)
{
    Issue issue;
    issue.id = QStringLiteral("id-") + key;
    issue.key = key;
    issue.summary = QStringLiteral("Ticket ") + key;
    // "ABC-42" gives "ABC": the part before the first dash.
    issue.projectKey = key.section(QLatin1Char('-'), 0, 0);
    return issue;
}

// The issue type, priority and assignee are left unset; the test that compares drafts fills them
// in itself.
IssueDraft draftIn(const QString &projectKey)
{
    IssueDraft draft;
    draft.projectKey = projectKey;
    draft.summary = QStringLiteral("La connexion échoue");
    draft.labels = {QStringLiteral("ux")};
    return draft;
}

// Fails a held call with the error, keeping its type.
void failWith(FakeIssueService &backend, int call, const std::exception_ptr &failure)
{
    // An exception pointer hides the type of what it holds. Throwing it again and catching it by
    // type gives the backend the concrete error, which matters because the store treats a refusal
    // and a cancellation differently. An exception of another type isn't caught here and reaches
    // the test.
    try {
        std::rethrow_exception(failure);
    } catch (const JiraError &error) {
        backend.fail(call, error);
    } catch (const PlatformError &error) {
        backend.fail(call, error);
    } catch (const Cancelled &error) {
        backend.fail(call, error);
    }
}

QStringList keysOf(const QList<Project> &projects)
{
    QStringList keys;
    for (const Project &project : projects)
        keys.append(project.key);
    return keys;
}

} // namespace

// Both types are columns of the data tables, whose values pass through Qt's meta types. The macro
// has to stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::exception_ptr)

class CreationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultProjectKey_data()
    {
        QTest::addColumn<std::optional<QString>>("opened");
        QTest::addColumn<std::optional<QString>>("last");
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<std::optional<QString>>("proposed");

        using Key = std::optional<QString>;
        // A project the creation was opened for wins over the remembered one, and is taken even if
        // it isn't in the loaded list.
        QTest::newRow("opened for a project that is not loaded")
            << Key("OPS") << Key("API") << QStringList{"WEB", "API"} << Key("OPS");
        QTest::newRow("the last project, still loaded")
            << Key() << Key("API") << QStringList{"WEB", "API"} << Key("API");
        // A remembered project counts only while it is loaded; otherwise the first of the list is
        // proposed, here WEB.
        QTest::newRow("the last project, no longer loaded")
            << Key() << Key("OLD") << QStringList{"WEB", "API"} << Key("WEB");
        // The comparison is case sensitive: "api" doesn't match "API", so the proposal falls back
        // to the first project.
        QTest::newRow("the last project in another case")
            << Key() << Key("api") << QStringList{"WEB", "API"} << Key("WEB");
        QTest::newRow("nothing remembered") << Key() << Key() << QStringList{"MOB", "WEB"} << Key("MOB");
        // The remembered key alone isn't enough: with an empty list there is nothing to match it
        // with and no first project to fall back on.
        QTest::newRow("no projects loaded") << Key() << Key("API") << QStringList() << Key();
        QTest::newRow("opened for a project, none loaded")
            << Key("WEB") << Key() << QStringList() << Key("WEB");
    }
    void defaultProjectKey()
    {
        QFETCH(std::optional<QString>, opened);
        QFETCH(std::optional<QString>, last);
        QFETCH(QStringList, loaded);
        QFETCH(std::optional<QString>, proposed);

        StoreHarness harness;
        // Written before the store is made, so the value is found whether the store reads it at
        // its start or when asked.
        if (last)
            harness.defaults().setString(lastProjectKey, *last);
        const auto store = harness.makeStore();
        store->setCreateProjectKey(opened);
        QList<Project> projects;
        for (const QString &key : loaded)
            projects.append(projectWith(key));
        store->setProjects(projects);

        QCOMPARE(store->defaultProjectKey(), proposed);
    }

    void createdIssueIsConfirmedRemembered_andFocusedAfterTheLists()
    {
        StoreHarness harness;
        harness.defaults().setString(lastProjectKey, QStringLiteral("WEB"));
        StoreInSession store(harness);
        store.setProjects({projectWith("WEB"), projectWith("ABC")});
        store.setFocusedKey(QStringLiteral("WEB-1"));
        FakeIssueService &backend = *harness.backend;
        // One answer for the creation and one for the lists. The second "issues" request finds
        // none left and is held, which stops the task halfway.
        backend.willAnswer("create", QStringLiteral("ABC-42"));
        // The scope's reload lists other issues; the user's own list is held to see what waits for it.
        backend.willAnswer("issues", QList<Issue>{issueWith("WEB-1")});
        // Other requests may go out around the reload, so they get answers too. The list of
        // operations checked below filters them out.
        backend.willAnswer("statuses", QList<IssueStatus>());
        backend.willAnswer("assignableUsers", QList<JiraUser>());
        backend.willAnswer("project", projectWith("WEB"));

        QCoro::Task<std::optional<QString>> creation = store.create(draftIn("ABC"));
        // Two list requests follow the creation. Once one is held, the creation and the scope's
        // reload are over and the user's own list is pending.
        QVERIFY(QTest::qWaitFor([&] { return backend.held("issues").size() == 1; }));

        // Remembered and confirmed as soon as the issue exists, without waiting for the lists: ABC
        // has already replaced WEB.
        QCOMPARE(harness.defaults().string(lastProjectKey), std::optional<QString>("ABC"));
        QCOMPARE(store.toasts().size(), 1);
        QCOMPARE(store.toasts().first().message, QStringLiteral("ABC-42 créé"));
        QCOMPARE(store.toasts().first().symbol, QStringLiteral("checkmark.circle.fill"));
        QVERIFY(!store.toasts().first().isError);
        QCOMPARE(store.issues().size(), 1);
        // The focus hasn't moved yet: it has to wait for both lists, or the reload could still act
        // on it.
        QCOMPARE(store.focusedKey(), std::optional<QString>("WEB-1"));
        QCOMPARE(store.inspectorKey(), std::optional<QString>());

        backend.answer(backend.held("issues").first(), QList<Issue>{issueWith("ABC-42")});
        QCOMPARE(QCoro::waitFor(std::move(creation)), std::optional<QString>("ABC-42"));

        // Focused and inspected although the scope on screen does not list it.
        QCOMPARE(store.focusedKey(), std::optional<QString>("ABC-42"));
        QCOMPARE(store.inspectorKey(), std::optional<QString>("ABC-42"));
        // The answer to the held request went to the user's own list, while the list on screen
        // keeps WEB-1.
        QCOMPARE(store.myOpenIssues().size(), 1);
        QStringList listRequests = backend.operations();
        listRequests.removeIf(
            [](const QString &operation) { return operation != u"create" && operation != u"issues"; });
        QCOMPARE(listRequests, (QStringList{"create", "issues", "issues"}));
        // Call 0 is the creation, so call 1 is the first list request. This index holds as long as
        // no other request slips in between.
        const IssueScope reloaded = backend.calls().at(1).arguments.value(0).value<IssueScope>();
        QCOMPARE(reloaded, IssueScope::myIssues());
        // Creating in ABC doesn't bring it to the front: the projects keep the order they were set
        // in.
        QCOMPARE(keysOf(store.projects()), (QStringList{"WEB", "ABC"}));
        QVERIFY(!store.isCreating());
        // Lets what is still running finish while the store and the harness exist, since both are
        // destroyed when the function ends.
        QVERIFY(StoreHarness::waitUntilIdle(store));
    }

    void theDraftReachesTheBackendUnchanged()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        harness.backend->willAnswer("create", QStringLiteral("ABC-1"));
        // Two answers, for the scope's list and for the user's own. With one missing, its request
        // would be held and the wait for the creation would not end.
        harness.backend->willAnswer("issues", QList<Issue>());
        harness.backend->willAnswer("issues", QList<Issue>());
        IssueDraft draft = draftIn("ABC");
        draft.issueTypeID = QStringLiteral("10001");
        draft.priorityID = QStringLiteral("2");
        draft.assigneeID = QStringLiteral("u7");

        QCOMPARE(QCoro::waitFor(store.create(draft)), std::optional<QString>("ABC-1"));

        // The creation is the first call recorded, ahead of the list requests that follow its
        // success.
        const IssueDraft sent = harness.backend->calls().first().arguments.value(0).value<IssueDraft>();
        QCOMPARE(sent.projectKey, draft.projectKey);
        QCOMPARE(sent.summary, draft.summary);
        QCOMPARE(sent.issueTypeID, draft.issueTypeID);
        QCOMPARE(sent.priorityID, draft.priorityID);
        QCOMPARE(sent.assigneeID, draft.assigneeID);
        QCOMPARE(sent.labels, draft.labels);
    }

    void failedCreation_data()
    {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<std::optional<QString>>("toast");

        QTest::newRow("refused by the tracker")
            << std::make_exception_ptr(JiraError::http(400, "Le champ « Résumé » est obligatoire."))
            << std::optional<QString>("Le champ « Résumé » est obligatoire.");
        QTest::newRow("no network") << std::make_exception_ptr(PlatformError::network(
                                           QNetworkReply::ConnectionRefusedError, "Connexion refusée"))
                                    << std::optional<QString>("Connexion refusée");
        // The expected text comes from the same kind of error, so the row doesn't fix the wording
        // of a timeout.
        QTest::newRow("timed out") << std::make_exception_ptr(PlatformError::networkTimeout())
                                   << std::optional(PlatformError::networkTimeout().localizedDescription());
        QTest::newRow("cancelled") << std::make_exception_ptr(Cancelled()) << std::optional<QString>();
        // The same class of error as the refused connection above, but its code says the request
        // was aborted, so it is as silent as a cancellation.
        QTest::newRow("request aborted") << std::make_exception_ptr(PlatformError::network(
                                                QNetworkReply::OperationCanceledError, "Annulé"))
                                         << std::optional<QString>();
    }
    void failedCreation()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(std::optional<QString>, toast);

        StoreHarness harness;
        harness.defaults().setString(lastProjectKey, QStringLiteral("WEB"));
        StoreInSession store(harness);
        store.setFocusedKey(QStringLiteral("WEB-1"));
        // With no answer scripted, the call is held; failWith needs it there to fail it by its
        // number.
        QCoro::Task<std::optional<QString>> creation = store.create(draftIn("ABC"));
        failWith(*harness.backend, harness.backend->held("create").first(), failure);

        QCOMPARE(QCoro::waitFor(std::move(creation)), std::optional<QString>());

        QCOMPARE(store.toasts().size(), toast ? 1 : 0);
        if (toast) {
            QCOMPARE(store.toasts().first().message, *toast);
            QCOMPARE(store.toasts().first().symbol, QStringLiteral("exclamationmark.triangle.fill"));
            QVERIFY(store.toasts().first().isError);
        }
        // The project is remembered on success alone: after a failed creation in ABC the entry
        // still says WEB.
        QCOMPARE(harness.defaults().string(lastProjectKey), std::optional<QString>("WEB"));
        QCOMPARE(store.focusedKey(), std::optional<QString>("WEB-1"));
        QCOMPARE(store.inspectorKey(), std::optional<QString>());
        // No list is asked for again, since a failed creation leaves nothing new to show.
        QCOMPARE(harness.backend->operations(), QStringList{"create"});
    }

    // The creation sheet lets the user close it while the issue is being created: should the creation then
    // fail, what was written there is kept for the next sheet, and the toast says so. The sheet still open
    // keeps it itself.
    void aCreationFailingOnceItsSheetClosed_keepsItsTextForTheNextSheet_data()
    {
        QTest::addColumn<bool>("sheetOpen");
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<std::optional<QString>>("toast");
        QTest::addColumn<bool>("kept");

        // The message has no full stop, unlike the one two rows below. Both toasts must show
        // exactly one before "Ton texte": it is added here and not doubled there.
        const auto refusal = std::make_exception_ptr(JiraError::http(400, "Composant est obligatoire"));
        QTest::newRow("sheet open, refused")
            << true << refusal << std::optional<QString>("Composant est obligatoire") << false;
        QTest::newRow("sheet closed, refused")
            << false << refusal
            << std::optional<QString>(
                   "Ticket non créé : Composant est obligatoire. Ton texte t'attend dans « Nouveau ticket ».")
            << true;
        QTest::newRow("sheet closed, refused with a sentence")
            << false << std::make_exception_ptr(JiraError::http(400, "Le champ « Résumé » est obligatoire."))
            << std::optional<QString>("Ticket non créé : Le champ « Résumé » est obligatoire. Ton texte "
                                      "t'attend dans « Nouveau ticket ».")
            << true;
        QTest::newRow("sheet closed, no network")
            << false
            << std::make_exception_ptr(
                   PlatformError::network(QNetworkReply::ConnectionRefusedError, "Connexion refusée"))
            << std::optional<QString>(
                   "Ticket non créé : Connexion refusée. Ton texte t'attend dans « Nouveau ticket ».")
            << true;
        // A cancellation shows no toast, yet the text is kept: with the sheet closed, nothing else
        // holds it.
        QTest::newRow("sheet closed, cancelled")
            << false << std::make_exception_ptr(Cancelled()) << std::optional<QString>() << true;
    }
    void aCreationFailingOnceItsSheetClosed_keepsItsTextForTheNextSheet()
    {
        QFETCH(bool, sheetOpen);
        QFETCH(std::exception_ptr, failure);
        QFETCH(std::optional<QString>, toast);
        QFETCH(bool, kept);

        StoreHarness harness;
        StoreInSession store(harness);
        CreationForm written;
        written.projectKey = QStringLiteral("ABC");
        written.typeID = QStringLiteral("10001");
        // The spaces and the line end differ from the summary of the draft being sent, so the test
        // can tell that the form comes back as it was written and isn't rebuilt from the draft.
        written.summary = QStringLiteral("  La connexion échoue\n");
        written.details = QStringLiteral("Depuis *hier*");
        written.labels = {QStringLiteral("ux")};
        // The sheet is open when the creation starts and may close while the call is held, so the
        // store has to ask when the failure arrives. The lambda refers to this variable, which
        // outlives the task because the task is waited for below.
        bool open = true;
        QCoro::Task<std::optional<QString>> creation =
            store.create(draftIn("ABC"), AppStore::CreationSheet{written, [&open] { return open; }});
        open = sheetOpen;
        failWith(*harness.backend, harness.backend->held("create").first(), failure);

        QCOMPARE(QCoro::waitFor(std::move(creation)), std::optional<QString>());

        QCOMPARE(store.toasts().size(), toast ? 1 : 0);
        if (toast) {
            QCOMPARE(store.toasts().first().message, *toast);
            QCOMPARE(store.toasts().first().symbol, QStringLiteral("exclamationmark.triangle.fill"));
            QVERIFY(store.toasts().first().isError);
        }
        // Taking the form also removes it, as the second call shows. With the sheet still open
        // there is nothing to take.
        QCOMPARE(store.takeUnsentCreation(), kept ? std::optional(written) : std::nullopt);
        // Given back once.
        QCOMPARE(store.takeUnsentCreation(), std::nullopt);
    }

    // What a closed creation left belongs to its session's site: a sign-out forgets it, and a creation of an
    // ended session leaves nothing for the next one.
    void anUnsentCreationStaysWithItsSession()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        CreationForm written;
        written.projectKey = QStringLiteral("ABC");
        written.summary = QStringLiteral("La connexion échoue");
        // Says from the start that the sheet is closed, so both failures below meet the condition
        // for keeping the form; the session alone decides what becomes of it.
        const auto closed = [] { return false; };

        QCoro::Task<std::optional<QString>> first =
            store.create(draftIn("ABC"), AppStore::CreationSheet{written, closed});
        harness.backend->fail(harness.backend->held("create").first(), JiraError::http(500, QString()));
        QCOMPARE(QCoro::waitFor(std::move(first)), std::optional<QString>());
        // The first failure has left a form in the store at this point, and signing out is what
        // clears it.
        store.signOut();
        QCOMPARE(store.takeUnsentCreation(), std::nullopt);

        store.setService(harness.backend);
        QCoro::Task<std::optional<QString>> second =
            store.create(draftIn("ABC"), AppStore::CreationSheet{written, closed});
        // Here the session ends while the call is still held, the reverse of the first half: the
        // failure arrives afterwards and must not leave its form behind.
        store.resetData();
        // A service is set again before the failure, so the store looks ready for use. The form is
        // refused because the creation belongs to the earlier session, not because there is no
        // backend.
        store.setService(harness.backend);
        harness.backend->fail(harness.backend->held("create").last(), JiraError::http(500, QString()));
        QCOMPARE(QCoro::waitFor(std::move(second)), std::optional<QString>());
        QCOMPARE(store.takeUnsentCreation(), std::nullopt);
    }

    void withoutABackendNothingHappens()
    {
        StoreHarness harness;
        // Made without being put in session, so the store has no service: create gives no key,
        // shows no toast and remembers no project.
        const auto store = harness.makeStore();
        QCOMPARE(QCoro::waitFor(store->create(draftIn("ABC"))), std::optional<QString>());
        QVERIFY(store->toasts().isEmpty());
        QVERIFY(harness.backend->calls().isEmpty());
        QCOMPARE(harness.defaults().string(lastProjectKey), std::optional<QString>());
    }

    void aCreationAnsweredAfterTheSessionEndedTouchesNothing_data()
    {
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<std::optional<QString>>("result");
        // The key is still returned, because the issue was created on the site. What must not
        // happen is a change to the store.
        QTest::newRow("created") << true << std::optional<QString>("ABC-42");
        QTest::newRow("refused") << false << std::optional<QString>();
    }
    void aCreationAnsweredAfterTheSessionEndedTouchesNothing()
    {
        QFETCH(bool, succeeds);
        QFETCH(std::optional<QString>, result);
        StoreHarness harness;
        StoreInSession store(harness);
        QCoro::Task<std::optional<QString>> creation = store.create(draftIn("ABC"));
        store.signOut();
        QVERIFY(StoreHarness::waitUntilIdle(store));
        // Signing out may show a toast of its own, so the count is taken once the store is idle
        // and compared later, instead of expecting none.
        const qsizetype toasts = store.toasts().size();

        // The call outlives the sign-out: it is still held and can be answered after the session
        // is gone.
        const int call = harness.backend->held("create").first();
        if (succeeds)
            harness.backend->answer(call, QStringLiteral("ABC-42"));
        else
            harness.backend->fail(call, JiraError::http(500, QString()));
        QCOMPARE(QCoro::waitFor(std::move(creation)), result);

        QCOMPARE(store.toasts().size(), toasts);
        QCOMPARE(store.focusedKey(), std::optional<QString>());
        QCOMPARE(store.inspectorKey(), std::optional<QString>());
        QCOMPARE(harness.defaults().string(lastProjectKey), std::optional<QString>());
        // Even a successful answer starts no reload, since the lists it would refresh belonged to
        // the ended session.
        QCOMPARE(harness.backend->operations().count("issues"), 0);
    }
};

// The core application made here supplies the event loop that the waits above run on, without a
// display.
QTEST_GUILESS_MAIN(CreationTest)
#include "tst_creation.moc"
