#include "app/IssueWindowFrame.h"
#include "app/MainWindow.h"
#include "store/AppStore.h"
#include "support/AppUnderTest.h"
#include "support/JourneySteps.h"
#include "support/RealInput.h"
#include "support/StoreHarness.h"
#include "support/ToastsShown.h"
#include "views/create/CreateIssueView.h"
#include "views/detail/CommentComposer.h"
#include "views/detail/DescriptionSection.h"
#include "views/detail/IssueDetailView.h"
#include "views/issues/BoardCardList.h"
#include "views/issues/BoardColumn.h"
#include "views/issues/BoardColumnModel.h"
#include "views/issues/BoardView.h"
#include "views/issues/IssueListView.h"
#include "views/shell/RootView.h"
#include "views/shell/SidebarView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Words a user writes, made of the letters and the space that are the issues' commands (j, k, c, s, i, l,
// Space): typed anywhere but in a text, they move the focus, open the creation sheet or a picker, assign.
const QString typed = u"Bonjour Odile, c'est corrigé"_qs;

// What a command typed by mistake would have changed.
struct Commands
{
    std::optional<QString> focused;
    std::optional<QString> inspected;
    bool palette = false;
    bool creating = false;
    std::set<QString> checked;
    std::optional<QString> assignee;

    static Commands of(AppStore &store, const QString &key)
    {
        const std::optional<Issue> issue = store.issue(key);
        return {store.focusedKey(),
                store.inspectorKey(),
                store.palette().has_value(),
                store.isCreating(),
                store.checked(),
                issue && issue->assignee ? std::optional(issue->assignee->id) : std::nullopt};
    }
    bool operator==(const Commands &) const = default;
};

// Presses the key once the menu it opens shows, reads where that menu stands and closes it; the point is
// null when no menu came. A menu runs an event loop of its own: it is read from inside that loop.
QPoint menuOpenedBy(RealInput &input, QKeyCombination key)
{
    QPoint at;
    QTimer watch;
    int waited = 0;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            at = menu->pos();
            menu->close();
            watch.stop();
        } else if (++waited > 200) {
            watch.stop();
        }
    });
    watch.start(25);
    input.press(key);
    if (!QTest::qWaitFor([&watch] { return !watch.isActive(); }))
        return {};
    return at;
}

} // namespace

// Where keyboard and pointer meet, in the demo, with the X server's own input: a click on a control beside a
// text being written leaves the keyboard in that text, in the inspector and in an issue window alike; on the
// board the keyboard follows the focused card from column to column.
class HandsJourneyTest : public QObject
{
    Q_OBJECT

    RealInput m_input;
    std::unique_ptr<AppUnderTest> m_app;
    // A service desk's request: its composer offers both modes.
    QString m_key;

    AppStore &store() { return m_app->store(); }
    RootView *root() { return m_app->rootView(); }

    bool activate(QWidget *window) { return JourneySteps::activate(window); }

    // The issue's detail in the inspector or in its own window, loaded, with its window active.
    IssueDetailView *shownIn(const QString &place)
    {
        return JourneySteps::showDetail(*m_app, m_key, place != u"inspector");
    }

    // Clicks into the text and waits until it has the keyboard.
    bool clickInto(QWidget *text)
    {
        m_input.click(text, QPoint(20, text->height() / 2));
        return QTest::qWaitFor([text] { return text->hasFocus(); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_app = JourneySteps::startInRememberedDemo(m_input);
        QVERIFY(m_app);
        for (const QString &key : store().flatVisibleKeys()) {
            const std::optional<Issue> issue = store().issue(key);
            const std::optional<Project> project = issue ? store().project(issue->projectKey) : std::nullopt;
            if (project && project->isServiceDesk) {
                m_key = key;
                break;
            }
        }
        QVERIFY2(!m_key.isEmpty(), "the demo has no service desk request");
    }

    void cleanup()
    {
        // What a failed step left open must not take the next one's keys.
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        store().setPalette(std::nullopt);
        store().keepCommentDraft(m_key, std::nullopt);
        store().keepDescriptionDraft(m_key, std::nullopt);
        // An issue window would stand over the main window, where the next clicks go.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<IssueWindowFrame *>(window))
                window->close();
        QTest::qWait(0);
    }

    // A click on a mode, on "@" or on the paperclip (its files dialog dismissed) leaves the keyboard in the
    // comment field: what is typed next is written there, and no letter runs a command.
    void aClickOnAComposerControlLeavesTheKeyboardInTheComment_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("place");
        for (const char *place : {"inspector", "window"}) {
            for (const char *control : {"note", "reply", "mention", "attach"})
                QTest::addRow("%s, %s", control, place)
                    << QString::fromLatin1(control) << QString::fromLatin1(place);
        }
    }
    void aClickOnAComposerControlLeavesTheKeyboardInTheComment()
    {
        QFETCH(QString, control);
        QFETCH(QString, place);
        IssueDetailView *detail = shownIn(place);
        QVERIFY(detail);
        CommentComposer *composer = detail->composer();
        QVERIFY(composer && composer->allowsInternal());
        QVERIFY(m_input.scrollIntoView(composer));
        // A mode button is clicked to change the mode.
        if (control == u"note")
            composer->setInternal(false);
        if (control == u"reply")
            composer->setInternal(true);
        QVERIFY(clickInto(composer->editor()));
        const Commands before = Commands::of(store(), m_key);
        const ToastsShown toasts(store());

        QAbstractButton *button = control == u"note"    ? composer->noteButton()
                                  : control == u"reply" ? composer->replyButton()
                                  : control == u"mention"
                                      ? static_cast<QAbstractButton *>(composer->mentionButton())
                                      : composer->attachButton();
        m_input.click(button);
        if (control == u"attach") {
            QFileDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = composer->window()->findChild<QFileDialog *>()) && dialog->isVisible());
            dialog->reject();
            // The tests' X server has no window manager to hand the window back its keyboard.
            QVERIFY(activate(detail->window()));
        }
        if (control == u"note" || control == u"reply")
            QCOMPARE(composer->internalMode(), control == u"note");
        QTRY_COMPARE(QApplication::focusWidget(), composer->editor());

        const QString start = composer->text();
        m_input.type(typed);
        QTRY_COMPARE(composer->text(), start + typed);
        QVERIFY(composer->editor()->hasFocus());
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QVERIFY(Commands::of(store(), m_key) == before);
        QCOMPARE(toasts.messages(), QStringList());
    }

    // A click beside the description being edited (its Markdown hint) leaves the keyboard in the editor.
    void aClickBesideTheDescriptionBeingEditedLeavesTheKeyboardInIt()
    {
        IssueDetailView *detail = shownIn(u"inspector"_qs);
        QVERIFY(detail);
        DescriptionSection *description = detail->description();
        QVERIFY(description);
        description->startEditing();
        QCOMPARE(description->face(), DescriptionSection::Face::editor);
        auto *hint = description->findChild<QWidget *>(u"markdownHint"_qs);
        QVERIFY(hint);
        QVERIFY(m_input.scrollIntoView(description->editor()));
        QVERIFY(clickInto(description->editor()));
        QVERIFY(m_input.scrollIntoView(hint));
        const Commands before = Commands::of(store(), m_key);
        const ToastsShown toasts(store());

        m_input.click(hint, QPoint(hint->width() / 2, hint->height() / 2));
        QTRY_COMPARE(QApplication::focusWidget(), description->editor());
        m_input.press(Qt::CTRL | Qt::Key_End);
        const QString start = description->editor()->toPlainText();
        m_input.type(typed);
        QTRY_COMPARE(description->editor()->toPlainText(), start + typed);
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QVERIFY(Commands::of(store(), m_key) == before);
        QCOMPARE(toasts.messages(), QStringList());
        m_input.press(Qt::Key_Escape);
        QTRY_COMPARE(description->face(), DescriptionSection::Face::rendered);
    }

    // "Créer le ticket" clicked leaves the keyboard in the title being written.
    void aClickOnCreateLeavesTheKeyboardInTheTitle()
    {
        QVERIFY(activate(m_app->mainWindow()));
        store().newIssue();
        CreateIssueView *sheet = nullptr;
        QTRY_VERIFY((sheet = qobject_cast<CreateIssueView *>(root()->creationSheet())) && sheet->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), sheet->titleField());
        QTRY_VERIFY(!sheet->form().projectKey.isEmpty());
        m_input.type(u"Écrit puis créé"_qs);
        QTRY_VERIFY(sheet->isValid());
        const QPointer<CreateIssueView> shown = sheet;

        m_input.click(sheet->createButton());
        QCOMPARE(QApplication::focusWidget(), sheet->titleField());
        QTRY_VERIFY_WITH_TIMEOUT(!shown || !shown->isVisible(), 10'000);
        QVERIFY(StoreHarness::waitUntilIdle(store()));
    }

    // Moved by j from one column to the next, the keyboard goes with the focused card: the Menu key and
    // Maj+F10 open that card's menu by it, Return inspects it with the keyboard still on the card, in view;
    // k brings it back.
    void onTheBoardTheKeyboardFollowsTheFocusedCard()
    {
        store().setInspectorKey(std::nullopt);
        QVERIFY(activate(m_app->mainWindow()));
        store().setLayout(LayoutMode::list);

        // Return on the scope hands the keyboard to the issues, j focuses the first, and 2 shows the board
        // with the keyboard on that issue's card.
        QListView *scopes = root()->findChild<SidebarView *>()->list();
        m_input.click(scopes, scopes->visualRect(scopes->currentIndex()).center());
        QTRY_VERIFY(scopes->hasFocus());
        m_input.press(Qt::Key_Return);
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QTRY_VERIFY(qobject_cast<IssueListView *>(QApplication::focusWidget()));
        m_input.press(Qt::Key_J);
        m_input.press(Qt::Key_2);
        BoardView *board = nullptr;
        QTRY_VERIFY((board = root()->findChild<BoardView *>()) && board->isVisible());
        QVERIFY(board->columns().size() >= 2);
        const auto columnOfFocus = [&] {
            const std::optional<QString> key = store().focusedKey();
            return key ? board->columnOf(*key) : nullptr;
        };
        BoardColumn *first = columnOfFocus();
        QVERIFY(first);
        QTRY_COMPARE(QApplication::focusWidget(), &first->cards());
        for (int i = 0; i < 60 && columnOfFocus() == first; ++i)
            m_input.press(Qt::Key_J);
        BoardColumn *next = columnOfFocus();
        QVERIFY(next && next != first);
        const QString key = *store().focusedKey();
        QTRY_COMPARE(QApplication::focusWidget(), &next->cards());

        BoardCardList &cards = next->cards();
        const auto cardOnScreen = [&] {
            const QRect card = cards.cardRect(key);
            return QRect(cards.viewport()->mapToGlobal(card.topLeft()), card.size());
        };
        for (const QKeyCombination menuKey : {QKeyCombination(Qt::Key_Menu), Qt::SHIFT | Qt::Key_F10}) {
            const QPoint at = menuOpenedBy(m_input, menuKey);
            QVERIFY2(!at.isNull(), "no menu");
            QVERIFY2(cardOnScreen().contains(at), qPrintable(u"%1,%2"_qs.arg(at.x()).arg(at.y())));
            QTRY_VERIFY(!QApplication::activePopupWidget());
        }

        // On to the last card, in the board's last column that has one; Return there inspects it, and the
        // inspector that narrows the board leaves that card in view, the keyboard on it.
        for (int i = 0; i < 60 && store().focusedKey() != store().flatVisibleKeys().constLast(); ++i)
            m_input.press(Qt::Key_J);
        const QString last = store().flatVisibleKeys().constLast();
        QCOMPARE(store().focusedKey(), std::optional(last));
        BoardColumn *lastColumn = columnOfFocus();
        QVERIFY(lastColumn && lastColumn != first);
        QTRY_COMPARE(QApplication::focusWidget(), &lastColumn->cards());
        m_input.press(Qt::Key_Return);
        QTRY_COMPARE(store().inspectorKey(), std::optional(last));
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QCOMPARE(QApplication::focusWidget(), &lastColumn->cards());
        BoardCardList &lastCards = lastColumn->cards();
        const auto lastInView = [&] {
            const QRect card = lastCards.cardRect(last);
            const QRect onBoard(lastCards.viewport()->mapTo(board->viewport(), card.topLeft()), card.size());
            return board->viewport()->rect().contains(onBoard) && lastCards.viewport()->rect().contains(card);
        };
        QTRY_VERIFY(lastInView());

        for (int i = 0; i < 60 && columnOfFocus() != first; ++i)
            m_input.press(Qt::Key_K);
        QCOMPARE(columnOfFocus(), first);
        QTRY_COMPARE(QApplication::focusWidget(), &first->cards());
        QVERIFY(StoreHarness::waitUntilIdle(store()));
    }
};

QTEST_MAIN(HandsJourneyTest)
#include "tst_handsjourney.moc"
