/*
 * Drives the bar that appears while issues are checked, using a store filled with forty made-up
 * issues. A test changes the store's checks or clicks a button, then reads the result from the
 * store, the recorded copies or the bar's own geometry. Some tests build the bar straight from the
 * store; those about mouse clicks and placement show the whole issues screen in a window. Tests
 * that need a store build their own, so checks, focus and toasts don't carry over. The motion
 * switch is shared by them all, and stays off except while the rolling count is tested.
 */
#include "store/AppStore.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "views/components/RollingNumberLabel.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueListView.h"
#include "views/issues/IssuesView.h"
#include "views/issues/SelectionBar.h"
#include "views/issues/SelectionBarButton.h"
#include "views/theme/Motion.h"

#include <QToolButton>
#include <QtTest>

namespace {

const IssueStatus todo(u"1"_qs, u"À faire"_qs, u"new"_qs);

// Numbers start at 1, so a count of 40 gives WEB-1 to WEB-40 with ids id-WEB-1 to id-WEB-40, and
// zero gives an empty list. Status and update time are the same throughout, which leaves key, id
// and summary to tell issues apart.
QList<Issue> issues(int count)
{
    QList<Issue> list;
    for (int number = 1; number <= count; ++number) {
        Issue issue;
        issue.key = u"WEB-"_qs + QString::number(number);
        issue.id = u"id-"_qs + issue.key;
        issue.summary = u"Ticket "_qs + QString::number(number);
        issue.projectKey = u"WEB"_qs;
        issue.status = todo;
        issue.updated = QDateTime(QDate(2025, 3, 1), QTime(8, 30), Qt::UTC);
        list.append(issue);
    }
    return list;
}

// Member order matters: the harness is built before the store it makes and is destroyed after it.
// Both exist by the time the constructor body fills the store.
struct Fixture
{
    Fixture()
    {
        store->setOrdering(Ordering::manual);
        // Forty covers the highest key the tests name, WEB-12, and gives the list rows to lie
        // under the bar near the window's bottom edge, which the click test requires.
        store->setIssues(issues(40));
    }

    StoreHarness harness;
    std::unique_ptr<AppStore> store = harness.makeStore();
};

// The issues screen of the fixture's store, shown in a window of its own, with its selection bar.
struct ShownIssuesScreen
{
    Fixture fixture;
    RecordingOpener windows;
    // Declared last because it is built from the store and the opener; destruction runs in
    // reverse, so the view goes before both.
    IssuesView view{*fixture.store, windows};

    // False means the window was not exposed within the wait, so callers verify it before going
    // on. Showing the view also creates the native window that the click test sends its mouse
    // events to.
    bool show()
    {
        view.resize(900, 600);
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }
    // Searches the view's whole child tree by type and gives null if there is no bar, hence the
    // callers' check before first use. The view keeps ownership.
    SelectionBar *bar() const { return view.findChild<SelectionBar *>(); }
};

// Matches the exact title, accents included, and returns the first hit or null. Callers click the
// result straight away, so they have to pass a title the bar really shows.
SelectionBarButton *button(const SelectionBar &bar, const QString &title)
{
    for (SelectionBarButton *each : bar.actionButtons()) {
        if (each->title() == title)
            return each;
    }
    return nullptr;
}

} // namespace

class SelectionBarTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the other slots. With motion off, a test can read visibility and text
    // right after changing the store, without waiting for an animation to end.
    void initTestCase() { Motion::setEnabled(false); }

    void countReadsSingularForOne_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1 << u"1 sélectionné"_qs;
        QTest::newRow("two") << 2 << u"2 sélectionnés"_qs;
        QTest::newRow("twelve") << 12 << u"12 sélectionnés"_qs;
    }

    void countReadsSingularForOne()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(SelectionBar::countText(count), text);
    }

    void showsWhileIssuesAreCheckedAndFollowsTheirCount()
    {
        Fixture fixture;
        QWidget host;
        // The host owns the bar as its child. The fixture is declared before the host, so the
        // store outlives the bar.
        auto *bar = new SelectionBar(*fixture.store, &host);
        // A child widget is visible only if its parents are shown too. Without this call the bar
        // would count as invisible whatever the store held, and the check below would prove
        // nothing.
        host.show();
        QVERIFY(!bar->isVisible());

        fixture.store->toggleCheck(u"WEB-1"_qs);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->shownCount(), u"1 sélectionné"_qs);
        fixture.store->toggleCheck(u"WEB-7"_qs);
        QCOMPARE(bar->shownCount(), u"2 sélectionnés"_qs);

        // A second toggle of the same key unchecks it, so these two lines take the count from 2
        // back to 0.
        fixture.store->toggleCheck(u"WEB-1"_qs);
        fixture.store->toggleCheck(u"WEB-7"_qs);
        QVERIFY(!bar->isVisible());
    }

    // With motion, the count is the new one at once while its digits roll and its capsule widens; the bar
    // stays where it is.
    void theCountRollsWithoutTheBarComingAgain()
    {
        Fixture fixture;
        QWidget host;
        host.resize(900, 200);
        auto *bar = new SelectionBar(*fixture.store, &host);
        bar->resize(900, 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The first check is made with motion still off, so the rectangle kept here is the resting
        // capsule for "1 sélectionné".
        fixture.store->toggleCheck(u"WEB-1"_qs);
        const QRect one = bar->countCapsule();
        Motion::setEnabled(true);
        // Nine more toggles bring the count from 1 to 10. The text gains a digit and the plural s,
        // which is why the capsule must end up wider.
        for (int number = 2; number <= 10; ++number)
            fixture.store->toggleCheck(u"WEB-"_qs + QString::number(number));
        QCOMPARE(bar->shownCount(), u"10 sélectionnés"_qs);
        // No events are processed between the toggles and this line, so the roll can't have
        // finished yet. The retrying checks further down do process events, which lets the
        // animations run to their end.
        QVERIFY(bar->countLabel()->rollProgress() < 1.0);
        QCOMPARE(bar->countCapsule().top(), one.top());
        QTRY_COMPARE(bar->countLabel()->rollProgress(), 1.0);
        QTRY_VERIFY(bar->countCapsule().width() > one.width());
        QCOMPARE(bar->countCapsule().top(), one.top());
        QVERIFY(bar->isVisible());
        // The switch is static, so it is turned off again for the slots that follow.
        Motion::setEnabled(false);
    }

    void onlyThePickerButtonsShowTheirKeys()
    {
        Fixture fixture;
        SelectionBar bar(*fixture.store);
        QStringList shown;
        // Joining title and hint lets one comparison cover the titles, their order and the keys;
        // "Copier:" with nothing after the colon is a button without a key.
        for (const SelectionBarButton *each : bar.actionButtons())
            shown.append(each->title() + u':' + each->hint());
        QCOMPARE(shown, (QStringList{u"Statut:S"_qs, u"Priorité:P"_qs, u"Assigner:A"_qs, u"Étiquettes:L"_qs,
                                     u"Copier:"_qs}));
        QVERIFY(bar.deselectButton().toolTip().startsWith(u"Désélectionner ("_qs));
    }

    void pickerButtonsOpenThePaletteForTheCheckedIssues_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<PickerKind>("kind");
        QTest::newRow("status") << u"Statut"_qs << PickerKind::status;
        QTest::newRow("priority") << u"Priorité"_qs << PickerKind::priority;
        QTest::newRow("assignee") << u"Assigner"_qs << PickerKind::assignee;
        QTest::newRow("labels") << u"Étiquettes"_qs << PickerKind::labels;
    }

    void pickerButtonsOpenThePaletteForTheCheckedIssues()
    {
        QFETCH(QString, title);
        QFETCH(PickerKind, kind);
        Fixture fixture;
        SelectionBar bar(*fixture.store);
        // The focused issue is deliberately outside the checked pair: two targets at the end show
        // that the checks win over the focus.
        fixture.store->setFocusedKey(u"WEB-5"_qs);
        fixture.store->setChecked({u"WEB-3"_qs, u"WEB-12"_qs});
        button(bar, title)->click();
        QCOMPARE(fixture.store->palette(),
                 std::optional(PaletteMode::picker(kind, fixture.store->actionTargets())));
        // The expected palette above is built from the same target list, so this size is what pins
        // the targets to the two checked issues.
        QCOMPARE(fixture.store->actionTargets().size(), 2);
        QVERIFY(fixture.store->toasts().isEmpty());
    }

    void pickerButtonWithoutTargetsShowsTheToast()
    {
        Fixture fixture;
        SelectionBar bar(*fixture.store);
        fixture.store->setChecked({u"WEB-3"_qs});
        // The checks go between the bar's last drawing and the click.
        fixture.store->setChecked({});
        button(bar, u"Priorité"_qs)->click();
        QVERIFY(!fixture.store->palette());
        QCOMPARE(fixture.store->toasts().size(), 1);
        const Toast &toast = fixture.store->toasts().first();
        QCOMPARE(toast.message, u"Sélectionne d'abord un ticket"_qs);
        QCOMPARE(toast.symbol, u"hand.point.up.left"_qs);
        QVERIFY(!toast.isError);
    }

    void copyPutsTheCheckedKeysSorted_data()
    {
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("copied");
        QTest::addColumn<QString>("toast");
        // Keys sort as text, not by number: WEB-1 is a prefix of WEB-10, and both come before
        // WEB-9 because 1 sorts before 9. The three keys are copied as one joined string, so the
        // list of copies has one entry.
        QTest::newRow("several") << QStringList{u"WEB-9"_qs, u"WEB-10"_qs, u"WEB-1"_qs}
                                 << QStringList{u"WEB-1, WEB-10, WEB-9"_qs} << u"Clés copié"_qs;
        QTest::newRow("one") << QStringList{u"WEB-9"_qs} << QStringList{u"WEB-9"_qs} << u"Clé WEB-9 copié"_qs;
        QTest::newRow("none") << QStringList{} << QStringList{} << QString();
    }

    void copyPutsTheCheckedKeysSorted()
    {
        QFETCH(QStringList, checked);
        QFETCH(QStringList, copied);
        QFETCH(QString, toast);
        Fixture fixture;
        SelectionBar bar(*fixture.store);
        fixture.store->setChecked(std::set<QString>(checked.begin(), checked.end()));
        button(bar, u"Copier"_qs)->click();
        QCOMPARE(fixture.harness.copied, copied);
        QCOMPARE(fixture.store->toasts().isEmpty(), toast.isEmpty());
        if (!toast.isEmpty())
            QCOMPARE(fixture.store->toasts().last().message, toast);
    }

    void deselectClearsOnlyTheChecks()
    {
        Fixture fixture;
        SelectionBar bar(*fixture.store);
        // WEB-2 is both focused and checked, so the test also shows that unchecking an issue
        // doesn't take the focus from it.
        fixture.store->setFocusedKey(u"WEB-2"_qs);
        fixture.store->setInspectorKey(u"WEB-4"_qs);
        fixture.store->setChecked({u"WEB-2"_qs, u"WEB-3"_qs});
        bar.deselectButton().click();
        QVERIFY(fixture.store->checked().empty());
        QCOMPARE(fixture.store->focusedKey(), std::optional(u"WEB-2"_qs));
        QCOMPARE(fixture.store->inspectorKey(), std::optional(u"WEB-4"_qs));
    }

    // Over the issues screen, the bar takes the clicks of its capsules only: a click between them, or beside
    // them, reaches the row beneath.
    void clicksBesideTheCapsulesReachTheList_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("reachesTheList");
        QTest::newRow("between the capsules") << u"between"_qs << true;
        QTest::newRow("left of the capsules") << u"left"_qs << true;
        QTest::newRow("inside the count capsule") << u"count"_qs << false;
    }

    void clicksBesideTheCapsulesReachTheList()
    {
        QFETCH(QString, where);
        QFETCH(bool, reachesTheList);
        ShownIssuesScreen screen;
        QVERIFY(screen.show());
        IssuesView &view = screen.view;
        screen.fixture.store->setChecked({u"WEB-1"_qs, u"WEB-2"_qs});
        SelectionBar *bar = screen.bar();
        QVERIFY(bar && bar->isVisible());

        const QRect count = bar->countCapsule();
        const QRect actions = bar->actionsCapsule();
        QPoint point;
        // Points are in the bar's coordinates. A count capsule ending at x 300 and an actions
        // capsule starting at 320 would give x 310, in the gap.
        if (where == u"between")
            point = QPoint((count.right() + actions.left()) / 2, count.center().y());
        else if (where == u"left")
            point = QPoint(count.left() - 30, count.center().y());
        else
            point = QPoint(count.left() + 4, count.center().y());
        const QPoint inView = bar->mapTo(&view, point);

        IssueListView &list = view.list();
        // The list looks rows up in viewport coordinates, so the point is mapped once more. The
        // checks that follow make sure an issue row really lies there; otherwise a click that
        // reaches nothing would say little about the bar.
        const QModelIndex row = list.indexAt(list.viewport()->mapFrom(&view, inView));
        QVERIFY(row.isValid());
        QCOMPARE(list.listModel().kind(row.row()), IssueListModel::RowKind::issue);
        const QString under = list.listModel().issue(row.row()).key;

        // The click goes to the window rather than to a chosen widget, so Qt's own hit testing
        // decides whether the bar or the list receives it. The view is the top-level widget, so
        // its coordinates are the window's.
        QTest::mouseClick(view.windowHandle(), Qt::LeftButton, Qt::NoModifier, inView);
        if (reachesTheList) {
            QCOMPARE(screen.fixture.store->focusedKey(), std::optional(under));
            QVERIFY(screen.fixture.store->checked().empty());
        } else {
            QVERIFY(!screen.fixture.store->focusedKey());
            QCOMPARE(screen.fixture.store->checked().size(), size_t(2));
        }
    }

    // The bar spans the bottom edge of the issues screen, whether the screen was resized while the bar was
    // hidden (it is placed when it rises) or while it showed.
    void spansTheBottomEdgeOfTheScreen_data()
    {
        QTest::addColumn<bool>("resizedWhileShown");
        QTest::newRow("resized while hidden") << false;
        QTest::newRow("resized while shown") << true;
    }
    void spansTheBottomEdgeOfTheScreen()
    {
        QFETCH(bool, resizedWhileShown);
        ShownIssuesScreen screen;
        QVERIFY(screen.show());
        SelectionBar *bar = screen.bar();
        QVERIFY(bar && bar->isHidden());
        // One row checks an issue first, so the bar is up during the resize; the other leaves it
        // hidden until after. Both end with the same two checks and the same expected geometry.
        if (resizedWhileShown)
            screen.fixture.store->setChecked({u"WEB-1"_qs});
        screen.view.resize(1100, 700);
        screen.fixture.store->setChecked({u"WEB-1"_qs, u"WEB-2"_qs});
        QVERIFY(bar->isVisible());
        const int height = bar->sizeHint().height();
        // A hint of 60 pixels, for instance, would put the bar at y 640, as 700 - 60.
        QCOMPARE(bar->geometry(), QRect(0, 700 - height, 1100, height));
        const QRect capsules = bar->countCapsule().united(bar->actionsCapsule());
        QVERIFY(bar->rect().contains(capsules));
        // Half of 1100 is 550; one pixel is allowed because rectangle centres are whole numbers.
        QVERIFY(qAbs(capsules.center().x() - 550) <= 1);
    }
};

QTEST_MAIN(SelectionBarTest)
#include "tst_selectionbar.moc"
