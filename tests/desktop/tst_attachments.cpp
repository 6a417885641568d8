/*
 * Each test drives the attachments section through clicks, keys or a tile's own request, then
 * polls until the store, the grid or the recording harness shows the result. Before each test,
 * init() builds the chain of workspace, harness, store and view, and waits until it is idle;
 * cleanup() takes it down from the view backwards, so tests share no attachments. Waiting checks
 * (QTRY_*) cover work that ends on the event loop, while plain checks state what must already hold
 * at that moment. Where nothing should happen, a test first waits long enough for a late effect to
 * show.
 */
#include "platform/Pasteboard.h"
#include "store/AppStore.h"
#include "support/DemoWorkspace.h"
#include "support/RealInput.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "views/components/GlassToolButton.h"
#include "views/detail/AttachmentPreviewer.h"
#include "views/detail/AttachmentTile.h"
#include "views/detail/AttachmentsSection.h"
#include "views/detail/IssueDetailView.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

namespace {

// The one issue every test works on: the view is opened on it and attachments() reads it from the
// store.
const QString supportKey = u"SUP-41"_qs;

// Keeps the order of the list, so comparing two results checks the position of each file as well
// as its presence.
QStringList namesOf(const QList<Attachment> &attachments)
{
    QStringList names;
    for (const Attachment &attachment : attachments)
        names.append(attachment.filename);
    return names;
}

// A double click as the desktop delivers it: press, release, the double click in place of the second press,
// release.
void doubleClickOn(QWidget *widget, QPoint pos)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
    // The event needs both positions: pos within the widget and the same point on the screen. It
    // can live on the stack because sendEvent delivers it before returning.
    QMouseEvent twice(QEvent::MouseButtonDblClick, pos, widget->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &twice);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

// The window-modal question on screen, once it is there.
QMessageBox *shownQuestion()
{
    // Null both when no modal widget is up and when the one on screen is not a message box, so
    // callers poll it to wait for the question to come or to go.
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

} // namespace

// The attachments of an issue detail in a real window on the demo workspace: files attached through the
// chooser and from the real clipboard, deletion asked for and refused, clicks on a tile.
class AttachmentsTest : public QObject
{
    Q_OBJECT

    QDateTime m_start = QDateTime(QDate(2025, 3, 20), QTime(9, 30), QTimeZone("Europe/Paris"));
    // Declared in the order they are built. The store's environment comes from the harness and its
    // demo backend from the workspace, and the view holds on to the store, so each must outlive
    // the ones below it.
    std::unique_ptr<DemoWorkspace> m_workspace;
    std::unique_ptr<StoreHarness> m_harness;
    std::unique_ptr<AppStore> m_store;
    RecordingOpener m_opener;
    std::unique_ptr<IssueDetailView> m_detail;

    AttachmentsSection *section() const { return m_detail->attachmentsSection(); }
    // Returns a list by value, so a snapshot taken before an action stays as it was while the
    // store changes. The issue must already be loaded, which init() waits for.
    QList<Attachment> attachments() const { return m_store->issue(supportKey)->attachments; }

private Q_SLOTS:
    // Runs once before the first init(), so every store and view is created with French as the
    // default locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void init()
    {
        m_workspace = std::make_unique<DemoWorkspace>(m_start);
        m_harness = std::make_unique<StoreHarness>();
        StoreEnvironment environment = m_harness->environment();
        // The lambda reads m_workspace when it is called, not when it is assigned, so the
        // workspace has to exist for as long as the store may ask for a backend.
        environment.makeDemoBackend = [this]() -> std::shared_ptr<IssueService> {
            return m_workspace->shared();
        };
        // Pasting reads the session's real clipboard.
        environment.pastedFiles = Pasteboard::fileUrls;
        environment.pastedImage = Pasteboard::image;
        m_store = std::make_unique<AppStore>(environment);
        // waitFor runs the event loop until the coroutine ends, so bootstrapping is complete
        // before the demo is started.
        QCoro::waitFor(m_store->bootstrap());
        QCoro::waitFor(m_store->startDemo());
        QVERIFY(StoreHarness::waitUntilIdle(*m_store));
        m_detail = std::make_unique<IssueDetailView>(*m_store, m_opener, supportKey, true);
        m_detail->resize(760, 820);
        static_cast<QWidget *>(m_detail.get())->show();
        m_detail->activateWindow();
        // Focus and key presses depend on the window being active; the files dialog test later
        // expects this same window to become active again.
        QVERIFY(QTest::qWaitForWindowActive(m_detail.get()));
        // The null check comes first because the issue may not be in the store yet, and the
        // condition is evaluated again on each poll.
        QTRY_VERIFY(m_store->issue(supportKey) && m_store->issue(supportKey)->hasDetails);
        QVERIFY(StoreHarness::waitUntilIdle(*m_store));
        QTRY_VERIFY(section() && section()->isVisible());
        // Common starting point: the grid shows exactly the store's list, in the same order,
        // before a test changes anything.
        QCOMPARE(section()->grid()->attachments(), attachments());
    }

    void cleanup()
    {
        // Reverse order of construction: the view goes while its store is alive, and the store
        // while the harness and workspace behind it still exist.
        m_detail.reset();
        m_store.reset();
        m_harness.reset();
        m_workspace.reset();
    }

    void attachesTwoChosenFiles()
    {
        QTemporaryDir folder;
        QList<QUrl> chosen;
        // Each QFile is closed as it leaves the loop body, so its contents are on disk before the
        // click. The second name has a space and an accent, which must survive the trip through a
        // URL.
        for (const QString &name : {u"devis.txt"_qs, u"notes réunion.md"_qs}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("contenu");
            chosen.append(QUrl::fromLocalFile(file.fileName()));
        }
        // Replaces the dialog with a coroutine that answers at once with the prepared list. The
        // folder must stay in scope until the files are attached, since it deletes them when
        // destroyed.
        section()->setFileChooser([chosen]() -> QCoro::Task<QList<QUrl>> { co_return chosen; });
        const QStringList before = namesOf(attachments());
        QTest::mouseClick(section()->attachButton(), Qt::LeftButton, {}, QPoint(14, 10));
        // New files go to the end, in the order chosen. With three attachments before, the list
        // must have five names and the label must read "5".
        const QStringList expected = before + QStringList{u"devis.txt"_qs, u"notes réunion.md"_qs};
        QTRY_COMPARE(namesOf(attachments()), expected);
        QCOMPARE(section()->countLabel()->text(), QString::number(before.size() + 2));
        // The tile is polled for because it may appear after the store has the attachment; once it
        // is there, no upload may still be counted.
        QTRY_VERIFY(section()->grid()->tile(attachments().last().id));
        QCOMPARE(section()->grid()->uploadingCount(), 0);
    }

    // The desktop's own files dialog, as the user meets it (a window manager runs beside this test in one of
    // its runs): Space on "Joindre" opens it, a file typed and accepted with Return is attached, Escape
    // attaches nothing, and either way the keyboard is back on "Joindre", from which Tab goes on to the
    // tiles.
    void theFilesDialogGivesTheKeyboardBackToJoindre_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("a file accepted") << true;
        QTest::newRow("cancelled") << false;
    }
    void theFilesDialogGivesTheKeyboardBackToJoindre()
    {
        QFETCH(bool, accept);
        RealInput input;
        QVERIFY(input.isAvailable());
        // Without a window manager, nothing gives the window back the keyboard when the dialog closes.
        if (!input.hasWindowManager())
            QSKIP("A window manager hands the focus back: desktop_attachments_windowmanager runs this.");
        QTemporaryDir folder;
        QFile file(folder.filePath(u"compte-rendu.txt"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("contenu");
        // Closed by hand because the object stays in scope until the end of the test, and buffered
        // contents might otherwise not be on disk when the dialog's choice is read.
        file.close();
        const qsizetype before = attachments().size();
        QAbstractButton *attach = section()->attachButton();
        // Space acts on whichever widget has the focus, so the button needs it before the key is
        // sent.
        attach->setFocus(Qt::TabFocusReason);
        QVERIFY(attach->hasFocus());

        input.press(Qt::Key_Space);
        QFileDialog *dialog = nullptr;
        // The assignment is repeated on each poll until the active modal widget is a files dialog,
        // which leaves the pointer set for the steps below.
        QTRY_VERIFY((dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())));
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Keys go to the focused widget, so typing waits until the focus is inside the dialog;
        // earlier keys could land in the window behind it.
        QTRY_VERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        if (accept) {
            // The full path is typed, so the folder the dialog happens to open in does not matter.
            input.type(file.fileName());
            input.press(Qt::Key_Return);
        } else {
            input.press(Qt::Key_Escape);
        }

        // Three stages in order: the dialog is gone, the detail window is active again, and within
        // it the focus is on the button.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTRY_VERIFY(QApplication::activeWindow() == m_detail.get());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(attach));
        if (accept) {
            QTRY_COMPARE(attachments().size(), before + 1);
            QCOMPARE(attachments().constLast().filename, u"compte-rendu.txt"_qs);
        }
        QVERIFY(StoreHarness::waitUntilIdle(*m_store));
        // Checked again once the store is idle, so a cancelled dialog that attached something
        // late, or a file attached twice, would fail here.
        QCOMPARE(attachments().size(), before + (accept ? 1 : 0));
        // The keyboard works there: Tab goes on to the first tile.
        input.press(Qt::Key_Tab);
        QTRY_VERIFY(qobject_cast<AttachmentTile *>(QApplication::focusWidget()));
    }

    void attachesAPicturePastedFromTheClipboard()
    {
        QImage picture(40, 30, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        QApplication::clipboard()->setImage(picture);
        // Waits until the picture can be read back through the same function the store was given
        // for pasting.
        QTRY_VERIFY(!Pasteboard::image().isNull());
        const qsizetype before = attachments().size();
        // Through the button's own menu.
        section()->attachButton()->showMenu();
        QMenu *menu = section()->attachMenu();
        QTRY_VERIFY(menu->isVisible());
        // The entry is taken by position, and the text check makes the test stop if the menu's
        // order changes.
        QAction *paste = menu->actions().at(1);
        QCOMPARE(paste->text(), u"Coller depuis le presse-papiers"_qs);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
        QTRY_COMPARE(attachments().size(), before + 1);
        // The clipboard held only pixels, without a file name, so the name and the type both come
        // from the paste itself.
        QVERIFY(attachments().last().filename.endsWith(u".png"_qs));
        QCOMPARE(attachments().last().mimeType, u"image/png"_qs);
    }

    void deletesOnlyWhenConfirmed()
    {
        const QList<Attachment> before = attachments();
        const Attachment doomed = before.last();
        AttachmentTile *tile = section()->grid()->tile(doomed.id);
        QVERIFY(tile);

        // Escape keeps it.
        tile->askToDelete();
        QMessageBox *question = nullptr;
        QTRY_VERIFY((question = shownQuestion()));
        QCOMPARE(question->text(), u"Supprimer « "_qs + doomed.filename + u" » ?"_qs);
        QCOMPARE(question->informativeText(),
                 u"La pièce jointe sera retirée du ticket pour tout le monde."_qs);
        QTest::keyClick(question, Qt::Key_Escape);
        QTRY_VERIFY(!shownQuestion());
        // Leaves time for a deletion wrongly started by Escape to reach the list before it is
        // compared.
        QTest::qWait(50);
        QCOMPARE(attachments(), before);
        // The very same tile object must still be in the grid, which also means the pointer can be
        // used again for the next questions.
        QCOMPARE(section()->grid()->tile(doomed.id), tile);

        // "Annuler" keeps it too; "Supprimer de Jira" removes it at once.
        for (const QString &choice : {u"Annuler"_qs, u"Supprimer de Jira"_qs}) {
            tile->askToDelete();
            QTRY_VERIFY((question = shownQuestion()));
            QPushButton *button = nullptr;
            // The button is found by its visible text. It starts as null in each round, so a
            // missing label fails the check instead of reusing the previous button.
            for (QAbstractButton *candidate : question->buttons()) {
                if (candidate->text() == choice)
                    button = qobject_cast<QPushButton *>(candidate);
            }
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_VERIFY(!shownQuestion());
        }
        // Only the last attachment goes and the others keep their order: from four, the first
        // three remain.
        QTRY_COMPARE(attachments(), before.first(before.size() - 1));
        QVERIFY(!section()->grid()->tile(doomed.id));
        QVERIFY(StoreHarness::waitUntilIdle(*m_store));
        // Compared again after pending work has finished, to show that the removal was not undone
        // by the backend's answer.
        QCOMPARE(attachments(), before.first(before.size() - 1));
    }

    void aSingleClickPreviewsAndADoubleClickOpens()
    {
        const Attachment log = attachments().last();
        QVERIFY(log.filename.endsWith(u".log"_qs));
        AttachmentTile *tile = section()->grid()->tile(log.id);
        QVERIFY(tile);
        AttachmentPreviewer *previewer = m_detail->previewer();

        // The tile's corners are cut round: clicks there neither open nor preview it.
        const QPoint corner(tile->width() - 2, tile->height() - 2);
        doubleClickOn(tile, corner);
        QTest::mouseClick(tile, Qt::LeftButton, {}, corner);
        // A preview starts only after the double click interval has passed, so checking sooner
        // would prove nothing. With an interval of 400 ms, this waits 500 ms.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
        QVERIFY(m_harness->opened.isEmpty());
        QVERIFY(!previewer->url());

        doubleClickOn(tile, QPoint(30, 30));
        QTRY_COMPARE(m_harness->opened.size(), 1);
        QCOMPARE(m_harness->opened.first().fileName(), log.filename);
        // The first press and release of a double click look like a single click; after the
        // interval, they must not have left a preview behind.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
        QVERIFY(!previewer->url());

        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, 30));
        // Not at once: a second click could still come.
        QVERIFY(!previewer->url());
        QTRY_VERIFY(previewer->url());
        QCOMPARE(previewer->url()->fileName(), log.filename);
        // Still the one opening from the double click, so the single click previewed the file
        // without opening it.
        QCOMPARE(m_harness->opened.size(), 1);
        previewer->closePreview();
    }
};

// Supplies main() with a QApplication and runs the slots. The moc output is included below because
// the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(AttachmentsTest)
#include "tst_attachments.moc"
