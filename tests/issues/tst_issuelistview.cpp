#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"
#include "views/issues/IssueListDelegate.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueListView.h"
#include "views/theme/Motion.h"
#include "views/theme/Theme.h"

#include <QHelpEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

namespace {

const IssueStatus todo(u"1"_qs, u"À faire"_qs, u"new"_qs);
const IssueStatus inProgress(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs);
const IssueStatus done(u"5"_qs, u"Terminé"_qs, u"done"_qs);

Issue issueIn(int number, const IssueStatus &status)
{
    Issue issue;
    issue.key = u"WEB-"_qs + QString::number(number);
    issue.id = u"id-"_qs + issue.key;
    issue.summary = u"Ticket "_qs + QString::number(number);
    issue.projectKey = u"WEB"_qs;
    issue.status = status;
    issue.updated = QDateTime(QDate(2025, 3, 1), QTime(8, 30), Qt::UTC);
    return issue;
}

// WEB-1 … WEB-count, the first half to do, the rest in progress, in key order.
QList<Issue> issues(int count)
{
    QList<Issue> list;
    for (int number = 1; number <= count; ++number)
        list.append(issueIn(number, number <= count / 2 ? todo : inProgress));
    return list;
}

void showOn(AppStore &store, Grouping grouping, QList<Issue> list)
{
    store.setShowCompleted(true);
    store.setGrouping(grouping);
    store.setOrdering(Ordering::manual);
    store.setIssues(std::move(list));
}

using Kind = IssueListModel::RowKind;

QString describe(const IssueListModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        switch (model.kind(row)) {
        case Kind::header:
            rows.append(u"#"_qs + model.group(row).title);
            break;
        case Kind::issue:
            rows.append(model.issue(row).key);
            break;
        case Kind::spacer:
            rows.append(u"_"_qs);
            break;
        }
    }
    return rows.join(u' ');
}

} // namespace

class IssueListViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Motion::setEnabled(false); }

    void rowsAreHeadersAndIssuesOfExpandedGroups()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        showOn(*store, Grouping::status, issues(4));
        IssueListView view(*store);
        const IssueListModel &model = view.listModel();
        // Work in progress comes before work to do.
        QCOMPARE(describe(model), u"#En cours WEB-3 WEB-4 #À faire WEB-1 WEB-2 _"_qs);

        store->toggleGroup(store->groups().at(0).id);
        QCOMPARE(describe(model), u"#En cours #À faire WEB-1 WEB-2 _"_qs);
        QCOMPARE(model.group(0).issues.size(), 2);
        QCOMPARE(model.rowOf(u"WEB-3"_qs), -1);
        QCOMPARE(model.rowOf(u"WEB-2"_qs), 3);

        store->toggleGroup(store->groups().at(1).id);
        QCOMPARE(describe(model), u"#En cours #À faire _"_qs);
        store->toggleGroup(store->groups().at(0).id);
        QCOMPARE(describe(model), u"#En cours WEB-3 WEB-4 #À faire _"_qs);
    }

    void ungroupedListHasOneHeader()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        showOn(*store, Grouping::none, issues(3));
        IssueListView view(*store);
        QCOMPARE(describe(view.listModel()), u"#Tous les tickets WEB-1 WEB-2 WEB-3 _"_qs);
    }

    void optimisticStatusChangeInsideAGroupUpdatesRowsWithoutReset()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        showOn(store, Grouping::none, issues(6));
        IssueListView view(store);
        const IssueListModel &model = view.listModel();
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        store.setStatus(done, {u"WEB-2"_qs});

        QCOMPARE(resets.count(), 0);
        QVERIFY(changes.count() >= 1);
        const int row = model.rowOf(u"WEB-2"_qs);
        const auto first = changes.last().at(0).value<QModelIndex>().row();
        const auto last = changes.last().at(1).value<QModelIndex>().row();
        QVERIFY(first <= row && row <= last);
        QCOMPARE(model.issue(row).status, done);
        QCOMPARE(describe(model), u"#Tous les tickets WEB-1 WEB-2 WEB-3 WEB-4 WEB-5 WEB-6 _"_qs);
    }

    void changeOfMembershipRebuildsAndKeepsTheFirstIssueOnScreen()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        showOn(*store, Grouping::none, issues(60));
        IssueListView view(*store);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const int rowHeight = Theme::issueRowHeight(store->density());
        view.verticalScrollBar()->setValue(20 * rowHeight + 5);
        const int anchorRow = view.indexAt(QPoint(1, 1)).row();
        const QString anchor = view.listModel().issue(anchorRow).key;
        const int offset = view.visualRect(view.listModel().index(anchorRow)).top();

        QSignalSpy resets(&view.listModel(), &QAbstractItemModel::modelReset);
        QList<Issue> fewer = store->issues();
        fewer.removeAt(0);
        fewer.removeAt(0);
        store->setIssues(fewer);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(view.visualRect(view.listModel().index(view.listModel().rowOf(anchor))).top(), offset);
    }

    void focusScrollsTheLeastDistanceUnderThePinnedHeader()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        showOn(*store, Grouping::none, issues(60));
        IssueListView view(*store);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const IssueListModel &model = view.listModel();
        QScrollBar *bar = view.verticalScrollBar();
        const int header = Theme::groupHeaderHeight(store->density());
        const auto rectOf = [&](const QString &key) {
            return view.visualRect(model.index(model.rowOf(key)));
        };

        store->setFocusedKey(u"WEB-30"_qs);
        QCOMPARE(rectOf(u"WEB-30"_qs).bottom() + 1, view.viewport()->height());

        const int before = bar->value();
        store->setFocusedKey(u"WEB-27"_qs);
        QCOMPARE(bar->value(), before);

        store->setFocusedKey(u"WEB-10"_qs);
        QCOMPARE(rectOf(u"WEB-10"_qs).top(), header);
        const IssueListView::Pinned pinned = view.pinnedHeader();
        QCOMPARE(pinned.group, 0);
        QCOMPARE(pinned.rect.top(), 0);
        QCOMPARE(pinned.rect.height(), header);
    }

    // With motion, the list glides to the focused row; the focus itself moves at once, and keys pressed
    // during a glide add up to the same place as without motion.
    void focusGlidesAndKeysDuringAGlideAddUp()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        showOn(*store, Grouping::none, issues(60));
        IssueListView view(*store);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QScrollBar *bar = view.verticalScrollBar();
        const IssueListModel &model = view.listModel();

        // Where the list lands without motion.
        store->setFocusedKey(u"WEB-40"_qs);
        const int landing = bar->value();
        store->setFocusedKey(u"WEB-1"_qs);
        QCOMPARE(bar->value(), 0);

        Motion::setEnabled(true);
        store->setFocusedKey(u"WEB-30"_qs);
        QCOMPARE(store->focusedKey(), std::optional<QString>(u"WEB-30"_qs));
        QVERIFY(view.scrollTarget() > 0);
        QVERIFY(bar->value() < view.scrollTarget());
        for (int number = 31; number <= 40; ++number)
            store->moveFocus(1, false);
        QCOMPARE(store->focusedKey(), std::optional<QString>(u"WEB-40"_qs));
        QCOMPARE(view.scrollTarget(), landing);
        QTRY_COMPARE(bar->value(), landing);
        const QRect row = view.visualRect(model.index(model.rowOf(u"WEB-40"_qs)));
        QCOMPARE(row.bottom() + 1, view.viewport()->height());
        Motion::setEnabled(false);
    }

    // A click on a header folds its group at once; the chevron turns with the spring and, opening, the rows
    // fade in.
    void groupChevronTurnsWithTheSpring()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        showOn(*store, Grouping::status, issues(10));
        IssueListView view(*store);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QString group = store->groups().at(0).id;
        Motion::setEnabled(true);
        store->toggleGroup(group);
        QVERIFY(view.listModel().isCollapsed(group));
        QVERIFY(view.delegate().expansion(group) > 0.0);
        QTRY_COMPARE(view.delegate().expansion(group), 0.0);
        QCOMPARE(view.delegate().movingGroup(), QString());

        store->toggleGroup(group);
        QVERIFY(!view.listModel().isCollapsed(group));
        QVERIFY(view.delegate().expansion(group) < 1.0);
        QCOMPARE(view.delegate().movingGroup(), group);
        QTRY_COMPARE(view.delegate().expansion(group), 1.0);
        // Another group at rest follows the store alone.
        const QString other = store->groups().at(1).id;
        QCOMPARE(view.delegate().expansion(other), 1.0);
        Motion::setEnabled(false);
    }

    void focusOnACollapsedGroupNeitherScrollsNorExpands()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        showOn(*store, Grouping::status, issues(60));
        IssueListView view(*store);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QString laterGroup = store->groups().at(1).id;
        store->toggleGroup(laterGroup);
        const int before = view.verticalScrollBar()->value();
        store->setFocusedKey(u"WEB-10"_qs);
        QCOMPARE(view.verticalScrollBar()->value(), before);
        QVERIFY(store->collapsedGroups().contains(laterGroup));
    }

    void nextHeaderPushesThePinnedOneAway()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        showOn(*store, Grouping::status, issues(40));
        IssueListView view(*store);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const IssueListModel &model = view.listModel();
        const int header = Theme::groupHeaderHeight(store->density());
        const QRect second = view.visualRect(model.index(model.headerRow(1)));
        // The second header 10 pixels below the top edge: the first one pinned is pushed up by the rest.
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + second.top() - 10);
        const IssueListView::Pinned pinned = view.pinnedHeader();
        QCOMPARE(pinned.group, 0);
        QCOMPARE(pinned.rect.top(), 10 - header);
    }

    // A header's "plus" names what it does; the rest of the header has no help text.
    void aHeadersPlusSaysItMakesANewIssue_data()
    {
        QTest::addColumn<bool>("onPlus");
        QTest::addColumn<QString>("help");
        QTest::newRow("on the plus") << true << u"Nouveau ticket"_qs;
        QTest::newRow("on the title") << false << QString();
    }
    void aHeadersPlusSaysItMakesANewIssue()
    {
        QFETCH(bool, onPlus);
        QFETCH(QString, help);
        StoreHarness harness;
        auto store = harness.makeStore();
        showOn(*store, Grouping::status, issues(4));
        IssueListView view(*store);
        view.resize(700, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QRect header = view.visualRect(view.listModel().index(0));
        const QPoint point = onPlus ? QPoint(header.right() - 12 - 11, header.center().y())
                                    : QPoint(header.left() + 60, header.center().y());

        QHelpEvent event(QEvent::ToolTip, point, view.viewport()->mapToGlobal(point));
        QCoreApplication::sendEvent(view.viewport(), &event);

        QTRY_COMPARE(QToolTip::text(), help);
        QToolTip::hideText();
    }
};

QTEST_MAIN(IssueListViewTest)
#include "tst_issuelistview.moc"
