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
#include <QtTest>

namespace {

const IssueStatus todo(u"1"_qs, u"À faire"_qs, u"new"_qs);
const IssueStatus inProgress(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs);
const IssueStatus done(u"5"_qs, u"Terminé"_qs, u"done"_qs);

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
        QTest::newRow("checked key brings every checked issue, in the set's order")
            << QStringList{u"WEB-2"_qs} << QStringList{u"WEB-2"_qs, u"API-7"_qs, u"WEB-1"_qs}
            << QStringList{u"API-7"_qs, u"WEB-1"_qs, u"WEB-2"_qs};
        QTest::newRow("two checked keys give each issue once")
            << QStringList{u"WEB-1"_qs, u"WEB-2"_qs} << QStringList{u"WEB-1"_qs, u"WEB-2"_qs}
            << QStringList{u"WEB-1"_qs, u"WEB-2"_qs};
        QTest::newRow("an unchecked key repeated comes once")
            << QStringList{u"WEB-9"_qs, u"WEB-9"_qs} << QStringList() << QStringList{u"WEB-9"_qs};
        QTest::newRow("an unchecked key keeps its place before the checked ones, each of those once")
            << QStringList{u"WEB-5"_qs, u"WEB-1"_qs, u"WEB-2"_qs} << QStringList{u"WEB-1"_qs, u"WEB-2"_qs}
            << QStringList{u"WEB-5"_qs, u"WEB-1"_qs, u"WEB-2"_qs};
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
        for (BoardColumn *column : board.columns())
            QVERIFY(!before.contains(column));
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
        QCOMPARE(cards.cardRect(u"WEB-1"_qs).height(), shortHeight + qCeil(2 * lineHeight));
        // The next card moved down with it.
        QCOMPARE(cards.cardRect(u"WEB-2"_qs).top(), cards.cardRect(u"WEB-1"_qs).bottom() + 1 + 8);

        store->setIssues({issueIn(u"WEB-1"_qs, todo, shortSummary), issueIn(u"WEB-2"_qs, todo)});
        QTRY_COMPARE(cards.cardRect(u"WEB-1"_qs).height(), shortHeight);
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

        QVERIFY(column.drop({u"WEB-2"_qs}));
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
        QTest::mouseClick(column, Qt::LeftButton, {}, column->plusRect().center());
        QVERIFY(store.isCreating());
        QCOMPARE(store.createProjectKey(), std::nullopt);
    }

private:
    static void settle(StoreHarness &harness, AppStore &store)
    {
        for (const int read : harness.backend->held("transitions"))
            harness.backend->answer(read, QList<WorkflowTransition>{});
        QVERIFY(StoreHarness::waitUntilIdle(store));
    }
};

QTEST_MAIN(BoardTest)
#include "tst_board.moc"
