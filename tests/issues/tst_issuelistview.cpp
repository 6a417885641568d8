#include "store/AppStore.h"
#include "support/AnimationClock.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"
#include "views/issues/IssueListDelegate.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueListView.h"
#include "views/theme/Motion.h"
#include "views/theme/Theme.h"

#include <QHelpEvent>
#include <QScopeGuard>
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

// Where each header ("#" and its title) and each issue (its key) of the model is drawn: the top of its row in
// the viewport.
QMap<QString, int> drawnTops(const IssueListView &view)
{
    QMap<QString, int> tops;
    const IssueListModel &model = view.listModel();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.kind(row) == Kind::spacer)
            continue;
        const QString name =
            model.kind(row) == Kind::header ? u"#"_qs + model.group(row).title : model.issue(row).key;
        tops.insert(name, view.visualRect(model.index(row)).top());
    }
    return tops;
}

// The tops of the rows drawn in both, from the first.
QMap<QString, int> sharedTops(const QMap<QString, int> &tops, const QMap<QString, int> &other)
{
    QMap<QString, int> shared;
    for (auto it = tops.cbegin(); it != tops.cend(); ++it) {
        if (other.contains(it.key()))
            shared.insert(it.key(), it.value());
    }
    return shared;
}

// A point on the title of a group's header, where it is drawn: pinned at the top or in its row.
QPoint headerPoint(const IssueListView &view, int group)
{
    const IssueListView::Pinned pinned = view.pinnedHeader();
    const QRect rect = pinned.group == group
                           ? pinned.rect
                           : view.visualRect(view.listModel().index(view.listModel().headerRow(group)));
    return QPoint(rect.left() + 60, rect.center().y());
}

// A list of 400 × 300 showing the store, on screen.
// Shows the view at the size and waits until it is on screen.
bool shown(IssueListView &view, QSize size = QSize(400, 300))
{
    view.resize(size);
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

// A store holding the issues under the grouping, and its list view once shown.
struct ListedIssues
{
    StoreHarness harness;
    std::unique_ptr<AppStore> store = harness.makeStore();
    std::unique_ptr<IssueListView> view;

    ListedIssues(Grouping grouping, QList<Issue> list) { showOn(*store, grouping, std::move(list)); }

    // Folds the first group and answers its id.
    QString foldFirstGroup()
    {
        const QString group = store->groups().at(0).id;
        store->toggleGroup(group);
        return group;
    }

    // Makes the view on what the store holds now and shows it at the size.
    bool show(QSize size = QSize(400, 300))
    {
        view = std::make_unique<IssueListView>(*store);
        return shown(*view, size);
    }
};

// Whether the issue's row is drawn whole inside the viewport, below the header pinned over its top, if any;
// the rectangle it is drawn in otherwise, to read in a failure.
std::optional<QString> notWholeBelowItsHeader(const IssueListView &view, const QString &key)
{
    const IssueListModel &model = view.listModel();
    const int row = model.rowOf(key);
    if (row < 0)
        return u"no row"_qs;
    const QRect rect = view.visualRect(model.index(row));
    const IssueListView::Pinned pinned = view.pinnedHeader();
    const int top = pinned.group >= 0 ? pinned.rect.bottom() + 1 : 0;
    if (rect.top() >= top && rect.bottom() < view.viewport()->height())
        return std::nullopt;
    return u"row %1 to %2, header down to %3, viewport %4 high"_qs.arg(rect.top())
        .arg(rect.bottom())
        .arg(top - 1)
        .arg(view.viewport()->height());
}

// How long the spring of a group is given to settle, with room to spare.
constexpr std::chrono::milliseconds settled{2000};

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
        ListedIssues listed(Grouping::none, issues(60));
        QVERIFY(listed.show());
        const auto &store = listed.store;
        IssueListView &view = *listed.view;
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
        ListedIssues listed(Grouping::none, issues(60));
        QVERIFY(listed.show());
        const auto &store = listed.store;
        IssueListView &view = *listed.view;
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

    // A new status makes the focused row the first of another group, whose header is pinned over the top of
    // the list once the first issue on screen is kept where it was: the list brings the row out from under
    // it.
    void aNewStatusNeverHidesTheFocusedRowUnderItsHeader()
    {
        QList<Issue> list{issueIn(1, done)};
        for (int number = 2; number <= 4; ++number)
            list.append(issueIn(number, todo));
        for (int number = 5; number <= 30; ++number)
            list.append(issueIn(number, inProgress));
        // Done issues enough to scroll on past the group to do.
        for (int number = 31; number <= 40; ++number)
            list.append(issueIn(number, done));
        ListedIssues listed(Grouping::status, list);
        QVERIFY(listed.show());
        AppStore &store = *listed.store;
        IssueListView &view = *listed.view;
        const IssueListModel &model = view.listModel();
        const int toDo = model.headerRow(1);
        QCOMPARE(model.group(toDo).title, todo.label());
        // The group "À faire" at the top of the list, the done issue below it, focused.
        store.setFocusedKey(u"WEB-1"_qs);
        QScrollBar *bar = view.verticalScrollBar();
        bar->setValue(bar->value() + view.visualRect(model.index(toDo)).top());
        QCOMPARE(view.visualRect(model.index(toDo)).top(), 0);
        {
            const std::optional<QString> hidden = notWholeBelowItsHeader(view, u"WEB-1"_qs);
            QVERIFY2(!hidden, qPrintable(hidden.value_or(QString())));
        }

        list[0].status = todo;
        store.setIssues(list);

        QCOMPARE(model.rowOf(u"WEB-1"_qs), model.headerRow(1) + 1);
        {
            const std::optional<QString> hidden = notWholeBelowItsHeader(view, u"WEB-1"_qs);
            QVERIFY2(!hidden, qPrintable(hidden.value_or(QString())));
        }
        // The first issue that was on screen has not moved further than that.
        QVERIFY(view.visualRect(model.index(model.rowOf(u"WEB-2"_qs))).bottom() < view.viewport()->height());
    }

    // Another grouping moves the focused row far from the first issue on screen, which the rebuild keeps in
    // place: the list follows the row instead, and shows it whole below its group's header.
    void anotherGroupingKeepsTheFocusedRowInView_data()
    {
        QTest::addColumn<int>("grouping");
        QTest::newRow("status") << int(Grouping::status);
        QTest::newRow("priority") << int(Grouping::priority);
        QTest::newRow("assignee") << int(Grouping::assignee);
        QTest::newRow("project") << int(Grouping::project);
        QTest::newRow("none") << int(Grouping::none);
    }
    void anotherGroupingKeepsTheFocusedRowInView()
    {
        QFETCH(int, grouping);
        const auto target = Grouping(grouping);
        const JiraUser lea{u"u1"_qs, u"Léa"_qs, std::nullopt, std::nullopt};
        // The first issue on screen, and the focused one below it; in the new grouping the focused one leads
        // the first group and the other follows thirty more rows.
        Issue first = issueIn(1, done);
        first.priority = IssuePriority{u"4"_qs, u"Low"_qs, PriorityLevel::low};
        first.projectKey = u"ZZZ"_qs;
        QList<Issue> rest;
        for (int number = 2; number <= 32; ++number) {
            Issue issue = issueIn(number, inProgress);
            issue.priority = IssuePriority{u"2"_qs, u"High"_qs, PriorityLevel::high};
            issue.assignee = lea;
            rest.append(issue);
        }
        Grouping start = Grouping::none;
        QList<Issue> list = QList<Issue>{first} + rest;
        if (target == Grouping::none) {
            start = Grouping::status;
            first.status = inProgress;
            for (Issue &issue : rest)
                issue.status = todo;
            list = rest + QList<Issue>{first};
        }
        ListedIssues listed(start, list);
        QVERIFY(listed.show());
        AppStore &store = *listed.store;
        IssueListView &view = *listed.view;
        const IssueListModel &model = view.listModel();
        store.setFocusedKey(u"WEB-2"_qs);
        QCOMPARE(view.verticalScrollBar()->value(), 0);
        QVERIFY(view.visualRect(model.index(model.rowOf(u"WEB-1"_qs))).top() <
                view.visualRect(model.index(model.rowOf(u"WEB-2"_qs))).top());
        {
            const std::optional<QString> hidden = notWholeBelowItsHeader(view, u"WEB-2"_qs);
            QVERIFY2(!hidden, qPrintable(hidden.value_or(QString())));
        }

        store.setGrouping(target);

        const QStringList order = store.flatVisibleKeys();
        QCOMPARE(order.indexOf(u"WEB-2"_qs), 0);
        QCOMPARE(order.indexOf(u"WEB-1"_qs), order.size() - 1);
        {
            const std::optional<QString> hidden = notWholeBelowItsHeader(view, u"WEB-2"_qs);
            QVERIFY2(!hidden, qPrintable(hidden.value_or(QString())));
        }
    }

    // With motion, the list glides to the focused row; the focus itself moves at once, and keys pressed
    // during a glide add up to the same place as without motion.
    void focusGlidesAndKeysDuringAGlideAddUp()
    {
        ListedIssues listed(Grouping::none, issues(60));
        QVERIFY(listed.show());
        const auto &store = listed.store;
        IssueListView &view = *listed.view;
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

    // A click on a header folds its group at once; the chevron turns with the spring.
    void groupChevronTurnsWithTheSpring()
    {
        ListedIssues listed(Grouping::status, issues(10));
        QVERIFY(listed.show());
        const auto &store = listed.store;
        IssueListView &view = *listed.view;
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

    // A click on a header folds or opens its group in the store at once, while on screen its rows close or
    // open with the spring and the rows below follow: part-way every row lies between where it was and where
    // it goes, drawn whole where it is said to be, and at the end everything is where a list made afresh puts
    // it. The list scrolled to its end follows the closing rows down.
    void aFoldMovesTheRowsBelowWithTheSpring_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("startFolded");
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("folding") << 10 << false << false;
        QTest::newRow("opening") << 10 << true << false;
        QTest::newRow("folding under its pinned header at the end") << 8 << false << true;
    }
    void aFoldMovesTheRowsBelowWithTheSpring()
    {
        QFETCH(int, count);
        QFETCH(bool, startFolded);
        QFETCH(bool, atEnd);
        ListedIssues listed(Grouping::status, issues(count));
        const auto &store = listed.store;
        const QString group = store->groups().at(0).id;
        if (startFolded)
            store->toggleGroup(group);
        QVERIFY(listed.show());
        IssueListView &view = *listed.view;
        QScrollBar *bar = view.verticalScrollBar();
        if (atEnd) {
            bar->setValue(bar->maximum());
            QCOMPARE(view.pinnedHeader().group, 0);
        }
        const int scroll = bar->value();
        const QMap<QString, int> start = drawnTops(view);

        AnimationClock clock;
        Motion::setEnabled(true);
        const auto motionOff = qScopeGuard([] { Motion::setEnabled(false); });
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, headerPoint(view, 0));
        QCOMPARE(store->collapsedGroups().contains(group), !startFolded);
        QCOMPARE(view.listModel().isCollapsed(group), !startFolded);
        const QMap<QString, int> clicked = drawnTops(view);
        QCOMPARE(sharedTops(clicked, start), sharedTops(start, clicked));
        QCOMPARE(bar->value(), scroll);

        clock.advance(std::chrono::milliseconds(150));
        QCOMPARE(view.delegate().movingGroup(), group);
        const QMap<QString, int> mid = drawnTops(view);
        const QImage midImage = view.viewport()->grab().toImage();
        const IssueListView::Pinned midPinned = view.pinnedHeader();
        // A header pinned over its rows stays there while they close under it.
        if (atEnd)
            QCOMPARE(midPinned.group, 0);

        IssueListView fresh(*store);
        QVERIFY(shown(fresh));
        fresh.verticalScrollBar()->setValue(scroll);
        const QMap<QString, int> end = drawnTops(fresh);
        int moved = 0;
        for (auto it = start.cbegin(); it != start.cend(); ++it) {
            if (!end.contains(it.key()))
                continue;
            const int from = it.value();
            const int to = end.value(it.key());
            const int now = mid.value(it.key());
            QVERIFY2(std::min(from, to) <= now && now <= std::max(from, to), qPrintable(it.key()));
            if (std::abs(to - from) >= 8) {
                QVERIFY2(now != from && now != to, qPrintable(it.key()));
                ++moved;
            }
        }
        QVERIFY(moved > 0);

        clock.advance(settled);
        QCOMPARE(view.delegate().movingGroup(), QString());
        QCOMPARE(bar->maximum(), fresh.verticalScrollBar()->maximum());
        QCOMPARE(bar->value(), fresh.verticalScrollBar()->value());
        QCOMPARE(drawnTops(view), end);
        QCOMPARE(view.pinnedHeader().group, fresh.pinnedHeader().group);
        QCOMPARE(view.pinnedHeader().rect, fresh.pinnedHeader().rect);

        // Part-way, every other header whole on screen looked as it does at rest: nothing drew over it.
        const QImage endImage = view.viewport()->grab().toImage();
        const QRect screen = view.viewport()->rect();
        int compared = 0;
        for (int g = 1; g < view.listModel().groupCount(); ++g) {
            const QString name = u"#"_qs + view.listModel().group(view.listModel().headerRow(g)).title;
            const QRect rest = view.visualRect(view.listModel().index(view.listModel().headerRow(g)));
            const QRect moving = rest.translated(0, mid.value(name) - rest.top());
            if (!screen.contains(moving) || !screen.contains(rest) || moving.intersects(midPinned.rect))
                continue;
            QCOMPARE(midImage.copy(moving), endImage.copy(rest));
            ++compared;
        }
        QVERIFY(compared > 0);
    }

    // Without motion, opening a group at the top of a long list shows its rows under its header at once;
    // the list stays where it was rather than keeping the first issue on screen, which would push them out
    // above the top.
    void openingAGroupShowsItsRowsUnderItsHeader()
    {
        ListedIssues listed(Grouping::status, issues(40));
        const auto &store = listed.store;
        const QString group = listed.foldFirstGroup();
        QVERIFY(listed.show());
        IssueListView &view = *listed.view;
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, headerPoint(view, 0));
        QVERIFY(!store->collapsedGroups().contains(group));
        QCOMPARE(view.verticalScrollBar()->value(), 0);
        const IssueListModel &model = view.listModel();
        QCOMPARE(view.visualRect(model.index(model.headerRow(0))).top(), 0);
        QCOMPARE(view.indexAt(QPoint(60, Theme::groupHeaderHeight(store->density()) + 1)).row(), 1);
        QCOMPARE(model.issue(1).key, u"WEB-21"_qs);
    }

    // A second click while the rows open folds them again from where they are drawn, not from either end.
    void aFoldWhileOpeningTurnsBack()
    {
        ListedIssues listed(Grouping::status, issues(10));
        const auto &store = listed.store;
        const QString group = listed.foldFirstGroup();
        QVERIFY(listed.show());
        IssueListView &view = *listed.view;
        const QMap<QString, int> folded = drawnTops(view);

        AnimationClock clock;
        Motion::setEnabled(true);
        const auto motionOff = qScopeGuard([] { Motion::setEnabled(false); });
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, headerPoint(view, 0));
        clock.advance(std::chrono::milliseconds(150));
        const qreal opened = view.delegate().expansion(group);
        QVERIFY(opened > 0.1 && opened < 0.9);
        const QMap<QString, int> opening = drawnTops(view);
        const int next = opening.value(u"#À faire"_qs);
        QVERIFY(next > folded.value(u"#À faire"_qs));

        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, headerPoint(view, 0));
        QVERIFY(store->collapsedGroups().contains(group));
        QCOMPARE(view.delegate().expansion(group), opened);
        QCOMPARE(drawnTops(view), sharedTops(opening, drawnTops(view)));

        clock.advance(std::chrono::milliseconds(100));
        const int turning = drawnTops(view).value(u"#À faire"_qs);
        QVERIFY(turning < next);
        QVERIFY(turning > folded.value(u"#À faire"_qs));
        clock.advance(settled);
        QCOMPARE(drawnTops(view), folded);
    }

    // The keys act on the store's rows at once: right after a click folds a group, the next key skips its
    // rows, and the list scrolls for where the rows rest once folded, not for where they are drawn part-way.
    void keysRightAfterAFoldSkipItsRows()
    {
        ListedIssues listed(Grouping::status, issues(60));
        const auto &store = listed.store;
        QVERIFY(listed.show());
        IssueListView &view = *listed.view;
        store->setFocusedKey(u"WEB-31"_qs);
        const QString group = store->groups().at(0).id;

        AnimationClock clock;
        Motion::setEnabled(true);
        const auto motionOff = qScopeGuard([] { Motion::setEnabled(false); });
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, headerPoint(view, 0));
        store->moveFocus(1, false);
        QCOMPARE(store->focusedKey(), std::optional<QString>(u"WEB-1"_qs));
        QCOMPARE(view.delegate().movingGroup(), group);
        // Below the two headers once folded: in view already.
        QCOMPARE(view.scrollTarget(), 0);

        for (int step = 0; step < 7; ++step)
            store->moveFocus(1, false);
        QCOMPARE(store->focusedKey(), std::optional<QString>(u"WEB-8"_qs));
        QCOMPARE(view.delegate().movingGroup(), group);
        clock.advance(settled);
        const IssueListModel &model = view.listModel();
        const QRect row = view.visualRect(model.index(model.rowOf(u"WEB-8"_qs)));
        QCOMPARE(row.bottom() + 1, view.viewport()->height());
    }

    // Part-way through a fold, a click on a row below lands on the row drawn under the pointer.
    void aClickDuringAFoldHitsTheRowDrawnThere_data()
    {
        QTest::addColumn<bool>("startFolded");
        QTest::newRow("folding") << false;
        QTest::newRow("opening") << true;
    }
    void aClickDuringAFoldHitsTheRowDrawnThere()
    {
        QFETCH(bool, startFolded);
        ListedIssues listed(Grouping::status, issues(10));
        const auto &store = listed.store;
        if (startFolded)
            listed.foldFirstGroup();
        QVERIFY(listed.show());
        IssueListView &view = *listed.view;

        AnimationClock clock;
        Motion::setEnabled(true);
        const auto motionOff = qScopeGuard([] { Motion::setEnabled(false); });
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, headerPoint(view, 0));
        clock.advance(std::chrono::milliseconds(150));
        IssueListView fresh(*store);
        QVERIFY(shown(fresh));

        const QString key = u"WEB-1"_qs;
        const IssueListModel &model = view.listModel();
        const int row = model.rowOf(key);
        const QRect drawn = view.visualRect(model.index(row));
        const QRect rest = fresh.visualRect(fresh.listModel().index(fresh.listModel().rowOf(key)));
        QVERIFY(drawn.top() != rest.top());
        QVERIFY(view.viewport()->rect().contains(drawn));
        QVERIFY(fresh.viewport()->rect().contains(rest));
        QCOMPARE(view.viewport()->grab(drawn).toImage(), fresh.viewport()->grab(rest).toImage());

        const QRectF summary = view.delegate().layoutFor(model.issue(row), drawn.width()).summary;
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, drawn.topLeft() + summary.center().toPoint());
        QCOMPARE(store->focusedKey(), std::optional<QString>(key));
        QCOMPARE(store->inspectorKey(), std::optional<QString>(key));
    }

    void focusOnACollapsedGroupNeitherScrollsNorExpands()
    {
        ListedIssues listed(Grouping::status, issues(60));
        QVERIFY(listed.show());
        const auto &store = listed.store;
        IssueListView &view = *listed.view;
        const QString laterGroup = store->groups().at(1).id;
        store->toggleGroup(laterGroup);
        const int before = view.verticalScrollBar()->value();
        store->setFocusedKey(u"WEB-10"_qs);
        QCOMPARE(view.verticalScrollBar()->value(), before);
        QVERIFY(store->collapsedGroups().contains(laterGroup));
    }

    void nextHeaderPushesThePinnedOneAway()
    {
        ListedIssues listed(Grouping::status, issues(40));
        QVERIFY(listed.show());
        const auto &store = listed.store;
        IssueListView &view = *listed.view;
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
        ListedIssues listed(Grouping::status, issues(4));
        QVERIFY(listed.show(QSize(700, 400)));
        IssueListView &view = *listed.view;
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
