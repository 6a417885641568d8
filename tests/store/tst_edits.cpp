/*
 * Checks how AppStore applies an edit to the copies of an issue it holds, sends it to the backend
 * and settles the copies once the answer comes. A typical test fills a store, makes an edit, reads
 * the copies at once, then answers or fails the held backend call and lets the event loop run
 * before reading again. Calls are named by their index in the fake backend's calls(), counted from
 * 0 over all operations, so the test decides in which order answers arrive. Failures queued with
 * willFail before the edit need no such step.
 */
#include "platform/Failure.h"
#include "platform/PlatformError.h"
#include "services/JiraError.h"
#include "store/AppStore.h"
#include "support/StoreHarness.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// A store whose backend, user and copies the test sets, as the session and loading operations would, and
// whose edit mechanism it can reach directly.
class EditStore : public AppStore
{
public:
    using AppStore::AppStore;
    using AppStore::commit;
    using AppStore::mutate;
    using AppStore::resetData;
    using AppStore::scopeCache;
    using AppStore::setMe;
    using AppStore::setScopeCache;
    using AppStore::setService;
};

IssuePriority priorityOf(const QString &id, const QString &name, PriorityLevel level)
{
    return IssuePriority{id, name, level};
}

// The expected strings in the tables further down are these ids. Low is what issueOf gives an
// issue, so setting high or urgent is a real change that gets sent.
const IssuePriority high = priorityOf("2", "High", PriorityLevel::high);
const IssuePriority low = priorityOf("4", "Low", PriorityLevel::low);
const IssuePriority urgent = priorityOf("1", "Highest", PriorityLevel::urgent);

JiraUser userOf(const QString &id, const QString &name)
{
    JiraUser user;
    user.id = id;
    user.name = name;
    return user;
}

const JiraUser camille = userOf("acc-camille", "Camille Martin");
const JiraUser louis = userOf("acc-louis", "Louis Bernard");

Attachment attachmentOf(const QString &id, const QString &filename)
{
    Attachment attachment;
    attachment.id = id;
    attachment.filename = filename;
    attachment.mimeType = QStringLiteral("image/png");
    attachment.size = 2048;
    return attachment;
}

// The baseline the tests count on: priority "4", assignee "acc-louis", two labels, attachments
// "10" and "11" in that order. Changing one of them means changing the "before" values and the
// label tables too.
Issue issueOf(const QString &key, const QString &summary)
{
    Issue issue;
    // Derived from the key, so two calls with the same key and summary give equal issues. Tests
    // that compare whole issues with a freshly made one depend on it.
    issue.id = QString::number(qHash(key));
    issue.key = key;
    issue.summary = summary;
    // The part before the first dash: "WEB-1" gives "WEB".
    issue.projectKey = key.section('-', 0, 0);
    issue.priority = low;
    issue.assignee = louis;
    issue.labels = {"frontend", "urgent-client"};
    issue.attachments = {attachmentOf("10", "capture.png"), attachmentOf("11", "journal.log")};
    return issue;
}

const IssueScope projectScope = IssueScope::project("WEB", ProjectView::backlog);
const IssueScope reportedScope = IssueScope::reported();

// Every copy of one issue that a store can hold, each with its own title so that a change is seen to reach
// each copy without mixing their other fields.
struct Copies
{
    // Replaces what the store holds with five copies of the issue. In the list on screen and in
    // the reported scope another issue comes first, so a search that looked only at the first
    // entry would miss the copy. The recent scope holds just an unrelated issue, which an edit
    // must leave alone.
    static void place(EditStore &store, const Issue &issue)
    {
        Issue listed = issue;
        listed.summary += " (liste)";
        Issue detailed = issue;
        detailed.summary += " (détail)";
        detailed.hasDetails = true;
        Issue open = issue;
        open.summary += " (mes tickets)";
        Issue cachedInProject = issue;
        cachedInProject.summary += " (projet)";
        Issue cachedReported = issue;
        cachedReported.summary += " (signalés)";
        store.setIssues({issueOf("WEB-90", "Autre"), listed});
        store.setDetails({{issue.key, detailed}});
        store.setMyOpenIssues({open});
        store.setScopeCache({{projectScope, {cachedInProject}},
                             {reportedScope, {issueOf("WEB-91", "Autre"), cachedReported}},
                             {IssueScope::recent(), {issueOf("WEB-92", "Sans rapport")}}});
    }

    // The five copies of the key, in a fixed order: list, detail, open issues, the two cached lists.
    static QList<Issue> of(const EditStore &store, const QString &key)
    {
        // A place without the key adds nothing, so the result has fewer than five entries when a
        // copy is gone. Comparing it with a list of five equal values therefore checks the number
        // of copies as well as their content.
        QList<Issue> copies;
        const auto take = [&](const QList<Issue> &list) {
            for (const Issue &issue : list) {
                if (issue.key == key) {
                    copies.append(issue);
                    return;
                }
            }
        };
        take(store.issues());
        if (store.details().contains(key))
            copies.append(store.details().value(key));
        take(store.myOpenIssues());
        take(store.scopeCache().value(projectScope));
        take(store.scopeCache().value(reportedScope));
        return copies;
    }
};

struct Harnessed
{
    // Declared before the store on purpose: members are built in order and destroyed in reverse,
    // so the environment the store is made from is there first and the harness goes last.
    StoreHarness harness;
    std::unique_ptr<EditStore> store = std::make_unique<EditStore>(harness.environment());

    // With false the store gets no backend, yet the harness still has its fake, which lets a test
    // verify that no call reached it.
    explicit Harnessed(bool withBackend = true)
    {
        if (withBackend)
            store->setService(harness.backend);
    }
    FakeIssueService &backend() { return *harness.backend; }
    // Every assignment also refreshes the user's open issues; a failed refresh changes nothing and says
    // nothing, so it leaves the copies to what the edit does.
    void refreshesFail()
    {
        // Queued ahead of the edit, so the refresh settles without the test answering it. Tests
        // that assign without this leave the refresh held, and wait for a particular call or toast
        // instead of calling idle().
        for (int i = 0; i < 4; ++i)
            harness.backend->willFail("issues", JiraError::http(503, "Indisponible"));
    }
    bool idle() { return StoreHarness::waitUntilIdle(*store); }
};

QList<std::optional<IssuePriority>> prioritiesOf(const QList<Issue> &copies)
{
    QList<std::optional<IssuePriority>> priorities;
    for (const Issue &copy : copies)
        priorities.append(copy.priority);
    return priorities;
}

QStringList summariesOf(const QList<Issue> &copies)
{
    QStringList summaries;
    for (const Issue &copy : copies)
        summaries.append(copy.summary);
    return summaries;
}

// The edit a test row makes on WEB-1, and how to read the field it changes.
enum class Edit
{
    priority,
    assignee,
    labels,
    attachment,
};

// The new values all differ from what issueOf gives. That matters for priority and assignee, where
// an edit that changes nothing is not sent and the test would find no held call.
void makeEdit(EditStore &store, Edit edit)
{
    switch (edit) {
    case Edit::priority:
        store.setPriority(high, {"WEB-1"});
        break;
    case Edit::assignee:
        store.assign(camille, {"WEB-1"});
        break;
    case Edit::labels:
        store.setLabels({"backend"}, "WEB-1");
        break;
    case Edit::attachment:
        store.deleteAttachment(attachmentOf("10", "capture.png"), "WEB-1");
        break;
    }
}

// The edited field of a copy, written out so that rows of different fields compare alike.
QString fieldOf(const Issue &issue, Edit edit)
{
    switch (edit) {
    case Edit::priority:
        return issue.priority ? issue.priority->id : QStringLiteral("aucune");
    case Edit::assignee:
        return issue.assignee ? issue.assignee->id : QStringLiteral("personne");
    case Edit::labels:
        return issue.labels.join(',');
    // The ids keep their order in the list, so "10,11" and "11,10" are different results. This is
    // how the tests see that a restored attachment lands at the end.
    case Edit::attachment: {
        QStringList ids;
        for (const Attachment &attachment : issue.attachments)
            ids.append(attachment.id);
        return ids.join(',');
    }
    }
    return {};
}

QStringList fieldsOf(const QList<Issue> &copies, Edit edit)
{
    QStringList fields;
    for (const Issue &copy : copies)
        fields.append(fieldOf(copy, edit));
    return fields;
}

// Names the backend operation an edit is expected to start. Priority and labels share "update" and
// differ only in the change that its second argument carries.
QString operationOf(Edit edit)
{
    switch (edit) {
    case Edit::assignee:
        return QStringLiteral("assign");
    case Edit::attachment:
        return QStringLiteral("deleteAttachment");
    case Edit::priority:
    case Edit::labels:
        break;
    }
    return QStringLiteral("update");
}

using ErrorPtr = std::shared_ptr<Failure>;

} // namespace

class EditsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aChangeReachesOnlyTheCopiesThatExist_data()
    {
        QTest::addColumn<bool>("inList");
        QTest::addColumn<bool>("inDetails");
        QTest::addColumn<bool>("inOpenIssues");
        QTest::addColumn<bool>("inCache");
        QTest::newRow("everywhere") << true << true << true << true;
        QTest::newRow("only in the list on screen") << true << false << false << false;
        QTest::newRow("only in the detail cache") << false << true << false << false;
        QTest::newRow("only in the open issues") << false << false << true << false;
        QTest::newRow("only in a scope not on screen") << false << false << false << true;
        QTest::newRow("nowhere") << false << false << false << false;
    }
    // Calls mutate on its own, for an issue placed in one, all or none of the four kinds of place.
    // A signal is expected only from a place that had the copy; a place without it must neither
    // notify nor gain an entry.
    void aChangeReachesOnlyTheCopiesThatExist()
    {
        QFETCH(bool, inList);
        QFETCH(bool, inDetails);
        QFETCH(bool, inOpenIssues);
        QFETCH(bool, inCache);
        Harnessed h;
        const Issue other = issueOf("WEB-2", "Voisin");
        // The neighbour comes first and the edited issue last, so first() and last() below pick
        // them out whichever row is running.
        h.store->setIssues(inList ? QList<Issue>{other, issueOf("WEB-1", "liste")} : QList<Issue>{other});
        // Even without WEB-1 the map is not empty. An edit that looked the key up with QMap's
        // operator[] would insert a blank issue, which the contains() check below would reveal.
        h.store->setDetails(inDetails ? QMap<QString, Issue>{{"WEB-1", issueOf("WEB-1", "détail")}}
                                      : QMap<QString, Issue>{{"WEB-2", other}});
        h.store->setMyOpenIssues(inOpenIssues ? QList<Issue>{issueOf("WEB-1", "ouvert")} : QList<Issue>{});
        h.store->setScopeCache(
            {{reportedScope, inCache ? QList<Issue>{issueOf("WEB-1", "signalé")} : QList<Issue>{other}}});
        // The spies are created after the store is filled, so the signals of the setters above are
        // not counted.
        QSignalSpy listSpy(h.store.get(), &AppStore::issuesChanged);
        QSignalSpy detailSpy(h.store.get(), &AppStore::detailsChanged);
        QSignalSpy openSpy(h.store.get(), &AppStore::myOpenIssuesChanged);

        h.store->mutate("WEB-1", [](Issue &issue) { issue.priority = urgent; });

        QCOMPARE(listSpy.count(), inList ? 1 : 0);
        QCOMPARE(detailSpy.count(), inDetails ? 1 : 0);
        QCOMPARE(openSpy.count(), inOpenIssues ? 1 : 0);
        if (inList)
            QCOMPARE(h.store->issues().last().priority, urgent);
        if (inDetails)
            QCOMPARE(h.store->details().value("WEB-1").priority, urgent);
        else
            QVERIFY(!h.store->details().contains("WEB-1"));
        if (inOpenIssues)
            QCOMPARE(h.store->myOpenIssues().first().priority, urgent);
        if (inCache)
            QCOMPARE(h.store->scopeCache().value(reportedScope).first().priority, urgent);
        // The neighbour is never touched, wherever it is.
        QCOMPARE(h.store->issues().first(), other);
        // mutate changes local copies and sends nothing; sending belongs to commit.
        QVERIFY(h.backend().calls().isEmpty());
    }

    void oneChangeReachesFiveCopiesEachKeepingItsOwnFields()
    {
        Harnessed h;
        Copies::place(*h.store, issueOf("WEB-1", "Connexion"));
        // Taken before the edit. The five titles differ, so an edit that wrote one whole copy over
        // the others, instead of changing the field in each, would alter this list.
        const QStringList summaries = summariesOf(Copies::of(*h.store, "WEB-1"));
        QCOMPARE(summaries.size(), 5);

        h.store->mutate("WEB-1", [](Issue &issue) { issue.priority = urgent; });

        const QList<Issue> copies = Copies::of(*h.store, "WEB-1");
        QCOMPARE(prioritiesOf(copies), QList<std::optional<IssuePriority>>(5, urgent));
        QCOMPARE(summariesOf(copies), summaries);
        // WEB-92 sits in a cached list without WEB-1 and keeps the low priority it was made with.
        QCOMPARE(h.store->scopeCache().value(IssueScope::recent()).first().priority, low);
    }

    void onlyTheFirstOccurrenceInAListChanges()
    {
        Harnessed h;
        h.store->setIssues({issueOf("WEB-1", "premier"), issueOf("WEB-1", "doublon")});
        // Both entries have the same key. The change stops at the first match, so the second keeps
        // its labels.
        h.store->mutate("WEB-1", [](Issue &issue) { issue.labels = {"changé"}; });
        QCOMPARE(h.store->issues().at(0).labels, QStringList{"changé"});
        QCOMPARE(h.store->issues().at(1).labels, (QStringList{"frontend", "urgent-client"}));
    }

    // Each edit, answered each way: the value shown at once, what stays after the answer, and the toasts.
    void anEditShowsAtOnceAndAnswersDecideWhatStays_data()
    {
        QTest::addColumn<Edit>("edit");
        // A single column type for three kinds of failure, held through their common base. A null
        // pointer stands for an accepted edit.
        QTest::addColumn<ErrorPtr>("error");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("toasted");

        const QList<std::tuple<const char *, Edit, QString, QString>> edits{
            {"priority", Edit::priority, "4", "2"},
            {"assignee", Edit::assignee, "acc-louis", "acc-camille"},
            {"labels", Edit::labels, "frontend,urgent-client", "backend"},
            // A refused deletion brings the attachment back last.
            {"attachment", Edit::attachment, "11,10", "11"},
        };
        // Four edits times five answers make twenty rows. The name of each comes from both, for
        // example "labels timed out".
        for (const auto &[name, edit, before, after] : edits) {
            // With no error the test never reads the "before" column, so the row simply repeats
            // the new value there.
            QTest::addRow("%s accepted", name) << edit << ErrorPtr() << after << after << false;
            QTest::addRow("%s refused by the tracker", name)
                << edit << ErrorPtr(std::make_shared<JiraError>(JiraError::http(403, "Interdit"))) << before
                << after << true;
            QTest::addRow("%s timed out", name)
                << edit << ErrorPtr(std::make_shared<PlatformError>(PlatformError::networkTimeout()))
                << before << after << true;
            // A cancelled edit is put back like a refused one, but without a toast.
            QTest::addRow("%s cancelled", name)
                << edit << ErrorPtr(std::make_shared<Cancelled>()) << before << after << false;
            // The same outcome reached another way: a network error whose code is
            // OperationCanceledError counts as a cancellation, although its type is the one used
            // for the timeout, which does show a toast.
            QTest::addRow("%s aborted", name)
                << edit
                << ErrorPtr(std::make_shared<PlatformError>(
                       PlatformError::network(QNetworkReply::OperationCanceledError, "Operation canceled")))
                << before << after << false;
        }
    }
    void anEditShowsAtOnceAndAnswersDecideWhatStays()
    {
        QFETCH(Edit, edit);
        QFETCH(ErrorPtr, error);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, toasted);
        Harnessed h;
        h.refreshesFail();
        Copies::place(*h.store, issueOf("WEB-1", "Connexion"));
        const QString expectedAtEnd = error ? before : after;

        makeEdit(*h.store, edit);
        // No event loop has run since the edit, so this is the value shown before the backend
        // could answer. All five copies must already have it.
        QCOMPARE(fieldsOf(Copies::of(*h.store, "WEB-1"), edit), QStringList(5, after));
        const QList<int> held = h.backend().held(operationOf(edit));
        QCOMPARE(held.size(), 1);
        // A deletion is addressed by the attachment's id, the other edits by the issue's key.
        QCOMPARE(h.backend().calls().at(held.first()).arguments.first().toString(),
                 edit == Edit::attachment ? QString("10") : QString("WEB-1"));

        // The column knows just the base class, so the concrete type is recovered before the
        // failure is handed over. What is neither a JiraError nor a PlatformError can here only be
        // Cancelled, as the rows hold no fourth kind.
        if (!error)
            h.backend().answer(held.first());
        else if (auto *jira = dynamic_cast<JiraError *>(error.get()))
            h.backend().fail(held.first(), *jira);
        else if (auto *platform = dynamic_cast<PlatformError *>(error.get()))
            h.backend().fail(held.first(), *platform);
        else
            h.backend().fail(held.first(), Cancelled());
        // The answer is handled by a task that needs the event loop, so the copies and toasts are
        // read only once the store is idle.
        QVERIFY(h.idle());

        QCOMPARE(fieldsOf(Copies::of(*h.store, "WEB-1"), edit), QStringList(5, expectedAtEnd));
        QCOMPARE(h.store->toasts().size(), toasted ? 1 : 0);
        if (toasted) {
            const Toast toast = h.store->toasts().first();
            QCOMPARE(toast.message, error->localizedDescription());
            QCOMPARE(toast.symbol, QString("exclamationmark.triangle.fill"));
            QVERIFY(toast.isError);
        }
    }

    void withoutABackendTheChangeStaysAndNothingStarts_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("after");
        QTest::newRow("priority") << Edit::priority << "2";
        QTest::newRow("labels") << Edit::labels << "backend";
        QTest::newRow("attachment") << Edit::attachment << "11";
    }
    // With no backend there is nobody to accept or refuse the edit, so the local change is final:
    // no task, no rollback, no toast.
    void withoutABackendTheChangeStaysAndNothingStarts()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, after);
        Harnessed h(false);
        Copies::place(*h.store, issueOf("WEB-1", "Connexion"));
        makeEdit(*h.store, edit);
        QCOMPARE(h.store->runningTasks(), 0);
        // Gives work that was merely posted a chance to run, so that a late rollback or call would
        // show in the checks below.
        QTest::qWait(10);
        QCOMPARE(fieldsOf(Copies::of(*h.store, "WEB-1"), edit), QStringList(5, after));
        QVERIFY(h.backend().calls().isEmpty());
        QVERIFY(h.store->toasts().isEmpty());
    }

    void anEditOfAKeyHeldNowhereIsStillSentAndItsRefusalStillToasted()
    {
        Harnessed h;
        h.store->setIssues({issueOf("WEB-2", "Voisin")});
        QSignalSpy listSpy(h.store.get(), &AppStore::issuesChanged);
        h.store->mutate("WEB-404", [](Issue &issue) { issue.labels.clear(); });
        // Calls commit directly because the public edits skip unknown keys: setLabels on WEB-404,
        // tested further down, sends nothing. The rollback passed here would add a label, but no
        // copy of the key exists for it to change, so the list neither changes nor signals. The
        // failure is toasted all the same.
        h.store->commit(
            "WEB-404", Issue(), [](Issue &issue, const Issue &) { issue.labels = {"restauré"}; },
            [](IssueService &service) {
                return service.update("WEB-404", IssueFieldUpdate::labels({}, {"restauré"}));
            },
            UnsentWork("WEB-404", "le retrait des étiquettes"));
        QCOMPARE(h.backend().operations(), QStringList{"update"});
        h.backend().fail(0, JiraError::http(404, QString()));
        QVERIFY(h.idle());
        QCOMPARE(listSpy.count(), 0);
        QCOMPARE(h.store->issues(), QList<Issue>{issueOf("WEB-2", "Voisin")});
        QCOMPARE(h.store->toasts().size(), 1);
    }

    void aRefusalOnThreeIssuesRollsBackEachWithAToastEach()
    {
        Harnessed h;
        h.store->setIssues({issueOf("WEB-1", "a"), issueOf("WEB-2", "b"), issueOf("WEB-3", "c")});
        // One failure for each of the three updates. They are queued before the edit, so no held
        // call has to be failed by hand.
        h.backend().willFail("update", JiraError::http(400, "Priorité inconnue"));
        h.backend().willFail("update", JiraError::http(400, "Priorité inconnue"));
        h.backend().willFail("update", JiraError::http(400, "Priorité inconnue"));
        h.store->setPriority(urgent, {"WEB-1", "WEB-2", "WEB-3"});
        // Still before the event loop runs, so the queued refusals have not been handled and the
        // new priority shows on all three.
        QCOMPARE(prioritiesOf(h.store->issues()), QList<std::optional<IssuePriority>>(3, urgent));
        QVERIFY(h.idle());
        QCOMPARE(prioritiesOf(h.store->issues()), QList<std::optional<IssuePriority>>(3, low));
        // The three refusals carry the same message and still give three toasts; they are not
        // merged into one.
        QCOMPARE(h.store->toasts().size(), 3);
    }

    // Traces one issue from low to high to urgent. The refusal of "high" must not bring back low,
    // because the field has since been changed to urgent by a later edit. Once that edit is
    // accepted, urgent stays in all five copies and the single toast comes from the first refusal.
    void aLaterAcceptedEditSurvivesTheRefusalOfAnEarlierOne()
    {
        Harnessed h;
        Copies::place(*h.store, issueOf("WEB-1", "Connexion"));
        h.store->setPriority(high, {"WEB-1"});
        h.store->setPriority(urgent, {"WEB-1"});
        // The later edit goes once the earlier one is answered.
        QCOMPARE(h.backend().held("update"), (QList<int>{0}));

        h.backend().fail(0, JiraError::http(409, "Conflit"));
        // The second update is call 1. It appears only after the event loop has handled the first
        // answer, so it has to be waited for.
        QVERIFY(QTest::qWaitFor([&] { return h.backend().held("update") == QList<int>{1}; }));
        QCOMPARE(h.store->issue("WEB-1")->priority, urgent);
        h.backend().answer(1);
        QVERIFY(h.idle());

        QCOMPARE(prioritiesOf(Copies::of(*h.store, "WEB-1")), QList<std::optional<IssuePriority>>(5, urgent));
        QCOMPARE(h.store->toasts().size(), 1);
    }

    // The second edit, refused after the first, puts back what the site still holds, not what the first
    // edit showed.
    void refusalsOfOverlappingEditsPutBackWhatTheSiteHolds()
    {
        Harnessed h;
        h.store->setIssues({issueOf("WEB-1", "Connexion")});
        h.store->assign(camille, {"WEB-1"});
        // The issue goes from Louis to Camille to nobody. When this second edit is made the store
        // shows Camille, a value the backend has not accepted yet.
        h.store->assign(std::nullopt, {"WEB-1"});
        QCOMPARE(h.backend().held("assign"), (QList<int>{0}));

        h.backend().fail(0, JiraError::http(403, "Interdit"));
        // The index is looked up instead of written as 1, because the refreshes that assign starts
        // are calls too and take numbers of their own.
        QVERIFY(QTest::qWaitFor([&] { return !h.backend().held("assign").isEmpty(); }));
        // The first refusal leaves the field alone, since the second edit has changed it
        // meanwhile.
        QCOMPARE(h.store->issues().first().assignee, std::nullopt);
        h.backend().fail(h.backend().held("assign").first(), JiraError::http(403, "Interdit"));
        QVERIFY(QTest::qWaitFor([&] { return h.store->toasts().size() == 2; }));
        // Now no edit is left standing, so the value from before both of them returns. Restoring
        // what the second edit found would have shown Camille, whom the site never took.
        QCOMPARE(h.store->issues().first().assignee, louis);
    }

    void aRefusalFromAnEarlierSessionLandsNowhere_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("sameBackend");
        QTest::newRow("signed out") << false << false;
        QTest::newRow("signed in to another site") << true << false;
        // The backend object is the same before and after, so comparing backends is not enough to
        // tell the sessions apart.
        QTest::newRow("a new session on the same backend") << true << true;
    }
    void aRefusalFromAnEarlierSessionLandsNowhere()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, sameBackend);
        Harnessed h;
        h.store->setIssues({issueOf("WEB-1", "Connexion")});
        h.store->setPriority(high, {"WEB-1"});

        // The edit is still unanswered when the session ends: the data is cleared first, then the
        // backend is replaced, by null in the signed-out row.
        h.store->resetData();
        std::shared_ptr<IssueService> next;
        if (signedIn)
            next = sameBackend ? h.harness.backend : std::make_shared<FakeIssueService>();
        h.store->setService(next);
        // The new session has an issue of the same key that already holds the value the old edit set.
        Issue namesake = issueOf("WEB-1", "Homonyme");
        // Makes the case strict. A rollback that only asked whether the field still holds the
        // value it had set would find high here and wrongly put low on the new session's issue.
        namesake.priority = high;
        if (signedIn)
            h.store->setIssues({namesake});

        // This is the harness's backend, which received the old edit, whichever one the store uses
        // now.
        h.backend().fail(0, JiraError::http(500, "Erreur"));
        QVERIFY(h.idle());
        QCOMPARE(h.store->issues(), signedIn ? QList<Issue>{namesake} : QList<Issue>{});
        QVERIFY(h.store->toasts().isEmpty());
    }

    void aStoreGoneBeforeTheAnswerIsNotTouched()
    {
        Harnessed h;
        h.store->setIssues({issueOf("WEB-1", "Connexion")});
        h.store->setPriority(high, {"WEB-1"});
        // The harness shares ownership of the fake backend, so the backend outlives the store and
        // can still fail the call.
        h.store.reset();
        // The task resumes into a store that no longer exists: it must stop there (the sanitizer build would
        // report the use of freed memory).
        h.backend().fail(0, JiraError::http(500, "Erreur"));
        QTest::qWait(20);
        QVERIFY(h.backend().held().isEmpty());
    }

    void priorityEditsSendOnlyRealChanges_data()
    {
        QTest::addColumn<std::optional<IssuePriority>>("current");
        QTest::addColumn<IssuePriority>("chosen");
        QTest::addColumn<bool>("sent");
        QTest::newRow("the same priority") << std::optional(low) << low << false;
        // Priorities are compared by id when deciding whether to send: "4" named "Basse" is the
        // same choice as "4" named "Low".
        QTest::newRow("same id under another name")
            << std::optional(low) << priorityOf("4", "Basse", PriorityLevel::low) << false;
        QTest::newRow("another priority") << std::optional(low) << high << true;
        QTest::newRow("an issue without priority") << std::optional<IssuePriority>() << low << true;
    }
    void priorityEditsSendOnlyRealChanges()
    {
        QFETCH(std::optional<IssuePriority>, current);
        QFETCH(IssuePriority, chosen);
        QFETCH(bool, sent);
        Harnessed h;
        Issue issue = issueOf("WEB-1", "Connexion");
        issue.priority = current;
        h.store->setIssues({issue});
        h.store->setPriority(chosen, {"WEB-1"});
        QCOMPARE(h.backend().held("update").size(), sent ? 1 : 0);
        if (!sent) {
            QCOMPARE(h.store->issues().first().priority, current);
            return;
        }
        // The arguments of an update are the key, then the change wrapped in a QVariant.
        const auto update = h.backend().calls().first().arguments.at(1).value<IssueFieldUpdate>();
        QCOMPARE(std::get<IssueFieldUpdate::Priority>(update.change).priority, chosen);
        // Its rollback restores what the issue had, an absent priority included.
        h.backend().fail(0, JiraError::http(400, "Refus"));
        QVERIFY(h.idle());
        QCOMPARE(h.store->issues().first().priority, current);
    }

    // The repeated call compares with what the store shows, and the first edit has already put the
    // new value there. It finds no difference, so nothing more is sent even though no answer has
    // come.
    void aRepeatedEditWhileTheFirstIsPendingSendsNothing()
    {
        Harnessed h;
        h.store->setIssues({issueOf("WEB-1", "Connexion")});
        h.store->setPriority(high, {"WEB-1"});
        h.store->setPriority(high, {"WEB-1"});
        h.store->assign(camille, {"WEB-1"});
        h.store->assign(camille, {"WEB-1"});
        QCOMPARE(h.backend().held("update").size(), 1);
        h.backend().answer(h.backend().held("update").first());
        // Edits of one issue go out one after another, whatever field they change: the assignment
        // is held back until the priority update has been answered.
        QVERIFY(QTest::qWaitFor([&] { return h.backend().held("assign").size() == 1; }));
        h.backend().answer(h.backend().held("assign").first());
        // The refreshes of the open issues stay held in this test, so it waits for the assignments
        // alone.
        QVERIFY(QTest::qWaitFor([&] { return h.backend().held("assign").isEmpty(); }));
        QCOMPARE(h.backend().operations().count("update"), 1);
        QCOMPARE(h.backend().operations().count("assign"), 1);
    }

    void assignmentsSkipIssuesAlreadyThereAndAlwaysRefreshTheOpenIssues_data()
    {
        QTest::addColumn<std::optional<JiraUser>>("user");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("assigned");
        // WEB-1 has Louis, WEB-2 Camille, WEB-3 nobody.
        QTest::newRow("three issues, one already assigned to her")
            << std::optional(camille) << QStringList{"WEB-1", "WEB-2", "WEB-3"}
            << QStringList{"WEB-1", "WEB-3"};
        QTest::newRow("nobody to an unassigned issue")
            << std::optional<JiraUser>() << QStringList{"WEB-3"} << QStringList();
        // A missing user is a real value here: it clears the assignee and is sent as an empty
        // optional.
        QTest::newRow("nobody to an assigned issue")
            << std::optional<JiraUser>() << QStringList{"WEB-1"} << QStringList{"WEB-1"};
        // In this row and the next no assignment is sent, yet the refresh still is, once.
        QTest::newRow("an unknown key") << std::optional(camille) << QStringList{"WEB-404"} << QStringList();
        QTest::newRow("no key at all") << std::optional(camille) << QStringList() << QStringList();
    }
    void assignmentsSkipIssuesAlreadyThereAndAlwaysRefreshTheOpenIssues()
    {
        QFETCH(std::optional<JiraUser>, user);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, assigned);
        Harnessed h;
        Issue first = issueOf("WEB-1", "a");
        Issue second = issueOf("WEB-2", "b");
        // Same id as Camille but another name. The issue is skipped because the ids match, and the
        // name checked at the end shows that its record was not overwritten.
        second.assignee = userOf("acc-camille", "Camille M.");
        Issue third = issueOf("WEB-3", "c");
        third.assignee.reset();
        h.store->setIssues({first, second, third});

        h.store->assign(user, keys);

        QStringList sentKeys;
        for (const int call : h.backend().held("assign")) {
            const QVariantList arguments = h.backend().calls().at(call).arguments;
            sentKeys.append(arguments.at(0).toString());
            QCOMPARE(arguments.at(1).value<std::optional<JiraUser>>(), user);
        }
        QCOMPARE(sentKeys, assigned);
        // One refresh for the whole call, whether it assigns two issues or none.
        const QList<int> refreshes = h.backend().held("issues");
        QCOMPARE(refreshes.size(), 1);
        QCOMPARE(h.backend().calls().at(refreshes.first()).arguments.first().value<IssueScope>(),
                 IssueScope::myIssues());
        for (const QString &key : assigned)
            QCOMPARE(h.store->issue(key)->assignee, user);
        // The issue that already had the assignee keeps its own record of her.
        QCOMPARE(h.store->issue("WEB-2")->assignee->name, QString("Camille M."));
    }

    void labelsAreSentAsWhatTheEditAddsAndRemoves_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("removed");
        // WEB-1 shows "frontend" and "urgent-client".
        QTest::newRow("unchanged: still sent, with no operation")
            << QStringList{"frontend", "urgent-client"} << QStringList() << QStringList();
        // From "frontend, urgent-client" to "urgent-client, backend": backend is new, frontend is
        // gone, and urgent-client appears in neither list although its position changed.
        QTest::newRow("one added, one removed")
            << QStringList{"urgent-client", "backend"} << QStringList{"backend"} << QStringList{"frontend"};
        QTest::newRow("reordered only: nothing to change")
            << QStringList{"urgent-client", "frontend"} << QStringList() << QStringList();
        QTest::newRow("all removed") << QStringList() << QStringList()
                                     << QStringList{"frontend", "urgent-client"};
        // The store shows the list as given, with "x" twice, while the backend is told to add it
        // once.
        QTest::newRow("a label twice is added once")
            << QStringList{"frontend", "urgent-client", "x", "x"} << QStringList{"x"} << QStringList();
    }
    void labelsAreSentAsWhatTheEditAddsAndRemoves()
    {
        QFETCH(QStringList, labels);
        QFETCH(QStringList, added);
        QFETCH(QStringList, removed);
        Harnessed h;
        h.store->setIssues({issueOf("WEB-1", "Connexion")});
        h.store->setLabels(labels, "WEB-1");
        // An unknown key is ignored, which is why the operations below hold a single update.
        h.store->setLabels({"x"}, "WEB-404");
        QCOMPARE(h.store->issues().first().labels, labels);
        QCOMPARE(h.backend().operations(), QStringList{"update"});
        const auto update = h.backend().calls().first().arguments.at(1).value<IssueFieldUpdate>();
        QCOMPARE(std::get<IssueFieldUpdate::Labels>(update.change).added, added);
        QCOMPARE(std::get<IssueFieldUpdate::Labels>(update.change).removed, removed);
    }

    // The direction is chosen once. If every known target has the label it is removed from all of
    // them; otherwise it is added to those that lack it, and the ones that already have it are not
    // sent.
    void togglingALabelDecidesOnceForAllTargets_data()
    {
        QTest::addColumn<QList<QStringList>>("labels");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<QStringList>>("expected");
        QTest::addColumn<QStringList>("sentFor");
        // WEB-1, WEB-2 and WEB-3 carry the lists given, in that order; "ux" is toggled.
        QTest::newRow("every target has it: removed everywhere, every occurrence")
            << QList<QStringList>{{"ux", "api", "ux"}, {"ux"}, {"mobile"}} << QStringList{"WEB-1", "WEB-2"}
            << QList<QStringList>{{"api"}, {}, {"mobile"}} << QStringList{"WEB-1", "WEB-2"};
        QTest::newRow("only some have it: appended to the others")
            << QList<QStringList>{{"ux", "api"}, {"api", "mobile"}, {}}
            << QStringList{"WEB-1", "WEB-2", "WEB-3"}
            << QList<QStringList>{{"ux", "api"}, {"api", "mobile", "ux"}, {"ux"}}
            << QStringList{"WEB-2", "WEB-3"};
        // If WEB-404 counted as a target without the label, the toggle would turn into an addition
        // and WEB-1 would be left unchanged. Dropped first, it leaves WEB-1 alone, which has the
        // label and loses it.
        QTest::newRow("unknown keys are dropped before deciding")
            << QList<QStringList>{{"ux"}, {}, {}} << QStringList{"WEB-404", "WEB-1"}
            << QList<QStringList>{{}, {}, {}} << QStringList{"WEB-1"};
        QTest::newRow("no known key: nothing") << QList<QStringList>{{"ux"}, {}, {}} << QStringList{"WEB-404"}
                                               << QList<QStringList>{{"ux"}, {}, {}} << QStringList();
        QTest::newRow("a label with other case is another label")
            << QList<QStringList>{{"UX"}, {}, {}} << QStringList{"WEB-1"}
            << QList<QStringList>{{"UX", "ux"}, {}, {}} << QStringList{"WEB-1"};
    }
    void togglingALabelDecidesOnceForAllTargets()
    {
        QFETCH(QList<QStringList>, labels);
        QFETCH(QStringList, keys);
        QFETCH(QList<QStringList>, expected);
        QFETCH(QStringList, sentFor);
        Harnessed h;
        QList<Issue> issues;
        for (int i = 0; i < labels.size(); ++i) {
            issues.append(issueOf(QStringLiteral("WEB-%1").arg(i + 1), "x"));
            issues.last().labels = labels.at(i);
        }
        h.store->setIssues(issues);

        h.store->toggleLabel("ux", keys);

        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(h.store->issues().at(i).labels, expected.at(i));
        QStringList sent;
        for (const FakeIssueService::Call &call : h.backend().calls()) {
            QCOMPARE(call.operation, QString("update"));
            sent.append(call.arguments.first().toString());
            // Only the toggled label goes, added or removed: the others are not the site's to be told.
            const auto update = call.arguments.at(1).value<IssueFieldUpdate>();
            // The direction is read from the store after the edit: an issue that was sent and no
            // longer has "ux" had it removed.
            const bool removing = !h.store->issue(sent.last())->labels.contains("ux");
            QCOMPARE(std::get<IssueFieldUpdate::Labels>(update.change).added,
                     removing ? QStringList() : QStringList{"ux"});
            QCOMPARE(std::get<IssueFieldUpdate::Labels>(update.change).removed,
                     removing ? QStringList{"ux"} : QStringList());
        }
        QCOMPARE(sent, sentFor);
    }

    void aRefusedLabelChangeRestoresOnlyItsOwnIssue()
    {
        Harnessed h;
        Issue first = issueOf("WEB-1", "a");
        first.labels = {"api"};
        Issue second = issueOf("WEB-2", "b");
        second.labels = {"mobile"};
        h.store->setIssues({first, second});
        h.store->toggleLabel("ux", {"WEB-1", "WEB-2"});
        // The two updates concern different issues, so both are held at once and can be answered
        // out of order. Call 1 is the one for WEB-2.
        h.backend().fail(1, JiraError::http(400, "Étiquette refusée"));
        h.backend().answer(0);
        QVERIFY(h.idle());
        QCOMPARE(h.store->issues().at(0).labels, (QStringList{"api", "ux"}));
        QCOMPARE(h.store->issues().at(1).labels, QStringList{"mobile"});
        QCOMPARE(h.store->toasts().size(), 1);
    }

    void deletingAnAttachmentRemovesEveryEntryOfItsIdFromEveryCopy()
    {
        Harnessed h;
        Issue issue = issueOf("WEB-1", "Connexion");
        // The same attachment twice: removal goes by id and takes both entries, while the backend
        // gets one deletion.
        issue.attachments = {attachmentOf("10", "capture.png"), attachmentOf("10", "capture.png")};
        Copies::place(*h.store, issue);
        h.store->deleteAttachment(attachmentOf("10", "capture.png"), "WEB-1");
        QCOMPARE(fieldsOf(Copies::of(*h.store, "WEB-1"), Edit::attachment), QStringList(5, QString()));
        QCOMPARE(h.backend().calls().first().arguments, QVariantList{"10"});
    }

    void aRefusedDeletionAddsNoDuplicateWhereTheAttachmentCameBack()
    {
        Harnessed h;
        Copies::place(*h.store, issueOf("WEB-1", "Connexion"));
        h.store->deleteAttachment(attachmentOf("10", "capture.png"), "WEB-1");
        // A reload in between brought the list back with the attachment still on the server.
        h.store->setIssues({issueOf("WEB-1", "rechargé")});
        h.backend().fail(0, JiraError::http(403, "Interdit"));
        QVERIFY(h.idle());
        // The reloaded list already has attachment 10, so the rollback adds nothing and its order
        // stays "10,11". The detail copy was not reloaded and still lacks it, so there it is
        // appended, giving "11,10".
        QCOMPARE(fieldOf(h.store->issues().first(), Edit::attachment), QString("10,11"));
        QCOMPARE(fieldOf(h.store->details().value("WEB-1"), Edit::attachment), QString("11,10"));
        QCOMPARE(h.store->toasts().size(), 1);
    }

    void anEditOfManyIssuesChangesThemAllInOneNotification_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("priority") << "priority";
        QTest::newRow("assignee") << "assignee";
        QTest::newRow("label toggled") << "toggle";
        QTest::newRow("label created") << "create";
        QTest::newRow("status") << "status";
    }
    // The lists on screen are made again once for the lot, whatever the number of issues; each issue is
    // still sent, and refused or accepted, on its own.
    void anEditOfManyIssuesChangesThemAllInOneNotification()
    {
        QFETCH(QString, edit);
        Harnessed h;
        h.refreshesFail();
        QList<Issue> issues;
        QStringList keys;
        for (int number = 1; number <= 30; ++number) {
            issues.append(issueOf("WEB-" + QString::number(number), "Ticket"));
            keys.append(issues.last().key);
        }
        // The same issues lie in several places: all 30 in the list, the first ten among the open
        // issues, WEB-3 also in the details. One edit thus has something to change in each place
        // that signals.
        h.store->setIssues(issues);
        h.store->setMyOpenIssues(issues.mid(0, 10));
        h.store->setDetails({{"WEB-3", issues.at(2)}});
        QSignalSpy listed(h.store.get(), &AppStore::issuesChanged);
        QSignalSpy open(h.store.get(), &AppStore::myOpenIssuesChanged);
        QSignalSpy detailed(h.store.get(), &AppStore::detailsChanged);
        QSignalSpy groups(h.store.get(), &AppStore::groupsChanged);
        QSignalSpy options(h.store.get(), &AppStore::pickerOptionsChanged);

        const IssueStatus done("9", "Terminé", "done");
        if (edit == "priority")
            h.store->setPriority(urgent, keys);
        else if (edit == "assignee")
            h.store->assign(camille, keys);
        else if (edit == "toggle")
            h.store->toggleLabel("nouveau", keys);
        else if (edit == "create")
            h.store->addLabel("nouveau", keys);
        else
            h.store->setStatus(done, keys);

        // Counted right after the call, before the event loop runs, so these are the notifications
        // of the edit itself and not of a refresh or a rollback.
        QCOMPARE(listed.count(), 1);
        QCOMPARE(open.count(), 1);
        QCOMPARE(detailed.count(), 1);
        QCOMPARE(groups.count(), 1);
        QCOMPARE(options.count(), 1);
        for (const QString &key : keys) {
            const Issue changed = *h.store->issue(key);
            // Each row makes one of these changes, and issueOf sets none of the four values, so a
            // single match proves that the edit reached the issue.
            QVERIFY(changed.priority == urgent || changed.assignee == camille ||
                    changed.labels.contains("nouveau") || changed.status == done);
        }
        // Adds one for each call that belongs to the edit. Toggling and creating a label count as
        // "update", and a status change is recognised by its request for transitions. The refresh
        // that goes with an assignment matches neither name and is left out, so the sum must be
        // 30.
        int sent = 0;
        for (const FakeIssueService::Call &call : h.backend().calls())
            sent += call.operation == operationOf(edit == "assignee" ? Edit::assignee : Edit::priority) ||
                    call.operation == "transitions";
        QCOMPARE(sent, keys.size());
    }

    void theStoreSaysWhenPickerOptionsMayHaveChanged_data()
    {
        QTest::addColumn<QString>("input");
        for (const char *input : {"issues", "details", "open issues", "transitions", "workflows",
                                  "assignable users", "priorities", "signed-in user"})
            QTest::newRow(input) << input;
    }
    void theStoreSaysWhenPickerOptionsMayHaveChanged()
    {
        QFETCH(QString, input);
        Harnessed h;
        // Attached once the store has been set up, so giving it a backend cannot add to the count.
        QSignalSpy options(h.store.get(), &AppStore::pickerOptionsChanged);
        const Issue issue = issueOf("WEB-1", "Connexion");
        if (input == "issues")
            h.store->setIssues({issue});
        else if (input == "details")
            h.store->setDetails({{"WEB-1", issue}});
        else if (input == "open issues")
            h.store->setMyOpenIssues({issue});
        else if (input == "transitions")
            h.store->setTransitions({{"WEB-1", {}}});
        else if (input == "workflows")
            h.store->setProjectStatuses({{"WEB", {}}});
        else if (input == "assignable users")
            h.store->setAssignables({{"WEB", {camille}}});
        else if (input == "priorities")
            h.store->setPriorities({high});
        else
            h.store->setMe(camille);
        QCOMPARE(options.count(), 1);
    }
};

// Runs with a QCoreApplication and no GUI: the waits and the tasks that handle answers need its
// event loop.
QTEST_GUILESS_MAIN(EditsTest)
#include "tst_edits.moc"
