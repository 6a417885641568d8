/*
 * Checks how the store edits an issue's title, description and due date: which edits reach the
 * backend, what the copies show meanwhile, and what a refusal leaves behind. A typical test places
 * one issue in three collections with hold, makes the edit, and inspects the recorded update call
 * before or after it is settled. The edit shows in the copies, and a first call is recorded,
 * before the edit method returns; rollback, toasts and drafts come once the event loop has turned.
 * Calls without a script stay held, which lets a test look at the state in between.
 */
#include "services/JiraError.h"
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QtTest>

namespace {

JiraUser user(const QString &id, const QString &name)
{
    return JiraUser{id, name, std::nullopt, std::nullopt};
}

const JiraUser denis = user(u"u-denis"_qs, u"Denis Roy"_qs);
const JiraUser lea = user(u"u-lea"_qs, u"Léa Martin"_qs);

// Fixed and in UTC, so a change time touched by an edit can be told from one left alone, whatever
// the machine's time zone.
const QDateTime lastChange(QDate(2025, 3, 1), QTime(8, 30), Qt::UTC);

ADFNode node(const QString &type, QList<ADFNode> content)
{
    ADFNode node;
    node.setType(type);
    node.setContent(std::move(content));
    return node;
}

ADFNode text(const QString &value)
{
    ADFNode node;
    node.setType(u"text"_qs);
    node.setText(value);
    return node;
}

ADFNode mention(const JiraUser &user)
{
    ADFNode node;
    node.setType(u"mention"_qs);
    // These attributes must match what the store builds from an @name, since
    // someoneMentionedBeforeStaysLinkable compares the whole node and not just the id.
    node.setAttrs(JSONValue::Object{{u"id"_qs, JSONValue(user.id)},
                                    {u"text"_qs, JSONValue(u"@"_qs + user.name)},
                                    {u"accessLevel"_qs, JSONValue(QString())}});
    return node;
}

ADFNode documentOf(QList<ADFNode> blocks)
{
    ADFNode doc = node(u"doc"_qs, std::move(blocks));
    // The version is set on the root; the blocks built by node() are given none.
    doc.setVersion(1);
    return doc;
}

// An issue that mentions Léa in its description; she is assignee of nothing and known to no cache.
Issue issueWith(const QString &key)
{
    Issue issue;
    issue.id = u"id-"_qs + key;
    issue.key = key;
    issue.summary = u"Titre"_qs;
    // Takes the part before the first dash, so "WEB-1" gives "WEB".
    issue.projectKey = key.section(u'-', 0, 0);
    issue.assignee = denis;
    issue.updated = lastChange;
    issue.dueDate = QDate(2025, 4, 30);
    issue.description = documentOf({node(u"paragraph"_qs, {text(u"Voir avec "_qs), mention(lea)})});
    return issue;
}

// Puts the issue in the list on screen, the detail cache and the user's open issues.
void hold(AppStore &store, const Issue &issue)
{
    store.setIssues({issue});
    store.setDetails({{issue.key, issue}});
    store.setMyOpenIssues({issue});
}

// Gathers the copies in a fixed order: list, detail cache, open issues. A key absent from all
// three gives an empty list, over which a loop of checks would pass without checking anything;
// this is why the rollback test first compares the size with 3.
QList<Issue> copiesOf(const AppStore &store, const QString &key)
{
    QList<Issue> copies;
    for (const Issue &issue : store.issues()) {
        if (issue.key == key)
            copies.append(issue);
    }
    if (store.details().contains(key))
        copies.append(store.details().value(key));
    for (const Issue &issue : store.myOpenIssues()) {
        if (issue.key == key)
            copies.append(issue);
    }
    return copies;
}

// The change the call sent, when it is a change of that field.
template<typename Change>
std::optional<Change> sentChange(const FakeIssueService &backend, int call)
{
    // Argument 0 of an update call is the issue key and argument 1 the change. The change is a
    // variant, so get_if gives null when the call changed another field, and the caller then sees
    // nullopt.
    const IssueFieldUpdate update = backend.calls().at(call).arguments.at(1).value<IssueFieldUpdate>();
    if (const auto *change = std::get_if<Change>(&update.change))
        return *change;
    return std::nullopt;
}

QStringList errorToasts(const AppStore &store)
{
    QStringList messages;
    for (const Toast &toast : store.toasts()) {
        // The error flag and the symbol must both match, so an error toast with a different symbol
        // is left out of the result.
        if (toast.isError && toast.symbol == u"exclamationmark.triangle.fill")
            messages.append(toast.message);
    }
    return messages;
}

using Edit = std::function<void(AppStore &)>;

} // namespace

class TextEditsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test runs initTestCase once before the test functions, so the time zone and the
        // French locale are set before a test creates its store.
        qputenv("TZ", "Europe/Paris");
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    void aRenameIsSentOnlyForAChangedTitle_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<std::optional<QString>>("shownAtStart");
        QTest::addColumn<bool>("sent");
        QTest::newRow("the current title") << "Titre" << std::optional<QString>() << false;
        // The comparison is exact: a trailing space or a change of case makes a new title, and an
        // empty text is sent as it is.
        QTest::newRow("a trailing space") << "Titre " << std::optional<QString>() << true;
        QTest::newRow("another case") << "titre" << std::optional<QString>() << true;
        QTest::newRow("empty, unchecked") << "" << std::optional<QString>() << true;
        // The typed text equals what the editor showed at the start, so the user changed nothing.
        // It differs from the stored "Titre", but sending it would undo the rename made in the
        // meantime.
        QTest::newRow("the title shown when editing began, renamed since")
            << "Ancien titre" << std::optional<QString>("Ancien titre") << false;
        // This text differs from the title at the start and from the stored one, so it is a real
        // edit and goes out.
        QTest::newRow("a new text after a rename by someone else")
            << "Mon titre" << std::optional<QString>("Ancien titre") << true;
    }
    void aRenameIsSentOnlyForAChangedTitle()
    {
        QFETCH(QString, summary);
        QFETCH(std::optional<QString>, shownAtStart);
        QFETCH(bool, sent);
        StoreHarness harness;
        StoreInSession store(harness);
        hold(store, issueWith("WEB-1"));
        // Created after hold, so the signals raised by the setup are not counted.
        QSignalSpy issuesChanged(&store, &AppStore::issuesChanged);

        store.rename("WEB-1", summary, shownAtStart);

        // No wait is needed: the call is recorded and the copies change within rename. The call
        // has no script and stays held, so no answer interferes with the checks.
        QCOMPARE(harness.backend->calls().size(), sent ? 1 : 0);
        QCOMPARE(issuesChanged.count(), sent ? 1 : 0);
        for (const Issue &copy : copiesOf(store, "WEB-1"))
            QCOMPARE(copy.summary, sent ? summary : QString("Titre"));
        if (sent) {
            QCOMPARE(harness.backend->calls().first().operation, "update");
            QCOMPARE(harness.backend->calls().first().arguments.at(0).toString(), "WEB-1");
            const auto update = sentChange<IssueFieldUpdate::Summary>(*harness.backend, 0);
            // QVERIFY leaves the test function on failure, which protects the dereference that
            // follows.
            QVERIFY(update);
            QCOMPARE(update->summary, summary);
        }
    }

    // A refused title or description names its issue: every window shows the toast, and the issue shows
    // the site's text again.
    void aRefusedEditPutsTheOldValueBackWithAToast_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<bool>("named");
        // The second column says whether the toast starts with the issue key. It does when a text
        // was refused; clearing the description or changing the date gives the bare message.
        QTest::newRow("rename") << Edit([](AppStore &s) { s.rename("WEB-1", "Nouveau titre"); }) << true;
        QTest::newRow("description") << Edit([](AppStore &s) { s.setDescription("Autre chose", "WEB-1"); })
                                     << true;
        QTest::newRow("cleared description")
            << Edit([](AppStore &s) { s.setDescription(" \n", "WEB-1"); }) << false;
        QTest::newRow("due date") << Edit([](AppStore &s) { s.setDueDate(QDate(2025, 6, 1), "WEB-1"); })
                                  << false;
        QTest::newRow("removed due date")
            << Edit([](AppStore &s) { s.setDueDate(std::nullopt, "WEB-1"); }) << false;
    }
    void aRefusedEditPutsTheOldValueBackWithAToast()
    {
        QFETCH(Edit, edit);
        QFETCH(bool, named);
        StoreHarness harness;
        StoreInSession store(harness);
        const Issue before = issueWith("WEB-1");
        hold(store, before);
        harness.backend->willFail("update", JiraError::http(400, "refusé"));

        edit(store);
        // The edit must show before the refusal arrives. Without this check, a store that ignored
        // the edit would also pass the comparison with the old issue below.
        QVERIFY(copiesOf(store, "WEB-1").first() != before);
        QVERIFY(StoreHarness::waitUntilIdle(store));

        const QList<Issue> copies = copiesOf(store, "WEB-1");
        QCOMPARE(copies.size(), 3);
        // The whole issue is compared, so a change time altered by the edit would have to come
        // back as well.
        for (const Issue &copy : copies)
            QCOMPARE(copy, before);
        const QString refusal = JiraError::http(400, "refusé").localizedDescription();
        // The space before the colon is a no-break space, U+00A0; a plain space in the store's
        // message would fail this comparison.
        QCOMPARE(errorToasts(store), QStringList{named ? u"WEB-1\u00A0: "_qs + refusal : refusal});
    }

    // After the rollback the refused text is the issue's draft, so the next edit starts from it; a text the
    // user began since the refused one went out is newer and stays, and of two refused ones the later wins.
    void aRefusedTitleOrDescription_staysTheIssuesDraft_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typedSince");
        QTest::addColumn<QString>("expected");
        QTest::newRow("title") << u"title"_qs << QString() << u"Nouveau titre"_qs;
        QTest::newRow("description") << u"description"_qs << QString() << u"Autre chose"_qs;
        QTest::newRow("title, another typed since") << u"title"_qs << u"Encore"_qs << u"Encore"_qs;
        QTest::newRow("description, another typed since")
            << u"description"_qs << u"Encore"_qs << u"Encore"_qs;
    }
    void aRefusedTitleOrDescription_staysTheIssuesDraft()
    {
        QFETCH(QString, field);
        QFETCH(QString, typedSince);
        QFETCH(QString, expected);
        StoreHarness harness;
        StoreInSession store(harness);
        hold(store, issueWith("WEB-1"));

        if (field == u"title")
            store.rename("WEB-1", "Nouveau titre");
        else
            store.setDescription("Autre chose", "WEB-1");
        // Without a script the update is held, which leaves a moment to type a newer draft before
        // the refusal.
        QCOMPARE(harness.backend->held("update").size(), 1);
        // This draft is stored while the update is in flight, so the refusal must leave it alone:
        // the expected draft is then "Encore" and not the refused text.
        if (!typedSince.isEmpty()) {
            if (field == u"title")
                store.keepTitleDraft("WEB-1", DetailDrafts::Title{typedSince, u"Titre"_qs});
            else
                store.keepDescriptionDraft("WEB-1", typedSince);
        }
        harness.backend->fail(harness.backend->held("update").first(), JiraError::http(400, "refusé"));
        QVERIFY(StoreHarness::waitUntilIdle(store));

        QCOMPARE(store.issue("WEB-1")->summary, u"Titre"_qs);
        const DetailDrafts drafts = store.drafts("WEB-1");
        if (field == u"title") {
            // The second value is the title the draft was started from, here the one the rollback
            // restores. The field that was not edited must have no draft.
            QCOMPARE(drafts.title, std::optional(DetailDrafts::Title{expected, u"Titre"_qs}));
            QCOMPARE(drafts.description, std::nullopt);
        } else {
            QCOMPARE(drafts.description, std::optional(expected));
            QCOMPARE(drafts.title, std::nullopt);
        }
    }

    void ofTwoRefusedTitles_theLaterIsTheDraft()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        hold(store, issueWith("WEB-1"));
        // A script serves one call, and both renames are to be refused, so two are queued.
        harness.backend->willFail("update", JiraError::http(400, "refusé"));
        harness.backend->willFail("update", JiraError::http(400, "refusé"));

        store.rename("WEB-1", "Premier");
        store.rename("WEB-1", "Second");
        QVERIFY(StoreHarness::waitUntilIdle(store));

        // Both refusals together lead back to the first title, not to "Premier", which was itself
        // refused.
        QCOMPARE(store.issue("WEB-1")->summary, u"Titre"_qs);
        // The surviving draft keeps "Premier" as its starting title, since that was the title
        // shown when the second rename was made.
        QCOMPARE(store.drafts("WEB-1").title,
                 std::optional(DetailDrafts::Title{u"Second"_qs, u"Premier"_qs}));
    }

    void aBlankDescriptionClearsIt_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::newRow("empty") << "";
        // Blank covers more than plain spaces: this text also has a tab, both styles of line end
        // and the Unicode line separator U+2028.
        QTest::newRow("spaces, tabs and line ends") << " \t\n\r\n  \u2028";
    }
    void aBlankDescriptionClearsIt()
    {
        QFETCH(QString, markdown);
        StoreHarness harness;
        StoreInSession store(harness);
        hold(store, issueWith("WEB-1"));

        store.setDescription(markdown, "WEB-1");

        for (const Issue &copy : copiesOf(store, "WEB-1"))
            QCOMPARE(copy.description, std::nullopt);
        QCOMPARE(harness.backend->operations(), QStringList{"update"});
        const auto update = sentChange<IssueFieldUpdate::Description>(*harness.backend, 0);
        // Two optionals are at play: the outer one says that a description change was sent, and
        // the inner one, when empty, is the order to clear it.
        QVERIFY(update);
        QCOMPARE(update->description, std::nullopt);
    }

    // Of a description known only in part, nothing is ever sent: the toast says where to edit it, in the one
    // voice of every text.
    void aDescriptionKnownOnlyInPartIsNeverSent()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        Issue issue = issueWith("WEB-1");
        // Marks the stored description as incomplete. An edit made from it could lose the part
        // that the store does not hold.
        issue.descriptionCut = true;
        hold(store, issue);

        store.setDescription("Autre chose", "WEB-1");

        QVERIFY(harness.backend->operations().isEmpty());
        // The edit is turned down before any optimistic change, so the copies are the same without
        // a rollback.
        for (const Issue &copy : copiesOf(store, "WEB-1"))
            QCOMPARE(copy.description, issue.description);
        QCOMPARE(errorToasts(store),
                 QStringList{u"Cette description est trop longue pour être modifiée ici : "
                             u"modifie-la dans le navigateur."_qs});
    }

    void aDescriptionWithWindowsLineEndsGivesTheSameDocument()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        hold(store, issueWith("WEB-1"));
        // hold puts a single issue in the list, so the list is set again with both. Two keys let
        // the second update go out while the first is unanswered; two renames of one issue would
        // queue.
        store.setIssues({issueWith("WEB-1"), issueWith("WEB-2")});

        store.setDescription("# Contexte\n\n- un\n- deux\n\nFin @Denis Roy", "WEB-1");
        store.setDescription("# Contexte\r\n\r\n- un\r\n- deux\r\n\r\nFin @Denis Roy", "WEB-2");

        QCOMPARE(harness.backend->calls().size(), 2);
        const auto lineFeeds = sentChange<IssueFieldUpdate::Description>(*harness.backend, 0);
        const auto carriageReturns = sentChange<IssueFieldUpdate::Description>(*harness.backend, 1);
        // All three must hold before the dereferences below. Without the check on the inner
        // description, two cleared descriptions would compare as equal.
        QVERIFY(lineFeeds && carriageReturns && lineFeeds->description);
        QCOMPARE(carriageReturns->description, lineFeeds->description);
        QCOMPARE(lineFeeds->description->type(), "doc");
        QCOMPARE(lineFeeds->description->version(), std::optional<qint64>(1));
        // Heading, list and closing paragraph make three top-level blocks.
        QCOMPARE(lineFeeds->description->content().size(), 3);
        QCOMPARE(lineFeeds->description->mentionedUsers(), QList<JiraUser>{denis});
        // Index 1 is WEB-2, so this ties the document kept for one issue to the one sent for the
        // other.
        QCOMPARE(store.issues().at(1).description, lineFeeds->description);
    }

    void someoneMentionedBeforeStaysLinkable()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        hold(store, issueWith("WEB-1"));
        // Confirms the premise: lea is not offered as a candidate, so the link made below has to
        // come from the mention already in the description.
        QVERIFY(!store.mentionCandidates(QString("WEB-1"), std::nullopt).contains(lea));

        // In Markdown the backticks make the last name code. The expected users are lea and then
        // denis, in the order of the text.
        store.setDescription("Voir avec @Léa Martin et @Denis Roy, pas `@Denis Roy`", "WEB-1");

        // value_or turns an absent description change into an empty Description, so that case and
        // a cleared description both end as nullopt and fail the next check.
        const std::optional<ADFNode> sent = sentChange<IssueFieldUpdate::Description>(*harness.backend, 0)
                                                .value_or(IssueFieldUpdate::Description{})
                                                .description;
        QVERIFY(sent);
        QCOMPARE(sent->mentionedUsers(), QList<JiraUser>({lea, denis}));
        // Child 0 of the paragraph is the text before the name and child 1 the mention.
        QCOMPARE(sent->content().first().content().at(1), mention(lea));
        QCOMPARE(store.details().value("WEB-1").description, sent);
    }

    void anUnchangedValueIsStillSent_data()
    {
        QTest::addColumn<Edit>("edit");
        // This Markdown parses to the very document that issueWith builds, a text and then a
        // mention, so the copy in the store can stay equal to the original.
        QTest::newRow("the same description")
            << Edit([](AppStore &s) { s.setDescription("Voir avec @Léa Martin", "WEB-1"); });
        QTest::newRow("the same due date")
            << Edit([](AppStore &s) { s.setDueDate(QDate(2025, 4, 30), "WEB-1"); });
    }
    void anUnchangedValueIsStillSent()
    {
        QFETCH(Edit, edit);
        StoreHarness harness;
        StoreInSession store(harness);
        const Issue before = issueWith("WEB-1");
        hold(store, before);
        harness.backend->willAnswer("update");

        edit(store);
        QVERIFY(StoreHarness::waitUntilIdle(store));

        QCOMPARE(harness.backend->operations(), QStringList{"update"});
        QCOMPARE(copiesOf(store, "WEB-1").first(), before);
        QVERIFY(store.toasts().isEmpty());
    }

    void theDueDateIsSetAndRemoved_data()
    {
        QTest::addColumn<std::optional<QDate>>("dueDate");
        QTest::newRow("a new date") << std::optional<QDate>(QDate(2025, 5, 15));
        QTest::newRow("no date") << std::optional<QDate>();
    }
    void theDueDateIsSetAndRemoved()
    {
        QFETCH(std::optional<QDate>, dueDate);
        StoreHarness harness;
        StoreInSession store(harness);
        hold(store, issueWith("WEB-1"));
        harness.backend->willAnswer("update");

        store.setDueDate(dueDate, "WEB-1");
        QVERIFY(StoreHarness::waitUntilIdle(store));

        for (const Issue &copy : copiesOf(store, "WEB-1")) {
            QCOMPARE(copy.dueDate, dueDate);
            // An accepted date leaves the change time as it was, whereas a status change stamps
            // the issue with the clock's time.
            QCOMPARE(copy.updated, lastChange);
        }
        const auto update = sentChange<IssueFieldUpdate::DueDate>(*harness.backend, 0);
        // A removal must travel as a due date change that holds no date. An absent change would
        // stop the test here.
        QVERIFY(update);
        QCOMPARE(update->dueDate, dueDate);
    }

    void anEditOfAKeyTheStoreDoesNotHoldDoesNothing_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::newRow("rename") << Edit([](AppStore &s) { s.rename("WEB-9", "Nouveau"); });
        QTest::newRow("description") << Edit([](AppStore &s) { s.setDescription("Texte", "WEB-9"); });
        QTest::newRow("due date") << Edit([](AppStore &s) { s.setDueDate(QDate(2025, 6, 1), "WEB-9"); });
    }
    void anEditOfAKeyTheStoreDoesNotHoldDoesNothing()
    {
        QFETCH(Edit, edit);
        StoreHarness harness;
        StoreInSession store(harness);
        hold(store, issueWith("WEB-1"));
        QSignalSpy issuesChanged(&store, &AppStore::issuesChanged);
        QSignalSpy detailsChanged(&store, &AppStore::detailsChanged);

        edit(store);

        QVERIFY(harness.backend->calls().isEmpty());
        // Counts cannot be negative, so a sum of 0 means that neither signal was raised.
        QCOMPARE(issuesChanged.count() + detailsChanged.count(), 0);
        QCOMPARE(store.runningTasks(), 0);
    }

    void aRefusedEditLeavesALaterAcceptedOne()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        hold(store, issueWith("WEB-1"));

        store.rename("WEB-1", "Premier");
        store.rename("WEB-1", "Second");
        // The second rename goes once the first is answered.
        QCOMPARE(harness.backend->held("update").size(), 1);
        // The refusal must not put "Titre" back over "Second", since the copies have moved on to a
        // later edit. It also releases the queued second update, which the next wait looks for.
        harness.backend->fail(harness.backend->held("update").first(), JiraError::http(409, "conflit"));
        QVERIFY(QTest::qWaitFor([&] { return harness.backend->operations().count("update") == 2; }));
        QCOMPARE(store.issue("WEB-1")->summary, "Second");
        harness.backend->answer(harness.backend->held("update").first());
        QVERIFY(StoreHarness::waitUntilIdle(store));

        for (const Issue &copy : copiesOf(store, "WEB-1"))
            QCOMPARE(copy.summary, "Second");
        // The single toast belongs to the refused first rename; the accepted second one adds none.
        QCOMPARE(errorToasts(store).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TextEditsTest)
#include "tst_textedits.moc"
