/*
 * Posts comments, sends comment drafts, proposes people to mention and searches users through a
 * store whose backend is scripted. Data is seeded through the store's setters; the backend's
 * answer is then either set before the call or given later to a held call, so that the state in
 * between can be checked. What comes out is read from the settled task, from the store's state,
 * toasts and signals, and from the arguments the backend recorded. The builders at the top serve
 * inputs and expectations alike, so whole values can be compared.
 */
#include "services/JiraError.h"
#include "store/AppStore.h"
#include "support/Settled.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QtTest>

namespace {

// Brings setMe into the public part, because the order of the mention candidates depends on who is
// signed in and a test has to choose that user.
class CommentStore : public StoreInSession
{
public:
    using AppStore::setMe;
    using StoreInSession::StoreInSession;
};

JiraUser user(const QString &id, const QString &name)
{
    return JiraUser{id, name, std::nullopt, std::nullopt};
}

// The names matter as much as the ids, since mentions are found in the text by name: "Denis Roy"
// holds a space and "Émile Faure" an accent.
const JiraUser me = user(u"u-me"_qs, u"Marc Petit"_qs);
const JiraUser denis = user(u"u-denis"_qs, u"Denis Roy"_qs);
const JiraUser emile = user(u"u-emile"_qs, u"Émile Faure"_qs);
const JiraUser farid = user(u"u-farid"_qs, u"Farid Nasri"_qs);
const JiraUser alice = user(u"u-alice"_qs, u"Alice Brun"_qs);
const JiraUser gilles = user(u"u-gilles"_qs, u"Gilles Noir"_qs);
const JiraUser hugo = user(u"u-hugo"_qs, u"Hugo Blanc"_qs);
const JiraUser ines = user(u"u-ines"_qs, u"Inès Vidal"_qs);
const JiraUser kim = user(u"u-kim"_qs, u"Kim Lee"_qs);
// Same name as the next user under another id, so a name alone can't tell the two apart and their
// order has to come from something else.
const JiraUser ana = user(u"u-ana"_qs, u"Ana"_qs);
const JiraUser otherAna = user(u"u-ana-2"_qs, u"Ana"_qs);
const JiraUser zoe = user(u"u-zoe"_qs, u"Zoé"_qs);
const JiraUser bob = user(u"u-bob"_qs, u"bob"_qs);

Issue issue(const QString &key, std::optional<JiraUser> assignee = std::nullopt,
            std::optional<JiraUser> reporter = std::nullopt)
{
    Issue issue;
    issue.id = u"id-"_qs + key;
    issue.key = key;
    issue.summary = u"Ticket "_qs + key;
    // What stands before the first dash: "WEB-1" gives "WEB", the key under which the candidates
    // test files the assignable users.
    issue.projectKey = key.section(u'-', 0, 0);
    issue.assignee = std::move(assignee);
    issue.reporter = std::move(reporter);
    return issue;
}

Comment commentBy(const QString &id, std::optional<JiraUser> author)
{
    Comment comment;
    comment.id = id;
    comment.author = std::move(author);
    // A fixed time in UTC, so that a comment built twice from the same arguments compares equal.
    // Tests rely on this when they rebuild an expected comment instead of keeping the first.
    comment.created = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
    return comment;
}

// Keeps the order of the list, so comparing the ids also checks the ranking.
QStringList idsOf(const QList<JiraUser> &users)
{
    QStringList ids;
    for (const JiraUser &user : users)
        ids.append(user.id);
    return ids;
}

ADFNode text(const QString &value, std::optional<QList<ADFMark>> marks = std::nullopt)
{
    ADFNode node;
    node.setType(u"text"_qs);
    node.setText(value);
    // No marks and an empty list of marks are two different states of the node; leaving the
    // argument out gives the first.
    node.setMarks(std::move(marks));
    return node;
}

ADFNode mention(const JiraUser &user)
{
    ADFNode node;
    node.setType(u"mention"_qs);
    // Expected nodes are compared whole with the posted ones, so these three attributes have to
    // match in name and value, the "@" before the name included.
    node.setAttrs(JSONValue::Object{{u"id"_qs, JSONValue(user.id)},
                                    {u"text"_qs, JSONValue(u"@"_qs + user.name)},
                                    {u"accessLevel"_qs, JSONValue(QString())}});
    return node;
}

// The mention nodes of the tree with whether they lie inside code.
void collectMentions(const ADFNode &node, bool inCode, QList<std::pair<QString, bool>> &found)
{
    // Being in code is inherited: once a node is a code block or bears a code mark, the nodes
    // below it count as code too. The marks are optional and are tested before they are read.
    const bool code = inCode || node.type() == u"codeBlock" ||
                      (node.marks() && std::any_of(node.marks()->cbegin(), node.marks()->cend(),
                                                   [](const ADFMark &mark) { return mark.type == u"code"; }));
    // A mention without an id is reported with an empty one instead of being skipped, so it shows
    // up as a difference in the comparison.
    if (node.type() == u"mention")
        found.append({node.attributeText(u"id"_qs).value_or(QString()), code});
    // Children come after their parent and in their own order, so the list follows the order of
    // the text.
    if (node.hasContent()) {
        for (const ADFNode &child : node.content())
            collectMentions(child, code, found);
    }
}

using Mentions = QList<std::pair<QString, bool>>;

// Posts through a store with a scripted answer and gives the body that was sent; none when the post failed.
std::optional<ADFNode> postedBody(const QString &markdown, const QList<JiraUser> &mentions = {})
{
    StoreHarness harness;
    CommentStore store(harness);
    // Denis is the assignee, which makes him a candidate: "@Denis Roy" becomes a mention even when
    // the caller passes no picked user.
    store.setIssues({issue(u"WEB-1"_qs, denis)});
    harness.backend->willAnswer(u"addComment"_qs, commentBy(u"c1"_qs, me));
    const Settled<bool> posted = settle(store.addComment(markdown, u"WEB-1"_qs, false, mentions));
    // Comparing with a filled optional rejects both a task that gave no value and one that gave
    // false.
    if (posted.value != std::optional<bool>(true))
        return std::nullopt;
    // The recorded arguments are the issue key, the body and the internal flag, in that order, so
    // index 1 is the document built from the markdown.
    return harness.backend->calls().last().arguments.at(1).value<ADFNode>();
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the rows of the
// slot it is named after, which then runs once for each row.
class CommentsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test calls initTestCase before the test functions, so they run under the same time
        // zone and default locale whatever the machine is set to.
        qputenv("TZ", "Europe/Paris");
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    void windowsLineEndsGiveTheSameDocument_data()
    {
        QTest::addColumn<QString>("withLineFeeds");
        QTest::newRow("paragraphs") << "Premier paragraphe\nsuite\n\nSecond @Denis Roy";
        QTest::newRow("a list and a heading") << "## Étapes\n\n- un\n  - deux\n1. trois";
        // The blank line inside the fence belongs to the code. With Windows line ends it becomes a
        // lone carriage return between two line feeds, which still has to count as blank.
        QTest::newRow("fenced code") << "Avant\n\n```\nligne 1\n\nligne 3\n```\nAprès";
    }
    void windowsLineEndsGiveTheSameDocument()
    {
        QFETCH(QString, withLineFeeds);
        // The replacement works on a copy, because the text with plain line feeds is still posted
        // below: "un\ndeux" stays as it is and its copy becomes "un\r\ndeux".
        QString withCarriageReturns = withLineFeeds;
        withCarriageReturns.replace(u"\n"_qs, u"\r\n"_qs);

        const std::optional<ADFNode> fromLineFeeds = postedBody(withLineFeeds);
        const std::optional<ADFNode> fromCarriageReturns = postedBody(withCarriageReturns);

        // Both are dereferenced next. A failed QVERIFY leaves the function, so an absent body
        // never gets that far.
        QVERIFY(fromLineFeeds && fromCarriageReturns);
        QCOMPARE(*fromCarriageReturns, *fromLineFeeds);
        // The two bodies are known to be equal by now, so looking for a carriage return in one of
        // them covers both.
        QVERIFY(!fromLineFeeds->plainText().contains(u'\r'));
        // Guards against an equality that proves little: a parser that folded the whole text into
        // one block would give equal bodies too.
        QVERIFY(fromLineFeeds->content().size() > 1);
    }

    void aCommentsDocumentLinksMentionsOutsideCodeOnly()
    {
        // The same name stands three times: in plain text, between backticks and in a fenced
        // block. The first alone may become a mention.
        const std::optional<ADFNode> posted =
            postedBody("Merci @Denis Roy, voir `@Denis Roy`.\n\n```\n@Denis Roy\n```");
        QVERIFY(posted);
        const ADFNode &body = *posted;

        QCOMPARE(body.type(), "doc");
        QCOMPARE(body.version(), std::optional<qint64>(1));
        // These have to be absent, not merely empty: the root bears a type, a version and its
        // content.
        QCOMPARE(body.text(), std::nullopt);
        QCOMPARE(body.attrs(), std::nullopt);
        QCOMPARE(body.marks(), std::nullopt);
        QVERIFY(body.hasContent());
        QCOMPARE(body.content().size(), 2);
        const ADFNode &paragraph = body.content().at(0);
        QCOMPARE(paragraph.type(), "paragraph");
        // The sentence is cut into five nodes. The spaces around the mention stay with the texts
        // beside it, and the backticks are gone, replaced by a code mark on the name they
        // enclosed.
        const QList<ADFNode> expected{text("Merci "), mention(denis), text(", voir "),
                                      text("@Denis Roy", QList<ADFMark>{ADFMark{u"code"_qs, std::nullopt}}),
                                      text(".")};
        QVERIFY(paragraph.hasContent());
        QCOMPARE(paragraph.content(), expected);
        const ADFNode &code = body.content().at(1);
        QCOMPARE(code.type(), "codeBlock");
        QCOMPARE(code.plainText(), "@Denis Roy");

        Mentions mentions;
        collectMentions(body, false, mentions);
        // Walks the whole body again, so a mention hidden deeper than the nodes compared above
        // would add an entry or turn the flag to true.
        QCOMPARE(mentions, Mentions({{"u-denis", false}}));
    }

    void pickedMentionsComeBeforeTheCandidates_data()
    {
        QTest::addColumn<QList<JiraUser>>("picked");
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<Mentions>("mentions");
        // Bears the assignee's exact name under another id, so the id found in the body tells
        // which source won.
        const JiraUser namesake = user(u"u-denis-2"_qs, u"Denis Roy"_qs);
        const JiraUser stranger = user(u"u-x"_qs, u"Xavier Lenoir"_qs);
        QTest::newRow("a namesake picked wins over the assignee")
            << QList<JiraUser>{namesake} << "Pour @Denis Roy" << Mentions({{"u-denis-2", false}});
        // Picked users add to the candidates without replacing them: Xavier is found because he
        // was picked, Denis because he is the assignee.
        QTest::newRow("a user no source knows") << QList<JiraUser>{stranger} << "@Xavier Lenoir et @Denis Roy"
                                                << Mentions({{"u-x", false}, {"u-denis", false}});
        // The same text without the pick: "@Xavier Lenoir" matches nobody and stays plain text,
        // and the post still succeeds.
        QTest::newRow("nobody picked: the candidates")
            << QList<JiraUser>{} << "@Xavier Lenoir et @Denis Roy" << Mentions({{"u-denis", false}});
        // A candidate's full name does follow the "@", but a letter stands right before it, and
        // that is enough to make it no mention.
        QTest::newRow("an e-mail address is no mention")
            << QList<JiraUser>{} << "denis@Denis Roy.fr" << Mentions();
    }
    void pickedMentionsComeBeforeTheCandidates()
    {
        QFETCH(QList<JiraUser>, picked);
        QFETCH(QString, markdown);
        QFETCH(Mentions, mentions);

        const std::optional<ADFNode> body = postedBody(markdown, picked);
        QVERIFY(body);
        Mentions found;
        collectMentions(*body, false, found);

        QCOMPARE(found, mentions);
    }

    void anAcceptedCommentIsAddedAfterTheBackendAnswers_data()
    {
        QTest::addColumn<bool>("loadedBefore");
        QTest::addColumn<bool>("isInternal");
        QTest::newRow("first comment of an issue never loaded") << false << false;
        QTest::newRow("an internal note after the loaded ones") << true << true;
    }
    void anAcceptedCommentIsAddedAfterTheBackendAnswers()
    {
        QFETCH(bool, loadedBefore);
        QFETCH(bool, isInternal);
        StoreHarness harness;
        CommentStore store(harness);
        store.setIssues({issue("WEB-1")});
        const QList<Comment> before{commentBy("c1", denis), commentBy("c2", emile)};
        // The comments of WEB-2 are there to show that adding to one issue leaves the other's
        // entry in place.
        if (loadedBefore)
            store.setComments({{"WEB-1", before}, {"WEB-2", {commentBy("c9", farid)}}});
        Comment returned = commentBy("c3", me);
        returned.isInternal = isInternal;

        // No answer is scripted, so the call stays held and the task is suspended. The next check
        // sees the list as it is while the request is on its way: nothing is added in advance.
        QCoro::Task<bool> posting = store.addComment("Fait.", "WEB-1", isInternal, {});
        QCOMPARE(store.comments().value("WEB-1"), loadedBefore ? before : QList<Comment>());
        harness.backend->answer(harness.backend->held("addComment").first(), returned);
        const Settled<bool> posted = settle(std::move(posting));

        QCOMPARE(posted.value, std::optional<bool>(true));
        // The comment added is the one the backend returned, with its id and internal flag, and it
        // goes after those already loaded. With none loaded, the list is created with that single
        // comment.
        QCOMPARE(store.comments().value("WEB-1"),
                 (loadedBefore ? before : QList<Comment>()) + QList{returned});
        QCOMPARE(store.comments().contains("WEB-2"), loadedBefore);
        const FakeIssueService::Call call = harness.backend->calls().first();
        QCOMPARE(call.arguments.at(0).toString(), "WEB-1");
        QCOMPARE(call.arguments.at(2).toBool(), isInternal);
        // addComment is silent when it succeeds; the confirmation toast appears when a draft goes
        // through sendComment.
        QVERIFY(store.toasts().isEmpty());
    }

    void aCommentThatIsNotAcceptedReturnsFalseAndAddsNothing_data()
    {
        QTest::addColumn<bool>("withBackend");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QStringList>("toasts");
        // The expected text is taken from the error itself, so the row checks that the toast
        // passes the description on, whatever its wording.
        QTest::newRow("refused") << true << false
                                 << QStringList{JiraError::http(403, "interdit").localizedDescription()};
        QTest::newRow("cancelled") << true << true << QStringList{};
        QTest::newRow("no backend") << false << false << QStringList{};
    }
    void aCommentThatIsNotAcceptedReturnsFalseAndAddsNothing()
    {
        QFETCH(bool, withBackend);
        QFETCH(bool, cancelled);
        QFETCH(QStringList, toasts);
        StoreHarness harness;
        CommentStore store(harness);
        // The store starts with a service and loses it here. The failure scripted below then stays
        // unused, which the count of calls at the end confirms.
        if (!withBackend)
            store.setService(nullptr);
        store.setIssues({issue("WEB-1")});
        store.setComments({{"WEB-1", {commentBy("c1", denis)}}});
        if (cancelled)
            harness.backend->willFail("addComment", Cancelled());
        else
            harness.backend->willFail("addComment", JiraError::http(403, "interdit"));
        // Created after the comments are seeded, because that change would otherwise be counted
        // and the expected count is zero.
        QSignalSpy commentsChanged(&store, &AppStore::commentsChanged);

        const Settled<bool> posted = settle(store.addComment("Fait.", "WEB-1", false, {}));

        // The failure comes back as false and not as an error of the task, so a caller has one
        // value to test.
        QCOMPARE(posted.value, std::optional<bool>(false));
        QCOMPARE(store.comments().value("WEB-1"), QList<Comment>{commentBy("c1", denis)});
        QCOMPARE(commentsChanged.count(), 0);
        // The toasts are gathered and compared as a list, so the cancelled and backendless rows,
        // which expect an empty list, fail if one appears.
        QStringList shown;
        for (const Toast &toast : store.toasts()) {
            QVERIFY(toast.isError);
            QCOMPARE(toast.symbol, "exclamationmark.triangle.fill");
            shown.append(toast.message);
        }
        QCOMPARE(shown, toasts);
        QCOMPARE(harness.backend->calls().size(), withBackend ? 1 : 0);
    }

    void aCommentAcceptedAfterTheSessionEndedLandsNowhere()
    {
        StoreHarness harness;
        CommentStore store(harness);
        store.setIssues({issue("WEB-1")});

        QCoro::Task<bool> posting = store.addComment("Fait.", "WEB-1", false, {});
        // The reset has to fall between the sending and the answer: the request has left for the
        // old session and its answer arrives in a store that has moved on.
        store.resetData();
        harness.backend->answer(harness.backend->held("addComment").first(), commentBy("c3", me));
        const Settled<bool> posted = settle(std::move(posting));

        // Still true, since the site did accept the comment; what the ended session loses is the
        // entry in the cache.
        QCOMPARE(posted.value, std::optional<bool>(true));
        QVERIFY(store.comments().isEmpty());
    }

    // A draft's send belongs to the store: one at a time, whatever the views that ask, and once the site has
    // the comment, what was sent leaves the draft while what was written meanwhile stays.
    void aDraftIsSentOnceAndLeavesOnlyWhatWasSent_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("typedMeanwhile");
        QTest::addColumn<std::optional<DetailDrafts::Comment>>("left");
        // The space at the end is part of what is sent. Taking it away from "Voir avec @Denis Roy
        // et @Émile Faure" leaves "et @Émile Faure", with no space in front.
        const QString sent = u"Voir avec @Denis Roy "_qs;
        // A draft sent in full is removed: the expected value is no draft at all, not a draft with
        // an empty text.
        QTest::newRow("accepted") << true << QString() << std::optional<DetailDrafts::Comment>();
        QTest::newRow("accepted, more typed meanwhile")
            << true << u"et @Émile Faure"_qs
            << std::optional(DetailDrafts::Comment{u"et @Émile Faure"_qs, false, {emile}});
        QTest::newRow("refused") << false << QString()
                                 << std::optional(DetailDrafts::Comment{sent, false, {denis}});
    }
    void aDraftIsSentOnceAndLeavesOnlyWhatWasSent()
    {
        QFETCH(bool, accepted);
        QFETCH(QString, typedMeanwhile);
        QFETCH(std::optional<DetailDrafts::Comment>, left);
        StoreHarness harness;
        CommentStore store(harness);
        store.setIssues({issue("WEB-1")});
        const QString sent = u"Voir avec @Denis Roy "_qs;
        // sendComment takes no text: it reads the draft the store keeps for the issue, so the
        // draft has to be there before the call.
        store.keepCommentDraft("WEB-1", DetailDrafts::Comment{sent, false, {denis}});
        QSignalSpy sending(&store, &AppStore::commentSendingChanged);

        QCoro::Task<bool> first = store.sendComment("WEB-1", false);
        QVERIFY(store.isSendingComment("WEB-1"));
        QCOMPARE(sending.count(), 1);
        // A second send of the same draft, from any view, while the first is on its way.
        QCOMPARE(settle(store.sendComment("WEB-1", false)).value, std::optional(false));
        // The second send returned false at once and reached no backend: the one held call is
        // still the first.
        QCOMPARE(harness.backend->held("addComment").size(), 1);
        // The draft is replaced whole, as a view would do while typing. It still begins with the
        // text being sent, which is how the remainder can be told apart.
        if (!typedMeanwhile.isEmpty())
            store.keepCommentDraft("WEB-1",
                                   DetailDrafts::Comment{sent + typedMeanwhile, false, {denis, emile}});

        if (accepted)
            harness.backend->answer(harness.backend->held("addComment").first(), commentBy("c3", me));
        else
            harness.backend->fail(harness.backend->held("addComment").first(),
                                  JiraError::http(403, "interdit"));
        QCOMPARE(settle(std::move(first)).value, std::optional(accepted));

        QVERIFY(!store.isSendingComment("WEB-1"));
        // One change when the sending began and one when it ended. The refused second send added
        // none.
        QCOMPARE(sending.count(), 2);
        QCOMPARE(store.drafts("WEB-1").comment, left);
        const FakeIssueService::Call call = harness.backend->calls().first();
        // Trimmed on both sides, so the check doesn't depend on whether the document keeps the
        // space that ends the draft.
        QCOMPARE(call.arguments.at(1).value<ADFNode>().plainText().trimmed(), sent.trimmed());
        // Émile was picked after the sending began, so he must not be in this request; he stays
        // with the remainder of the draft.
        QCOMPARE(idsOf(call.arguments.at(1).value<ADFNode>().mentionedUsers()), QStringList{denis.id});
        QCOMPARE(store.toasts().size(), 1);
        QCOMPARE(store.toasts().first().isError, !accepted);
        if (accepted)
            QCOMPARE(store.toasts().first().message, u"Commentaire envoyé"_qs);
        // What was typed meanwhile waits for another send: finishing the first one doesn't start a
        // second request.
        QCOMPARE(harness.backend->calls().size(), 1);
    }

    void mentionCandidatesComeMostRelevantFirst_data()
    {
        QTest::addColumn<std::optional<QString>>("key");
        QTest::addColumn<std::optional<QString>>("project");
        QTest::addColumn<QStringList>("ids");
        // Order of the names, not of the search answer: Ana, Ana, Zoé, then bob, because a capital
        // "Z" comes before a small "b".
        const QStringList known{"u-ana", "u-ana-2", "u-zoe", "u-bob"};
        // Émile is the assignee and Denis the reporter; Farid and Alice commented; Gilles and Hugo
        // come from the project, Inès from the other loaded issue. Someone met twice keeps the
        // first place, so Denis isn't repeated among the project's users.
        QTest::newRow("an issue: its people, its project, the assignees, the known users, me")
            << std::optional<QString>("WEB-1") << std::optional<QString>()
            << QStringList{"u-emile", "u-denis", "u-farid", "u-alice", "u-gilles", "u-hugo", "u-ines"} +
                   known + QStringList{"u-me"};
        // The project given takes the place of the issue's own: Kim comes in from API, while
        // Gilles and Hugo drop out.
        QTest::newRow("an issue with another project given")
            << std::optional<QString>("WEB-1") << std::optional<QString>("API")
            << QStringList{"u-emile", "u-denis", "u-farid", "u-alice", "u-kim", "u-ines"} + known +
                   QStringList{"u-me"};
        QTest::newRow("neither issue nor project")
            << std::optional<QString>() << std::optional<QString>()
            << QStringList{"u-emile", "u-ines"} + known + QStringList{"u-me"};
        QTest::newRow("an issue no cache knows, with a project")
            << std::optional<QString>("WEB-404") << std::optional<QString>("WEB")
            << QStringList{"u-gilles", "u-denis", "u-hugo", "u-emile", "u-ines"} + known +
                   QStringList{"u-me"};
        // The project isn't guessed from the text of the key: "WEB-404" alone brings in none of
        // WEB's assignable users.
        QTest::newRow("an issue no cache knows")
            << std::optional<QString>("WEB-404") << std::optional<QString>()
            << QStringList{"u-emile", "u-ines"} + known + QStringList{"u-me"};
        // WEB-3 is known from the details alone, and that is enough to use its assignee and its
        // project. As the assignee, the signed-in user comes first and isn't added again at the
        // end.
        QTest::newRow("the signed-in user keeps its first place")
            << std::optional<QString>("WEB-3") << std::optional<QString>()
            << QStringList{"u-me", "u-gilles", "u-denis", "u-hugo", "u-emile", "u-ines"} + known;
    }
    void mentionCandidatesComeMostRelevantFirst()
    {
        QFETCH(std::optional<QString>, key);
        QFETCH(std::optional<QString>, project);
        QFETCH(QStringList, ids);
        StoreHarness harness;
        CommentStore store(harness);
        store.setMe(me);
        store.setIssues({issue("WEB-1", emile, denis), issue("WEB-2", ines)});
        store.setDetails({{"WEB-3", issue("WEB-3", me)}});
        // One comment has no author and two are by people already listed as assignee and reporter,
        // so the comments add two names, Farid and Alice.
        store.setComments({{"WEB-1",
                            {commentBy("c1", farid), commentBy("c2", std::nullopt), commentBy("c3", emile),
                             commentBy("c4", alice), commentBy("c5", denis)}},
                           {"WEB-2", {commentBy("c6", kim)}}});
        store.setAssignables({{"WEB", {gilles, denis, hugo}}, {"API", {kim}}});
        // Plain order: upper case before lower case, and two users may share a name.
        harness.backend->willAnswer("searchUsers", QList<JiraUser>{bob, zoe, otherAna, ana});
        // The search is what fills the known users, so it has to finish before the candidates are
        // asked for.
        QCOMPARE(settle(store.searchUsers("a")).value->size(), 4);

        QCOMPARE(idsOf(store.mentionCandidates(key, project)), ids);
    }

    void searchedUsersStayCandidates()
    {
        StoreHarness harness;
        CommentStore store(harness);
        const JiraUser renamedKim = user(u"u-kim"_qs, u"Kim Lee-Park"_qs);
        // The scripted answers are used in order, one for each call: the second search brings back
        // Kim's id under a new name.
        harness.backend->willAnswer("searchUsers", QList<JiraUser>{kim, hugo});
        harness.backend->willAnswer("searchUsers", QList<JiraUser>{renamedKim});

        const Settled<QList<JiraUser>> first = settle(store.searchUsers("  k "));
        const Settled<QList<JiraUser>> second = settle(store.searchUsers("kim"));

        QCOMPARE(first.value, std::optional<QList<JiraUser>>({kim, hugo}));
        QCOMPARE(second.value, std::optional<QList<JiraUser>>({renamedKim}));
        QCOMPARE(harness.backend->calls().at(0).arguments.at(0).toString(), "  k ");
        // With no issue, no project and nobody signed in, the known users alone remain. Kim
        // appears once, under the later name, and is sorted by it.
        QCOMPARE(store.mentionCandidates(std::nullopt, std::nullopt), QList<JiraUser>({hugo, renamedKim}));
        QCOMPARE(store.knownUsers().value("u-kim"), renamedKim);
    }

    void aFailedSearchGivesNothingAndRemembersNothing_data()
    {
        QTest::addColumn<bool>("withBackend");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("refused") << true << false;
        QTest::newRow("cancelled") << true << true;
        QTest::newRow("no backend") << false << false;
    }
    void aFailedSearchGivesNothingAndRemembersNothing()
    {
        QFETCH(bool, withBackend);
        QFETCH(bool, cancelled);
        StoreHarness harness;
        CommentStore store(harness);
        if (!withBackend)
            store.setService(nullptr);
        if (cancelled)
            harness.backend->willFail("searchUsers", Cancelled());
        else
            harness.backend->willFail("searchUsers", JiraError::http(500, "panne"));

        const Settled<QList<JiraUser>> found = settle(store.searchUsers("ana"));

        // An empty list, not a missing value, and no error in the task. Unlike a refused comment,
        // a refused search shows no toast either.
        QCOMPARE(found.value, std::optional<QList<JiraUser>>(QList<JiraUser>()));
        QVERIFY(!found.error);
        QVERIFY(store.knownUsers().isEmpty());
        QVERIFY(store.toasts().isEmpty());
        QCOMPARE(harness.backend->calls().size(), withBackend ? 1 : 0);
    }

    void usersFoundForAnEndedSessionAreNotRemembered()
    {
        StoreHarness harness;
        CommentStore store(harness);

        QCoro::Task<QList<JiraUser>> searching = store.searchUsers("ana");
        store.resetData();
        harness.backend->answer(harness.backend->held("searchUsers").first(), QList<JiraUser>{ana});
        const Settled<QList<JiraUser>> found = settle(std::move(searching));

        // The answer did hold a user, yet the caller gets an empty list: people of the ended
        // session are neither returned nor remembered.
        QCOMPARE(found.value, std::optional<QList<JiraUser>>(QList<JiraUser>()));
        QVERIFY(store.knownUsers().isEmpty());
    }
};

// Gives the tests a core application, which needs no display. The moc file included after it is
// required because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(CommentsTest)
#include "tst_comments.moc"
