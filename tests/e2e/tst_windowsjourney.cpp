#include "app/IssueWindowFrame.h"
#include "app/MainWindow.h"
#include "store/AppStore.h"
#include "support/AppUnderTest.h"
#include "support/FakeTracker.h"
#include "support/JourneySteps.h"
#include "support/RealInput.h"
#include "support/StoreHarness.h"
#include "support/ToastsShown.h"
#include "views/detail/IssueWindow.h"
#include "views/issues/IssueListView.h"
#include "views/palette/CommandPalette.h"
#include "views/palette/PaletteModel.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QtTest>

#include <memory>

using namespace JourneySteps;

namespace {

// The issue open in its own window; the others are the main window's.
const QString own = u"P0-1"_qs;
const QString focused = u"P0-2"_qs;
const QString other = u"P0-3"_qs;

// Whether the request is about the issue: its record or anything under it.
bool isAbout(const RecordedRequest &request, const QString &key)
{
    const QString issue = u"rest/api/3/issue/"_qs + key;
    return request.path == issue || request.path.startsWith(issue + u'/');
}

} // namespace

// The main window with one issue focused, or two checked, and another issue open in its own window in front
// of it, on a site over loopback that records every request: what is chosen in the issue window, from its
// menus, its shortcuts or its palette, acts on that window's issue alone and shows there; the main window's
// menus keep acting on the main window's issues. Every step is a key or a click the X server makes.
class WindowsJourneyTest : public QObject
{
    Q_OBJECT

    RealInput m_input;
    FakeTracker m_tracker;
    std::unique_ptr<AppUnderTest> m_app;
    // The tracker's requests before the step.
    qsizetype m_before = 0;

    AppStore &store() { return m_app->store(); }
    RootView *root() { return m_app->rootView(); }
    IssueWindowFrame *frame() { return m_app->windows().issueWindow(own); }
    IssueWindow *content() { return frame() ? frame()->findChild<IssueWindow *>() : nullptr; }
    CommandPalette *windowPalette()
    {
        return content() ? qobject_cast<CommandPalette *>(content()->commandPalette()) : nullptr;
    }

    // The issue's window, loaded and holding the keyboard, in front of the main window whose issues are the
    // focused one, or two checked ones.
    bool openTheWindow(bool checked)
    {
        if (!m_app->mainWindow())
            m_app->windows().showMainWindow();
        if (!activate(m_app->mainWindow()) || !clickRow(m_input, root(), focused) ||
            !QTest::qWaitFor([this] { return store().focusedKey() == focused; }))
            return false;
        if (checked)
            store().setChecked({focused, other});
        const bool shown = showDetail(*m_app, own, true) != nullptr;
        m_before = m_tracker.requests().size();
        QGuiApplication::clipboard()->setText(u"avant"_qs);
        return shown && QTest::qWaitFor([this] { return QGuiApplication::clipboard()->text() == u"avant"; });
    }

    // The writes sent since the step began about the issue.
    QList<RecordedRequest> writesAbout(const QString &key) const
    {
        QList<RecordedRequest> writes;
        const QList<RecordedRequest> requests = m_tracker.requests();
        for (qsizetype index = m_before; index < requests.size(); ++index) {
            if (requests[index].method != "GET" && isAbout(requests[index], key))
                writes.append(requests[index]);
        }
        return writes;
    }

    // Was anything written about the main window's issues since the step began?
    bool touchedTheMainWindowsIssues() const
    {
        const QList<RecordedRequest> requests = m_tracker.requests();
        for (qsizetype index = m_before; index < requests.size(); ++index) {
            if (requests[index].method != "GET" &&
                (isAbout(requests[index], focused) || isAbout(requests[index], other)))
                return true;
        }
        return false;
    }

    // Clicks the menu of that title in the window's menu bar, then the entry.
    bool choose(QWidget *window, const QString &menuTitle, const QString &entry)
    {
        auto *bar = window->findChild<QMenuBar *>();
        QAction *menu = nullptr;
        for (QAction *action : bar ? bar->actions() : QList<QAction *>()) {
            if (QString(action->text()).remove(u'&') == menuTitle)
                menu = action;
        }
        return menu && m_input.chooseFromMenu([&] { m_input.click(bar, bar->actionGeometry(menu).center()); },
                                              {entry});
    }

    // Chooses an option of the open picker that the issue does not have yet: by its digit where it has one,
    // else by its name and Return; a label is typed and created when every one is on the issue.
    void chooseAnOption(CommandPalette *palette)
    {
        const QList<OptionItem> rows = palette->model().rows();
        for (const OptionItem &row : rows) {
            if (row.isSelected)
                continue;
            if (row.shortcut && row.shortcut->size() == 1)
                m_input.press(Qt::Key(Qt::Key_0 + row.shortcut->toInt()));
            else
                m_input.typeThenPress(row.title, Qt::Key_Return);
            return;
        }
        m_input.typeThenPress(u"fenetre"_qs, Qt::Key_Return);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareTrackerJourney(m_input, m_tracker));
        m_app = std::make_unique<AppUnderTest>();
        QVERIFY(m_app->start());
        QVERIFY(typeSignIn(m_input, root(), m_tracker.site().toString(QUrl::FullyEncoded), u"anne@acme.fr"_qs,
                           u"jeton-secret"_qs));
        QTRY_COMPARE_WITH_TIMEOUT(store().phase(), AppStore::Phase::ready, 10'000);
        QTRY_VERIFY(issueRows(root()) && rowCentre(root(), focused) != QPoint());
        QVERIFY(StoreHarness::waitUntilIdle(store()));
    }

    void cleanup()
    {
        store().setPalette(std::nullopt);
        store().setChecked({});
        store().setFilterText(QString());
        if (frame()) {
            frame()->close();
            QTRY_VERIFY(!frame());
        }
        QVERIFY(StoreHarness::waitUntilIdle(store()));
    }

    void theIssueWindowsCommandsActOnItsIssue_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QKeyCombination>("keys");
        QTest::addColumn<bool>("checked");
        const QKeyCombination menu = QKeyCombination(Qt::Key_unknown);
        const QList<std::tuple<const char *, QString, QKeyCombination>> commands{
            {"M'assigner", u"M'assigner"_qs, menu},
            {"priority", u"Changer la priorité…"_qs, menu},
            {"status", u"Changer le statut…"_qs, menu},
            {"assignee", u"Assigner à…"_qs, menu},
            {"labels", u"Étiquettes…"_qs, menu},
            {"copy key", u"Copier la clé"_qs, menu},
            {"copy key by Ctrl+.", u"Copier la clé"_qs, Qt::CTRL | Qt::Key_Period},
            {"branch", u"Copier le nom de branche git"_qs, menu},
            {"branch by Ctrl+Maj+.", u"Copier le nom de branche git"_qs,
             Qt::CTRL | Qt::SHIFT | Qt::Key_Period},
            {"link by Ctrl+Maj+,", u"Copier le lien"_qs, Qt::CTRL | Qt::SHIFT | Qt::Key_Comma},
            {"browser", u"Ouvrir dans Jira"_qs, menu},
            {"browser by Ctrl+Maj+O", u"Ouvrir dans Jira"_qs, Qt::CTRL | Qt::SHIFT | Qt::Key_O},
        };
        for (const bool checked : {false, true}) {
            for (const auto &[name, entry, keys] : commands)
                QTest::addRow("%s, %s", name, checked ? "two checked" : "another focused")
                    << entry << keys << checked;
        }
    }
    void theIssueWindowsCommandsActOnItsIssue()
    {
        QFETCH(QString, entry);
        QFETCH(QKeyCombination, keys);
        QFETCH(bool, checked);
        QVERIFY(openTheWindow(checked));
        const qsizetype opened = m_app->opened.size();
        if (entry == u"M'assigner") {
            // Someone else's, for the command to change it.
            store().assign(JiraUser{u"acc-2"_qs, u"Bruno Petit"_qs, std::nullopt, std::nullopt}, {own});
            QVERIFY(StoreHarness::waitUntilIdle(store()));
            m_before = m_tracker.requests().size();
        }

        if (keys.key() == Qt::Key_unknown)
            QVERIFY(choose(frame(), u"Tickets"_qs, entry));
        else
            m_input.press(keys);

        const QString link = m_tracker.site().toString() + u"/browse/"_qs + own;
        if (entry.endsWith(u'…')) {
            // The picker shows over this window, with the keyboard, about this window's issue alone.
            QTRY_VERIFY(windowPalette() && windowPalette()->field()->hasFocus());
            QVERIFY(frame()->isActiveWindow());
            QVERIFY(!root() || !root()->commandPalette());
            QCOMPARE(windowPalette()->model().targetKeys(), QStringList{own});
            chooseAnOption(windowPalette());
            QTRY_VERIFY(!writesAbout(own).isEmpty());
        } else if (entry == u"M'assigner") {
            QTRY_COMPARE(writesAbout(own).size(), 1);
            QCOMPARE(writesAbout(own).constFirst().path, u"rest/api/3/issue/P0-1/assignee"_qs);
        } else if (entry == u"Copier la clé") {
            QTRY_COMPARE(QGuiApplication::clipboard()->text(), own);
        } else if (entry == u"Copier le lien") {
            QTRY_COMPARE(QGuiApplication::clipboard()->text(), link);
        } else if (entry.startsWith(u"Copier le nom")) {
            QTRY_VERIFY(QGuiApplication::clipboard()->text().startsWith(u"feature/P0-1-"_qs));
        } else {
            QTRY_COMPARE(m_app->opened.size(), opened + 1);
            QCOMPARE(m_app->opened.constLast().toString(), link);
        }
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QVERIFY(!touchedTheMainWindowsIssues());
        QCOMPARE(store().focusedKey(), std::optional(focused));
    }

    // The main window's menu and shortcuts keep acting on its own issues, the issue window open beside it.
    void theMainWindowsCommandsKeepTheirTargets()
    {
        QVERIFY(openTheWindow(false));
        QVERIFY(activate(m_app->mainWindow()));

        QVERIFY(choose(m_app->mainWindow(), u"Tickets"_qs, u"M'assigner"_qs));
        QTRY_COMPARE(writesAbout(focused).size(), 1);
        m_input.press(Qt::CTRL | Qt::Key_Period);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), focused);
        QVERIFY(choose(m_app->mainWindow(), u"Tickets"_qs, u"Changer la priorité…"_qs));
        QTRY_VERIFY(root()->commandPalette());
        QVERIFY(!windowPalette());
        QCOMPARE(store().palette(), std::optional(PaletteMode::picker(PickerKind::priority, {focused})));
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QVERIFY(writesAbout(own).isEmpty());
    }

    // The main window, its inspector closed, its focused issue hidden by the filter and the keyboard in the
    // list: no key, menu entry or palette row acts on that issue, which nothing on screen names. The keys and
    // the menu's pickers ask for a selection as with none.
    void aFocusedIssueTheFilterHidesIsNoTarget_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QKeyCombination>("keys");
        QTest::addColumn<bool>("toast");
        const QKeyCombination none = QKeyCombination(Qt::Key_unknown);
        QTest::newRow("i") << u"key"_qs << QKeyCombination(Qt::Key_I) << true;
        QTest::newRow("s") << u"key"_qs << QKeyCombination(Qt::Key_S) << true;
        QTest::newRow("p") << u"key"_qs << QKeyCombination(Qt::Key_P) << true;
        QTest::newRow("x") << u"key"_qs << QKeyCombination(Qt::Key_X) << false;
        QTest::newRow("Ctrl+Retour") << u"key"_qs << (Qt::CTRL | Qt::Key_Return) << false;
        QTest::newRow("copy key by Ctrl+.") << u"key"_qs << (Qt::CTRL | Qt::Key_Period) << false;
        QTest::newRow("menu, M'assigner") << u"M'assigner"_qs << none << false;
        QTest::newRow("menu, Changer la priorité…") << u"Changer la priorité…"_qs << none << true;
        QTest::newRow("palette") << u"palette"_qs << none << false;
    }
    void aFocusedIssueTheFilterHidesIsNoTarget()
    {
        QFETCH(QString, way);
        QFETCH(QKeyCombination, keys);
        QFETCH(bool, toast);
        QVERIFY(activate(m_app->mainWindow()));
        QVERIFY(clickRow(m_input, root(), focused));
        QTRY_COMPARE(store().focusedKey(), std::optional(focused));
        m_input.press(Qt::Key_Escape);
        QTRY_COMPARE(store().inspectorKey(), std::optional<QString>());
        m_input.press(Qt::CTRL | Qt::Key_F);
        m_input.type(other);
        QTRY_COMPARE(store().flatVisibleKeys(), QStringList{other});
        // Tab takes the keyboard from « Filtrer » to the list, where letters are commands.
        m_input.press(Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget() == static_cast<QWidget *>(issueList(root())));
        QCOMPARE(store().focusedKey(), std::optional(focused));
        QGuiApplication::clipboard()->setText(u"avant"_qs);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"avant"_qs);
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        m_before = m_tracker.requests().size();
        const ToastsShown told(store());

        if (way == u"key") {
            m_input.press(keys);
        } else if (way == u"palette") {
            m_input.press(Qt::CTRL | Qt::Key_K);
            CommandPalette *palette = nullptr;
            QTRY_VERIFY((palette = qobject_cast<CommandPalette *>(root()->commandPalette())));
            QCOMPARE(palette->model().targetKeys(), QStringList());
            for (const OptionItem &row : palette->model().rows())
                QVERIFY2(row.id != u"me" && row.id != u"copy-key" && row.id != u"status", qPrintable(row.id));
            m_input.type(u"assigner"_qs);
            QTRY_COMPARE(palette->field()->text(), u"assigner"_qs);
            for (const OptionItem &row : palette->model().rows())
                QVERIFY2(row.id != u"me" && row.id != u"assignee", qPrintable(row.id));
            // Escape empties the query first, where there is one, then closes the palette.
            m_input.press(Qt::Key_Escape);
            if (!QTest::qWaitFor([this] { return !root()->commandPalette(); }, 1000))
                m_input.press(Qt::Key_Escape);
            QTRY_VERIFY(!root()->commandPalette());
        } else {
            QVERIFY(choose(m_app->mainWindow(), u"Tickets"_qs, way));
        }

        if (toast)
            QTRY_COMPARE(told.messages().size(), 1);
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QTest::qWait(300);
        QVERIFY(!touchedTheMainWindowsIssues());
        QVERIFY(writesAbout(own).isEmpty());
        QCOMPARE(told.messages(), toast ? QStringList{u"Sélectionne d'abord un ticket"_qs} : QStringList());
        QCOMPARE(store().palette(), std::optional<PaletteMode>());
        QVERIFY(store().checked().empty());
        QVERIFY(!m_app->windows().issueWindow(focused));
        QCOMPARE(QGuiApplication::clipboard()->text(), u"avant"_qs);
    }

    // Ctrl+K in the issue window opens the palette over it, with the keyboard, about its issue; what is typed
    // there reaches it, and a command chosen in it acts on that issue.
    void ctrlKOpensThePaletteInTheIssueWindow()
    {
        QVERIFY(openTheWindow(false));

        m_input.press(Qt::CTRL | Qt::Key_K);
        QTRY_VERIFY(windowPalette() && windowPalette()->field()->hasFocus());
        QVERIFY(!root()->commandPalette());
        QCOMPARE(store().palette(), std::optional(PaletteMode::root(own)));
        QCOMPARE(windowPalette()->model().targetKeys(), QStringList{own});

        m_input.typeThenPress(u"Copier la cl"_qs, Qt::Key_Return);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), own);
        QTRY_VERIFY(!windowPalette());

        m_input.press(Qt::CTRL | Qt::Key_K);
        QTRY_VERIFY(windowPalette() && windowPalette()->field()->hasFocus());
        m_input.typeThenPress(u"priorit"_qs, Qt::Key_Return);
        QTRY_COMPARE(store().palette(), std::optional(PaletteMode::picker(PickerKind::priority, {own}, own)));
        QTRY_VERIFY(windowPalette() && windowPalette()->field()->hasFocus());
        chooseAnOption(windowPalette());
        QTRY_COMPARE(writesAbout(own).size(), 1);
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QVERIFY(!touchedTheMainWindowsIssues());
        // Ctrl+K again closes the palette of this window.
        m_input.press(Qt::CTRL | Qt::Key_K);
        QTRY_VERIFY(windowPalette());
        m_input.press(Qt::CTRL | Qt::Key_K);
        QTRY_COMPARE(store().palette(), std::optional<PaletteMode>());
    }

    // With the main window closed to the tray, the palette still opens in the issue window; the main window
    // shown again has none waiting, nor after the issue window closed with its palette open.
    void thePaletteOpensInTheIssueWindowWithTheMainWindowClosed()
    {
        QVERIFY(openTheWindow(false));
        m_app->mainWindow()->close();
        QTRY_VERIFY(!m_app->mainWindow());
        QVERIFY(activate(frame()));

        m_input.press(Qt::CTRL | Qt::Key_K);
        QTRY_VERIFY(windowPalette() && windowPalette()->field()->hasFocus());
        m_input.type(u"Mes"_qs);
        QTRY_COMPARE(windowPalette()->field()->text(), u"Mes"_qs);

        m_app->windows().showMainWindow();
        QVERIFY(activate(m_app->mainWindow()));
        QVERIFY(!root()->commandPalette());
        QVERIFY(windowPalette());

        frame()->close();
        QTRY_VERIFY(!frame());
        QTRY_COMPARE(store().palette(), std::optional<PaletteMode>());
        QVERIFY(!root()->commandPalette());
    }
};

QTEST_MAIN(WindowsJourneyTest)
#include "tst_windowsjourney.moc"
