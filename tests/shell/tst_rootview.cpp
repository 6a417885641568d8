/*
 * The tests change an AppStore and then read what a RootView built on it shows: the phase's page,
 * the command palette, toasts, the accent in its palette, and the creation and release notes
 * sheets. Most of them make a Workspace, show its root and call reach() to bring the store to a
 * phase with a scripted backend. A widget the root drops may live on until its deferred deletion,
 * so tests deliver those deletions by hand and then look at a QPointer to tell a deleted widget
 * from a hidden one.
 */
#include "store/AppStore.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/UpdaterFixture.h"
#include "views/detail/ADFContentView.h"
#include "views/shell/LaunchView.h"
#include "views/shell/RootView.h"
#include "views/shell/ToastStack.h"
#include "views/shell/ToastView.h"
#include "views/theme/Motion.h"
#include "views/theme/Theme.h"

#include <QDialog>
#include <QPointer>
#include <QtTest>

namespace {

// Brings a fresh store to the phase: launching as made, signed out after a bootstrap without a saved
// sign-in, ready in the demo.
void reach(StoreHarness &harness, AppStore &store, AppStore::Phase phase)
{
    // Returning here also skips the checks at the end of the function, so nothing is verified for
    // this phase.
    if (phase == AppStore::Phase::launching)
        return;
    // Both remaining phases pass through bootstrap(). waitFor() runs an event loop until the
    // coroutine ends, so startDemo() is called only once the bootstrap is over.
    QCoro::waitFor(store.bootstrap());
    if (phase == AppStore::Phase::ready) {
        // The scripted backend answers the session's first loads: a user, no project, no issue.
        JiraUser me;
        me.id = QStringLiteral("u1");
        me.name = QStringLiteral("Léa");
        // The answers are put in place before startDemo() because the loads of the new session ask
        // for them.
        harness.backend->willAnswer("currentUser", me);
        harness.backend->willAnswer("projects", QList<Project>());
        harness.backend->willAnswer("priorities", QList<IssuePriority>());
        harness.backend->willAnswer("issues", QList<Issue>());
        harness.backend->willAnswer("issues", QList<Issue>());
        QCoro::waitFor(store.startDemo());
    }
    // A failed check returns from this helper only: the test is marked as failed, yet its caller
    // goes on with the next line.
    QVERIFY(StoreHarness::waitUntilIdle(store));
    QCOMPARE(store.phase(), phase);
}

// A store and the root of a window that shows it, the root made last so that it goes first.
struct Workspace
{
    // The root is given references to the store and the opener, so both must already exist when it
    // is built. The updater belongs to the caller and has to outlive the workspace.
    explicit Workspace(Updater &updater)
        : store(harness.makeStore())
        , root(*store, opener, updater)
    {
    }

    // The tests unpack these members by position with auto &[harness, store, opener, root], so a
    // member added or moved here has to be matched in every such line. The order also decides
    // construction and destruction.
    StoreHarness harness;
    std::unique_ptr<AppStore> store;
    RecordingOpener opener;
    RootView root;
};

} // namespace

// One updater serves all these tests except theReleaseNotesShowOnceAfterAnUpdate, which sets
// release notes on an updater of its own so that no other test's window receives them.
class RootViewTest : public QObject
{
    Q_OBJECT

    TestUpdater m_updater;

private Q_SLOTS:
    void eachPhaseShowsItsScreen_data()
    {
        QTest::addColumn<AppStore::Phase>("phase");
        QTest::addColumn<QString>("page");
        QTest::newRow("launching") << AppStore::Phase::launching << "launchPage";
        QTest::newRow("signed out") << AppStore::Phase::signedOut << "onboardingPage";
        QTest::newRow("ready") << AppStore::Phase::ready << "mainPage";
    }
    // The root is shown before the phase is reached, so the signed out and ready rows test the
    // replacement of a page already on screen, not just the choice of a first one.
    void eachPhaseShowsItsScreen()
    {
        QFETCH(AppStore::Phase, phase);
        QFETCH(QString, page);
        Workspace shown(m_updater);
        auto &[harness, store, opener, root] = shown;
        root.resize(1000, 700);
        root.show();

        reach(harness, *store, phase);

        QVERIFY(root.currentPage());
        QCOMPARE(root.currentPage()->objectName(), page);
        // Two booleans are compared, so the check works both ways: the page must be a LaunchView
        // while launching and must not be one in the other phases.
        QCOMPARE(qobject_cast<LaunchView *>(root.currentPage()) != nullptr,
                 phase == AppStore::Phase::launching);
        QVERIFY(root.currentPage()->isVisible());
        QCOMPARE(root.currentPage()->geometry(), root.rect());
        // Only the phase's screen is left once the earlier ones are gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The search covers direct children whose object name ends in "Page"; widgets deeper
        // inside a page are left out whatever their name.
        const QList<QWidget *> pages =
            root.findChildren<QWidget *>(QRegularExpression("Page$"), Qt::FindDirectChildrenOnly);
        QCOMPARE(pages, QList<QWidget *>{root.currentPage()});
    }

    // A screen grows past a narrower window while it needs more room than the window has (the sidebar about
    // to give way to the inspector on a small screen); once it needs less, it is drawn within the window
    // again, though the window's size never changed.
    void aScreenWiderThanTheWindowComesBackWithinIt()
    {
        Workspace shown(m_updater);
        auto &[harness, store, opener, root] = shown;
        root.resize(1000, 700);
        root.show();
        reach(harness, *store, AppStore::Phase::ready);
        QWidget *page = root.currentPage();
        QVERIFY(page);
        QCOMPARE(page->geometry(), root.rect());

        // Qt enlarges a widget at once when its new minimum exceeds its size, so the width goes
        // from 1000 to 1300 without waiting.
        page->setMinimumWidth(1300);
        QCOMPARE(page->width(), 1300);
        // Lowering a minimum does not make Qt shrink the widget, so the root has to bring the page
        // back to 1000 itself. That may take a turn of the event loop, which is why the check
        // retries.
        page->setMinimumWidth(0);
        QTRY_COMPARE(page->geometry(), root.rect());
    }

    void signingOutReplacesTheWorkspaceWithTheSignInScreen()
    {
        Workspace shown(m_updater);
        auto &[harness, store, opener, root] = shown;
        root.show();
        reach(harness, *store, AppStore::Phase::ready);
        // The guarded pointer turns null when the page is destroyed, which shows that the old
        // workspace is deleted and not merely hidden behind the new screen.
        const QPointer<QWidget> workspace = root.currentPage();

        store->signOut();
        // Deferred deletions wait for an event loop, and none is running at this point. A null
        // receiver delivers them for every object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(root.currentPage()->objectName(), QStringLiteral("onboardingPage"));
        QVERIFY(workspace.isNull());
    }

    void anAccentChangeKeepsTheScreen_data()
    {
        QTest::addColumn<AppStore::Phase>("phase");
        QTest::newRow("launching") << AppStore::Phase::launching;
        QTest::newRow("signed out") << AppStore::Phase::signedOut;
        QTest::newRow("ready") << AppStore::Phase::ready;
    }
    // The screen repaints in the new accent: nothing is made again, so nothing it holds is lost.
    void anAccentChangeKeepsTheScreen()
    {
        QFETCH(AppStore::Phase, phase);
        Workspace shown(m_updater);
        auto &[harness, store, opener, root] = shown;
        root.show();
        reach(harness, *store, phase);
        const QPointer<QWidget> before = root.currentPage();

        // The new accent must differ from the current one, or the setter would have nothing to
        // change: green becomes pink, and any other accent becomes green.
        store->setAccentChoice(store->accentChoice() == AccentChoice::green ? AccentChoice::pink
                                                                            : AccentChoice::green);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // This comes first because a deleted page would leave the pointer null; the comparison
        // after it then proves that the living page is also the current one.
        QVERIFY(before);
        QCOMPARE(root.currentPage(), before.data());
    }

    void theWindowTakesTheAccentColour()
    {
        Workspace shown(m_updater);
        auto &[harness, store, opener, root] = shown;
        // The root is not shown in this test: its palette has to hold the accent from construction
        // and follow later changes while hidden.
        QCOMPARE(root.palette().color(QPalette::Highlight), Theme::color(store->accentChoice()));

        for (const AccentChoice accent : {AccentChoice::orange, AccentChoice::graphite}) {
            store->setAccentChoice(accent);
            QCOMPARE(root.palette().color(QPalette::Highlight), Theme::color(accent));
            QCOMPARE(root.palette().color(QPalette::Link), Theme::color(accent));
        }
        // Without two distinct colours, the loop could pass on its second turn with a palette that
        // had stopped following the store.
        QVERIFY(Theme::color(AccentChoice::orange) != Theme::color(AccentChoice::graphite));
    }

    void thePaletteFloatsOverEveryPhaseWhileOpen_data()
    {
        QTest::addColumn<AppStore::Phase>("phase");
        QTest::newRow("launching") << AppStore::Phase::launching;
        QTest::newRow("signed out") << AppStore::Phase::signedOut;
        QTest::newRow("ready") << AppStore::Phase::ready;
    }
    void thePaletteFloatsOverEveryPhaseWhileOpen()
    {
        QFETCH(AppStore::Phase, phase);
        Workspace shown(m_updater);
        auto &[harness, store, opener, root] = shown;
        root.resize(900, 600);
        root.show();
        reach(harness, *store, phase);
        QVERIFY(!root.commandPalette());

        store->setPalette(PaletteMode::root());
        QVERIFY(root.commandPalette());
        QVERIFY(root.commandPalette()->isVisible());
        // Above the phase's screen: later among the root's children.
        const QObjectList children = root.children();
        // Qt paints sibling widgets in the order of the children list, so a higher index lies on
        // top.
        QVERIFY(children.indexOf(root.commandPalette()) > children.indexOf(root.currentPage()));

        // The mode changes while the palette is open. The guard is taken after the change, so the
        // last check concerns the widget then on screen, whether or not it is the one opened
        // first.
        store->setPalette(PaletteMode::picker(PickerKind::status, {QStringLiteral("K-1")}));
        const QPointer<QWidget> open = root.commandPalette();
        QVERIFY(open);

        // The accessor has to return null as soon as the mode is cleared, even though the widget
        // itself may only be destroyed with the deferred deletions.
        store->setPalette(std::nullopt);
        QVERIFY(!root.commandPalette());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(open.isNull());
    }

    void toastsRiseAboveTheSelectionBarWhileIssuesAreChecked()
    {
        Workspace shown(m_updater);
        auto &[harness, store, opener, root] = shown;
        root.resize(900, 600);
        root.show();
        // With motion off the toast is expected at its final place at once, so its position can be
        // read without waiting.
        Motion::setEnabled(false);
        store->toast(QStringLiteral("Copié"), QStringLiteral("doc.on.doc.fill"), false);
        // Measures from the toast's lower edge to the root's: in a root 600 high, an edge at y =
        // 576 gives 24 and one at 516 gives 84. With no toast the result is -1, which matches none
        // of the expected gaps.
        auto bottomGap = [&] {
            const ToastView *toast = root.toastLayer()->entries().value(0);
            return toast ? root.height() - toast->mapTo(&root, QPoint(0, toast->height())).y() : -1;
        };
        QCOMPARE(root.toastBottomMargin(), 24);
        QCOMPARE(bottomGap(), 24);

        store->setChecked({QStringLiteral("K-1")});
        QCOMPARE(root.toastBottomMargin(), 84);
        QCOMPARE(bottomGap(), 84);

        // The margin depends on whether anything is checked, not on how many issues are: a second
        // key leaves the gap at 84.
        store->setChecked({QStringLiteral("K-1"), QStringLiteral("K-2")});
        QCOMPARE(bottomGap(), 84);

        store->setChecked({});
        QCOMPARE(bottomGap(), 24);
    }

    void theCreationSheetFollowsTheStoreBothWays_data()
    {
        QTest::addColumn<QString>("dismissal");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close button") << "close";
        QTest::newRow("store cleared") << "store";
    }
    // Opening goes from the store to the sheet. Closing is tried from each side: Escape and the
    // close button must clear the store's flag, and clearing the flag must close the sheet.
    void theCreationSheetFollowsTheStoreBothWays()
    {
        QFETCH(QString, dismissal);
        Workspace shown(m_updater);
        auto &[harness, store, opener, root] = shown;
        root.show();
        reach(harness, *store, AppStore::Phase::ready);
        QVERIFY(!root.creationSheet());

        store->newIssue();
        QVERIFY(store->isCreating());
        const QPointer<QDialog> sheet = root.creationSheet();
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        // The root has no parent here, so window() returns the root itself.
        QCOMPARE(sheet->parentWidget(), root.window());

        if (dismissal == "escape")
            QTest::keyClick(sheet.data(), Qt::Key_Escape);
        else if (dismissal == "close")
            sheet->close();
        else
            store->setIsCreating(false);

        // Store and root must agree immediately after the dismissal; only the destruction of the
        // dialog may wait for the deferred deletions.
        QVERIFY(!store->isCreating());
        QVERIFY(!root.creationSheet());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(sheet.isNull());

        // And it opens again on the next request.
        store->newIssue();
        QVERIFY(root.creationSheet());
        QVERIFY(root.creationSheet()->isVisible());
    }

    // Workspace cannot be used here, because the store must already be creating an issue before
    // the root is constructed.
    void aWindowMadeWhileCreatingPresentsTheSheetOnceShown()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        reach(harness, *store, AppStore::Phase::ready);
        store->newIssue();
        RecordingOpener opener;
        RootView root(*store, opener, m_updater);
        // A pending creation does not open the sheet from the constructor; it has to wait until
        // there is a visible window to present it over.
        QVERIFY(!root.creationSheet());

        root.show();

        QVERIFY(root.creationSheet());
        QVERIFY(root.creationSheet()->isVisible());
    }

    // After an update, its notes are shown once over the window: Return continues, and nothing shows them
    // again during the run.
    void theReleaseNotesShowOnceAfterAnUpdate()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        RecordingOpener opener;
        TestUpdater updated;
        ReleaseInfo release;
        release.version = u"2.0"_qs;
        release.build = u"20"_qs;
        release.notes = u"Une **nouvelle** palette"_qs;
        // The notes are set before the root is built, so the root finds them waiting instead of
        // being told of a change.
        updated.updater.setWhatsNew(release);
        RootView root(*store, opener, updated);
        QVERIFY(!root.releaseNotesSheet());

        root.show();
        const QPointer<QDialog> sheet = root.releaseNotesSheet();
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        // Only the presence of the content view is checked, not the text it renders.
        QVERIFY(sheet->findChild<ADFContentView *>());

        QTest::keyClick(sheet.data(), Qt::Key_Return);
        // Continuing has to clear the updater's notes as well as close the sheet, so nothing is
        // left to present when the window is shown again below.
        QVERIFY(!updated.updater.whatsNew());
        QVERIFY(!root.releaseNotesSheet());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(sheet.isNull());
        root.hide();
        root.show();
        QVERIFY(!root.releaseNotesSheet());
    }

    void theAppearanceIsAppliedWhenFirstShown()
    {
        Workspace shown(m_updater);
        auto &[harness, store, opener, root] = shown;
        const qsizetype before = harness.appliedAppearances.size();
        // The root already exists at this point, so a count of zero shows that construction alone
        // applies no appearance.
        QCOMPARE(before, 0);

        root.show();
        QCOMPARE(harness.appliedAppearances.size(), before + 1);
        QCOMPARE(harness.appliedAppearances.last(), store->appearance());

        // Hiding and showing again sends a second show event, and the count must stay at one: only
        // the first showing applies the appearance.
        root.hide();
        root.show();
        QCOMPARE(harness.appliedAppearances.size(), before + 1);
    }
};

// Makes this test a program of its own, with a main() that creates the application and runs the
// slots. The .moc file is included below because a Q_OBJECT class is declared in this source file
// and not in a header.
QTEST_MAIN(RootViewTest)
#include "tst_rootview.moc"
