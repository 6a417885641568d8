#include "store/AppStore.h"
#include "support/DemoWorkspace.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/UpdaterFixture.h"
#include "views/components/GlassToolButton.h"
#include "views/components/PropertyChip.h"
#include "views/detail/AttachmentTile.h"
#include "views/detail/AttachmentsSection.h"
#include "views/detail/CommentComposer.h"
#include "views/detail/DescriptionSection.h"
#include "views/detail/IssueDetailView.h"
#include "views/detail/PropertiesBar.h"
#include "views/detail/SubIssueRows.h"
#include "views/detail/SubIssuesSection.h"
#include "views/detail/TitleEditor.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueListView.h"
#include "views/palette/CommandPalette.h"
#include "views/palette/PaletteModel.h"
#include "views/shell/RootView.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeZone>
#include <QtTest>

namespace {

// The main window's content on the demo workspace, at the window's first size.
struct DemoRoot
{
    DemoWorkspace workspace{QDateTime(QDate(2025, 3, 20), QTime(9, 30), QTimeZone("Europe/Paris"))};
    StoreHarness harness;
    std::unique_ptr<AppStore> store;
    RecordingOpener opener;
    std::unique_ptr<RootView> root;

    explicit DemoRoot(Updater &updater)
    {
        StoreEnvironment environment = harness.environment();
        environment.makeDemoBackend = [this]() -> std::shared_ptr<IssueService> {
            return workspace.shared();
        };
        store = std::make_unique<AppStore>(environment);
        root = std::make_unique<RootView>(*store, opener, updater);
        root->resize(1320, 840);
    }

    // Starts the demo's session and waits until it has loaded.
    bool start()
    {
        QCoro::waitFor(store->bootstrap());
        QCoro::waitFor(store->startDemo());
        return StoreHarness::waitUntilIdle(*store);
    }

    // Shows the window and waits until it has the keyboard.
    bool showActive()
    {
        root->show();
        root->activateWindow();
        return QTest::qWaitForWindowActive(root.get());
    }
};

} // namespace

// The issue detail reached and changed from the keyboard alone in the main window, on the demo workspace.
class DetailKeysTest : public QObject
{
    Q_OBJECT

    TestUpdater m_updater;

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void moveDownTwiceOpenAndChangeTheStatus()
    {
        DemoRoot demo(m_updater);
        AppStore &store = *demo.store;
        RootView &root = *demo.root;
        QVERIFY(demo.start());
        const QStringList keys = store.flatVisibleKeys();
        QVERIFY(keys.size() >= 3);
        QVERIFY(demo.showActive());
        QWindow *window = root.windowHandle();
        auto *list = root.findChild<IssueListView *>();
        QVERIFY(list);
        list->setFocus();
        QVERIFY(!root.findChild<IssueDetailView *>());

        // From no focused issue, j focuses the first row, then the second.
        QTest::keyClick(window, Qt::Key_J);
        QTest::keyClick(window, Qt::Key_J);
        const std::optional<QString> focused = store.focusedKey();
        QVERIFY(focused);
        QVERIFY(keys.indexOf(*focused) >= 0 && keys.indexOf(*focused) <= 1);
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(store.inspectorKey(), focused);
        IssueDetailView *detail = nullptr;
        QTRY_VERIFY((detail = root.findChild<IssueDetailView *>()) && detail->isVisible());
        QCOMPARE(detail->key(), *focused);
        QTRY_COMPARE(detail->body(), IssueDetailView::Body::content);
        QCOMPARE(detail->titleEditor()->toPlainText(), store.issue(*focused)->summary);
        // The keys still go to the list, not into the title.
        QVERIFY(!detail->titleEditor()->hasFocus());

        QTest::keyClick(window, Qt::Key_S);
        auto *palette = qobject_cast<CommandPalette *>(root.commandPalette());
        QVERIFY(palette);
        QTRY_VERIFY(palette->field()->hasFocus());
        // The first status that is not the issue's own, by its digit.
        const QList<OptionItem> rows = palette->model().rows();
        const auto other = std::find_if(rows.cbegin(), rows.cend(), [](const OptionItem &row) {
            return !row.isSelected && row.shortcut.has_value();
        });
        QVERIFY(other != rows.cend());
        const IssueStatus chosen = std::get<OptionIcon::Status>(other->icon.glyph).status;
        QTest::keyClick(window, other->shortcut->at(0).toLatin1());

        // Shown at once in the detail's chip and in the row, before the demo has answered.
        QCOMPARE(store.issue(*focused)->status.groupKey(), chosen.groupKey());
        QCOMPARE(detail->properties()->chip(PickerKind::status)->title(), chosen.label());
        auto *model = qobject_cast<IssueListModel *>(list->model());
        QVERIFY(model);
        QTRY_VERIFY(model->rowOf(*focused) >= 0);
        QCOMPARE(model->issue(model->rowOf(*focused)).status.groupKey(), chosen.groupKey());
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(root.findChild<IssueDetailView *>(), detail);
        QCOMPARE(detail->properties()->chip(PickerKind::status)->title(),
                 store.issue(*focused)->status.label());
    }

    // Tab goes through the detail in the order it is drawn: the header, the sections from the top down (the
    // attachment tiles right after "Joindre", the comments' controls after the sub-issues), then the composer
    // below them; backwards the same way. No stop draws nothing: not the detail, not its scroll area.
    void tabGoesThroughTheDetailInTheOrderItIsDrawn()
    {
        DemoRoot demo(m_updater);
        AppStore &store = *demo.store;
        RootView &root = *demo.root;
        QVERIFY(demo.start());
        QVERIFY(demo.showActive());
        const QString key = u"SUP-41"_qs;
        store.setFocusedKey(key);
        store.setInspectorKey(key);
        IssueDetailView *detail = nullptr;
        QTRY_VERIFY((detail = root.findChild<IssueDetailView *>()) && detail->isVisible());
        QTRY_COMPARE(detail->body(), IssueDetailView::Body::content);
        QTRY_VERIFY(!detail->findChildren<AttachmentTile *>().isEmpty());
        QTRY_VERIFY(!store.comments().value(key).isEmpty());
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QTest::qWait(50);

        const QList<QWidget *> stops = detail->tabStops();
        QVERIFY(stops.size() > 6);
        const auto indexOf = [&](const QList<QWidget *> &order, auto predicate) {
            const auto found = std::find_if(order.cbegin(), order.cend(), predicate);
            return found == order.cend() ? -1 : int(found - order.cbegin());
        };

        for (const bool forwards : {true, false}) {
            QWidget *start = forwards ? stops.constFirst() : stops.constLast();
            start->setFocus(forwards ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            QList<QWidget *> visited{start};
            for (int press = 0; press < 3 * stops.size(); ++press) {
                QTest::keyClick(QApplication::focusWidget(), forwards ? Qt::Key_Tab : Qt::Key_Backtab,
                                forwards ? Qt::NoModifier : Qt::ShiftModifier);
                QWidget *now = QApplication::focusWidget();
                if (!now || !detail->isAncestorOf(now) || now == start)
                    break;
                // A text whose links Tab goes through is one stop of the detail.
                if (now != visited.constLast())
                    visited.append(now);
            }
            if (!forwards)
                std::reverse(visited.begin(), visited.end());
            QCOMPARE(visited, stops);
        }

        for (QWidget *stop : stops) {
            QVERIFY(!qobject_cast<IssueDetailView *>(stop));
            QVERIFY(!qobject_cast<QScrollArea *>(stop));
        }
        // A window the detail opens (a preview of an attachment) keeps its controls: Tab in the detail never
        // tries to reach a window that is not active, where it would stay put.
        {
            QWidget preview(detail, Qt::Window);
            auto *button = new QPushButton(QStringLiteral("Ouvrir"), &preview);
            preview.show();
            QVERIFY(QTest::qWaitForWindowExposed(&preview));
            QVERIFY(button->isVisible());
            QCOMPARE(detail->tabStops(), stops);
        }
        const int attach =
            indexOf(stops, [&](QWidget *w) { return w == detail->attachmentsSection()->attachButton(); });
        const int firstTile = indexOf(stops, [](QWidget *w) { return qobject_cast<AttachmentTile *>(w); });
        const int composer = indexOf(stops, [&](QWidget *w) { return w == detail->composer()->editor(); });
        const int title = indexOf(stops, [&](QWidget *w) { return w == detail->titleEditor(); });
        QVERIFY(title >= 0 && attach > title);
        QCOMPARE(firstTile, attach + 1);
        // Every control of the scrolled sections comes before the composer's.
        for (int i = 0; i < stops.size(); ++i) {
            if (detail->composer()->isAncestorOf(stops.at(i)))
                QVERIFY2(i >= composer - 2, qPrintable(stops.at(i)->objectName()));
            else if (i > title)
                QVERIFY2(i < composer, qPrintable(stops.at(i)->metaObject()->className()));
        }
    }

    // When the control the keyboard is on goes away, the keyboard goes where the user looks next: the new
    // detail after Return on a sub-issue, the button that opened the description's editor once it is saved;
    // never back to the window's first control.
    void theKeyboardStaysWhereTheWorkGoesOn()
    {
        DemoRoot demo(m_updater);
        AppStore &store = *demo.store;
        RootView &root = *demo.root;
        QVERIFY(demo.start());
        QVERIFY(demo.showActive());
        QWindow *window = root.windowHandle();
        // The demo's billing page redesign, with its sub-issues.
        const QString parent = u"WEB-201"_qs;
        store.setFocusedKey(parent);
        store.setInspectorKey(parent);
        IssueDetailView *detail = nullptr;
        QTRY_VERIFY((detail = root.findChild<IssueDetailView *>()) && detail->key() == parent);
        QTRY_COMPARE(detail->body(), IssueDetailView::Body::content);
        SubIssueRows *rows = detail->subIssues()->rows();
        QTRY_VERIFY(rows->isVisible());
        QVERIFY(!store.issue(parent)->subtasks.isEmpty());

        // Return on a sub-issue row: the new detail has the keyboard.
        rows->setFocus(Qt::TabFocusReason);
        QVERIFY(rows->hasFocus());
        QTest::keyClick(window, Qt::Key_Return);
        const QString child = store.issue(parent)->subtasks.constFirst().key;
        QCOMPARE(store.inspectorKey(), std::optional(child));
        IssueDetailView *next = nullptr;
        QTRY_VERIFY((next = root.findChild<IssueDetailView *>()) && next->key() == child);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QVERIFY2(focus == next || next->isAncestorOf(focus), focus->metaObject()->className());

        // The description saved from its editor: "Modifier" has the keyboard.
        QTRY_COMPARE(next->body(), IssueDetailView::Body::content);
        DescriptionSection *description = next->description();
        description->startEditing();
        QVERIFY(description->editor()->hasFocus());
        description->editor()->setPlainText(u"Nouvelle description"_qs);
        description->save();
        QVERIFY(description->face() != DescriptionSection::Face::editor);
        QTRY_VERIFY(description->editButton()->hasFocus());
        QVERIFY(StoreHarness::waitUntilIdle(store));
    }
};

QTEST_MAIN(DetailKeysTest)
#include "tst_detailkeys.moc"
