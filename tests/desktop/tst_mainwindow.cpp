#include "app/IssueWindowFrame.h"
#include "app/MainWindow.h"
#include "app/SettingsWindow.h"
#include "app/WindowManager.h"
#include "store/AppStore.h"
#include "support/DividerDrag.h"
#include "support/StoreHarness.h"
#include "support/UpdaterFixture.h"
#include "views/shell/LaunchView.h"
#include "views/shell/MainView.h"
#include "views/shell/RootView.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QSplitter>
#include <QtTest>

namespace {

// What the X server shows of the window, kept beside the test for a person to look at.
QImage screenshot(QWidget *window, const QString &name)
{
    const QPixmap shot = window->screen()->grabWindow(window->winId());
    QDir().mkpath(QStringLiteral("screenshots"));
    shot.save(QStringLiteral("screenshots/%1.png").arg(name));
    return shot.toImage();
}

// The remembered demo's main window, idle, with issues of its own loaded and the first in the inspector.
struct InspectedWorkspace
{
    StoreHarness harness;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<WindowManager> windows;
    MainWindow *main = nullptr;
    MainView *view = nullptr;

    bool open(Updater &updater, int issueCount)
    {
        harness.defaults().setBoolean(QStringLiteral("demoMode"), true);
        store = harness.makeStore();
        windows = std::make_unique<WindowManager>(*store, updater, harness.defaults());
        windows->showMainWindow();
        main = windows->mainWindow();
        if (!QTest::qWaitForWindowExposed(main) || !StoreHarness::waitUntilIdle(*store))
            return false;
        view = qobject_cast<MainView *>(main->rootView()->currentPage());
        if (!view)
            return false;
        QList<Issue> issues;
        for (int i = 1; i <= issueCount; ++i) {
            Issue issue;
            issue.id = QStringLiteral("id-%1").arg(i);
            issue.key = QStringLiteral("KX-%1").arg(i);
            issue.summary = QStringLiteral("Réparer la connexion");
            issue.projectKey = QStringLiteral("KX");
            issues.append(issue);
        }
        store->setIssues(issues);
        store->setInspectorKey(issues.constFirst().key);
        return view->inspector()->isVisible();
    }
};

} // namespace

// The main window on a real X server: what a person sees from the launch on.
class MainWindowTest : public QObject
{
    Q_OBJECT

    TestUpdater m_updater;

private Q_SLOTS:
    void theMainWindowOpensWhereItWasLeft_andIssueWindowsOnItsScreen()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        auto windows = std::make_unique<WindowManager>(*store, m_updater, harness.defaults());
        windows->showMainWindow();
        MainWindow *main = windows->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        const QRect room = main->screen()->availableGeometry();
        const QRect left(room.left() + 40, room.top() + 60, 1040, 780);
        main->setGeometry(left);
        QTRY_COMPARE(main->geometry(), left);
        // The application quits, then starts again.
        windows.reset();
        WindowManager again(*store, m_updater, harness.defaults());
        again.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(again.mainWindow()));
        QTRY_COMPARE(again.mainWindow()->geometry(), left);

        // An issue window opens whole on that screen, over the main window.
        again.openIssueWindow(QStringLiteral("KX-1"));
        IssueWindowFrame *issue = again.issueWindow(QStringLiteral("KX-1"));
        QVERIFY(issue);
        QVERIFY(QTest::qWaitForWindowExposed(issue));
        QCOMPARE(issue->size(), QSize(760, 820));
        QVERIFY(room.contains(issue->frameGeometry()));
        QVERIFY(left.intersects(issue->geometry()));
        again.openSettings();
        QVERIFY(QTest::qWaitForWindowExposed(again.settingsWindow()));
        QVERIFY(room.contains(again.settingsWindow()->frameGeometry()));
    }

    // The dividers the user dragged are where the next start puts them, the inspector reopening at its
    // width; widths the preferences cannot read leave the ideal ones.
    void theColumnsAreWhereTheyWereLeft_afterARestart_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<int>("sidebar");
        QTest::addColumn<int>("inspector");
        QTest::newRow("dragged this run") << QString() << 280 << 600;
        QTest::newRow("left in an earlier run") << u"{\"sidebar\": 300, \"inspector\": 420}"_qs << 300 << 420;
        QTest::newRow("unreadable") << u"{\"sidebar\": \"large\"}"_qs << 240 << 500;
    }
    void theColumnsAreWhereTheyWereLeft_afterARestart()
    {
        QFETCH(QString, saved);
        QFETCH(int, sidebar);
        QFETCH(int, inspector);
        InspectedWorkspace workspace;
        if (!saved.isEmpty())
            workspace.harness.defaults().setJson(u"mainWindowColumns"_qs,
                                                 QJsonDocument::fromJson(saved.toUtf8()).object());
        QVERIFY(workspace.open(m_updater, 3));
        workspace.main->resize(1500, 840);
        QTRY_COMPARE(workspace.main->width(), 1500);
        if (saved.isEmpty()) {
            QSplitter *splitter = workspace.view->splitter();
            DividerDrag::by(splitter->handle(1), sidebar - workspace.view->sidebar()->width());
            DividerDrag::by(splitter->handle(2), workspace.view->inspector()->width() - inspector);
        }
        QCOMPARE(workspace.view->sidebar()->width(), sidebar);
        QCOMPARE(workspace.view->inspector()->width(), inspector);

        // The application quits, then starts again, inspecting nothing until an issue is inspected.
        workspace.windows.reset();
        workspace.store->setInspectorKey(std::nullopt);
        WindowManager again(*workspace.store, m_updater, workspace.harness.defaults());
        again.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(again.mainWindow()));
        auto *view = qobject_cast<MainView *>(again.mainWindow()->rootView()->currentPage());
        QVERIFY(view);
        QTRY_COMPARE(again.mainWindow()->width(), 1500);
        QTRY_COMPARE(view->sidebar()->width(), sidebar);
        QVERIFY(view->inspector()->isHidden());
        workspace.store->setInspectorKey(u"KX-2"_qs);
        QTRY_COMPARE(view->inspector()->width(), inspector);
        QCOMPARE(view->sidebar()->width(), sidebar);
    }

    void theLaunchScreenThenTheSignInScreen()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        WindowManager windows(*store, m_updater, harness.defaults());
        // The launch screen stays while the session has not started; the root view alone does not start it.
        RootView launch(*store, windows, m_updater);
        launch.resize(1320, 840);
        launch.show();
        QVERIFY(QTest::qWaitForWindowExposed(&launch));
        auto *page = qobject_cast<LaunchView *>(launch.currentPage());
        QVERIFY(page);
        const QImage launching = screenshot(&launch, QStringLiteral("launch"));
        const QPoint tileCentre = page->mapTo(&launch, page->glyphTile().center());
        const QColor tile = launching.pixelColor(tileCentre.x(), tileCentre.y() - 20);
        QVERIFY2(tile.blue() > tile.red() + 60, qPrintable(tile.name()));
        launch.close();

        windows.showMainWindow();
        MainWindow *main = windows.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QVERIFY(StoreHarness::waitUntilIdle(*store));
        QCOMPARE(store->phase(), AppStore::Phase::signedOut);
        QCOMPARE(main->rootView()->currentPage()->objectName(), QStringLiteral("onboardingPage"));
        QCOMPARE(screenshot(main, QStringLiteral("signed-out")).size(), QSize(1320, 840));
    }

    void theDemoWorkspaceAfterARememberedDemo()
    {
        StoreHarness harness;
        harness.defaults().setBoolean(QStringLiteral("demoMode"), true);
        const auto store = harness.makeStore();
        WindowManager windows(*store, m_updater, harness.defaults());

        windows.showMainWindow();
        MainWindow *main = windows.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QVERIFY(StoreHarness::waitUntilIdle(*store));

        QCOMPARE(store->phase(), AppStore::Phase::ready);
        QCOMPARE(main->rootView()->currentPage()->objectName(), QStringLiteral("mainPage"));
        QVERIFY(!screenshot(main, QStringLiteral("demo")).isNull());
    }

    void aSecondIssueWindowOpeningRaisesTheFirst()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        WindowManager windows(*store, m_updater, harness.defaults());
        windows.showMainWindow();
        windows.openIssueWindow(QStringLiteral("KX-1"));
        QWidget *issue = windows.issueWindow(QStringLiteral("KX-1"));
        QVERIFY(QTest::qWaitForWindowExposed(issue));
        windows.mainWindow()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(windows.mainWindow()));

        windows.openIssueWindow(QStringLiteral("KX-1"));

        QVERIFY(QTest::qWaitForWindowActive(issue));
        QCOMPARE(windows.issueKeys(), QStringList{"KX-1"});
    }

    // At its least size, with the inspector open beside the issues, the window still shows every column
    // whole: it grows to the sum of their least widths rather than cutting the inspector at its edge.
    void atItsLeastSizeEveryColumnIsWhole()
    {
        InspectedWorkspace workspace;
        QVERIFY(workspace.open(m_updater, 1));
        MainWindow *main = workspace.main;
        MainView *view = workspace.view;

        main->resize(1, 1);
        // The X server confirms sizes later than they are asked for, and a late answer to an earlier request
        // may pass through first: the columns are checked once the window has settled.
        const auto columnCutShort = [main, view]() -> QString {
            for (QWidget *column : {view->sidebar(), view->issuesScreen(), view->inspector()}) {
                const QRect inWindow(column->mapTo(main, QPoint(0, 0)), column->size());
                if (column->width() < column->minimumWidth() ||
                    column->width() < column->layout()->minimumSize().width() ||
                    !main->rect().contains(inWindow))
                    return column->objectName();
            }
            return {};
        };
        QTRY_COMPARE(columnCutShort(), QString());
        int columns = 0;
        for (QWidget *column : {view->sidebar(), view->issuesScreen(), view->inspector()})
            columns += column->width();
        QVERIFY(main->width() >= columns);
        QVERIFY(main->width() > 940);
        screenshot(main, QStringLiteral("least-size-inspector"));

        // Closed again, the inspector gives its room back: the window may be made as small as before.
        workspace.store->setInspectorKey(std::nullopt);
        QCoreApplication::processEvents();
        QTRY_VERIFY(main->minimumWidth() < columns);
    }

    // A load running beside an open inspector changes only the issues' subtitle: the columns keep their
    // widths, so nothing in the inspector or the issues' header jumps while it runs.
    void aLoadLeavesTheColumnsWhereTheyAre()
    {
        InspectedWorkspace workspace;
        QVERIFY(workspace.open(m_updater, 12));
        AppStore *store = workspace.store.get();
        MainView *view = workspace.view;
        // The least window beside an open inspector: the issues have no room to spare.
        workspace.main->resize(1, 1);
        QCoreApplication::processEvents();
        const auto widths = [view] {
            return QList<int>{view->sidebar()->width(), view->issuesScreen()->width(),
                              view->inspector()->width(), view->window()->width()};
        };
        const QList<int> idle = widths();
        auto *subtitle = view->issuesScreen()->findChild<QLabel *>(QStringLiteral("issuesSubtitle"));
        QVERIFY(subtitle);
        QVERIFY(!subtitle->text().contains(u"synchronisation"_qs));

        const QCoro::Task<> load = store->reload();
        QVERIFY(store->isLoading());
        // Only the layouts' own turns, so that the load cannot end meanwhile.
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(store->isLoading());
        QVERIFY(subtitle->text().contains(u"synchronisation"_qs));
        QCOMPARE(widths(), idle);
        QVERIFY(subtitle->width() >= subtitle->minimumWidth());
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
