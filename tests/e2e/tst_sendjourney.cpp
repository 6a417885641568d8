#include "app/IssueWindowFrame.h"
#include "app/MainWindow.h"
#include "store/AppStore.h"
#include "support/AppUnderTest.h"
#include "support/FakeTracker.h"
#include "support/JourneySteps.h"
#include "support/RealInput.h"
#include "support/StoreHarness.h"
#include "views/detail/CommentComposer.h"
#include "views/detail/IssueDetailView.h"
#include "views/detail/TitleEditor.h"
#include "views/shell/RootView.h"
#include "views/shell/ToastView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <chrono>
#include <memory>

using namespace JourneySteps;

namespace {

const QString key = u"P0-1"_qs;
const QString commentPath = u"rest/api/3/issue/P0-1/comment"_qs;
const QString issuePath = u"rest/api/3/issue/P0-1"_qs;

// Long enough for the user to close a window, move to another issue or press the other view's send button
// before the site answers.
constexpr std::chrono::milliseconds latency(900);

} // namespace

// One issue open in the inspector and in its own window, on a site that takes its time to answer: what the
// user typed is sent once, whatever becomes of the view that sent it, and a title is committed only by the
// view it was typed in. Every step is a key or a click the X server makes.
class SendJourneyTest : public QObject
{
    Q_OBJECT

    RealInput m_input;
    FakeTracker m_tracker;
    std::unique_ptr<AppUnderTest> m_app;

    AppStore &store() { return m_app->store(); }
    RootView *root() { return m_app->rootView(); }
    IssueDetailView *inspector() { return shownDetail(root(), key); }
    IssueWindowFrame *window() { return m_app->windows().issueWindow(key); }
    IssueDetailView *windowDetail()
    {
        IssueWindowFrame *frame = window();
        return frame ? frame->findChild<IssueDetailView *>() : nullptr;
    }

    // Brings the window above the other, as clicking its title would, and gives it the keyboard.
    bool activate(QWidget *window)
    {
        window->raise();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }

    // The issue in the inspector and, when asked, in its own window, which then has the keyboard.
    bool showIssue(bool inItsWindow)
    {
        if (!activate(m_app->mainWindow()) || !clickRow(m_input, root(), key))
            return false;
        if (!QTest::qWaitFor(
                [this] { return inspector() && inspector()->body() == IssueDetailView::Body::content; }))
            return false;
        if (!inItsWindow)
            return true;
        m_input.press(Qt::CTRL | Qt::Key_Return);
        return QTest::qWaitFor([this] {
                   return windowDetail() && windowDetail()->body() == IssueDetailView::Body::content;
               }) &&
               activate(window()) && StoreHarness::waitUntilIdle(store());
    }

    qsizetype commentsPosted() { return received(m_tracker, "POST", commentPath).size(); }

    QStringList summariesSent()
    {
        QStringList summaries;
        for (const RecordedRequest &request : received(m_tracker, "PUT", issuePath)) {
            const QJsonObject fields = request.jsonBody().value(u"fields").toObject();
            if (fields.contains(u"summary"))
                summaries.append(fields.value(u"summary").toString());
        }
        return summaries;
    }

    void typeInto(QWidget *field, const QString &text)
    {
        m_input.click(field);
        QTRY_VERIFY(field->hasFocus());
        m_input.type(text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareTrackerJourney(m_input, m_tracker));
        m_app = std::make_unique<AppUnderTest>();
        QVERIFY(m_app->start());
        QVERIFY(typeSignIn(m_input, root(), m_tracker.site().toString(QUrl::FullyEncoded), u"anne@acme.fr"_qs,
                           u"jeton-secret"_qs));
        QTRY_COMPARE_WITH_TIMEOUT(store().phase(), AppStore::Phase::ready, 10'000);
        QTRY_VERIFY(issueRows(root()) && rowCentre(root(), key) != QPoint());
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        m_tracker.setLatency(latency);
    }

    void cleanup()
    {
        if (window()) {
            window()->close();
            QTRY_VERIFY(!window());
        }
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        store().keepCommentDraft(key, std::nullopt);
        store().keepTitleDraft(key, std::nullopt);
        m_tracker.clearRequests();
    }

    void aCommentIsPostedOncePerSend_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("sent from the window, which closes at once") << u"window closes"_qs << true;
        QTest::newRow("sent from the inspector, then another issue at once") << u"another issue"_qs << true;
        QTest::newRow("sent from both views at once") << u"both views"_qs << true;
        QTest::newRow("refused by the site") << u"both views"_qs << false;
    }

    void aCommentIsPostedOncePerSend()
    {
        QFETCH(QString, way);
        QFETCH(bool, accepted);
        const bool fromTheWindow = way != u"another issue"_qs;
        QVERIFY(showIssue(fromTheWindow));
        const QString text = fromTheWindow ? u"EEE-parallele"_qs : u"DDD-inspecteur"_qs;
        CommentComposer *sender = fromTheWindow ? windowDetail()->composer() : inspector()->composer();
        typeInto(sender->editor(), text);
        // One draft: the other view shows it as it is typed.
        QTRY_COMPARE(inspector()->composer()->text(), text);
        if (!accepted) {
            ScriptedReply refusal = ScriptedReply::json(
                400, QJsonObject{{u"errorMessages"_qs, QJsonArray{u"Commentaire refusé"_qs}}});
            refusal.delay = latency;
            m_tracker.enqueue("POST", commentPath, refusal);
        }

        m_input.press(Qt::CTRL | Qt::Key_Return);
        if (way == u"window closes"_qs) {
            m_input.press(Qt::CTRL | Qt::Key_W);
            QTRY_VERIFY(!window());
        } else if (way == u"another issue"_qs) {
            QVERIFY(clickRow(m_input, root(), u"P0-2"_qs));
            QTRY_COMPARE(store().inspectorKey(), std::optional(u"P0-2"_qs));
        } else {
            // The other view shows the send under way and takes no second one.
            CommentComposer *other = inspector()->composer();
            QTRY_VERIFY(other->isSending());
            QVERIFY(!other->sendButton()->isEnabled());
            QVERIFY(activate(m_app->mainWindow()));
            m_input.click(other->sendButton());
            m_input.click(other->editor());
            QTRY_VERIFY(other->editor()->hasFocus());
            m_input.press(Qt::CTRL | Qt::Key_Return);
        }
        QTRY_COMPARE(commentsPosted(), qsizetype(1));
        QTRY_VERIFY_WITH_TIMEOUT(!store().isSendingComment(key), 5000);
        QVERIFY(StoreHarness::waitUntilIdle(store()));

        // Back on the issue in the inspector, after j and k too.
        if (!inspector())
            QVERIFY(clickRow(m_input, root(), key));
        QTRY_VERIFY(inspector());
        QVERIFY(activate(m_app->mainWindow()));
        QVERIFY(clickRow(m_input, root(), key));
        m_input.press(Qt::Key_J);
        QTRY_VERIFY(store().inspectorKey() != std::optional(key));
        m_input.press(Qt::Key_K);
        QTRY_COMPARE(store().inspectorKey(), std::optional(key));
        QTRY_VERIFY(inspector());
        const QString left = accepted ? QString() : text;
        QCOMPARE(inspector()->composer()->text(), left);
        QCOMPARE(inspector()->composer()->sendButton()->isEnabled(), !accepted);
        if (windowDetail())
            QCOMPARE(windowDetail()->composer()->text(), left);
        QCOMPARE(store().drafts(key).comment.has_value(), !accepted);
        if (!accepted) {
            QVERIFY(lastToast(root()));
            QVERIFY(lastToast(root())->toast().isError);
        }
        QCOMPARE(commentsPosted(), qsizetype(1));
        QCOMPARE(m_tracker.state().comments.value(key).size(), accepted ? qsizetype(1) : qsizetype(0));
        m_tracker.state().comments.remove(key);
    }

    // A title typed in the issue's window is that window's edit: only its Return or its closing commit it,
    // Escape abandons it, and the inspector that merely shows it commits nothing when it closes.
    // The comment field's paperclip, in the inspector and in the issue's window, asks with the toolkit's own
    // files dialog (no desktop offers one here), as « Joindre » does: the path typed and Return send the file
    // once, its link line is added to the comment, and the comment goes with it.
    void thePaperclipAttachesTheChosenFileToTheComment_data()
    {
        QTest::addColumn<bool>("inItsWindow");
        QTest::newRow("in the inspector") << false;
        QTest::newRow("in the issue's window") << true;
    }
    void thePaperclipAttachesTheChosenFileToTheComment()
    {
        QFETCH(bool, inItsWindow);
        QTemporaryDir folder;
        const QString name = inItsWindow ? u"fenetre.txt"_qs : u"inspecteur.txt"_qs;
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("contenu joint") > 0);
        file.close();
        QVERIFY(showIssue(inItsWindow));
        CommentComposer *composer = (inItsWindow ? windowDetail() : inspector())->composer();
        typeInto(composer->editor(), u"Voici le fichier"_qs);
        QTRY_COMPARE(composer->text(), u"Voici le fichier"_qs);
        const QString uploadPath = u"rest/api/3/issue/P0-1/attachments"_qs;
        const qsizetype uploads = received(m_tracker, "POST", uploadPath).size();

        m_input.click(composer->attachButton());
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())));
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog);
        m_input.type(file.fileName());
        m_input.press(Qt::Key_Return);

        QTRY_COMPARE_WITH_TIMEOUT(received(m_tracker, "POST", uploadPath).size(), uploads + 1, 10'000);
        QTRY_VERIFY_WITH_TIMEOUT(composer->text().contains(u"\n📎 ["_qs + name + u"]("_qs), 10'000);
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QCOMPARE(received(m_tracker, "POST", uploadPath).size(), uploads + 1);
        QJsonArray attachments;
        for (const QJsonObject &issue : m_tracker.state().issues) {
            if (issue.value(u"key").toString() == key)
                attachments = issue.value(u"fields").toObject().value(u"attachment").toArray();
        }
        QVERIFY(!attachments.isEmpty());
        QCOMPARE(attachments.last().toObject().value(u"filename").toString(), name);
        const QString address = attachments.last().toObject().value(u"content").toString();
        QCOMPARE(composer->text(), u"Voici le fichier\n📎 ["_qs + name + u"]("_qs + address + u')');

        QVERIFY(activate(composer->window()));
        m_input.click(composer->sendButton());
        QTRY_COMPARE(commentsPosted(), qsizetype(1));
        QTRY_VERIFY_WITH_TIMEOUT(!store().isSendingComment(key), 5000);
        const QByteArray sent = received(m_tracker, "POST", commentPath).constFirst().body;
        QVERIFY2(sent.contains("Voici le fichier"), sent.constData());
        QVERIFY2(sent.contains(address.toUtf8()), sent.constData());
        QVERIFY2(sent.contains(name.toUtf8()), sent.constData());
        QCOMPARE(received(m_tracker, "POST", uploadPath).size(), uploads + 1);
    }

    void aTitleIsCommittedOnlyWhereItWasTyped_data()
    {
        QTest::addColumn<bool>("typedInTheWindow");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("committed");
        QTest::newRow("window, then the inspector closes") << true << u"inspector closes"_qs << false;
        QTest::newRow("window, then it closes") << true << u"window closes"_qs << true;
        QTest::newRow("window, then Return") << true << u"Return"_qs << true;
        QTest::newRow("window, then Escape") << true << u"Escape"_qs << false;
        QTest::newRow("inspector, then Escape and another issue") << false << u"Escape"_qs << false;
    }

    void aTitleIsCommittedOnlyWhereItWasTyped()
    {
        QFETCH(bool, typedInTheWindow);
        QFETCH(QString, ending);
        QFETCH(bool, committed);
        QVERIFY(showIssue(typedInTheWindow));
        const QString summary = store().issue(key)->summary;
        const QString typed = summary + u" TITREWIN"_qs;
        TitleEditor *title = typedInTheWindow ? windowDetail()->titleEditor() : inspector()->titleEditor();
        m_input.click(title);
        QTRY_VERIFY(title->hasFocus());
        m_input.press(Qt::CTRL | Qt::Key_End);
        m_input.type(u" TITREWIN"_qs);
        QTRY_COMPARE(title->toPlainText(), typed);
        QTRY_COMPARE(inspector()->titleEditor()->toPlainText(), typed);

        if (ending == u"inspector closes"_qs) {
            QVERIFY(activate(m_app->mainWindow()));
            QVERIFY(clickRow(m_input, root(), key));
            m_input.press(Qt::Key_Escape);
            QTRY_VERIFY(!store().inspectorKey());
        } else if (ending == u"window closes"_qs) {
            m_input.press(Qt::CTRL | Qt::Key_W);
            QTRY_VERIFY(!window());
        } else if (ending == u"Return"_qs) {
            m_input.press(Qt::Key_Return);
        } else {
            m_input.press(Qt::Key_Escape);
            // The edit is abandoned where it was typed and in every view of it; the window stays.
            QTRY_COMPARE(title->toPlainText(), summary);
            QVERIFY(!title->hasFocus());
            QCOMPARE(inspector()->titleEditor()->toPlainText(), summary);
            QVERIFY(!store().drafts(key).title);
            if (!typedInTheWindow) {
                QVERIFY(clickRow(m_input, root(), u"P0-2"_qs));
                QTRY_COMPARE(store().inspectorKey(), std::optional(u"P0-2"_qs));
            }
        }
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QCOMPARE(summariesSent(), committed ? QStringList{typed} : QStringList{});
        if (!committed && ending == u"inspector closes"_qs) {
            // Still the window's edit, which its own closing commits.
            QCOMPARE(windowDetail()->titleEditor()->toPlainText(), typed);
            QVERIFY(activate(window()));
            m_input.press(Qt::CTRL | Qt::Key_W);
            QTRY_VERIFY(!window());
            QTRY_COMPARE(summariesSent(), QStringList{typed});
        } else if (window()) {
            // Closing the window afterwards sends nothing more.
            QVERIFY(activate(window()));
            m_input.press(Qt::CTRL | Qt::Key_W);
            QTRY_VERIFY(!window());
            QVERIFY(StoreHarness::waitUntilIdle(store()));
            QCOMPARE(summariesSent(), committed ? QStringList{typed} : QStringList{});
        }
        QVERIFY(StoreHarness::waitUntilIdle(store()));
    }
};

QTEST_MAIN(SendJourneyTest)
#include "tst_sendjourney.moc"
