/*
 * Checks how sub-issues are counted, laid out and opened, first on a SubIssuesSection alone, then
 * inside IssueDetailView, MainView and IssueWindow. The tests build their own store, fill it or
 * the section with issues from issueWith and ref, and send real mouse and key events to the rows.
 * The outcome is read back from the store's focused and inspector keys, which the views share.
 * Widgets are declared after the store they use, so they are destroyed before it.
 */
#include "support/UpdaterFixture.h"
#include "views/detail/IssueDetailView.h"
#include "views/detail/IssueWindow.h"
#include "views/detail/SubIssueRows.h"
#include "views/detail/SubIssuesSection.h"
#include "views/issues/KeyColumn.h"
#include "views/shell/MainView.h"
#include "views/theme/Theme.h"

#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

// Lets the meta-type system carry IssueRef, which the QList<IssueRef> column of counter_data
// relies on.
Q_DECLARE_METATYPE(IssueRef)

namespace {

const IssueStatus todo(u"1"_qs, u"À faire"_qs, u"new"_qs);
const IssueStatus doing(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs);
const IssueStatus done(u"5"_qs, u"Terminé"_qs, u"done"_qs);
// Has the same third value as done, so only its id and name set it apart; initTestCase checks that
// category() still tells them apart.
const IssueStatus cancelled(u"6"_qs, u"Abandonné"_qs, u"done"_qs);

// The id follows the same "id-" plus key scheme as issueWith, so a reference to WEB-2 and the full
// issue WEB-2 agree on "id-WEB-2". Passing std::nullopt stands for a status that is not known.
IssueRef ref(const QString &key, std::optional<IssueStatus> status, const QString &summary = u"Sous-tâche"_qs)
{
    return IssueRef{u"id-"_qs + key, key, summary, std::move(status), std::nullopt};
}

Issue issueWith(const QString &key, QList<IssueRef> subtasks = {})
{
    Issue issue;
    issue.id = u"id-"_qs + key;
    issue.key = key;
    issue.summary = u"Parent "_qs + key;
    // The part before the first dash: WEB-1 gives WEB.
    issue.projectKey = key.section(u'-', 0, 0);
    issue.status = todo;
    issue.subtasks = std::move(subtasks);
    return issue;
}

// Clicks the middle of a row.
void clickRow(SubIssueRows *rows, int row)
{
    QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, rows->rowRect(row).center());
}

} // namespace

// Qt Test runs the private slots as tests and feeds counter once per row of counter_data. The
// updater is a member because both tests that build a MainView pass it in, and it outlives those
// local windows.
class SubIssuesSectionTest : public QObject
{
    Q_OBJECT

    TestUpdater m_updater;

private Q_SLOTS:
    // Runs before the other tests, and a failure here stops them all: the first row of
    // counter_data would no longer cover a cancelled sub-issue.
    void initTestCase() { QCOMPARE(cancelled.category(), StatusCategory::cancelled); }

    void counter_data()
    {
        QTest::addColumn<QList<IssueRef>>("subtasks");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<qreal>("progress");
        QTest::newRow("done, cancelled, in progress")
            << QList<IssueRef>{ref(u"WEB-2"_qs, done), ref(u"WEB-3"_qs, cancelled), ref(u"WEB-4"_qs, doing)}
            << u"2/3"_qs << 2.0 / 3.0;
        // An unknown status still counts in the total: one done out of two gives 1/2.
        QTest::newRow("a status unknown is not done")
            << QList<IssueRef>{ref(u"WEB-2"_qs, std::nullopt), ref(u"WEB-3"_qs, done)} << u"1/2"_qs << 0.5;
        QTest::newRow("none finished") << QList<IssueRef>{ref(u"WEB-2"_qs, todo)} << u"0/1"_qs << 0.0;
        QTest::newRow("all finished")
            << QList<IssueRef>{ref(u"WEB-2"_qs, done), ref(u"WEB-3"_qs, done)} << u"2/2"_qs << 1.0;
        // Progress has to be 0 for an empty list; dividing 0 by 0 would give NaN and fail the
        // comparison.
        QTest::newRow("none at all") << QList<IssueRef>{} << u"0/0"_qs << 0.0;
    }

    void counter()
    {
        QFETCH(QList<IssueRef>, subtasks);
        QFETCH(QString, counter);
        QFETCH(qreal, progress);
        StoreHarness harness;
        StoreInSession store{harness};
        SubIssuesSection section(store, issueWith(u"WEB-1"_qs, subtasks));
        QCOMPARE(section.counterText(), counter);
        // The label is found by its object name, so that name must stay in step with the section.
        QCOMPARE(section.findChild<QLabel *>(u"subIssuesCounter"_qs)->text(), counter);
        QCOMPARE(section.progress(), progress);
        QCOMPARE(section.rows()->subtasks(), subtasks);
        // The rows take exactly their own height with no extra space: three sub-issues give three
        // times rowHeight, an empty list gives 0.
        QCOMPARE(section.rows()->height(), SubIssueRows::rowHeight * int(subtasks.size()));
    }

    void keysShareOneColumn()
    {
        StoreHarness harness;
        StoreInSession store{harness};
        const QList<IssueRef> subtasks{ref(u"WEB-2"_qs, done), ref(u"WEB-12345"_qs, doing),
                                       ref(u"WEB-30"_qs, todo), ref(u"WEB-4"_qs, std::nullopt)};
        SubIssuesSection section(store, issueWith(u"WEB-1"_qs, subtasks));
        section.resize(500, section.sizeHint().height());
        SubIssueRows *rows = section.rows();
        const QStringList keys{u"WEB-2"_qs, u"WEB-12345"_qs, u"WEB-30"_qs, u"WEB-4"_qs};
        QVERIFY(rows->keyWidth() >= KeyColumn::width(keys));
        // No key is cut in the row's own font.
        QVERIFY(rows->keyWidth() >= QFontMetricsF(rows->font()).horizontalAdvance(u"WEB-12345"_qs));
        // Rows 0 to 2 have a status and must line up; row 3 has none and is checked apart.
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(rows->keyRect(row).width(), rows->keyWidth());
            QCOMPARE(rows->keyRect(row).left(), rows->keyRect(0).left());
        }
        // Without a status, the key comes first.
        QVERIFY(rows->keyRect(3).left() < rows->keyRect(0).left());
        QCOMPARE(rows->keyRect(3).width(), rows->keyWidth());
    }

    void aClickFocusesAndInspects()
    {
        StoreHarness harness;
        StoreInSession store{harness};
        store.setIssues({issueWith(u"WEB-1"_qs, {ref(u"WEB-2"_qs, todo), ref(u"WEB-3"_qs, done)})});
        SubIssuesSection section(store, *store.issue(u"WEB-1"_qs));
        section.resize(500, section.sizeHint().height());
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        // The spies start after the setup, so they count only the signals caused by the clicks
        // below.
        QSignalSpy focused(&store, &AppStore::focusedKeyChanged);
        QSignalSpy inspected(&store, &AppStore::inspectorKeyChanged);
        clickRow(section.rows(), 1);
        // WEB-3 is in the store only as a reference inside WEB-1, yet its key is still taken.
        QCOMPARE(store.focusedKey(), std::optional<QString>(u"WEB-3"_qs));
        QCOMPARE(store.inspectorKey(), std::optional<QString>(u"WEB-3"_qs));
        QCOMPARE(focused.size(), 1);
        QCOMPARE(inspected.size(), 1);
        // Again: nothing changes.
        clickRow(section.rows(), 1);
        QCOMPARE(focused.size(), 1);
        QCOMPARE(inspected.size(), 1);
        // A press on one row and a release on another is no click.
        QTest::mousePress(section.rows(), Qt::LeftButton, Qt::NoModifier,
                          section.rows()->rowRect(0).center());
        QTest::mouseRelease(section.rows(), Qt::LeftButton, Qt::NoModifier,
                            section.rows()->rowRect(1).center());
        // Row 0 is WEB-2, so opening a row on the press alone would show up here as WEB-2.
        QCOMPARE(store.focusedKey(), std::optional<QString>(u"WEB-3"_qs));
    }

    // The keyboard reaches the rows with Tab, moves with the arrows and opens a row as a click does.
    void returnOpensTheRowTheKeyboardIsOn()
    {
        StoreHarness harness;
        StoreInSession store{harness};
        store.setIssues({issueWith(u"WEB-1"_qs, {ref(u"WEB-2"_qs, todo), ref(u"WEB-3"_qs, done)})});
        SubIssuesSection section(store, *store.issue(u"WEB-1"_qs));
        section.resize(500, section.sizeHint().height());
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        SubIssueRows *rows = section.rows();
        // keyClick sends the event straight to the given widget, so reaching it with Tab has to be
        // checked through the focus policy.
        QVERIFY(rows->focusPolicy() & Qt::TabFocus);

        QTest::keyClick(rows, Qt::Key_Down);
        QTest::keyClick(rows, Qt::Key_Down);
        QCOMPARE(rows->currentRow(), 1);
        QTest::keyClick(rows, Qt::Key_Return);
        QCOMPARE(store.inspectorKey(), std::optional<QString>(u"WEB-3"_qs));
        // Back from row 1 to row 0, which Space then opens just as Return opened the other.
        QTest::keyClick(rows, Qt::Key_Up);
        QTest::keyClick(rows, Qt::Key_Space);
        QCOMPARE(store.inspectorKey(), std::optional<QString>(u"WEB-2"_qs));
        QCOMPARE(store.focusedKey(), std::optional<QString>(u"WEB-2"_qs));
    }

    void theDetailShowsTheSectionOnlyWithSubIssues()
    {
        StoreHarness harness;
        StoreInSession store{harness};
        RecordingOpener opener;
        store.setIssues({issueWith(u"WEB-1"_qs)});
        IssueDetailView detail(store, opener, u"WEB-1"_qs, false);
        // The detail is never shown, so isVisible() would be false in every case; isHidden()
        // reports the section's own state.
        QVERIFY(detail.subIssues()->isHidden());
        // The same detail view stays alive while the issue gains and loses its sub-issues, so the
        // section has to follow the store.
        store.setIssues({issueWith(u"WEB-1"_qs, {ref(u"WEB-2"_qs, done), ref(u"WEB-3"_qs, todo)})});
        QVERIFY(!detail.subIssues()->isHidden());
        QCOMPARE(detail.subIssues()->counterText(), u"1/2"_qs);
        store.setIssues({issueWith(u"WEB-1"_qs)});
        QVERIFY(detail.subIssues()->isHidden());
    }

    void inTheMainWindowTheInspectorMovesToTheSubIssue()
    {
        StoreHarness harness;
        StoreInSession store{harness};
        RecordingOpener opener;
        store.setIssues({issueWith(u"WEB-1"_qs, {ref(u"WEB-2"_qs, todo)}), issueWith(u"WEB-2"_qs)});
        MainView main(store, opener, m_updater);
        main.resize(1320, 840);
        store.setFocusedKey(u"WEB-1"_qs);
        store.setInspectorKey(u"WEB-1"_qs);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        IssueDetailView *detail = main.findChild<IssueDetailView *>();
        QVERIFY(detail);
        QTRY_VERIFY(detail->subIssues()->rows()->isVisible());
        clickRow(detail->subIssues()->rows(), 0);
        QCOMPARE(store.focusedKey(), std::optional<QString>(u"WEB-2"_qs));
        QCOMPARE(store.inspectorKey(), std::optional<QString>(u"WEB-2"_qs));
        // Waits until a single detail view is left, then looks it up afresh, as the earlier
        // pointer may belong to a view that has been replaced.
        QTRY_COMPARE(main.findChildren<IssueDetailView *>().size(), 1);
        QCOMPARE(main.findChild<IssueDetailView *>()->key(), u"WEB-2"_qs);
    }

    void inAnIssueWindowTheWindowKeepsItsIssue()
    {
        StoreHarness harness;
        StoreInSession store{harness};
        RecordingOpener opener;
        store.setIssues({issueWith(u"WEB-1"_qs, {ref(u"WEB-2"_qs, todo)}), issueWith(u"WEB-2"_qs)});
        MainView main(store, opener, m_updater);
        // Starts the inspector on a key that is neither the window's issue nor the sub-issue, so
        // the later move to WEB-2 can only come from the click.
        store.setInspectorKey(u"WEB-3"_qs);
        IssueWindow window(store, opener, u"WEB-1"_qs);
        window.resize(760, 820);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        IssueDetailView *inWindow = window.detail();
        QTRY_VERIFY(inWindow->subIssues()->rows()->isVisible());
        clickRow(inWindow->subIssues()->rows(), 0);
        // The shared store moved: the main window's inspector follows it.
        QCOMPARE(store.focusedKey(), std::optional<QString>(u"WEB-2"_qs));
        QCOMPARE(store.inspectorKey(), std::optional<QString>(u"WEB-2"_qs));
        QTRY_COMPARE(main.findChild<IssueDetailView *>()->key(), u"WEB-2"_qs);
        // The window did not.
        QCOMPARE(window.detail(), inWindow);
        // Same view object and same key: the window neither replaced its detail nor pointed it at
        // WEB-2.
        QCOMPARE(inWindow->key(), u"WEB-1"_qs);
        // The title joins the key and the summary, which issueWith builds as "Parent " plus the
        // key.
        QCOMPARE(window.windowTitle(), u"WEB-1 — Parent WEB-1"_qs);
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(SubIssuesSectionTest)
#include "tst_subissuessection.moc"
