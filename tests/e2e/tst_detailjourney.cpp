/*
 * Drives the inspector of one demo issue through its edits and checks each one twice: in what the
 * store or the view shows, and in what the demo service holds. initTestCase opens the first
 * visible issue and keeps its key in m_key, which the later steps all work on. Between the two
 * checks a step waits until the store is idle, because the screen can change before the service
 * has the edit. The steps run in declaration order on one app, so each must leave the inspector
 * open on that issue for the next.
 */
#include "app/MainWindow.h"
#include "services/demo/DemoService.h"
#include "store/AppStore.h"
#include "support/AppUnderTest.h"
#include "support/JourneySteps.h"
#include "support/RealInput.h"
#include "support/StoreHarness.h"
#include "views/components/GlassToolButton.h"
#include "views/detail/ActivitySection.h"
#include "views/detail/AttachmentPreviewWindow.h"
#include "views/detail/AttachmentTile.h"
#include "views/detail/AttachmentsSection.h"
#include "views/detail/CommentComposer.h"
#include "views/detail/DescriptionSection.h"
#include "views/detail/IssueDetailView.h"
#include "views/detail/TitleEditor.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueListView.h"
#include "views/mentions/MentionSuggestions.h"
#include "views/shell/RootView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

// Reading and editing one issue in the inspector of the demo: rename, description, a comment with a mention,
// a file attached through the file dialog, previewed and deleted. Every step is the X server's input.
class DetailJourneyTest : public QObject
{
    Q_OBJECT

    RealInput m_input;
    std::unique_ptr<AppUnderTest> m_app;
    // Set once in initTestCase; the helpers below look up the issue and its view by this key.
    QString m_key;

    AppStore &store() { return m_app->store(); }
    RootView *root() { return m_app->rootView(); }
    // Looked up at each call and null while no view of the issue is shown, which is why
    // initTestCase waits for it before using it.
    IssueDetailView *detail() { return JourneySteps::shownDetail(root(), m_key); }
    // Asks the demo service and not the store, and blocks until the coroutine ends, so it gives
    // what was really saved.
    Issue demoIssue() { return QCoro::waitFor(m_app->demo()->issue(m_key)); }

private Q_SLOTS:
    void initTestCase()
    {
        // Null when the start failed; the check below then ends initTestCase, and QtTest runs none
        // of the steps.
        m_app = JourneySteps::startInRememberedDemo(m_input);
        QVERIFY(m_app);

        // The first issue, clicked: it opens in the inspector.
        m_key = store().flatVisibleKeys().constFirst();
        auto *list = root()->findChild<IssueListView *>();
        auto *rows = qobject_cast<IssueListModel *>(list->model());
        // The click needs viewport coordinates: the key gives the row, the row its index, the
        // index its rectangle, whose centre is clicked.
        m_input.click(list->viewport(), list->visualRect(rows->index(rows->rowOf(m_key))).center());
        QTRY_COMPARE(store().inspectorKey(), std::optional(m_key));
        QTRY_VERIFY(detail());
        // The view exists before its issue is loaded, and its sections are usable only once the
        // body is the content.
        QTRY_COMPARE(detail()->body(), IssueDetailView::Body::content);
        QVERIFY(StoreHarness::waitUntilIdle(store()));
    }

    void renameFromTheTitle()
    {
        TitleEditor *title = detail()->titleEditor();
        m_input.click(title);
        QTRY_VERIFY(title->hasFocus());
        // Selects the old title, so the typing replaces it instead of adding to it.
        m_input.press(Qt::CTRL | Qt::Key_A);
        m_input.type(u"Revoir la page d'accueil"_qs);
        m_input.press(Qt::Key_Return);
        QTRY_VERIFY(!title->hasFocus());
        // On failure the message shows the field's text beside the demo's summary, which tells an
        // input that went wrong from a save that did.
        QTRY_VERIFY2(store().issue(m_key)->summary == u"Revoir la page d'accueil"_qs,
                     qPrintable(title->toPlainText() + u" | demo: "_qs + demoIssue().summary));
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QCOMPARE(demoIssue().summary, u"Revoir la page d'accueil"_qs);
    }

    void editTheDescription()
    {
        DescriptionSection *description = detail()->description();
        // An issue without a description offers an invitation to write one, another an edit
        // button; which of them starts the editor depends on the demo's issue.
        QAbstractButton *start = description->face() == DescriptionSection::Face::invitation
                                     ? description->invitation()
                                     : description->editButton();
        // The pointer goes over the section first, and the click waits until the button is
        // visible.
        m_input.moveTo(description, QPoint(description->width() / 2, 10));
        QTRY_VERIFY(start->isVisible());
        m_input.click(start);
        QTRY_COMPARE(description->face(), DescriptionSection::Face::editor);
        QTextEdit *editor = description->editor();
        QTRY_VERIFY(editor->hasFocus());
        m_input.press(Qt::CTRL | Qt::Key_A);
        m_input.type(u"Les **liens** du pied de page.\n\n- un\n- deux"_qs);
        m_input.press(Qt::CTRL | Qt::Key_S);
        QTRY_COMPARE(description->face(), DescriptionSection::Face::rendered);
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        const std::optional<ADFNode> stored = demoIssue().description;
        QVERIFY(stored);
        // The typed text has "liens** du pied", so finding "liens du pied" proves that the
        // asterisks became formatting and were not stored as text.
        QCOMPARE(stored->plainText().contains(u"liens du pied de page"_qs), true);
    }

    void commentWithAMention()
    {
        CommentComposer *composer = detail()->composer();
        // The demo's issue may already have comments, so the result is checked against this count
        // plus one.
        const qsizetype before = QCoro::waitFor(m_app->demo()->comments(m_key)).size();
        m_input.click(composer->editor());
        QTRY_VERIFY(composer->editor()->hasFocus());
        m_input.type(u"Merci @"_qs);
        // The first letters of someone the demo knows, then Return takes the first suggestion.
        const QList<JiraUser> candidates = store().mentionCandidates(m_key, store().issue(m_key)->projectKey);
        QVERIFY(!candidates.isEmpty());
        // The name comes from the candidates and not from a constant, so the step holds whoever
        // the demo knows. Three letters are typed, or the whole name if it is shorter.
        const QString someone = candidates.constFirst().name;
        m_input.type(someone.left(3));
        QTRY_VERIFY(composer->suggestions()->isVisible());
        QTRY_VERIFY(!composer->suggestions()->users().isEmpty());
        // Read before Return closes the choice: the highlighted person need not be the candidate
        // whose letters were typed, as others can share them.
        const JiraUser mentioned =
            composer->suggestions()->users().at(composer->suggestions()->highlighted());
        m_input.press(Qt::Key_Return);
        QTRY_VERIFY(composer->text().contains(u'@' + mentioned.name));
        m_input.type(u" pour la relecture"_qs);
        // Return alone took the suggestion above; with Ctrl it sends the comment.
        m_input.press(Qt::CTRL | Qt::Key_Return);
        QTRY_VERIFY(composer->text().isEmpty());
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        const QList<Comment> comments = QCoro::waitFor(m_app->demo()->comments(m_key));
        QCOMPARE(comments.size(), before + 1);
        // The mention must be stored with the person's id: the name alone in the text would not
        // show that it is a real mention.
        QVERIFY(comments.constLast().body->toJsonText().contains(mentioned.id.toUtf8()));
        QTRY_COMPARE(detail()->activity()->bubbles().size(), qsizetype(comments.size()));
    }

    void attachPreviewAndDeleteAFile()
    {
        // Removed with its content when this step returns, whichever check ends it.
        QTemporaryDir folder;
        const QString path = folder.filePath(u"notes.txt"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Compte rendu\n");
        // Closing writes the buffered bytes to disk, so the app reads a complete file.
        file.close();
        AttachmentsSection *section = detail()->attachmentsSection();
        // Both the addition and the deletion are measured against this count, as the issue may
        // have files of its own.
        const qsizetype before = store().issue(m_key)->attachments.size();

        // "Joindre" opens the file dialog, where the path is typed.
        QVERIFY(m_input.scrollIntoView(section));
        m_input.click(section->attachButton());
        QFileDialog *dialog = nullptr;
        // The condition assigns as it tests, so each retry looks at the active modal widget again
        // until it is a file dialog.
        QTRY_VERIFY((dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())));
        // The dialog can be modal before it has the keyboard; keys typed earlier would go
        // elsewhere and cut the path short.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog);
        m_input.type(path);
        m_input.press(Qt::Key_Return);
        QTRY_COMPARE(store().issue(m_key)->attachments.size(), before + 1);
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QCOMPARE(demoIssue().attachments.size(), before + 1);

        // The tile of the file, as the section shows it now.
        const auto tileOfFile = [section]() -> AttachmentTile * {
            // Hidden tiles are skipped, since a search of the children also finds ones the section
            // no longer shows.
            for (AttachmentTile *candidate : section->findChildren<AttachmentTile *>())
                if (candidate->attachment().filename == u"notes.txt"_qs && candidate->isVisible())
                    return candidate;
            return nullptr;
        };
        // Awaited, because the store has the attachment before the section has to show its tile.
        QTRY_VERIFY(tileOfFile());
        AttachmentTile *tile = tileOfFile();

        // A click previews the file as text in a window of its own; Escape closes it.
        m_input.click(tile);
        AttachmentPreviewWindow *preview = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The preview is a top-level window and no child of the main one, so it is
                // searched among all of the application's windows at each retry.
                for (QWidget *window : QApplication::topLevelWidgets())
                    if (auto *candidate = qobject_cast<AttachmentPreviewWindow *>(window);
                        candidate && candidate->isVisible())
                        preview = candidate;
                return preview != nullptr;
            }(),
            10'000);
        QTRY_COMPARE(preview->kind(), AttachmentPreviewWindow::Kind::text);
        // The X server's focus, not only Qt's idea of the active window: Escape goes where the focus is.
        QTRY_COMPARE(QGuiApplication::focusWindow(), preview->windowHandle());
        // Closing may destroy the window; this pointer then turns null, where the plain one would
        // dangle. Destroyed or hidden both count as closed.
        const QPointer<AttachmentPreviewWindow> shown = preview;
        m_input.press(Qt::Key_Escape);
        QTRY_VERIFY(!shown || !shown->isVisible());
        // Escape closed the preview alone: the inspector still shows the issue.
        QCOMPARE(store().inspectorKey(), std::optional(m_key));
        // The preview had the focus, so the main window is made active again before more input
        // goes to it.
        m_app->mainWindow()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_app->mainWindow()));

        // Deleting asks first; "Supprimer de Jira" deletes.
        QVERIFY(detail() && detail()->attachmentsSection() == section);
        QTRY_VERIFY(tileOfFile());
        // Looked up again rather than kept from before the preview, as the section may have
        // rebuilt its tiles.
        tile = tileOfFile();
        // The click is passed as a function because chooseFromMenu has to open the menu itself
        // before it picks the entry.
        QVERIFY(m_input.chooseFromMenu([&] { m_input.click(tile, Qt::RightButton); }, {u"Supprimer…"_qs}));
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())));
        QAbstractButton *confirm = nullptr;
        // Found by its text, so the step does not depend on the order in which the box places its
        // buttons.
        for (QAbstractButton *button : box->buttons())
            if (button->text() == u"Supprimer de Jira"_qs)
                confirm = button;
        QVERIFY(confirm);
        m_input.click(confirm);
        // Back to the count from before the file was attached, first in the store, then in the
        // demo.
        QTRY_COMPARE(store().issue(m_key)->attachments.size(), before);
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QCOMPARE(demoIssue().attachments.size(), before);
    }
};

QTEST_MAIN(DetailJourneyTest)
#include "tst_detailjourney.moc"
