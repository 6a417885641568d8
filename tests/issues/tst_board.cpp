/*
 * Drives the board of issues: which issues a drop carries, when columns are made again, how tall
 * cards are and which get measured, what a column's model announces, and what a drop or a click
 * does to the store. The board tests fill a store with issues, show a BoardView on it and then
 * change the issues or scroll, expecting the view to follow by itself. Card heights come from a
 * BoardCardSizes, whose running count of measurements tells how much work a change cost. Motion
 * stays off throughout, as positions are read soon after a change.
 */
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"
#include "views/issues/BoardCardList.h"
#include "views/issues/BoardCardSizes.h"
#include "views/issues/BoardColumn.h"
#include "views/issues/BoardColumnModel.h"
#include "views/issues/BoardDropKeys.h"
#include "views/issues/BoardView.h"
#include "views/theme/Motion.h"

#include <QPointer>
#include <QScrollBar>
#include <QtTest>

namespace {

const IssueStatus todo(u"1"_qs, u"À faire"_qs, u"new"_qs);
const IssueStatus inProgress(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs);
const IssueStatus done(u"5"_qs, u"Terminé"_qs, u"done"_qs);

// Two calls with the same arguments give equal issues, so a test that varies one argument knows
// exactly what changed. An empty summary becomes "Ticket " and the key, and the project key is the
// part before the first dash, or the whole key when it has none: WEB-1 gives WEB, A gives A.
Issue issueIn(const QString &key, const IssueStatus &status, const QString &summary = QString())
{
    Issue issue;
    issue.id = u"id-"_qs + key;
    issue.key = key;
    issue.summary = summary.isEmpty() ? u"Ticket "_qs + key : summary;
    issue.projectKey = key.section(u'-', 0, 0);
    issue.status = status;
    issue.updated = QDateTime(QDate(2025, 3, 1), QTime(8, 30), Qt::UTC);
    return issue;
}

// The set is ordered by key and holds each key once, which is where the order of the expected
// lists below comes from: API-7 before WEB-1.
std::set<QString> setOf(const QStringList &keys)
{
    return {keys.cbegin(), keys.cend()};
}

QStringList columnKeys(const BoardColumn &column)
{
    return column.cards().cardModel().issues().keys();
}

} // namespace

class BoardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Motion::setEnabled(false); }

    void dropBringsTheCheckedIssuesOnce_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing checked")
            << QStringList{u"WEB-2"_qs} << QStringList() << QStringList{u"WEB-2"_qs};
        QTest::newRow("unchecked key while others are checked")
            << QStringList{u"WEB-3"_qs} << QStringList{u"WEB-1"_qs, u"WEB-2"_qs} << QStringList{u"WEB-3"_qs};
        // Checking is what widens the drop: one dropped key that is checked stands for the whole
        // checked set.
        QTest::newRow("checked key brings every checked issue, in the set's order")
            << QStringList{u"WEB-2"_qs} << QStringList{u"WEB-2"_qs, u"API-7"_qs, u"WEB-1"_qs}
            << QStringList{u"API-7"_qs, u"WEB-1"_qs, u"WEB-2"_qs};
        QTest::newRow("two checked keys give each issue once")
            << QStringList{u"WEB-1"_qs, u"WEB-2"_qs} << QStringList{u"WEB-1"_qs, u"WEB-2"_qs}
            << QStringList{u"WEB-1"_qs, u"WEB-2"_qs};
        QTest::newRow("an unchecked key repeated comes once")
            << QStringList{u"WEB-9"_qs, u"WEB-9"_qs} << QStringList() << QStringList{u"WEB-9"_qs};
        // WEB-1 already brings the whole set, so WEB-2, dropped as well, must add nothing.
        QTest::newRow("an unchecked key keeps its place before the checked ones, each of those once")
            << QStringList{u"WEB-5"_qs, u"WEB-1"_qs, u"WEB-2"_qs} << QStringList{u"WEB-1"_qs, u"WEB-2"_qs}
            << QStringList{u"WEB-5"_qs, u"WEB-1"_qs, u"WEB-2"_qs};
        // Keys are not compared with any known issue at this stage, so whoever uses the result
        // must expect one that matches none.
        QTest::newRow("outside text passes as it is")
            << QStringList{u"du texte"_qs} << QStringList{u"WEB-1"_qs} << QStringList{u"du texte"_qs};
    }

    void dropBringsTheCheckedIssuesOnce()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, expected);
        QCOMPARE(boardDropKeys(dropped, setOf(checked)), expected);
    }

    void columnsAreMadeAgainOnlyWhenTheirIdsChange()
    {
        StoreHarness harness;
        const std::unique_ptr<AppStore> store = harness.makeStore();
        store->setIssues({issueIn(u"WEB-1"_qs, todo), issueIn(u"WEB-2"_qs, inProgress)});
        BoardView board(*store);
        board.resize(900, 500);
        board.show();
        const QList<BoardColumn *> before = board.columns();
        QCOMPARE(before.size(), 2);

        // Same columns, another summary: the columns stay and show it.
        store->setIssues({issueIn(u"WEB-1"_qs, todo, u"Renommé"_qs), issueIn(u"WEB-2"_qs, inProgress)});
        QCOMPARE(board.columns(), before);
        QCOMPARE(before.first()->cards().cardModel().issue(0).summary, u"Renommé"_qs);

        // Same columns, a card moving across: still the same columns.
        store->setIssues(
            {issueIn(u"WEB-1"_qs, inProgress), issueIn(u"WEB-2"_qs, inProgress), issueIn(u"WEB-3"_qs, todo)});
        QCOMPARE(board.columns(), before);
        QCOMPARE(columnKeys(*before.at(1)), (QStringList{u"WEB-1"_qs, u"WEB-2"_qs}));

        // A status group without a column yet: the columns are made again.
        const QPointer<BoardColumn> old = before.first();
        store->setIssues(
            {issueIn(u"WEB-1"_qs, todo), issueIn(u"WEB-2"_qs, inProgress), issueIn(u"WEB-3"_qs, done)});
        QCOMPARE(board.columns().size(), 3);
        // The old columns are only scheduled for deletion at this point, so their addresses cannot
        // have been reused and comparing pointers is enough.
        for (BoardColumn *column : board.columns())
            QVERIFY(!before.contains(column));
        // Deferred deletion normally waits for the event loop; sending those events now lets the
        // QPointer show that the old column is really gone and not merely hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!old);
    }

    void cardHeightFollowsItsSummary()
    {
        StoreHarness harness;
        const std::unique_ptr<AppStore> store = harness.makeStore();
        const QString shortSummary = u"Court"_qs;
        const QString longSummary =
            QString(u"Un titre bien plus long qui tient sur plusieurs lignes "_qs).repeated(6);
        store->setIssues({issueIn(u"WEB-1"_qs, todo, shortSummary), issueIn(u"WEB-2"_qs, todo)});
        BoardView board(*store);
        board.resize(900, 600);
        board.show();
        BoardCardList &cards = board.columns().first()->cards();
        const int shortHeight = cards.cardRect(u"WEB-1"_qs).height();
        const int otherHeight = cards.cardRect(u"WEB-2"_qs).height();
        const int measuredBefore = board.cardSizes().measured();

        store->setIssues({issueIn(u"WEB-1"_qs, todo, longSummary), issueIn(u"WEB-2"_qs, todo)});
        QTRY_VERIFY(cards.cardRect(u"WEB-1"_qs).height() > shortHeight);
        // Only the changed card was measured again; the other one was looked up.
        QCOMPARE(board.cardSizes().measured(), measuredBefore + 1);
        QCOMPARE(cards.cardRect(u"WEB-2"_qs).height(), otherHeight);
        // The card grows to three lines and no further.
        const qreal lineHeight = board.cardSizes().lineHeight();
        // The short summary fills one line, so three lines add two. The line height may be
        // fractional and the sum is rounded up: two lines of 17.3 are 34.6 and add 35 pixels. For
        // the next card, QRect's bottom is its last row of pixels, so 1 leads to the next free one
        // and 8 more are the gap.
        QCOMPARE(cards.cardRect(u"WEB-1"_qs).height(), shortHeight + qCeil(2 * lineHeight));
        // The next card moved down with it.
        QCOMPARE(cards.cardRect(u"WEB-2"_qs).top(), cards.cardRect(u"WEB-1"_qs).bottom() + 1 + 8);

        store->setIssues({issueIn(u"WEB-1"_qs, todo, shortSummary), issueIn(u"WEB-2"_qs, todo)});
        QTRY_COMPARE(cards.cardRect(u"WEB-1"_qs).height(), shortHeight);
    }

    // Keys as written; a key followed by "!" holds another summary than before.
    void aColumnAnnouncesOnlyTheCardsThatChange_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("announced");
        const auto keys = [](const char *text) {
            return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
        };
        QTest::newRow("card leaving the top") << keys("A B C") << keys("B C") << keys("removed:0-0");
        QTest::newRow("card arriving in the middle") << keys("A C") << keys("A B C") << keys("inserted:1-1");
        QTest::newRow("card arriving at the end") << keys("A B") << keys("A B C") << keys("inserted:2-2");
        // There is no signal for a move here: rows 1 and 2 keep their numbers and only hold other
        // cards, so they are reported as changed.
        QTest::newRow("cards reordered") << keys("A B C D") << keys("A C B D") << keys("changed:1-2");
        QTest::newRow("summary changed") << keys("A B C") << keys("A B! C") << keys("changed:1-1");
        QTest::newRow("arrival and changed summary")
            << keys("A B C") << keys("A! B X C") << keys("inserted:2-2 changed:0-0");
        // A at the start and D at the end match, which leaves B C against X. The surplus row 2 is
        // removed first, then row 1, which held B, is reported as changed to X.
        QTest::newRow("two cards replaced by one")
            << keys("A B C D") << keys("A X D") << keys("removed:2-2 changed:1-1");
        QTest::newRow("nothing changed") << keys("A B") << keys("A B") << QStringList();
        // An empty column has a placeholder row that a filled one lacks, so going to or from empty
        // is announced as a reset rather than as rows.
        QTest::newRow("last card leaving") << keys("A") << QStringList() << keys("reset");
        QTest::newRow("first card arriving") << QStringList() << keys("A") << keys("reset");
    }

    void aColumnAnnouncesOnlyTheCardsThatChange()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QStringList, announced);
        // Each row number points at the issue in the same position, so the slice covers the whole
        // list in order. The "!" is taken out of the key and only selects another summary: "B" and
        // "B!" are the same card with different content.
        const auto sliceOf = [](const QStringList &keys) {
            QList<Issue> issues;
            QList<int> rows;
            for (const QString &entry : keys) {
                QString key = entry;
                const bool renamed = key.endsWith(u'!');
                key.remove(u'!');
                issues.append(issueIn(key, todo, renamed ? u"Renommé"_qs : QString()));
                rows.append(int(rows.size()));
            }
            return IssueSlice(issues, rows);
        };
        BoardColumnModel model;
        // Filled before the signals are connected, so the first load leaves nothing in `seen`.
        model.setIssues(sliceOf(before));
        QStringList seen;
        const auto range = [](int first, int last) {
            return QString::number(first) + u'-' + QString::number(last);
        };
        connect(&model, &QAbstractItemModel::modelReset, this, [&] { seen.append(u"reset"_qs); });
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [&](const QModelIndex &, int first, int last) {
                    seen.append(u"removed:"_qs + range(first, last));
                });
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex &, int first, int last) {
                    seen.append(u"inserted:"_qs + range(first, last));
                });
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex &first, const QModelIndex &last) {
                    seen.append(u"changed:"_qs + range(first.row(), last.row()));
                });

        model.setIssues(sliceOf(after));
        QCOMPARE(seen, announced);
        QCOMPARE(model.issues(), sliceOf(after));
        // The lookup by key has to stay in step with the rows after inserts and removals; a stale
        // entry would point at the wrong card.
        for (int row = 0; row < after.size(); ++row)
            QCOMPARE(model.rowOf(model.issue(row).key), row);
        // Cards are followed by a footer row, and an empty column has a placeholder before it:
        // three cards make 4 rows, none makes 2.
        QCOMPARE(model.rowCount(), after.size() + (after.isEmpty() ? 2 : 1));
    }

    // Cards of summaries whose length says little of their lines: narrow letters take fewer lines than their
    // count suggests, wide ones more.
    void aColumnMeasuresOnlyTheCardsItShows()
    {
        StoreHarness harness;
        const std::unique_ptr<AppStore> store = harness.makeStore();
        store->setIssues(unevenIssues(600));
        BoardView board(*store);
        board.resize(900, 600);
        board.show();
        BoardCardList &cards = board.columns().first()->cards();
        QVERIFY(cards.cardModel().rowCount() > 600);

        // checkShownCards returns -1 as soon as a card is out of place, so the bound on `shown`
        // covers both a bad layout and too few cards.
        const int shown = checkShownCards(cards, board.cardSizes());
        QVERIFY(shown >= 4);
        QVERIFY2(board.cardSizes().measured() <= shown + 2,
                 qPrintable(QString::number(board.cardSizes().measured())));

        // Far down, the cards that came into view are measured and the ones passed over are not.
        cards.verticalScrollBar()->setValue(cards.verticalScrollBar()->maximum() / 2);
        const int shownThere = checkShownCards(cards, board.cardSizes());
        QVERIFY(shownThere > 0);
        // The count goes on from the first screen, so the bound adds up both screens with a small
        // margin. Measuring the cards passed over would exceed it by far.
        QVERIFY(board.cardSizes().measured() <= shown + shownThere + 4);
        // And back up by a little: the cards above are measured as they come into view.
        cards.verticalScrollBar()->setValue(cards.verticalScrollBar()->value() - 250);
        QVERIFY(checkShownCards(cards, board.cardSizes()) > 0);
    }

    void theFirstCardOnScreenStaysWhenCardsComeOrGoAbove_data()
    {
        QTest::addColumn<bool>("arriving");
        QTest::newRow("a card leaving above") << false;
        QTest::newRow("a card arriving above") << true;
    }

    void theFirstCardOnScreenStaysWhenCardsComeOrGoAbove()
    {
        QFETCH(bool, arriving);
        StoreHarness harness;
        const std::unique_ptr<AppStore> store = harness.makeStore();
        QList<Issue> issues = unevenIssues(60);
        // The first issue is set aside, then put back at once when it is the one to leave. The
        // column thus goes from 59 to 60 cards or from 60 to 59.
        const Issue first = issues.takeFirst();
        if (!arriving)
            issues.prepend(first);
        store->setIssues(issues);
        BoardView board(*store);
        board.resize(900, 600);
        board.show();
        BoardCardList &cards = board.columns().first()->cards();
        QVERIFY(checkShownCards(cards, board.cardSizes()) > 0);
        cards.verticalScrollBar()->setValue(1000);
        QVERIFY(checkShownCards(cards, board.cardSizes()) > 0);
        const int top = cards.indexAt(QPoint(cards.viewport()->width() / 2, 0)).row();
        const QString key = cards.cardModel().issue(top).key;
        const QRect before = cards.cardRect(key);

        if (arriving)
            issues.prepend(first);
        else
            issues.removeFirst();
        store->setIssues(issues);
        QCOMPARE(columnKeys(*board.columns().first()).size(), arriving ? 60 : 59);
        // The card's row number has changed while its rectangle, in viewport coordinates, has not:
        // the scroll position has to take up the height of the card that came or went.
        QVERIFY(cards.cardModel().rowOf(key) != top);
        QCOMPARE(cards.cardRect(key), before);
        QVERIFY(checkShownCards(cards, board.cardSizes()) > 0);
    }

    void anEmptyColumnShowsThePlaceholderAndCountsZero()
    {
        StoreHarness harness;
        const std::unique_ptr<AppStore> store = harness.makeStore();
        BoardCardSizes sizes;
        BoardColumn column(*store, sizes, {});
        column.setColumn(IssueGroup{u"s:new"_qs, todo.label(), IssueGroup::Status{todo}, {}});
        const BoardColumnModel &model = column.cards().cardModel();
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.kind(0), BoardColumnModel::RowKind::placeholder);
        QCOMPARE(model.kind(1), BoardColumnModel::RowKind::footer);
    }

    void dropOnAColumnChangesTheStatusOnce()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.setIssues({issueIn(u"WEB-1"_qs, todo), issueIn(u"WEB-2"_qs, todo), issueIn(u"WEB-3"_qs, todo)});
        store.setChecked({u"WEB-1"_qs, u"WEB-2"_qs});
        BoardCardSizes sizes;
        BoardColumn column(store, sizes, {});
        column.setColumn(
            IssueGroup{u"s:indeterminate"_qs, inProgress.label(), IssueGroup::Status{inProgress}, {}});

        // Only WEB-2 is dropped, but it is checked, so WEB-1 goes with it and WEB-3 stays.
        QVERIFY(column.drop({u"WEB-2"_qs}));
        // Both requests for transitions are still unanswered, so the statuses read below were
        // changed without waiting for the backend.
        QCOMPARE(harness.backend->held("transitions").size(), 2);
        QCOMPARE(store.issue(u"WEB-1"_qs)->status, inProgress);
        QCOMPARE(store.issue(u"WEB-2"_qs)->status, inProgress);
        QCOMPARE(store.issue(u"WEB-3"_qs)->status, todo);
        settle(harness, store);
    }

    void aColumnOfAnotherKindRefusesDrops()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.setIssues({issueIn(u"WEB-1"_qs, todo)});
        BoardCardSizes sizes;
        BoardColumn column(store, sizes, {});
        column.setColumn(IssueGroup{u"a:none"_qs, u"Non assigné"_qs, IssueGroup::Assignee{}, {}});
        // An assignee column has no status to give, so the drop is refused before any request is
        // sent or any issue touched.
        QVERIFY(!column.drop({u"WEB-1"_qs}));
        QVERIFY(harness.backend->calls().isEmpty());
        QCOMPARE(store.issue(u"WEB-1"_qs)->status, todo);
    }

    void thePlusButtonOpensTheCreationFormWithoutAStatus()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.setIssues({issueIn(u"WEB-1"_qs, todo)});
        BoardView board(store);
        board.resize(900, 500);
        board.show();
        BoardColumn *column = board.columns().first();
        // The plus sign is an area of the column widget, so the click is sent to the column at
        // that spot.
        QTest::mouseClick(column, Qt::LeftButton, {}, column->plusRect().center());
        QVERIFY(store.isCreating());
        QCOMPARE(store.createProjectKey(), std::nullopt);
    }

private:
    static QList<Issue> unevenIssues(int count)
    {
        QList<Issue> issues;
        for (int i = 0; i < count; ++i) {
            const QString key = u"WEB-"_qs + QString::number(i + 1);
            // In turn: 84 narrow characters, 56 wide ones, and five. A height guessed from the
            // length alone would rank the first above the second, so only measuring gets these
            // cards right.
            const QString summary = i % 3 == 0   ? u"il lit "_qs.repeated(12)
                                    : i % 3 == 1 ? u"WMW "_qs.repeated(14)
                                                 : u"Court"_qs;
            issues.append(issueIn(key, todo, summary));
        }
        return issues;
    }

    // Every card in view stands at the height it was measured at, right below the one before; how many.
    static int checkShownCards(const BoardCardList &cards, const BoardCardSizes &sizes)
    {
        const BoardColumnModel &model = cards.cardModel();
        int shown = 0;
        std::optional<QRect> previous;
        for (int row = 0; row < model.rowCount() && model.kind(row) == BoardColumnModel::RowKind::card;
             ++row) {
            const QRect cell = cards.visualRect(model.index(row));
            // Checked even for cards outside the view, so a gap or overlap anywhere in the column
            // gives -1.
            if (previous && cell.top() != previous->bottom() + 1)
                return -1;
            previous = cell;
            // Cells wholly above or below the viewport are skipped here, as they may have no
            // measured height; one that is partly visible counts as shown.
            if (cell.bottom() < 0 || cell.top() >= cards.viewport()->height())
                continue;
            // Looked up and not measured here: an empty result means a card reached the screen
            // without having been measured at this width.
            const std::optional<int> known = sizes.knownCellHeight(model.issue(row), cell.width());
            if (!known || *known != cell.height())
                return -1;
            ++shown;
        }
        return shown;
    }

    static void settle(StoreHarness &harness, AppStore &store)
    {
        // An empty list of transitions answers each held request, so that the store can become
        // idle before it is destroyed. A QVERIFY that fails here leaves this helper only; the
        // calling test goes on, though marked as failed.
        for (const int read : harness.backend->held("transitions"))
            harness.backend->answer(read, QList<WorkflowTransition>{});
        QVERIFY(StoreHarness::waitUntilIdle(store));
    }
};

QTEST_MAIN(BoardTest)
#include "tst_board.moc"
