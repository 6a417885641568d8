/*
 * Plays real mouse gestures on a shown issue list and checks what they change in the store: the
 * checked set, the focused key and the inspected key. A fresh store of five issues and a view on
 * it are built before a test and torn down after it. Click points come from the row layout that
 * the view's own delegate computes, not from fixed pixels.
 */
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "views/components/OptionListView.h"
#include "views/issues/IssueListDelegate.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueListView.h"
#include "views/theme/Motion.h"

#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QtTest>

namespace {

// The fields derive from the number: 3 gives key WEB-3, id id-WEB-3 and summary Ticket 3. The id
// differs from the key, so mixing up the two would show.
Issue issueOf(int number)
{
    Issue issue;
    issue.key = u"WEB-"_qs + QString::number(number);
    issue.id = u"id-"_qs + issue.key;
    issue.summary = u"Ticket "_qs + QString::number(number);
    issue.projectKey = u"WEB"_qs;
    issue.status = IssueStatus(u"1"_qs, u"À faire"_qs, u"new"_qs);
    issue.updated = QDateTime::currentDateTime();
    return issue;
}

std::set<QString> setOf(const QStringList &keys)
{
    return {keys.cbegin(), keys.cend()};
}

} // namespace

class IssueRowClicksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Motion::setEnabled(false); }

    void init()
    {
        m_store = m_harness.makeStore();
        // No groups and manual order keep the rows as they are appended, 1 to 5; the Shift-click
        // test counts on WEB-3 lying between WEB-2 and WEB-4.
        m_store->setGrouping(Grouping::none);
        m_store->setOrdering(Ordering::manual);
        QList<Issue> issues;
        for (int number = 1; number <= 5; ++number)
            issues.append(issueOf(number));
        m_store->setIssues(issues);
        m_view = std::make_unique<IssueListView>(*m_store);
        m_view->resize(900, 400);
        m_view->show();
        // Row rectangles and clicks need a window that is really up. When this fails in init(), Qt
        // Test skips the test function.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanup()
    {
        if (OptionListView *picker = m_view->openPicker())
            picker->window()->close();
        // The view was built on *m_store, so it has to go before the store.
        m_view.reset();
        m_store.reset();
    }

    void statusClickOpensThePickerForTheRowsContext_data()
    {
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QStringList>("expectedKeys");
        QTest::newRow("checked row acts on every checked issue")
            << QStringList{u"WEB-2"_qs, u"WEB-4"_qs} << u"WEB-2"_qs << QStringList{u"WEB-2"_qs, u"WEB-4"_qs};
        QTest::newRow("unchecked row acts on itself alone")
            << QStringList{u"WEB-2"_qs, u"WEB-4"_qs} << u"WEB-3"_qs << QStringList{u"WEB-3"_qs};
        QTest::newRow("nothing checked") << QStringList() << u"WEB-5"_qs << QStringList{u"WEB-5"_qs};
    }

    void statusClickOpensThePickerForTheRowsContext()
    {
        QFETCH(QStringList, checked);
        QFETCH(QString, clicked);
        QFETCH(QStringList, expectedKeys);
        m_store->setChecked(setOf(checked));
        // No case clicks WEB-1, so a focus moved by the click would show.
        m_store->setFocusedKey(u"WEB-1"_qs);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, zoneCentre(clicked, &RowLayout::status));
        QVERIFY(m_view->openPicker());
        QCOMPARE(setOf(m_view->pickerKeys()), setOf(expectedKeys));
        // The picker exists once the click returns, but its window may take some turns of the
        // event loop to show.
        QTRY_VERIFY(m_view->openPicker()->isVisible());
        // The click stopped at the picker: focus and checks stay.
        QCOMPARE(m_store->focusedKey(), std::optional(u"WEB-1"_qs));
        QCOMPARE(m_store->checked(), setOf(checked));
    }

    void checkboxTogglesWithoutMovingTheFocus()
    {
        m_store->setFocusedKey(u"WEB-1"_qs);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {},
                          zoneCentre(u"WEB-3"_qs, &RowLayout::checkbox));
        QCOMPARE(m_store->checked(), setOf({u"WEB-3"_qs}));
        QCOMPARE(m_store->focusedKey(), std::optional(u"WEB-1"_qs));
        QVERIFY(!m_store->inspectorKey());
    }

    // The three clicks build on each other, so their order matters: the plain one inspects WEB-1
    // and checks nothing, Ctrl checks and focuses WEB-2, and Shift extends from there to WEB-4,
    // taking in WEB-3.
    void clicksReachTheStoreWithTheirModifiers()
    {
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, zoneCentre(u"WEB-1"_qs, &RowLayout::title));
        QCOMPARE(m_store->inspectorKey(), std::optional(u"WEB-1"_qs));
        QVERIFY(m_store->checked().empty());

        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          zoneCentre(u"WEB-2"_qs, &RowLayout::title));
        QCOMPARE(m_store->checked(), setOf({u"WEB-2"_qs}));
        QCOMPARE(m_store->focusedKey(), std::optional(u"WEB-2"_qs));

        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          zoneCentre(u"WEB-4"_qs, &RowLayout::title));
        QCOMPARE(m_store->checked(), setOf({u"WEB-2"_qs, u"WEB-3"_qs, u"WEB-4"_qs}));
        QCOMPARE(m_store->focusedKey(), std::optional(u"WEB-4"_qs));
    }

    void dragCarriesTheKeyAlone()
    {
        m_store->setChecked(setOf({u"WEB-1"_qs, u"WEB-2"_qs}));
        // The caller owns the returned mime data. Two rows are checked, yet the payload is the
        // dragged row's key, as plain text and nothing else.
        const std::unique_ptr<QMimeData> data(IssueListView::dragData(u"WEB-2"_qs));
        QCOMPARE(data->text(), u"WEB-2"_qs);
        QCOMPARE(data->formats(), QStringList{u"text/plain"_qs});
    }

    // A real drag through the X server: the key lands as text in another window's field, and no issue is
    // checked or lost on the way.
    void aDraggedRowDropsItsKeyIntoATextField()
    {
        // The view is 400 pixels high and the field starts at y = 520, so neither window covers
        // the other.
        m_view->move(0, 0);
        QLineEdit field;
        field.setWindowTitle(u"Cible"_qs);
        field.setGeometry(100, 520, 300, 40);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));

        const QPoint target = field.rect().center();
        // The drag runs its own event loop from the move that starts it; the rest of the gesture is played
        // from inside that loop, with pauses so the X server can tell the source the field accepts.
        QTimer::singleShot(100, &field, [&field, target] {
            QTest::mouseMove(&field, target - QPoint(10, 0));
            QTimer::singleShot(150, &field, [&field, target] {
                QTest::mouseMove(&field, target);
                QTimer::singleShot(150, &field, [&field, target] {
                    QTest::mouseRelease(&field, Qt::LeftButton, {}, target);
                });
            });
        });
        const QPoint start = zoneCentre(u"WEB-3"_qs, &RowLayout::title);
        QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, start);
        // The move has to exceed the platform's drag distance, or the press stays a plain click:
        // with a distance of 10 it goes 20 pixels.
        QTest::mouseMove(m_view->viewport(), start + QPoint(QApplication::startDragDistance() + 10, 0));

        QTRY_COMPARE(field.text(), u"WEB-3"_qs);
        QCOMPARE(m_store->issues().size(), 5);
        QVERIFY(m_store->checked().empty());
    }

private:
    // Finds the point to click in viewport coordinates. The layout is computed for the row's width
    // and counts from the row's corner, so a zone centred on (20, 18) in a row at (0, 80) gives
    // (20, 98). The key must be a listed one, as the row found is used unchecked.
    QPoint zoneCentre(const QString &key, QRectF RowLayout::*zone) const
    {
        const IssueListModel &model = m_view->listModel();
        const int row = model.rowOf(key);
        const QRect rect = m_view->visualRect(model.index(row));
        const RowLayout layout = m_view->delegate().layoutFor(model.issue(row), rect.width());
        return rect.topLeft() + (layout.*zone).center().toPoint();
    }

    StoreHarness m_harness;
    std::unique_ptr<AppStore> m_store;
    std::unique_ptr<IssueListView> m_view;
};

QTEST_MAIN(IssueRowClicksTest)
#include "tst_issuerowclicks.moc"
