#include "app/WindowManager.h"
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "support/UpdaterFixture.h"
#include "views/issues/BoardCardList.h"
#include "views/issues/BoardColumn.h"
#include "views/issues/BoardView.h"
#include "views/issues/IssueListDelegate.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueListView.h"
#include "views/issues/IssuesView.h"
#include "views/shell/MainView.h"
#include "views/shell/RootView.h"
#include "views/theme/Appearance.h"
#include "views/theme/Motion.h"
#include "views/theme/Theme.h"

#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

constexpr int issueCount = 40;

QString keyOf(int number)
{
    return QStringLiteral("KX-%1").arg(number);
}

QList<Issue> loadedIssues()
{
    QList<Issue> issues;
    for (int number = 1; number <= issueCount; ++number) {
        Issue issue;
        issue.id = QString::number(1000 + number);
        issue.key = keyOf(number);
        // Every summary holds an "a" (the accent of "Tâche" aside), so the search "a" keeps them all.
        issue.summary = QStringLiteral("Tâche numéro %1").arg(number);
        issue.projectKey = QStringLiteral("KX");
        issues.append(issue);
    }
    return issues;
}

// The application's main window on a real X server, in a demo session on the scripted backend with forty
// issues loaded. The store applies the appearance and publishes the accent as the application does.
struct Session
{
    StoreHarness harness;
    Appearance appearance;
    std::unique_ptr<AppStore> store;
    TestUpdater updater;
    std::unique_ptr<WindowManager> windows;

    Session()
    {
        harness.defaults().setBoolean(QStringLiteral("demoMode"), true);
        StoreEnvironment environment = harness.environment();
        environment.applyAppearance = [this](AppearanceMode mode) { appearance.apply(mode); };
        environment.publishAccent = Theme::publishAccent;
        store = std::make_unique<AppStore>(std::move(environment));
        windows = std::make_unique<WindowManager>(*store, updater, harness.defaults());
    }

    // Shows the main window in front, with the session ready and the issues listed.
    bool open()
    {
        windows->showMainWindow();
        QWidget *window = main();
        window->resize(1320, 840);
        if (!QTest::qWaitForWindowExposed(window))
            return false;
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window) || !StoreHarness::waitUntilIdle(*store))
            return false;
        store->setIssues(loadedIssues());
        QCoreApplication::processEvents();
        return store->phase() == AppStore::Phase::ready && workspace();
    }

    QWidget *main() const { return windows->mainWindow(); }
    MainView *workspace() const
    {
        return qobject_cast<MainView *>(windows->mainWindow()->rootView()->currentPage());
    }
    IssuesView &issues() const { return *static_cast<IssuesView *>(workspace()->issuesScreen()); }

    // The middle of an issue's summary on screen, in the coordinates of the widget that shows it: the list's
    // viewport, or the card list's of the board.
    std::pair<QWidget *, QPoint> summaryOf(const QString &key) const
    {
        if (store->layout() == LayoutMode::list) {
            IssueListView &list = issues().list();
            const QModelIndex index = list.listModel().index(list.listModel().rowOf(key));
            const QRect row = list.visualRect(index);
            const Issue &issue = list.listModel().issue(index.row());
            const QPointF inRow = list.delegate().layoutFor(issue, row.width()).summary.center();
            return {list.viewport(), row.topLeft() + inRow.toPoint()};
        }
        BoardCardList &cards = issues().board().columnOf(key)->cards();
        return {cards.viewport(), cards.cardRect(key).center()};
    }
};

// The colour of the most opaque pixel of a picture: the glyph's own colour, whatever its edges blend into.
QColor inkOf(const QImage &picture)
{
    QColor ink;
    int alpha = -1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (pixel.alpha() > alpha) {
                alpha = pixel.alpha();
                ink = pixel;
            }
        }
    }
    return ink;
}

// Keeps pictures of the window for a person to compare, when the environment names a folder for them.
void keepPicture(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("KESTRELUX_TEST_PICTURES");
    if (!folder.isEmpty())
        window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

class WorkspaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Motion::setEnabled(false); }

    void clickingAnIssueGivesTheKeysBackToTheListFromTheSearchField_data()
    {
        QTest::addColumn<LayoutMode>("layout");
        QTest::newRow("list row") << LayoutMode::list;
        QTest::newRow("board card") << LayoutMode::board;
    }
    void clickingAnIssueGivesTheKeysBackToTheListFromTheSearchField()
    {
        QFETCH(LayoutMode, layout);
        Session session;
        QVERIFY(session.open());
        session.store->setLayout(layout);
        QLineEdit &search = session.issues().searchField();
        QCOMPARE(search.placeholderText(), QStringLiteral("Filtrer"));
        QTest::mouseClick(&search, Qt::LeftButton);
        QVERIFY(search.hasFocus());
        QTest::keyClick(session.main()->windowHandle(), Qt::Key_A);
        QCOMPARE(search.text(), QStringLiteral("a"));
        QCOMPARE(session.store->visibleIssues().size(), issueCount);

        const QString clicked = session.store->flatVisibleKeys().at(2);
        const auto [surface, point] = session.summaryOf(clicked);
        QTest::mouseClick(surface, Qt::LeftButton, {}, point);
        QCOMPARE(session.store->focusedKey(), clicked);
        QVERIFY(!search.hasFocus());

        QTest::keyClick(session.main()->windowHandle(), Qt::Key_J);

        QCOMPARE(session.store->focusedKey(), session.store->flatVisibleKeys().at(3));
        QCOMPARE(search.text(), QStringLiteral("a"));
        QCOMPARE(session.store->filterText(), QStringLiteral("a"));
        QCOMPARE(session.store->visibleIssues().size(), issueCount);
        // Escape closes the inspector the click opened, then clears the search.
        QTest::keyClick(session.main()->windowHandle(), Qt::Key_Escape);
        QCOMPARE(session.store->inspectorKey(), std::nullopt);
        QTest::keyClick(session.main()->windowHandle(), Qt::Key_Escape);
        QCOMPARE(search.text(), QString());
    }

    void theWindowIsTitledAfterTheScope()
    {
        Session session;
        QVERIFY(session.open());
        QWidget *window = session.main();
        QCOMPARE(window->windowTitle(), QStringLiteral("Mes tickets — 40 tickets"));

        session.store->setScope(IssueScope::recent());
        QCOMPARE(window->windowTitle(), QStringLiteral("Récemment consultés — 40 tickets"));

        session.store->setProjects(
            {Project{QStringLiteral("1"), QStringLiteral("KX"), QStringLiteral("Kestrel"), {}, {}, false}});
        session.store->setScope(IssueScope::project(QStringLiteral("KX"), ProjectView::active));
        session.store->setFilterText(QStringLiteral("KX-4"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Kestrel · Sprint actif — 2 tickets"));

        session.store->signOut();
        QCOMPARE(window->windowTitle(), QStringLiteral("Kestrelux"));
    }

    // A new accent or appearance repaints the workspace in place: the columns, the list's position, the
    // focused row and the inspector stay as they were, and the symbols take the new colours.
    void aNewAccentAndAppearanceKeepTheWorkspaceAsItWas()
    {
        Session session;
        session.appearance.apply(AppearanceMode::light);
        QVERIFY(session.open());
        MainView *workspace = session.workspace();
        const QPointer<MainView> kept(workspace);
        IssueListView &list = session.issues().list();
        session.store->setFocusedKey(keyOf(20));
        session.store->setInspectorKey(keyOf(20));
        workspace->splitter()->setSizes({260, 600, 420});
        QCoreApplication::processEvents();
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
        const QList<int> columns = workspace->splitter()->sizes();
        const int scrolled = list.verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        const auto toolbarInk = [&] {
            const auto buttons = session.issues().findChildren<QToolButton *>();
            for (QToolButton *button : buttons) {
                if (button->text() == QStringLiteral("Actualiser"))
                    return inkOf(button->icon().pixmap(16).toImage());
            }
            return QColor();
        };
        const QColor lightInk = toolbarInk();
        QVERIFY(lightInk.isValid());
        keepPicture(session.main(), QStringLiteral("workspace-before"));

        session.store->setAccentChoice(AccentChoice::orange);
        session.store->setAppearance(AppearanceMode::dark);
        QCoreApplication::processEvents();
        keepPicture(session.main(), QStringLiteral("workspace-after"));

        QCOMPARE(session.workspace(), kept.data());
        QCOMPARE(workspace->splitter()->sizes(), columns);
        QCOMPARE(list.verticalScrollBar()->value(), scrolled);
        QCOMPARE(session.store->focusedKey(), keyOf(20));
        QCOMPARE(session.store->inspectorKey(), keyOf(20));
        // The symbols read the appearance's text colour when drawn: light on the dark look.
        const QColor darkInk = toolbarInk();
        QVERIFY(darkInk != lightInk);
        QCOMPARE(darkInk.rgb(), Theme::text(QGuiApplication::palette(), TextStyle::primary).rgb());
        // The focused row's bar takes the new accent.
        const QRect row = list.visualRect(list.listModel().index(list.listModel().rowOf(keyOf(20))));
        QVERIFY(list.viewport()->rect().contains(row));
        const QImage drawn = list.viewport()->grab().toImage();
        QCOMPARE(drawn.pixelColor(QPoint(0, row.center().y()) * drawn.devicePixelRatio()).rgb(),
                 Theme::color(AccentChoice::orange).rgb());
        session.appearance.apply(AppearanceMode::light);
    }
};

QTEST_MAIN(WorkspaceTest)
#include "tst_workspace.moc"
