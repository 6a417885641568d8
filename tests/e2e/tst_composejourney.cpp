/*
 * Signs in to a fake tracker and writes to it, then checks both ends of each write: the request
 * the tracker recorded and what the store and the views show. initTestCase signs in once, and the
 * two journeys share that session and that tracker, so the second starts from the state the first
 * left. Each journey clears the recorded requests before it writes, which lets it count its own
 * POSTs. Input takes effect asynchronously, so the QTRY macros wait for an effect before the input
 * that depends on it is sent.
 */
#include "app/MainWindow.h"
#include "store/AppStore.h"
#include "support/AppUnderTest.h"
#include "support/FakeTracker.h"
#include "support/JourneySteps.h"
#include "support/RealInput.h"
#include "support/StoreHarness.h"
#include "views/create/CreateIssueView.h"
#include "views/detail/ActivitySection.h"
#include "views/detail/CommentBubble.h"
#include "views/detail/CommentComposer.h"
#include "views/detail/IssueDetailView.h"
#include "views/detail/VisibilityTag.h"
#include "views/issues/IssueListModel.h"
#include "views/shell/RootView.h"
#include "views/shell/ToastView.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

using namespace JourneySteps;

// Writing to a service desk on 127.0.0.1: an internal note on one of its requests, then two issues created in
// a row from one creation sheet. Every step is a key or a click the X server makes.
class ComposeJourneyTest : public QObject
{
    Q_OBJECT

    RealInput m_input;
    // Declared before m_app, so it is destroyed after it: the app never outlives the tracker it
    // talks to.
    FakeTracker m_tracker;
    std::unique_ptr<AppUnderTest> m_app;

    // Both accessors dereference m_app, so they may be called only once initTestCase has created
    // it.
    AppStore &store() { return m_app->store(); }
    RootView *root() { return m_app->rootView(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareTrackerJourney(m_input, m_tracker));
        // Set before the app starts and signs in, so the first load of the projects already reads
        // P0 as a service desk.
        m_tracker.state().projects[0].insert(u"projectTypeKey", u"service_desk"_qs);
        m_app = std::make_unique<AppUnderTest>();
        QVERIFY(m_app->start());
        QVERIFY(typeSignIn(m_input, root(), m_tracker.site().toString(QUrl::FullyEncoded), u"anne@acme.fr"_qs,
                           u"jeton-secret"_qs));
        // Signing in takes several exchanges, hence ten seconds rather than the macro's default
        // five.
        QTRY_COMPARE_WITH_TIMEOUT(store().phase(), AppStore::Phase::ready, 10'000);
        QTRY_VERIFY(issueRows(root()) && issueRows(root())->rowOf(u"P0-1"_qs) >= 0);
        // The composer's note mode depends on this flag, so the journeys wait for the project
        // itself and not only for its issues.
        QTRY_VERIFY(store().project(u"P0"_qs) && store().project(u"P0"_qs)->isServiceDesk);
        QVERIFY(StoreHarness::waitUntilIdle(store()));
    }

    void anInternalNoteOnARequest()
    {
        const QString key = u"P0-1"_qs;
        QVERIFY(clickRow(m_input, root(), key));
        QTRY_COMPARE(store().inspectorKey(), std::optional(key));
        QTRY_VERIFY(shownDetail(root(), key));
        QTRY_COMPARE(shownDetail(root(), key)->body(), IssueDetailView::Body::content);
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        CommentComposer *composer = shownDetail(root(), key)->composer();
        // On a service desk the composer starts on a note, which the customer never sees.
        QTRY_VERIFY(composer->internalMode());

        // From here on the tracker's record holds what the comment causes, without the requests of
        // signing in and loading.
        m_tracker.clearRequests();
        m_input.click(composer->editor());
        QTRY_VERIFY(composer->editor()->hasFocus());
        m_input.type(u"Client rappelé, en attente de son retour"_qs);
        QTRY_COMPARE(composer->text(), u"Client rappelé, en attente de son retour"_qs);
        m_input.press(Qt::CTRL | Qt::Key_Return);
        // The emptied field shows that the composer let the text go; the toast and the recorded
        // request below show what became of it.
        QTRY_VERIFY(composer->text().isEmpty());
        QTRY_VERIFY(lastToast(root()));
        QCOMPARE(lastToast(root())->toast().message, u"Note interne ajoutée"_qs);
        QVERIFY(!lastToast(root())->toast().isError);
        QVERIFY(StoreHarness::waitUntilIdle(store()));

        // The request carries the service desk's property that keeps the comment inside the team.
        const QList<RecordedRequest> sent = received(m_tracker, "POST", u"rest/api/3/issue/P0-1/comment"_qs);
        // Exactly one: a shortcut handled twice would post the note twice and fail here.
        QCOMPARE(sent.size(), qsizetype(1));
        const QJsonObject body = sent.constFirst().jsonBody();
        // The whole array is compared, so an extra property fails as much as a missing one.
        QCOMPARE(body.value(u"properties").toArray(),
                 (QJsonArray{QJsonObject{{u"key"_qs, u"sd.public.comment"_qs},
                                         {u"value"_qs, QJsonObject{{u"internal"_qs, true}}}}}));
        // The body is a JSON document tree, so its serialized bytes are searched, up to the letter
        // before the accent to stay within ASCII.
        QVERIFY(QJsonDocument(body.value(u"body").toObject()).toJson().contains("Client rappel"));
        QCOMPARE(m_tracker.state().comments.value(key).size(), qsizetype(1));

        // Shown as a note.
        QTRY_COMPARE(shownDetail(root(), key)->activity()->bubbles().size(), qsizetype(1));
        // Read only after the wait above has seen one bubble, since constFirst needs a list that
        // is not empty.
        CommentBubble *bubble = shownDetail(root(), key)->activity()->bubbles().constFirst();
        QVERIFY(bubble->comment().isInternal);
        QVERIFY(bubble->isNote());
        QTRY_VERIFY(bubble->tag()->isVisible());
        QCOMPARE(bubble->tag()->look()->text, u"Note interne"_qs);
    }

    void twoIssuesInARowFromOneSheet()
    {
        QVERIFY(clickRow(m_input, root(), u"P0-2"_qs));
        // The focused issue belongs to P0, the project the sheet is expected to start with below.
        QTRY_COMPARE(store().focusedKey(), std::optional(u"P0-2"_qs));
        m_tracker.clearRequests();
        m_input.press(Qt::CTRL | Qt::Key_N);
        QTRY_VERIFY(root()->creationSheet() && root()->creationSheet()->isVisible());
        auto *sheet = qobject_cast<CreateIssueView *>(root()->creationSheet());
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->titleField()->hasFocus());
        QCOMPARE(sheet->form().projectKey, u"P0"_qs);

        // With this switch on, the sheet stays open after a creation. Clicking it takes the focus
        // away from the title, so the title is clicked again before typing.
        m_input.click(sheet->createMoreSwitch());
        QTRY_VERIFY(sheet->createMoreSwitch()->isChecked());
        m_input.click(sheet->titleField());
        QTRY_VERIFY(sheet->titleField()->hasFocus());
        const QStringList titles{u"Relancer le fournisseur"_qs, u"Mettre à jour la FAQ"_qs};
        for (const QString &title : titles) {
            // Counted before the shortcut because the record covers both turns: the first waits
            // for 0 + 1 requests, the second for 1 + 1.
            const qsizetype created = received(m_tracker, "POST", u"rest/api/3/issue"_qs).size();
            m_input.type(title);
            QTRY_COMPARE(sheet->titleField()->toPlainText(), title);
            m_input.press(Qt::CTRL | Qt::Key_Return);
            // Created, the sheet stays for the next one with an empty title that has the keys.
            QTRY_COMPARE(received(m_tracker, "POST", u"rest/api/3/issue"_qs).size(), created + 1);
            // The tracker records the request before the sheet has its answer, so the end of the
            // submission is awaited separately.
            QTRY_VERIFY(!sheet->isSubmitting());
            QTRY_VERIFY(sheet->titleField()->toPlainText().isEmpty());
            QVERIFY(sheet->isVisible());
            QTRY_VERIFY(sheet->titleField()->hasFocus());
        }
        QVERIFY(StoreHarness::waitUntilIdle(store()));

        const QList<RecordedRequest> sent = received(m_tracker, "POST", u"rest/api/3/issue"_qs);
        QCOMPARE(sent.size(), qsizetype(2));
        // The titles were sent in list order, so request n must carry title n.
        for (qsizetype n = 0; n < 2; ++n) {
            const QJsonObject fields = sent.at(n).jsonBody().value(u"fields").toObject();
            QCOMPARE(fields.value(u"summary").toString(), titles.at(n));
            QCOMPARE(fields.value(u"project").toObject().value(u"key").toString(), u"P0"_qs);
        }
        // The site numbered them after its three issues; the store holds both under those keys.
        QCOMPARE(m_tracker.state().issues.size(), qsizetype(5));
        // The three seeded issues sit at 0 to 2, so the created ones are at 3 + 0 and 3 + 1. Their
        // keys come from the tracker's state and are not assumed here.
        for (qsizetype n = 0; n < 2; ++n) {
            const QString key = m_tracker.state().issues.at(3 + n).value(u"key").toString();
            // Awaited first, because the next line dereferences the issue; a failure prints the
            // key.
            QTRY_VERIFY2(store().issue(key), qPrintable(key));
            QCOMPARE(store().issue(key)->summary, titles.at(n));
        }
        m_input.press(Qt::Key_Escape);
        QTRY_VERIFY(!root()->creationSheet() || !root()->creationSheet()->isVisible());
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it, as the next
// line does.
QTEST_MAIN(ComposeJourneyTest)
#include "tst_composejourney.moc"
