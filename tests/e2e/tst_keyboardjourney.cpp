/*
 * Drives one continuous session of the demo in which Qt Test runs the slots in the order they are
 * declared and later ones start from the window, focus and issue that earlier ones left. The setup
 * picks one issue key, the first journey opens that issue in the inspector, and the journeys
 * through its date, description, comments and files work on the detail shown there, so they cannot
 * run alone. Keys go in through the real input helper. Results are read back from the widgets,
 * from the store and, once the store is idle, from the demo service behind it.
 */
#include "app/MainWindow.h"
#include "app/SettingsWindow.h"
#include "services/demo/DemoService.h"
#include "store/AppStore.h"
#include "support/AppUnderTest.h"
#include "support/JourneySteps.h"
#include "support/RealInput.h"
#include "support/StoreHarness.h"
#include "views/detail/AttachmentPreviewWindow.h"
#include "views/detail/AttachmentTile.h"
#include "views/detail/CommentComposer.h"
#include "views/detail/DescriptionSection.h"
#include "views/detail/DueDateChip.h"
#include "views/detail/IssueDetailView.h"
#include "views/issues/BoardCardList.h"
#include "views/issues/BoardColumn.h"
#include "views/issues/BoardColumnModel.h"
#include "views/issues/BoardView.h"
#include "views/settings/SettingsView.h"
#include "views/shell/RootView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QtTest>

#include <memory>

// The demo worked by the keyboard alone, as a new user would: every step is a key of the X server, and
// each one is checked by what it did, not only by where the focus went.
class KeyboardJourneyTest : public QObject
{
    Q_OBJECT

    RealInput m_input;
    // Null until initTestCase fills it, so the accessors below may only be used after that. Being
    // declared after m_input, it is destroyed before it.
    std::unique_ptr<AppUnderTest> m_app;
    // The support issue: it has files and is a service desk's, so the composer offers its two modes.
    QString m_key;

    AppStore &store() { return m_app->store(); }
    RootView *root() { return m_app->rootView(); }
    // Looked up again at each call rather than kept, and null while no detail is shown for the
    // issue.
    IssueDetailView *detail() { return JourneySteps::shownDetail(root(), m_key); }
    // Asks the demo service, not the store, and waits for the coroutine to finish. A change seen
    // here has gone past the store's own copy.
    Issue demoIssue() { return QCoro::waitFor(m_app->demo()->issue(m_key)); }

    // Presses Tab until the widget has the focus; false when a round of the window never reaches it.
    bool tabTo(const std::function<QWidget *()> &target, int most = 80)
    {
        // The target is asked for again before each Tab, so it may depend on the current focus,
        // and a null answer just means to go on. Focus is tested before the key is pressed: a
        // widget that already has it costs no Tab and is not left behind.
        for (int i = 0; i < most; ++i) {
            QWidget *wanted = target();
            if (wanted && QApplication::focusWidget() == wanted)
                return true;
            m_input.press(Qt::Key_Tab);
        }
        return false;
    }

    AttachmentTile *focusedTile() const
    {
        return qobject_cast<AttachmentTile *>(QApplication::focusWidget());
    }

    static AttachmentPreviewWindow *shownPreview()
    {
        // Hidden windows are passed over, since a closed preview can still exist as an object.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *preview = qobject_cast<AttachmentPreviewWindow *>(window);
                preview && preview->isVisible())
                return preview;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_app = JourneySteps::startInRememberedDemo(m_input);
        QVERIFY(m_app);
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        // Only visible keys are candidates, because the journey has to reach the issue with j. The
        // first match in list order is kept.
        for (const QString &key : store().flatVisibleKeys()) {
            const Issue issue = QCoro::waitFor(m_app->demo()->issue(key));
            const std::optional<Project> project = store().project(issue.projectKey);
            // Both conditions serve later steps: the files give the tile to preview and delete,
            // the service desk gives the reply and note modes.
            if (!issue.attachments.isEmpty() && project && project->isServiceDesk) {
                m_key = key;
                break;
            }
        }
        QVERIFY2(!m_key.isEmpty(), "the demo has no service desk issue with files");
    }

    void jToTheIssueAndReturnOpensIt()
    {
        // The keyboard is on the issues: nothing in the window has the focus.
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        const QStringList keys = store().flatVisibleKeys();
        // With nothing focused the first j lands on index 0, so index n takes n + 1 presses: for
        // an issue at index 3, i runs from 0 to 3. The loop stops sooner if the focus was already
        // part of the way down.
        for (qsizetype i = 0; i <= keys.indexOf(m_key) && store().focusedKey() != m_key; ++i)
            m_input.press(Qt::Key_J);
        QCOMPARE(store().focusedKey(), std::optional(m_key));
        m_input.press(Qt::Key_Return);
        // Three stages are waited for in turn: the store names the inspected issue, the detail
        // widget appears, then its body shows the content. Later steps use detail() without
        // testing it for null.
        QTRY_COMPARE(store().inspectorKey(), std::optional(m_key));
        QTRY_VERIFY(detail());
        QTRY_COMPARE(detail()->body(), IssueDetailView::Body::content);
        QVERIFY(StoreHarness::waitUntilIdle(store()));
    }

    void spaceOnTheDueDateChipSetsADate()
    {
        auto *chip = detail()->findChild<DueDateChip *>();
        QVERIFY(chip);
        QVERIFY(tabTo([chip] { return chip; }));
        m_input.press(Qt::Key_Space);
        QTRY_VERIFY(chip->isPresented());
        QCalendarWidget *calendar = chip->calendar();
        QVERIFY(calendar);
        // The focus may sit on the calendar or on a widget inside it; either way the arrow keys
        // will reach the dates.
        QTRY_VERIFY(calendar->isAncestorOf(QApplication::focusWidget()) || calendar->hasFocus());
        // The expected date is counted from whatever day the calendar opens on, so the step does
        // not depend on today's date. addDays also carries over a month's end: 31 January gives 1
        // February.
        const QDate before = calendar->selectedDate();
        m_input.press(Qt::Key_Right);
        QTRY_COMPARE(calendar->selectedDate(), before.addDays(1));
        m_input.press(Qt::Key_Return);
        QTRY_VERIFY(!chip->isPresented());
        // The store must hold the date as soon as the chip has closed; the demo service is
        // compared only after the store is idle.
        QCOMPARE(store().issue(m_key)->dueDate, std::optional(before.addDays(1)));
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QCOMPARE(demoIssue().dueDate, std::optional(before.addDays(1)));
    }

    void tabToModifierAndRewriteTheDescription()
    {
        DescriptionSection *description = detail()->description();
        QCOMPARE(description->face(), DescriptionSection::Face::rendered);
        // Checked before tabbing, so that the button seen afterwards can be put down to the
        // keyboard focus.
        QVERIFY(!description->showsEditButton());
        QVERIFY(tabTo([description] { return description->editButton(); }));
        // Drawn while the keyboard is on it, though the pointer is elsewhere.
        QVERIFY(description->showsEditButton());
        m_input.press(Qt::Key_Return);
        QTRY_COMPARE(description->face(), DescriptionSection::Face::editor);
        QTRY_VERIFY(description->editor()->hasFocus());
        // Selects the old text so that typing replaces it; otherwise the comparison with the exact
        // sentence below would fail.
        m_input.press(Qt::CTRL | Qt::Key_A);
        m_input.type(u"Écrit au clavier seul."_qs);
        m_input.press(Qt::CTRL | Qt::Key_S);
        QTRY_COMPARE(description->face(), DescriptionSection::Face::rendered);
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QCOMPARE(demoIssue().description->plainText(), u"Écrit au clavier seul."_qs);
    }

    void replyToTheCustomerFromTheKeyboard()
    {
        CommentComposer *composer = detail()->composer();
        auto *reply = composer->findChild<QAbstractButton *>(u"replyMode"_qs);
        QVERIFY(reply);
        auto *note = composer->findChild<QAbstractButton *>(u"noteMode"_qs);
        QVERIFY(note);
        // The step needs the composer to start in internal mode: that makes the note button the
        // chosen one, the one Tab can reach.
        QVERIFY(composer->internalMode());
        // Tab reaches the two modes at the one chosen, as a pair of radio buttons; the arrow moves to the
        // other.
        QVERIFY(tabTo([note] { return note; }));
        m_input.press(Qt::Key_Right);
        QTRY_VERIFY(!composer->internalMode());
        QVERIFY(reply->hasFocus());
        QVERIFY(reply->isChecked());
        QVERIFY(tabTo([composer] { return composer->editor(); }));
        // Counted before sending, so that exactly one more comment is expected afterwards,
        // whatever the demo started with.
        const qsizetype before = QCoro::waitFor(m_app->demo()->comments(m_key)).size();
        m_input.type(u"Bonjour, c'est corrigé."_qs);
        m_input.press(Qt::CTRL | Qt::Key_Return);
        // The emptied editor shows that the shortcut was taken; the demo's list is read only once
        // the store is idle too.
        QTRY_VERIFY(composer->text().isEmpty());
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        const QList<Comment> comments = QCoro::waitFor(m_app->demo()->comments(m_key));
        QCOMPARE(comments.size(), before + 1);
        QVERIFY(!comments.constLast().isInternal);
    }

    void aTilePreviewsWithSpaceAndDeleteAsks()
    {
        // Any tile will do: the lambda returns the focused widget itself when it is a tile, which
        // ends the search at the first one reached.
        QVERIFY(tabTo([this] { return focusedTile() ? QApplication::focusWidget() : nullptr; }));
        // A guarded pointer, because the tile could be destroyed while the preview is open; it is
        // tested again before the focus is compared with it. The file's id is copied for the check
        // made after the dialog.
        const QPointer<AttachmentTile> tile = focusedTile();
        const QString id = tile->attachment().id;
        m_input.press(Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(shownPreview(), 10'000);
        const QPointer<AttachmentPreviewWindow> preview = shownPreview();
        QTRY_COMPARE(QGuiApplication::focusWindow(), preview->windowHandle());
        m_input.press(Qt::Key_Escape);
        // Closing counts whether the window was deleted or only hidden.
        QTRY_VERIFY(!preview || !preview->isVisible());
        // The main window comes back to the front, as the desktop's window manager brings it (the tests' one
        // leaves that to the application), with the keyboard on the tile it left.
        m_app->mainWindow()->activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_app->mainWindow()->windowHandle());
        QVERIFY(tile);
        QTRY_COMPARE(QApplication::focusWidget(), tile.data());

        m_input.press(Qt::Key_Delete);
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())));
        QAbstractButton *cancel = nullptr;
        // The button is found by its French label, so this step depends on the language of the
        // interface.
        for (QAbstractButton *button : box->buttons())
            if (button->text() == u"Annuler"_qs)
                cancel = button;
        QVERIFY(cancel);
        QVERIFY(tabTo([cancel] { return cancel; }, 10));
        m_input.press(Qt::Key_Space);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        // Asks the demo service for the file by id: cancelling must leave it there, not merely
        // keep its tile on screen.
        const QList<Attachment> kept = demoIssue().attachments;
        QVERIFY(
            std::any_of(kept.cbegin(), kept.cend(), [&id](const Attachment &file) { return file.id == id; }));
    }

    void settingsOpenSwitchTabsAndCloseByKeys()
    {
        // Back from the confirmation, which the tests' window manager does not hand back either.
        if (QGuiApplication::focusWindow() != m_app->mainWindow()->windowHandle())
            m_app->mainWindow()->activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_app->mainWindow()->windowHandle());
        m_input.press(Qt::CTRL | Qt::Key_Comma);
        SettingsWindow *settings = nullptr;
        QTRY_VERIFY((settings = m_app->windows().settingsWindow()) && settings->isVisible());
        QTRY_COMPARE(QGuiApplication::focusWindow(), settings->windowHandle());
        auto *view = settings->findChild<SettingsView *>();
        QVERIFY(view);
        // One press per tab at most, a full round, and none if the wanted tab is already shown.
        for (int i = 0; i < SettingsView::tabs().size() && view->tab() != u"appearance"_qs; ++i)
            m_input.press(Qt::CTRL | Qt::Key_Tab);
        QCOMPARE(view->tab(), u"appearance"_qs);
        QVERIFY(view->page(u"appearance"_qs)->isVisible());
        const QPointer<SettingsWindow> shown = settings;
        m_input.press(Qt::Key_Escape);
        // Stricter than for the preview: the guarded pointer must become null, so the settings
        // window has to be deleted on closing, not just hidden.
        QTRY_VERIFY(!shown);
    }

    void f10OpensTheFirstMenu()
    {
        if (QGuiApplication::focusWindow() != m_app->mainWindow()->windowHandle())
            m_app->mainWindow()->activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_app->mainWindow()->windowHandle());
        m_input.press(Qt::Key_F10);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        // The title is compared with its "&", which marks the mnemonic letter and is part of the
        // stored text.
        QCOMPARE(menu->title(), u"&Kestrelux"_qs);
        m_input.press(Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    void onTheBoardJKeepsTheFocusedCardInView()
    {
        // Escape until the keyboard is back on the issues, then 2 shows the board.
        m_input.press(Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::focusWidget() || !QApplication::focusWidget()->isVisible() || !detail());
        // A widget that kept the focus could take 2 and j for itself instead of letting them act
        // as commands.
        if (QApplication::focusWidget())
            QApplication::focusWidget()->clearFocus();
        m_input.press(Qt::Key_2);
        QTRY_COMPARE(store().layout(), LayoutMode::board);
        auto *board = root()->findChild<BoardView *>();
        QVERIFY(board);
        QTRY_VERIFY(board->isVisible());
        // In the viewport's own coordinates, so scrolling the board moves the cards but not this
        // rectangle.
        const QRect seen = board->viewport()->rect();
        for (int i = 0; i < 8; ++i) {
            m_input.press(Qt::Key_J);
            const std::optional<QString> key = store().focusedKey();
            QVERIFY(key);
            BoardColumn *column = board->columnOf(*key);
            QVERIFY(column);
            BoardCardList &cards = column->cards();
            // The card's rectangle is relative to its column's list, hence the mapping to the
            // board's viewport for the second test. Both are needed: in a board 900 wide, a card
            // 240 wide starting at x = 700 ends at 940 and fails, even if its own list shows it
            // whole.
            const QModelIndex index = cards.model()->index(cards.cardModel().rowOf(*key), 0);
            // Wholly inside its column's list and inside the board's visible part, once the scroll is done.
            QTRY_VERIFY2(cards.viewport()->rect().contains(cards.visualRect(index)) &&
                             seen.contains(QRect(cards.viewport()->mapTo(board->viewport(),
                                                                         cards.visualRect(index).topLeft()),
                                                 cards.visualRect(index).size())),
                         qPrintable(*key));
        }
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(KeyboardJourneyTest)
#include "tst_keyboardjourney.moc"
