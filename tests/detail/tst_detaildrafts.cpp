/*
 * Drives the real detail widgets over a scripted backend to check that text typed in an issue's
 * title, description or comment is held by the store as a draft, apart from the view it was typed
 * in. The widget tests build a DraftsOnStore, type into a view, then destroy that view or have a
 * write refused, and compare what a view shows with store.drafts() and the calls the backend
 * recorded. Backend answers are queued before the action that consumes them, and a window is made
 * active before its fields are given the focus. The last test works on the store alone.
 */
#include "models/IssueFieldUpdate.h"
#include "services/JiraError.h"
#include "store/AppStore.h"
#include "support/UpdaterFixture.h"
#include "views/detail/Breadcrumb.h"
#include "views/detail/CommentComposer.h"
#include "views/detail/DescriptionSection.h"
#include "views/detail/IssueDetailView.h"
#include "views/detail/IssueWindow.h"
#include "views/detail/SubIssueRows.h"
#include "views/detail/SubIssuesSection.h"
#include "views/detail/TitleEditor.h"
#include "views/mentions/MentionController.h"
#include "views/mentions/MentionSuggestions.h"
#include "views/shell/MainView.h"

#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

const IssueStatus todo(u"1"_qs, u"À faire"_qs, u"new"_qs);
const JiraUser lea{u"lea"_qs, u"Léa Roux"_qs, std::nullopt, std::nullopt};
// Both typed texts differ from the summaries in family(), so a comparison can tell a draft that
// was kept from an original value shown again.
const QString typedTitle = u"Titre repris"_qs;
const QString typedDescription = u"Nouvelle description"_qs;

Issue listed(const QString &key, const QString &summary)
{
    Issue issue;
    issue.id = u"id-"_qs + key;
    issue.key = key;
    issue.summary = summary;
    // The project key is whatever precedes the first hyphen, so "WEB-1" gives "WEB".
    issue.projectKey = key.section(u'-', 0, 0);
    issue.status = todo;
    return issue;
}

// WEB-1 has the sub-issue WEB-2; WEB-3 stands alone.
QList<Issue> family()
{
    Issue parent = listed(u"WEB-1"_qs, u"Refondre le paiement"_qs);
    Issue child = listed(u"WEB-2"_qs, u"Valider la carte"_qs);
    // The link is written on both sides, here and in child.parent: the sub-issue rows need the
    // first, the breadcrumb needs the second.
    parent.subtasks = {IssueRef{child.id, child.key, child.summary, todo, std::nullopt}};
    child.parent = IssueRef{parent.id, parent.key, parent.summary, todo, std::nullopt};
    return {parent, child, listed(u"WEB-3"_qs, u"Exporter les factures"_qs)};
}

// The main window's content, or an issue window, on a ready session of the scripted backend, showing the
// detail of one issue.
struct DraftsOnStore
{
    // The order of these members matters: the store is built from the harness, and the main view
    // from the store, the opener and the updater. Destruction runs backwards, so the main view
    // goes before everything it refers to.
    StoreHarness harness;
    StoreInSession store{harness};
    RecordingOpener opener;
    TestUpdater updater;
    std::unique_ptr<MainView> main;
    // This pointer doesn't own the window. It turns null by itself once closing has deleted the
    // window, and detail() checks for that.
    QPointer<QWidget> window;

    // The constructor builds one root or the other. With inWindow the main view stays null, and
    // that is how detail() knows to search the issue window. The issues are set before either root
    // exists, so the key can be opened straight away.
    explicit DraftsOnStore(bool inWindow, const QString &key)
    {
        store.setMe(JiraUser{u"anne"_qs, u"Anne Martin"_qs, std::nullopt, std::nullopt});
        store.setIssues(family());
        if (inWindow) {
            openWindow(key);
            return;
        }
        main = std::make_unique<MainView>(store, opener, updater.updater);
        main->resize(1400, 860);
        main->show();
        // A widget only gets the keyboard focus in the active window, and the title tests wait for
        // hasFocus().
        QApplication::setActiveWindow(main.get());
        store.handleClick(key, Qt::NoModifier);
    }

    // Can be called beside a main view, or again after an earlier window was closed; window then
    // points to the newest one.
    void openWindow(const QString &key)
    {
        window = new QWidget;
        // Makes close() destroy the window and the detail inside it instead of hiding them.
        // Without it the tests that wait for the old view to go would time out.
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto *content = new IssueWindow(store, opener, key, window);
        content->resize(760, 820);
        window->resize(760, 820);
        window->show();
        QApplication::setActiveWindow(window);
    }

    // The detail on screen, of the key.
    IssueDetailView *detail(const QString &key) const
    {
        // When both roots exist the main view wins, so a view in the issue window has to be looked
        // up through window itself.
        QWidget *root = main ? static_cast<QWidget *>(main.get()) : window.data();
        if (!root)
            return nullptr;
        for (IssueDetailView *view : root->findChildren<IssueDetailView *>()) {
            // Matching on the key passes over a view of another issue under the same root. Null
            // therefore means that this issue is not on screen.
            if (view->key() == key)
                return view;
        }
        return nullptr;
    }
};

} // namespace

// What the user writes in an issue's detail outlives the detail: j to another issue, a creation, a click on
// a sub-issue or on the breadcrumb's parent, an issue window closed and opened again. A sign-out ends it.
class DetailDraftsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, so that locale-dependent text comes out the same whatever
    // the machine's own settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void aDraftComesBackWithItsIssue_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("kind");
        for (const QString &way : {u"j"_qs, u"creation"_qs, u"sub-issue click"_qs, u"breadcrumb"_qs,
                                   u"window close"_qs, u"sign-out"_qs}) {
            // Six ways of leaving times three kinds of draft give 18 rows, named like "j, title".
            // The sign-out rows are the counter-case: there the draft has to be lost.
            for (const QString &kind : {u"comment with a mention"_qs, u"description"_qs, u"title"_qs})
                QTest::newRow(qPrintable(way + u", "_qs + kind)) << way << kind;
        }
    }

    // Types into one view, makes that view go in the way the row names, then opens the issue
    // again. Since the second view is a new object, the text can only have reached it through the
    // store.
    void aDraftComesBackWithItsIssue()
    {
        QFETCH(QString, way);
        QFETCH(QString, kind);
        // The breadcrumb leads from the sub-issue to its parent; every other way starts on the parent.
        const QString key = way == u"breadcrumb"_qs ? u"WEB-2"_qs : u"WEB-1"_qs;
        DraftsOnStore on(way == u"window close"_qs, key);
        // Guarded, because the view is destroyed halfway through and the test needs to see that
        // happen.
        QPointer<IssueDetailView> first = on.detail(key);
        QVERIFY(first);
        // The content may not be there at once, so this polls until it is; the fields are used
        // only after that.
        QTRY_COMPARE(first->body(), IssueDetailView::Body::content);
        // Read before anything is typed: this is the title a sign-out has to bring back.
        const QString summary = first->titleEditor()->toPlainText();

        QString comment;
        if (kind == u"title"_qs) {
            TitleEditor *title = first->titleEditor();
            title->setFocus(Qt::MouseFocusReason);
            QTRY_VERIFY(title->hasFocus());
            title->setPlainText(typedTitle);
            // A menu taking the focus for a while is no end of the edit.
            first->composer()->editor()->setFocus(Qt::PopupFocusReason);
            QTRY_VERIFY(!title->hasFocus());
        } else if (kind == u"description"_qs) {
            // The editor is opened before its text is set, as a description is only being edited
            // while the section shows its editor face.
            first->description()->startEditing();
            first->description()->editor()->setPlainText(typedDescription);
        } else {
            CommentComposer *composer = first->composer();
            composer->editor()->setPlainText(u"Voir avec @Lé"_qs);
            // Picking replaces the unfinished "@Lé" with the full name and a space, so "Voir avec
            // @Lé" becomes "Voir avec @Léa Roux ".
            composer->mentions()->pick(lea);
            // False is the opposite of what a composer without a draft shows, as the sign-out rows
            // check at the end. A flag that was not restored would therefore be noticed.
            composer->setInternal(false);
            comment = composer->text();
            QCOMPARE(comment, u"Voir avec @Léa Roux "_qs);
        }

        // The detail goes…
        const QStringList onScreen = on.store.flatVisibleKeys();
        // Moves down when a row follows and up from the last one, so the move stays inside the
        // list. With three keys, index 0 gives 1 and index 2 gives -1. The way back uses -step.
        const int step = onScreen.indexOf(key) + 1 < onScreen.size() ? 1 : -1;
        if (way == u"j"_qs) {
            on.store.moveFocus(step, false);
            QCOMPARE(on.store.inspectorKey(), std::optional(onScreen.at(onScreen.indexOf(key) + step)));
        } else if (way == u"creation"_qs) {
            // The answers have to be in place before create() runs, because waitFor() returns only
            // when the whole creation is over. The family is supplied again so that WEB-1 can
            // still be reopened afterwards.
            on.harness.backend->willAnswer("create", u"WEB-9"_qs);
            on.harness.backend->willAnswer("issues", family());
            on.harness.backend->willAnswer("issues", QList<Issue>());
            IssueDraft draft;
            draft.projectKey = u"WEB"_qs;
            draft.summary = u"Nouveau"_qs;
            QCOMPARE(QCoro::waitFor(on.store.create(draft)), std::optional(u"WEB-9"_qs));
            QCOMPARE(on.store.inspectorKey(), std::optional(u"WEB-9"_qs));
        } else if (way == u"sub-issue click"_qs) {
            SubIssueRows *rows = first->subIssues()->rows();
            // The click goes to a position taken from the row's geometry, so the rows must be
            // visible first. Row 0 is WEB-2, the only sub-issue.
            QTRY_VERIFY(rows->isVisible());
            QTest::mouseClick(rows, Qt::LeftButton, {}, rows->rowRect(0).center());
            QCOMPARE(on.store.inspectorKey(), std::optional(u"WEB-2"_qs));
        } else if (way == u"breadcrumb"_qs) {
            first->breadcrumb()->parentButton()->click();
            QCOMPARE(on.store.inspectorKey(), std::optional(u"WEB-1"_qs));
        } else if (way == u"window close"_qs) {
            on.window->close();
        } else {
            on.store.signOut();
            // The old session has to come to rest before the new one is set up, or work still
            // running could mix with it. The service, the phase and the same issues are then put
            // back, so that a draft that had survived would show up under the same key.
            QVERIFY(StoreHarness::waitUntilIdle(on.store));
            on.store.setService(on.harness.backend);
            on.store.setPhase(AppStore::Phase::ready);
            on.store.setIssues(family());
        }
        // Waits for the view to be really destroyed. If it were still there, detail() could hand
        // back the old view with its text and the test would prove nothing.
        QTRY_VERIFY(!first);

        // … and the issue shows again in a new one.
        if (way == u"j"_qs)
            on.store.moveFocus(-step, false);
        else if (way == u"window close"_qs)
            on.openWindow(key);
        else
            on.store.handleClick(key, Qt::NoModifier);
        IssueDetailView *again = on.detail(key);
        QVERIFY(again);
        QTRY_COMPARE(again->body(), IssueDetailView::Body::content);

        // Every check below reads this flag both ways: the draft's value when kept, the untouched
        // state after a sign-out.
        const bool kept = way != u"sign-out"_qs;
        if (kind == u"title"_qs) {
            QCOMPARE(again->titleEditor()->toPlainText(), kept ? typedTitle : summary);
            // Closing the window ends the edit as leaving the field does; elsewhere it is still under way.
            const bool sent = way == u"window close"_qs;
            // The list is also expected to be empty after a sign-out: the unfinished title is
            // dropped, not sent on the way out.
            QCOMPARE(on.harness.backend->summariesSent(), sent ? QStringList{typedTitle} : QStringList{});
            if (kept && !sent) {
                // Going on with it and leaving the field sends it at last.
                again->titleEditor()->setFocus(Qt::MouseFocusReason);
                QTRY_VERIFY(again->titleEditor()->hasFocus());
                QTest::keyClick(again->titleEditor(), Qt::Key_Return);
                // Exactly one entry, so the title was neither sent early when the first view went
                // nor sent twice.
                QCOMPARE(on.harness.backend->summariesSent(), QStringList{typedTitle});
            }
        } else if (kind == u"description"_qs) {
            // The section must reopen in its editor when the draft was kept, and must not when it
            // was lost; having the text in the store is not enough.
            QCOMPARE(again->description()->face() == DescriptionSection::Face::editor, kept);
            QCOMPARE(again->description()->editor()->toPlainText(), kept ? typedDescription : QString());
        } else {
            CommentComposer *composer = again->composer();
            QCOMPARE(composer->text(), kept ? comment : QString());
            // Checked apart from the text, because "@Léa Roux" could come back as plain characters
            // while the list of people mentioned was lost.
            QCOMPARE(composer->mentions()->mentioned(), kept ? QList<JiraUser>{lea} : QList<JiraUser>{});
            QCOMPARE(composer->isInternal(), !kept);
        }
        // Looks in the store as well, since an empty field alone would not show that the draft
        // itself is gone.
        if (!kept)
            QVERIFY(on.store.drafts(key).isEmpty());
    }

    void aDraftIsGoneOnceSentSavedOrCancelled_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("comment sent") << u"comment"_qs;
        QTest::newRow("description saved") << u"save"_qs;
        QTest::newRow("description cancelled with Escape") << u"cancel"_qs;
        QTest::newRow("title sent with Return") << u"title"_qs;
    }

    // The counterpart of the previous test: once the edit is finished, the draft must be missing
    // from the store at once, and from a new view of the issue after a detour through WEB-3.
    void aDraftIsGoneOnceSentSavedOrCancelled()
    {
        QFETCH(QString, kind);
        DraftsOnStore on(false, u"WEB-1"_qs);
        IssueDetailView *first = on.detail(u"WEB-1"_qs);
        QVERIFY(first);
        QTRY_COMPARE(first->body(), IssueDetailView::Body::content);
        if (kind == u"comment"_qs) {
            first->composer()->editor()->setPlainText(u"Fait."_qs);
            Comment posted;
            posted.id = u"c1"_qs;
            // Queued before send(), which is waited for until the post is finished.
            on.harness.backend->willAnswer("addComment", posted);
            QCoro::waitFor(first->composer()->send());
            QCOMPARE(first->composer()->text(), QString());
        } else if (kind == u"title"_qs) {
            TitleEditor *title = first->titleEditor();
            title->setFocus(Qt::MouseFocusReason);
            QTRY_VERIFY(title->hasFocus());
            title->setPlainText(typedTitle);
            // Proves that a draft existed in the first place. Otherwise the isEmpty() check
            // further down would pass even if typing had never stored anything.
            QVERIFY(!on.store.drafts(u"WEB-1"_qs).isEmpty());
            on.harness.backend->willAnswer("update");
            QTest::keyClick(title, Qt::Key_Return);
        } else {
            DescriptionSection *description = first->description();
            description->startEditing();
            description->editor()->setPlainText(typedDescription);
            QVERIFY(!on.store.drafts(u"WEB-1"_qs).isEmpty());
            on.harness.backend->willAnswer("update");
            if (kind == u"save"_qs)
                description->save();
            else
                QTest::keyClick(description->editor(), Qt::Key_Escape);
            QVERIFY(description->face() != DescriptionSection::Face::editor);
        }
        // Checked without polling: the draft has to be gone by the time the send, the save or the
        // key press has returned.
        QVERIFY(on.store.drafts(u"WEB-1"_qs).isEmpty());
        on.store.handleClick(u"WEB-3"_qs, Qt::NoModifier);
        // The old view has to disappear before the issue is reopened, so that the lookup below
        // finds a fresh one.
        QTRY_VERIFY(!on.detail(u"WEB-1"_qs));
        on.store.handleClick(u"WEB-1"_qs, Qt::NoModifier);
        IssueDetailView *again = on.detail(u"WEB-1"_qs);
        QVERIFY(again);
        QCOMPARE(again->composer()->text(), QString());
        QVERIFY(again->description()->face() != DescriptionSection::Face::editor);
        // After a rename the new title is the issue's own, no longer a draft. In the other rows
        // the original summary must be untouched.
        QCOMPARE(again->titleEditor()->toPlainText(),
                 kind == u"title"_qs ? typedTitle : u"Refondre le paiement"_qs);
        // Lets outstanding work finish while the harness it depends on still exists.
        QVERIFY(StoreHarness::waitUntilIdle(on.store));
    }

    // One issue in the inspector and in its own window has one draft: each view shows what is typed in the
    // other as it is typed, whichever view closes the other keeps the latest text, and only that is sent.
    void twoViewsOfAnIssueShowOneDraft_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("closeTheWindow");
        for (const QString &kind : {u"comment"_qs, u"description"_qs, u"title"_qs}) {
            QTest::newRow(qPrintable(kind + u", the window closes"_qs)) << kind << true;
            QTest::newRow(qPrintable(kind + u", the inspector goes"_qs)) << kind << false;
        }
    }

    void twoViewsOfAnIssueShowOneDraft()
    {
        QFETCH(QString, kind);
        QFETCH(bool, closeTheWindow);
        const QString key = u"WEB-1"_qs;
        DraftsOnStore on(false, key);
        on.openWindow(key);
        QPointer<IssueDetailView> inspector = on.detail(key);
        // Searched from the window, since detail() looks only in the main view when there is one.
        // The check below makes sure that these are two distinct views.
        QPointer<IssueDetailView> window = on.window->findChild<IssueDetailView *>();
        QVERIFY(inspector && window && inspector != window);
        QTRY_COMPARE(inspector->body(), IssueDetailView::Body::content);
        QTRY_COMPARE(window->body(), IssueDetailView::Body::content);

        // Typed in one view, then taken up in the other.
        const auto type = [&](IssueDetailView *view, const QString &text) {
            // The two views sit in separate top-level windows, so the one being typed in has to be
            // made active before its title can take the focus.
            QApplication::setActiveWindow(view->window());
            if (kind == u"comment"_qs) {
                view->composer()->editor()->setPlainText(text);
            } else if (kind == u"description"_qs) {
                // The second view to be typed in has already opened its editor by taking up the
                // draft, so editing is started only where it isn't under way.
                if (view->description()->face() != DescriptionSection::Face::editor)
                    view->description()->startEditing();
                view->description()->editor()->setPlainText(text);
            } else {
                view->titleEditor()->setFocus(Qt::MouseFocusReason);
                QTRY_VERIFY(view->titleEditor()->hasFocus());
                view->titleEditor()->setPlainText(text);
                // Another window taking the focus is no end of the edit.
                view->composer()->editor()->setFocus(Qt::ActiveWindowFocusReason);
            }
        };
        // A description that is not in its editor counts as empty, so text left in a hidden editor
        // can't pass for a draft on show.
        const auto shown = [&](IssueDetailView *view) {
            if (kind == u"comment"_qs)
                return view->composer()->text();
            if (kind == u"description"_qs)
                return view->description()->face() == DescriptionSection::Face::editor
                           ? view->description()->editor()->toPlainText()
                           : QString();
            return view->titleEditor()->toPlainText();
        };
        const QString first = u"Premier jet"_qs;
        const QString latest = u"Premier jet, repris dans l'autre vue"_qs;

        // Text goes from the window to the inspector, then back the other way. Both comparisons
        // are immediate, so the other view must already be up to date when the typing call
        // returns.
        type(window, first);
        QCOMPARE(shown(inspector), first);
        type(inspector, latest);
        QCOMPARE(shown(window), latest);

        if (closeTheWindow)
            on.window->close();
        else
            on.store.handleClick(u"WEB-3"_qs, Qt::NoModifier);
        QTRY_VERIFY(closeTheWindow ? !window : !inspector);
        // The view that remains is the one that did not close. It received the latest text either
        // as the view typed in or as the one that followed.
        IssueDetailView *left = closeTheWindow ? inspector.data() : window.data();
        QVERIFY(left);
        QCOMPARE(shown(left), latest);
        // Nothing older was sent on the way.
        QCOMPARE(on.harness.backend->summariesSent(), QStringList{});

        // Sent or saved from the view left, it is the latest text that goes.
        if (kind == u"comment"_qs) {
            Comment posted;
            posted.id = u"c1"_qs;
            on.harness.backend->willAnswer("addComment", posted);
            QCoro::waitFor(left->composer()->send());
            const QList<FakeIssueService::Call> &calls = on.harness.backend->calls();
            const auto sent =
                std::find_if(calls.cbegin(), calls.cend(), [](const FakeIssueService::Call &call) {
                    return call.operation == u"addComment"_qs;
                });
            QVERIFY(sent != calls.cend());
            // The body is the call's second argument. It is reduced to plain text and trimmed, so
            // only the words are compared and not the document structure around them.
            QCOMPARE(sent->arguments.at(1).value<ADFNode>().plainText().trimmed(), latest);
        } else if (kind == u"description"_qs) {
            on.harness.backend->willAnswer("update");
            left->description()->save();
            const QList<FakeIssueService::Call> &calls = on.harness.backend->calls();
            const auto sent =
                std::find_if(calls.cbegin(), calls.cend(), [](const FakeIssueService::Call &call) {
                    return call.operation == u"update"_qs;
                });
            QVERIFY(sent != calls.cend());
            const auto update = sent->arguments.at(1).value<IssueFieldUpdate>();
            const auto *description = std::get_if<IssueFieldUpdate::Description>(&update.change);
            // The first test fails if the update changes some other field, the second if it
            // carries no description at all.
            QVERIFY(description && description->description);
            QCOMPARE(description->description->plainText().trimmed(), latest);
        } else {
            on.harness.backend->willAnswer("update");
            QApplication::setActiveWindow(left->window());
            left->titleEditor()->setFocus(Qt::MouseFocusReason);
            QTRY_VERIFY(left->titleEditor()->hasFocus());
            QTest::keyClick(left->titleEditor(), Qt::Key_Return);
            // A single entry shows that "Premier jet" was never sent, even though the title lost
            // the focus twice while it was being typed.
            QCOMPARE(on.harness.backend->summariesSent(), QStringList{latest});
        }
        QVERIFY(on.store.drafts(key).isEmpty());
        QVERIFY(StoreHarness::waitUntilIdle(on.store));
    }

    // Renamed again, or described again, while the first text was on its way: once the site refuses the
    // first, the later one is the user's last word, accepted, refused too or still on its way. The refused
    // text never comes back over it: the field shows the later text, leaving it writes nothing, and only a
    // later text refused too comes back.
    void aRefusedTextOvertakenByALaterOne_staysGone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("inWindow");
        QTest::addColumn<QString>("later");
        for (const QString &kind : {u"title"_qs, u"description"_qs}) {
            for (const bool inWindow : {false, true}) {
                // Two fields, two places and three outcomes give 12 rows.
                for (const QString &later : {u"accepted"_qs, u"refused"_qs, u"on its way"_qs})
                    QTest::addRow("%s, %s, the later one %s", qPrintable(kind),
                                  inWindow ? "issue window" : "inspector", qPrintable(later))
                        << kind << inWindow << later;
            }
        }
    }
    // No answer is queued for the updates here, so the backend holds each one until the test
    // answers or fails it. That lets the second text be written while the first is still in
    // flight.
    void aRefusedTextOvertakenByALaterOne_staysGone()
    {
        QFETCH(QString, kind);
        QFETCH(bool, inWindow);
        QFETCH(QString, later);
        const QString key = u"WEB-1"_qs;
        const QString refused = u"Texte refusé"_qs;
        const QString last = u"Texte d'après"_qs;
        DraftsOnStore on(inWindow, key);
        FakeIssueService &backend = *on.harness.backend;
        IssueDetailView *view = inWindow ? on.window->findChild<IssueDetailView *>() : on.detail(key);
        QVERIFY(view);
        QTRY_COMPARE(view->body(), IssueDetailView::Body::content);
        TitleEditor *title = view->titleEditor();
        DescriptionSection *description = view->description();
        // The texts of the field the writes sent, in order.
        const auto sent = [&] {
            // Walks all recorded calls in order and keeps the updates of the field under test. A
            // description update that carries no text is listed as an empty string, so it still
            // counts as a write.
            QStringList texts;
            for (const FakeIssueService::Call &call : backend.calls()) {
                if (call.operation != u"update"_qs)
                    continue;
                const auto update = call.arguments.at(1).value<IssueFieldUpdate>();
                if (const auto *summary = std::get_if<IssueFieldUpdate::Summary>(&update.change);
                    summary && kind == u"title"_qs)
                    texts.append(summary->summary);
                if (const auto *text = std::get_if<IssueFieldUpdate::Description>(&update.change);
                    text && kind == u"description"_qs)
                    texts.append(text->description ? text->description->plainText().trimmed() : QString());
            }
            return texts;
        };
        const auto write = [&](const QString &text) {
            if (kind == u"title"_qs) {
                title->setFocus(Qt::MouseFocusReason);
                QTRY_VERIFY(title->hasFocus());
                title->setPlainText(text);
                QTest::keyClick(title, Qt::Key_Return);
            } else {
                description->startEditing();
                description->editor()->setPlainText(text);
                description->save();
            }
        };

        write(refused);
        write(last);
        // Two texts were written but only one request is out: the second waits for the answer to
        // the first. This is what makes the refusal arrive after the later text.
        QCOMPARE(backend.held(u"update"_qs).size(), 1);
        backend.fail(backend.held(u"update"_qs).first(), JiraError::http(400, u"Refusé"_qs));
        // The later one goes once the first is answered.
        QTRY_COMPARE(sent(), (QStringList{refused, last}));
        // The first request has been answered, so the one at the front of the held list is now the
        // later text. In the "on its way" rows it is left there until the end of the test.
        if (later == u"accepted"_qs)
            backend.answer(backend.held(u"update"_qs).first());
        else if (later == u"refused"_qs)
            backend.fail(backend.held(u"update"_qs).first(), JiraError::http(400, u"Refusé"_qs));
        if (later != u"on its way"_qs)
            QTRY_COMPARE(backend.held(u"update"_qs).size(), 0);
        // Gives the event loop time to run, so that a refused text coming back late would be
        // caught by the checks below.
        QTest::qWait(50);

        // The site's answer is told, naming the issue, once per refusal.
        const QList<Toast> toasts = on.store.toasts();
        // Counts the error toasts that begin with "WEB-1", a non-breaking space, a colon and a
        // space. Two refusals give 2; the other rows give 1, for the first text.
        QCOMPARE(std::count_if(toasts.cbegin(), toasts.cend(),
                               [&](const Toast &toast) {
                                   return toast.isError && toast.message.startsWith(key + u"\u00A0: "_qs);
                               }),
                 later == u"refused"_qs ? 2 : 1);
        // What the field shows, and what waits as a draft, is the user's last act.
        const bool lastCameBack = later == u"refused"_qs;
        if (kind == u"title"_qs) {
            // The title shows the later text in all three outcomes. What differs is whether it
            // also waits as a draft, which it does only after being refused.
            QCOMPARE(title->toPlainText(), last);
            QCOMPARE(on.store.drafts(key).title.has_value(), lastCameBack);
            if (lastCameBack)
                QCOMPARE(on.store.drafts(key).title->text, last);
        } else {
            QCOMPARE(on.store.drafts(key).description, lastCameBack ? std::optional(last) : std::nullopt);
            if (lastCameBack) {
                QCOMPARE(description->face(), DescriptionSection::Face::editor);
                QCOMPARE(description->editor()->toPlainText(), last);
            } else {
                QVERIFY(description->face() != DescriptionSection::Face::editor);
                // Holds for an accepted text and for one still in flight, so the store already
                // carries the new description before the site has answered.
                QCOMPARE(on.store.issue(key)->description->plainText().trimmed(), last);
            }
        }

        // Into the field and out of it with nothing typed: nothing older goes, and nothing at all unless the
        // last text came back.
        QWidget *field = kind == u"title"_qs ? static_cast<QWidget *>(title) : description->editor();
        // The description's editor is hidden unless the refused text reopened it, and a hidden
        // field can't take the focus.
        if (field->isVisible()) {
            field->setFocus(Qt::MouseFocusReason);
            QTRY_VERIFY(field->hasFocus());
            // Tab is a real departure from the field, unlike the popup and window-change reasons
            // used in the other tests, so it ends a title edit.
            view->composer()->editor()->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(!field->hasFocus());
        }
        QTest::qWait(50);
        // The first two entries are the refused text and the later one, already checked. Anything
        // beyond them was sent by entering and leaving the field.
        const QStringList afterwards = sent().mid(2);
        QVERIFY2(!afterwards.contains(refused), qPrintable(afterwards.join(u" | "_qs)));
        // A title that came back may be sent again on leaving the field, so that row is held only
        // to the rule that the refused text is not among the writes.
        if (!lastCameBack || kind == u"description"_qs)
            QCOMPARE(afterwards, QStringList());

        // Answers whatever is still held, one at a time, since an answer can release another
        // write. The store could not become idle otherwise.
        while (!backend.held(u"update"_qs).isEmpty())
            backend.answer(backend.held(u"update"_qs).first());
        QVERIFY(StoreHarness::waitUntilIdle(on.store));
    }

    // Drafts are the session's: another site never sees them, and an issue the tracker no longer has drops
    // its own.
    void draftsAreKeptPerSiteAndDroppedWithTheirIssue()
    {
        StoreHarness harness;
        StoreInSession store{harness};
        store.setIssues(family());
        store.keepCommentDraft(u"WEB-1"_qs, DetailDrafts::Comment{u"Bonjour"_qs, false, {lea}});
        store.keepDescriptionDraft(u"WEB-2"_qs, typedDescription);
        QCOMPARE(store.drafts(u"WEB-1"_qs).comment->text, u"Bonjour"_qs);
        // Emptied drafts leave nothing behind.
        store.keepCommentDraft(u"WEB-3"_qs, DetailDrafts::Comment{u"x"_qs, true, {}});
        // Passing no value clears the comment draft. It was the only part kept for WEB-3, so the
        // whole set of drafts counts as empty again.
        store.keepCommentDraft(u"WEB-3"_qs, std::nullopt);
        QVERIFY(store.drafts(u"WEB-3"_qs).isEmpty());

        harness.backend->willFail("issue", JiraError::http(404, u"Le ticket n'existe pas."_qs));
        // The 404 queued above makes this load find the issue gone, and its comment draft goes
        // with it. The draft on WEB-2 has to survive its own failed load.
        QCoro::waitFor(store.loadDetails(u"WEB-1"_qs));
        QVERIFY(store.drafts(u"WEB-1"_qs).isEmpty());
        // Any other failure keeps them: the issue is still there.
        harness.backend->willFail("issue", JiraError::http(503, QString()));
        QCoro::waitFor(store.loadDetails(u"WEB-2"_qs));
        QCOMPARE(store.drafts(u"WEB-2"_qs).description, std::optional(typedDescription));

        // Outside a ready session nothing is kept.
        store.resetData();
        // Two separate rules are tested from here: resetting the data drops the drafts already
        // held, and a signed-out store ignores a new one.
        QVERIFY(store.drafts(u"WEB-2"_qs).isEmpty());
        store.setPhase(AppStore::Phase::signedOut);
        store.keepDescriptionDraft(u"WEB-2"_qs, typedDescription);
        QVERIFY(store.drafts(u"WEB-2"_qs).isEmpty());
        QVERIFY(StoreHarness::waitUntilIdle(store));
    }
};

// Supplies main() with the application object that widgets need. The include after it brings in
// the moc output, which must follow the class because a Q_OBJECT class defined in a source file
// would not link without it.
QTEST_MAIN(DetailDraftsTest)
#include "tst_detaildrafts.moc"
