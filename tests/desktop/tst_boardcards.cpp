/*
 * Drives a BoardView with synthesized mouse and key events and checks what the store, the columns
 * and the scripted backend make of them. init() gives each test a new store and board, with WEB-1
 * to WEB-3 in one column and WEB-4 in another, and cleanup() takes them down. The backend holds
 * its calls until they are answered, so a test can look at the board while a status change is
 * still pending. Columns are looked up through the keys of their cards, so a test that moves a
 * card fetches the columns it needs before the drag.
 */
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"
#include "views/components/FocusRing.h"
#include "views/components/OptionListView.h"
#include "views/issues/BoardCardDelegate.h"
#include "views/issues/BoardCardList.h"
#include "views/issues/BoardCardPainter.h"
#include "views/issues/BoardCardSizes.h"
#include "views/issues/BoardColumn.h"
#include "views/issues/BoardColumnModel.h"
#include "views/issues/BoardView.h"
#include "views/theme/Motion.h"

#include <QTimer>
#include <QtTest>

namespace {

const IssueStatus todo(u"1"_qs, u"À faire"_qs, u"new"_qs);
const IssueStatus inProgress(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs);

Issue issueIn(const QString &key, const IssueStatus &status)
{
    Issue issue;
    issue.id = u"id-"_qs + key;
    issue.key = key;
    issue.summary = u"Ticket "_qs + key;
    // The project is the part before the first dash: "WEB-1" gives "WEB", with "id-WEB-1" as the
    // id and "Ticket WEB-1" as the summary.
    issue.projectKey = key.section(u'-', 0, 0);
    issue.status = status;
    issue.updated = QDateTime(QDate(2025, 3, 1), QTime(8, 30), Qt::UTC);
    return issue;
}

// A summary that the board's guess from its length takes for fewer lines than it wraps onto, whatever the
// font: three words each too long to share a line with another.
QString wrapsBeyondItsLength()
{
    // Tries summaries of three equal words, from "mm mm mm" up to 80 letters a word, and returns
    // the first whose estimated cell height is below the measured one. The result depends on the
    // font in use; when no length qualifies it is empty, which the caller has to check.
    BoardCardSizes sizes;
    Issue probe = issueIn(u"WEB-0"_qs, todo);
    for (int letters = 2; letters <= 80; ++letters) {
        probe.id = u"probe-"_qs + QString::number(letters);
        probe.summary = QStringList(3, QString(letters, u'm')).join(u' ');
        if (sizes.estimatedCellHeight(probe, BoardCardPainter::cellWidth) <
            sizes.cellHeight(probe, BoardCardPainter::cellWidth))
            return probe.summary;
    }
    return {};
}

std::set<QString> setOf(const QStringList &keys)
{
    return {keys.cbegin(), keys.cend()};
}

WorkflowTransition leadingTo(const IssueStatus &status)
{
    return WorkflowTransition{u"t"_qs + status.id(), u"Vers "_qs + status.name(), status};
}

} // namespace

// Real pointer work on the board under an X server: clicks, pickers and drags between columns.
class BoardCardsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Motion::setEnabled(false); }

    void init()
    {
        m_store = std::make_unique<StoreInSession>(m_harness);
        m_store->setIssues({issueIn(u"WEB-1"_qs, todo), issueIn(u"WEB-2"_qs, todo),
                            issueIn(u"WEB-3"_qs, todo), issueIn(u"WEB-4"_qs, inProgress)});
        m_board = std::make_unique<BoardView>(*m_store);
        m_board->resize(900, 560);
        m_board->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_board.get()));
        QCOMPARE(m_board->columns().size(), 2);
        QVERIFY(todoColumn() && inProgressColumn() && todoColumn() != inProgressColumn());
    }

    void cleanup()
    {
        // Runs after failed tests too, so a picker may still be open here; its window is closed
        // before the board goes.
        for (BoardColumn *column : m_board->columns()) {
            if (OptionListView *picker = column->cards().openPicker())
                picker->window()->close();
        }
        // Lets the status changes started by a test end before the next one starts.
        for (const int read : m_harness.backend->held("transitions"))
            m_harness.backend->answer(read, QList<WorkflowTransition>{leadingTo(inProgress)});
        // The condition does work as well as test: at each poll it answers whatever has become
        // held since, because answering a read of transitions can lead to a "perform" call. Reads
        // that turn up this late get an empty list, which offers no transition to perform.
        QVERIFY(QTest::qWaitFor([&] {
            for (const int perform : m_harness.backend->held("perform"))
                m_harness.backend->answer(perform);
            for (const int read : m_harness.backend->held("transitions"))
                m_harness.backend->answer(read, QList<WorkflowTransition>{});
            return m_store->runningTasks() == 0;
        }));
        // The reverse order of init(): the board refers to the store and has to go first. The new
        // backend then starts with no recorded calls, which the tests that count calls depend on.
        m_board.reset();
        m_store.reset();
        m_harness.backend = std::make_shared<FakeIssueService>();
    }

    // A column's new-issue button is reached by Tab, wears the ring, and Space or Return opens the creation
    // as a click does.
    void aColumnsNewIssueButtonTakesTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("return") << int(Qt::Key_Return);
    }
    void aColumnsNewIssueButtonTakesTheKeyboard()
    {
        QFETCH(int, key);
        BoardColumn *column = todoColumn();
        // The picture is taken before the focus arrives and reaches two pixels beyond the button
        // on every side, so that a ring drawn around it changes the image compared below.
        const QImage atRest = column->grab(column->plusRect().adjusted(-2, -2, 2, 2)).toImage();
        m_board->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_board.get()));
        // As Tab leaves it: the window in keyboard navigation.
        m_board->setAttribute(Qt::WA_KeyboardFocusChange);
        column->setFocus(Qt::TabFocusReason);
        QVERIFY(column->hasFocus());
        QVERIFY(FocusRing::shows(*column));
        QVERIFY(column->grab(column->plusRect().adjusted(-2, -2, 2, 2)).toImage() != atRest);

        QTest::keyClick(column, Qt::Key(key));

        QVERIFY(m_store->isCreating());
        // Ends the creation here, since cleanup() deals with pickers and held calls but not with
        // this flag.
        m_store->setIsCreating(false);
    }

    // The card the keys move to comes fully into view, down its column and across the columns, also when it
    // turns out taller than the board guessed before it came into view.
    void theFocusedCardIsScrolledIntoView_data()
    {
        QTest::addColumn<bool>("tallerThanGuessed");
        QTest::newRow("summaries of one line") << false;
        QTest::newRow("summaries wrapping onto more lines than guessed") << true;
    }
    void theFocusedCardIsScrolledIntoView()
    {
        QFETCH(bool, tallerThanGuessed);
        const QString summary = tallerThanGuessed ? wrapsBeyondItsLength() : QString();
        // An empty summary would mean that no probe wrapped beyond its estimate; the test then
        // fails instead of passing without a tall card.
        QVERIFY(!tallerThanGuessed || !summary.isEmpty());
        QList<Issue> many;
        const IssueStatus review(u"4"_qs, u"En revue"_qs, u"indeterminate"_qs);
        const IssueStatus done(u"5"_qs, u"Terminé"_qs, u"done"_qs);
        for (int i = 1; i <= 14; ++i) {
            Issue issue = issueIn(u"WEB-"_qs + QString::number(i), todo);
            if (tallerThanGuessed)
                issue.summary = summary;
            many.append(issue);
        }
        many.append(issueIn(u"WEB-20"_qs, inProgress));
        many.append(issueIn(u"WEB-21"_qs, review));
        many.append(issueIn(u"WEB-22"_qs, done));
        m_store->setIssues(many);
        m_store->setShowCompleted(true);
        m_board->resize(420, 320);
        QTest::qWait(50);
        // Where the card is, in its column's list and on the board's visible part.
        const auto inView = [this](const QString &key) {
            const BoardColumn *column = m_board->columnOf(key);
            if (!column)
                return false;
            const BoardCardList &cards = column->cards();
            const QRect card = cards.cardRect(key);
            const QRect onBoard(cards.viewport()->mapTo(m_board->viewport(), card.topLeft()), card.size());
            return cards.viewport()->rect().contains(card) && m_board->viewport()->rect().contains(onBoard);
        };
        // Both targets have to start out of view, or finding them in view later would prove
        // nothing.
        QVERIFY(!inView(u"WEB-14"_qs) && !inView(u"WEB-22"_qs));
        // The order goes down to WEB-14, back up to WEB-1, across to WEB-22 in another column,
        // then back across and down to WEB-13.
        for (const QString &key : {u"WEB-14"_qs, u"WEB-1"_qs, u"WEB-22"_qs, u"WEB-13"_qs}) {
            m_store->setFocusedKey(key);
            QTRY_VERIFY2(inView(key), qPrintable(key));
        }
        // Card after card, as j goes, from the top.
        m_store->setFocusedKey(u"WEB-1"_qs);
        // Thirteen steps lead from WEB-1 to WEB-14. Unlike the loop above, this one checks without
        // retrying, so the scroll has to be complete when moveFocus() returns.
        for (int i = 2; i <= 14; ++i) {
            m_store->moveFocus(1, false);
            QVERIFY2(inView(*m_store->focusedKey()), qPrintable(*m_store->focusedKey()));
        }
    }

    void draggingACardOntoAnotherColumnMovesItAtOnce()
    {
        BoardColumn *from = todoColumn();
        BoardColumn *to = inProgressColumn();
        bool targetedDuringDrag = false;
        drag(u"WEB-2"_qs, to, [&] { targetedDuringDrag = to->isTargeted(); });

        QVERIFY(targetedDuringDrag);
        QVERIFY(!to->isTargeted());
        // The store was asked once, for the dragged issue alone, and showed the change before any answer.
        QCOMPARE(m_harness.backend->held("transitions").size(), 1);
        // held() gives positions in calls(), and the first argument of a call for transitions is
        // the issue's key.
        QCOMPARE(
            m_harness.backend->calls().at(m_harness.backend->held("transitions").first()).arguments.first(),
            QVariant(u"WEB-2"_qs));
        QCOMPARE(m_store->issue(u"WEB-2"_qs)->status, inProgress);
        QCOMPARE(from->cards().cardModel().issues().keys(), (QStringList{u"WEB-1"_qs, u"WEB-3"_qs}));
        QVERIFY(to->cards().cardModel().rowOf(u"WEB-2"_qs) >= 0);
    }

    void draggingACheckedCardMovesEveryCheckedIssue()
    {
        m_store->setChecked({u"WEB-1"_qs, u"WEB-3"_qs});
        BoardColumn *to = inProgressColumn();
        drag(u"WEB-3"_qs, to, [] {});
        QCOMPARE(m_harness.backend->held("transitions").size(), 2);
        QCOMPARE(m_store->issue(u"WEB-1"_qs)->status, inProgress);
        QCOMPARE(m_store->issue(u"WEB-3"_qs)->status, inProgress);
        QCOMPARE(m_store->issue(u"WEB-2"_qs)->status, todo);
    }

    void droppingACardOnItsOwnColumnChangesNothing()
    {
        BoardColumn *own = todoColumn();
        const QList<BoardColumn *> columns = m_board->columns();
        drag(u"WEB-2"_qs, own, [] {});
        QVERIFY(m_harness.backend->calls().isEmpty());
        QCOMPARE(m_store->issue(u"WEB-2"_qs)->status, todo);
        QCOMPARE(own->cards().cardModel().issues().keys(),
                 (QStringList{u"WEB-1"_qs, u"WEB-2"_qs, u"WEB-3"_qs}));
        QCOMPARE(m_board->columns(), columns);
    }

    void aClickOnACardReachesTheStoreWithItsModifiers()
    {
        BoardCardList &cards = todoColumn()->cards();
        QTest::mouseClick(cards.viewport(), Qt::LeftButton, {}, summaryPoint(cards, u"WEB-1"_qs));
        QCOMPARE(m_store->inspectorKey(), std::optional(u"WEB-1"_qs));
        QCOMPARE(m_store->focusedKey(), std::optional(u"WEB-1"_qs));

        QTest::mouseClick(cards.viewport(), Qt::LeftButton, Qt::ControlModifier,
                          summaryPoint(cards, u"WEB-3"_qs));
        QCOMPARE(m_store->checked(), setOf({u"WEB-3"_qs}));
        QCOMPARE(m_store->focusedKey(), std::optional(u"WEB-3"_qs));

        // Shift checks the range from WEB-3, clicked just before, back to WEB-1, so WEB-2 becomes
        // checked without a click of its own.
        QTest::mouseClick(cards.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          summaryPoint(cards, u"WEB-1"_qs));
        QCOMPARE(m_store->checked(), setOf({u"WEB-1"_qs, u"WEB-2"_qs, u"WEB-3"_qs}));
    }

    void aPickerOpensForTheCardsContextWithoutSelecting_data()
    {
        QTest::addColumn<bool>("assignee");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QStringList>("expectedKeys");
        // A picker opened on a checked card serves the whole checked set; on an unchecked one it
        // serves that card alone, even with others checked.
        QTest::newRow("assignee of a checked card") << true << QStringList{u"WEB-1"_qs, u"WEB-3"_qs}
                                                    << u"WEB-3"_qs << QStringList{u"WEB-1"_qs, u"WEB-3"_qs};
        QTest::newRow("priority of an unchecked card")
            << false << QStringList{u"WEB-1"_qs, u"WEB-3"_qs} << u"WEB-2"_qs << QStringList{u"WEB-2"_qs};
    }

    void aPickerOpensForTheCardsContextWithoutSelecting()
    {
        QFETCH(bool, assignee);
        QFETCH(QStringList, checked);
        QFETCH(QString, clicked);
        QFETCH(QStringList, expectedKeys);
        m_store->setChecked(setOf(checked));
        m_store->setFocusedKey(u"WEB-4"_qs);
        BoardCardList &cards = todoColumn()->cards();
        const int row = cards.cardModel().rowOf(clicked);
        const BoardCardPainter::Layout layout =
            cards.delegate().layoutFor(row, cards.visualRect(cards.cardModel().index(row)));
        const QPoint zone = (assignee ? layout.assignee : layout.priority).center().toPoint();
        QTest::mouseClick(cards.viewport(), Qt::LeftButton, {}, zone);
        QVERIFY(cards.openPicker());
        QTRY_VERIFY(cards.openPicker()->isVisible());
        QCOMPARE(setOf(cards.pickerKeys()), setOf(expectedKeys));
        QCOMPARE(m_store->focusedKey(), std::optional(u"WEB-4"_qs));
        QCOMPARE(m_store->checked(), setOf(checked));
        QVERIFY(!m_store->inspectorKey());
    }

private:
    // Follows WEB-1 at each call: once a test has moved that issue, this returns the column it
    // went to.
    BoardColumn *todoColumn() const { return m_board->columnOf(u"WEB-1"_qs); }
    BoardColumn *inProgressColumn() const { return m_board->columnOf(u"WEB-4"_qs); }

    // A point on the card's summary, away from its pickers.
    static QPoint summaryPoint(const BoardCardList &cards, const QString &key)
    {
        const int row = cards.cardModel().rowOf(key);
        return cards.delegate()
            .layoutFor(row, cards.visualRect(cards.cardModel().index(row)))
            .summary.center()
            .toPoint();
    }

    // Presses on the card, moves until the drag starts, then (inside the drag) moves over the target
    // column, runs `whileOver` and releases there.
    void drag(const QString &key, BoardColumn *target, const std::function<void()> &whileOver)
    {
        BoardColumn *source = m_board->columnOf(key);
        QVERIFY(source);
        QWidget *viewport = source->cards().viewport();
        const QPoint start = summaryPoint(source->cards(), key);
        const QPoint over(BoardColumn::width / 2, 300);
        bool dropped = false;
        // Armed before the press, because the move that starts the drag may run a nested event
        // loop and not return until the drop. The timer then fires inside that loop. It captures
        // locals by reference, and drag() waits for `dropped` before it returns.
        QTimer::singleShot(100, this, [&] {
            QTest::mouseMove(target, over - QPoint(10, 10));
            QTest::mouseMove(target, over);
            whileOver();
            QTest::mouseRelease(target, Qt::LeftButton, {}, over);
            dropped = true;
        });
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // Goes beyond the distance Qt asks for before a drag starts: with its default of 10
        // pixels, 22 to the right.
        QTest::mouseMove(viewport, start + QPoint(QApplication::startDragDistance() + 12, 0));
        QTRY_VERIFY(dropped);
        QCoreApplication::processEvents();
    }

    // Declared in order of dependence, so destruction takes the board first, then the store, then
    // the harness.
    StoreHarness m_harness;
    std::unique_ptr<StoreInSession> m_store;
    std::unique_ptr<BoardView> m_board;
};

QTEST_MAIN(BoardCardsTest)
#include "tst_boardcards.moc"
