/*
 * Tests that drive the command palette with real key and mouse events, then read the outcome from
 * the store, the palette's model and the widgets' geometry. The store's palette mode is the shared
 * state: a test opens the palette by setting it, and closing shows as an empty optional. One test
 * runs the whole path through the root view, from shortcut to search, inspector and status change;
 * the others build a palette directly over a plain widget and size it by hand. Keys reach
 * whichever widget has the focus, so the keyboard tests wait for an active window and a focused
 * field before typing.
 */
#include "store/AppStore.h"
#include "support/DemoWorkspace.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/UpdaterFixture.h"
#include "views/components/Reveal.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueListView.h"
#include "views/palette/CommandPalette.h"
#include "views/palette/PaletteFooter.h"
#include "views/palette/PaletteListModel.h"
#include "views/palette/PaletteModel.h"
#include "views/shell/RootView.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTimeZone>
#include <QtTest>

#include <memory>

namespace {

// Types the text into the window, one key at a time.
void type(QWindow *window, const QString &text)
{
    // Each character must exist in Latin-1, as toLatin1() gives 0 for others. That suits issue
    // keys but not arbitrary text.
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

} // namespace

// The palette driven from the keyboard alone in the main window's content, on the demo workspace.
class PaletteDesktopTest : public QObject
{
    Q_OBJECT

    TestUpdater m_updater;

private Q_SLOTS:
    // Runs once before the test functions, so that default-constructed locales are French whatever
    // the machine is set to.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void openInspectAndChangeTheStatusFromTheKeyboard()
    {
        // A fixed moment in a named time zone, so the demo does not depend on the day or place of
        // the run. It is declared before the store because the backend factory below captures it
        // by reference, and locals are destroyed in reverse order.
        const DemoWorkspace workspace(QDateTime(QDate(2025, 3, 20), QTime(9, 30), QTimeZone("Europe/Paris")));
        StoreHarness harness;
        StoreEnvironment environment = harness.environment();
        // The factory has to be in place before the store is built from this environment.
        environment.makeDemoBackend = [&]() -> std::shared_ptr<IssueService> { return workspace.shared(); };
        AppStore store(environment);
        RecordingOpener opener;
        RootView root(store, opener, m_updater);
        root.resize(1320, 840);
        // The menu command that opens the palette, as the menu bar gives it to the main window.
        auto *openPalette = new QAction(&root);
        openPalette->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        root.addAction(openPalette);
        connect(openPalette, &QAction::triggered, &store, [&] { store.setPalette(PaletteMode::root()); });
        // Each waitFor runs the event loop until its coroutine ends, so the demo starts only once
        // the bootstrap is over.
        QCoro::waitFor(store.bootstrap());
        QCoro::waitFor(store.startDemo());
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QVERIFY(!store.issues().isEmpty());
        root.show();
        root.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&root));
        // Read after show(), since a widget has no window handle until its native window exists.
        QWindow *window = root.windowHandle();

        // An issue that no other key contains, whose second status is not its own, so the change shows.
        const QStringList keys = store.flatVisibleKeys();
        QString key;
        for (const QString &candidate : keys) {
            // Typing a key that is part of another could match both: KX-1 is also found in KX-12.
            // Such a candidate is passed over, so the first result can be checked by its id.
            const bool unique = std::none_of(keys.cbegin(), keys.cend(), [&](const QString &other) {
                return other != candidate && other.contains(candidate);
            });
            const QList<OptionItem> statuses = store.options(PickerKind::status, {candidate});
            // The size is tested before statuses[1] is read. That second entry is the one chosen
            // later with the 2 key, and if it were already selected the change would prove
            // nothing.
            if (unique && statuses.size() >= 2 && !statuses[1].isSelected) {
                key = candidate;
                break;
            }
        }
        QVERIFY(!key.isEmpty());
        auto *list = root.findChild<IssueListView *>();
        QVERIFY(list);
        // The list holds the focus before the palette opens, so that its return can be checked
        // after closing.
        list->setFocus();

        QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
        auto *palette = qobject_cast<CommandPalette *>(root.commandPalette());
        QVERIFY(palette);
        // It grows in, taking the keys from the start: what is typed meanwhile is all there.
        QVERIFY(Reveal::isShown(palette));
        QTRY_VERIFY(palette->field()->hasFocus());
        // Typing starts without waiting for the reveal to finish; the text is compared first and
        // the progress awaited afterwards, so a key lost during the animation would fail here.
        type(window, key);
        QCOMPARE(palette->field()->text(), key);
        QTRY_COMPARE(Reveal::progress(palette), 1.0);
        QCOMPARE(palette->model().rows().first().id, u"issue:"_qs + key);
        QTest::keyClick(window, Qt::Key_Return);

        QCOMPARE(store.palette(), std::optional<PaletteMode>());
        QCOMPARE(store.focusedKey(), std::optional(key));
        QCOMPARE(store.inspectorKey(), std::optional(key));
        // Gone at once, the keys back with the list; only a picture of it fades away.
        QVERIFY(!root.commandPalette());
        QVERIFY(list->hasFocus());
        // Counts the root's direct children that both ignore the mouse and carry a graphics
        // effect, which is how the fading picture is told from ordinary children. Zero means that
        // it has been removed or no longer has both marks.
        const auto fading = [&root] {
            int count = 0;
            for (QWidget *child : root.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                count +=
                    child->testAttribute(Qt::WA_TransparentForMouseEvents) && child->graphicsEffect() ? 1 : 0;
            return count;
        };
        QTRY_COMPARE(fading(), 0);

        QTest::keyClick(window, Qt::Key_S);
        QCOMPARE(store.palette(), std::optional(PaletteMode::picker(PickerKind::status, {key})));
        palette = qobject_cast<CommandPalette *>(root.commandPalette());
        QVERIFY(palette);
        QTRY_VERIFY(palette->field()->hasFocus());
        // Rows count from 0 and shortcuts from 1, so row 1 answers to "2". The item is copied
        // because the key press below closes the palette.
        const OptionItem second = palette->model().rows().at(1);
        QCOMPARE(second.shortcut, std::optional(u"2"_qs));
        const IssueStatus chosen = std::get<OptionIcon::Status>(second.icon.glyph).status;
        QTest::keyClick(window, Qt::Key_2);

        // Shown at once, before the demo has answered.
        QCOMPARE(store.palette(), std::optional<PaletteMode>());
        // Compared here without waiting, then again once the store is idle: the first check
        // catches a late update, the second a change undone when the backend answers.
        QCOMPARE(store.issue(key)->status.groupKey(), chosen.groupKey());
        auto *rows = qobject_cast<IssueListModel *>(list->model());
        QVERIFY(rows);
        QTRY_VERIFY(rows->rowOf(key) >= 0);
        QCOMPARE(rows->issue(rows->rowOf(key)).status.groupKey(), chosen.groupKey());
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(store.issue(key)->status.groupKey(), chosen.groupKey());
    }

    void backdropClickCloses_andTheHeaderNamesTheTargets()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        RecordingOpener opener;
        QWidget top;
        top.resize(1000, 700);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        // Five issues are checked and three chips are expected, so the count label must read 5 - 3
        // = "+2".
        store->setChecked({u"A-1"_qs, u"A-2"_qs, u"A-3"_qs, u"A-4"_qs, u"A-5"_qs});
        store->setPalette(PaletteMode::picker(PickerKind::priority, store->actionTargets()));
        CommandPalette palette(*store, opener, &top);
        palette.setGeometry(top.rect());
        palette.show();
        QCoreApplication::processEvents();

        QStringList chips;
        for (const QLabel *chip : palette.findChildren<QLabel *>(u"targetChip"_qs))
            chips.append(chip->text());
        QCOMPARE(chips, (QStringList{u"A-1"_qs, u"A-2"_qs, u"A-3"_qs}));
        QCOMPARE(palette.findChild<QLabel *>(u"targetCount"_qs)->text(), u"+2"_qs);
        QCOMPARE(palette.findChild<QLabel *>(u"pickerTitle"_qs)->text(), u"Changer la priorité"_qs);
        QCOMPARE(palette.field()->placeholderText(), u"Priorité…"_qs);
        QCOMPARE(palette.panel()->width(), CommandPalette::panelWidth);
        QCOMPARE(palette.panel()->y(), CommandPalette::panelTop);

        QStringList hints;
        for (const QWidget *hint : palette.footer()->findChildren<QWidget *>(u"hint"_qs))
            hints.append(hint->findChildren<QLabel *>().constFirst()->text());
        QCOMPARE(hints, (QStringList{u"naviguer"_qs, u"valider"_qs, u"retour"_qs}));
        QVERIFY(palette.footer()->findChild<QLabel *>(u"demoNote"_qs)->isHidden());

        // Both clicks are sent to the palette widget itself, so only their position differs: the
        // panel's centre must leave it open, a point near the corner must close it.
        QTest::mouseClick(&palette, Qt::LeftButton, Qt::NoModifier, palette.panel()->geometry().center());
        QVERIFY(store->palette());
        QTest::mouseClick(&palette, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QCOMPARE(store->palette(), std::optional<PaletteMode>());
    }

    // In a window too low for the whole list (the main window on a 1024 × 576 screen), the panel still fits
    // in it: the list takes the room left between the header and the footer and scrolls, and follows the
    // window's height when it changes. A high window gives the list its full height.
    void thePanelFitsTheWindowsHeight_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("roomy");
        QTest::newRow("1024 × 576 screen") << QSize(1024, 500) << false;
        QTest::newRow("800 × 600 screen") << QSize(800, 520) << false;
        QTest::newRow("high window") << QSize(1320, 840) << true;
    }
    void thePanelFitsTheWindowsHeight()
    {
        QFETCH(QSize, size);
        QFETCH(bool, roomy);
        const DemoWorkspace workspace(QDateTime(QDate(2025, 3, 20), QTime(9, 30), QTimeZone("Europe/Paris")));
        StoreHarness harness;
        auto store = harness.makeDemoStore(workspace);
        RecordingOpener opener;
        QWidget top;
        // The window starts at the opposite extreme: 400 high before growing to 840, or 840 before
        // shrinking to 500 or 520. A list height worked out only on opening would therefore fail
        // in both directions.
        top.resize(roomy ? QSize(1000, 400) : QSize(1320, 840));
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        store->setPalette(PaletteMode::root());
        CommandPalette palette(*store, opener, &top);
        palette.setGeometry(top.rect());
        palette.show();
        // The window changes its height with the palette open.
        top.resize(size);
        // No layout ties the palette to this plain widget, so its geometry has to be set again
        // after the resize.
        palette.setGeometry(top.rect());
        QCoreApplication::processEvents();

        const QRect panel = palette.panel()->geometry();
        const QListView *list = palette.results();
        const QRect footer = palette.footer()->geometry();
        QVERIFY2(panel.bottom() < palette.height(),
                 qPrintable(u"panel down to %1 in %2"_qs.arg(panel.bottom()).arg(palette.height())));
        QVERIFY2(list->geometry().bottom() < footer.top(),
                 qPrintable(
                     u"list down to %1, footer from %2"_qs.arg(list->geometry().bottom()).arg(footer.top())));
        // QRect::bottom() is the last row inside the rectangle, so in a panel 400 high a footer
        // flush with the edge ends at 399.
        QCOMPARE(footer.bottom(), panel.height() - 1);
        if (roomy) {
            QCOMPARE(list->height(), CommandPalette::maximumListHeight);
        } else {
            QVERIFY(list->height() < CommandPalette::maximumListHeight);
            // A scroll bar maximum above 0 means that some content lies outside the viewport, so
            // the shorter list can still be scrolled.
            QVERIFY(list->verticalScrollBar()->maximum() > 0);
        }
    }

    void theHighlightFollowsTheArrowsIntoViewAndThePointer()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        RecordingOpener opener;
        QWidget top;
        top.resize(1000, 800);
        store->setFocusedKey(u"A-1"_qs);
        store->setPalette(PaletteMode::root());
        CommandPalette palette(*store, opener, &top);
        palette.setGeometry(top.rect());
        // The palette is already a child and was never hidden explicitly, so showing the window
        // shows it too.
        top.show();
        top.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&top));
        QTRY_VERIFY(palette.field()->hasFocus());
        QListView *list = palette.results();
        QCOMPARE(list->height(), CommandPalette::maximumListHeight);
        const int last = int(palette.model().rows().size()) - 1;

        // Goes past the end on purpose. With 8 rows, last is 7 and Down is pressed 10 times: from
        // row 0 the extra presses must stay on 7, where wrapping round would end on 2.
        for (int step = 0; step < last + 3; ++step)
            QTest::keyClick(top.windowHandle(), Qt::Key_Down);

        QCOMPARE(palette.model().highlighted(), last);
        auto *entries = list->model();
        QModelIndex shown;
        // The list's entries do not line up with the model's rows, so the highlighted one is found
        // by its role and not by using last as an index.
        for (int entry = 0; entry < entries->rowCount(); ++entry) {
            if (entries->index(entry, 0).data(PaletteListModel::HighlightedRole).toBool())
                shown = entries->index(entry, 0);
        }
        QVERIFY(shown.isValid());
        QVERIFY(list->viewport()->rect().contains(list->visualRect(shown)));

        QTest::keyClick(top.windowHandle(), Qt::Key_Up);
        QCOMPARE(palette.model().highlighted(), last - 1);
        const QModelIndex first = entries->index(1, 0);
        // visualRect() is in viewport coordinates, so the entry has to be scrolled into view
        // before the pointer can move onto it. Entry 1 of the list is row 0 of the palette's
        // model.
        list->scrollToTop();
        QTest::mouseMove(list->viewport(), list->visualRect(first).center());
        QTRY_COMPARE(palette.model().highlighted(), 0);
    }
};

// Supplies a main() with a QApplication, which widgets need. The moc output is included after the
// class because the Q_OBJECT type is declared in this source and not in a header.
QTEST_MAIN(PaletteDesktopTest)
#include "tst_palette.moc"
