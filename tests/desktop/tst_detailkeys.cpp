#include "store/AppStore.h"
#include "support/DemoWorkspace.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/UpdaterFixture.h"
#include "views/components/FocusRing.h"
#include "views/components/GlassToolButton.h"
#include "views/components/PropertyChip.h"
#include "views/create/CreateIssueView.h"
#include "views/detail/ADFMediaView.h"
#include "views/detail/AttachmentTile.h"
#include "views/detail/AttachmentsSection.h"
#include "views/detail/Breadcrumb.h"
#include "views/detail/CommentAttachmentStrip.h"
#include "views/detail/CommentComposer.h"
#include "views/detail/DescriptionSection.h"
#include "views/detail/IssueDetailView.h"
#include "views/detail/IssueWindow.h"
#include "views/detail/PropertiesBar.h"
#include "views/detail/SubIssueRows.h"
#include "views/detail/SubIssuesSection.h"
#include "views/detail/TitleEditor.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueListView.h"
#include "views/issues/IssuesView.h"
#include "views/palette/CommandPalette.h"
#include "views/palette/PaletteModel.h"
#include "views/shell/MainView.h"
#include "views/shell/RootView.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeZone>
#include <QToolButton>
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

    MainView *mainView() const { return root->findChild<MainView *>(); }

    // Inspects the issue and waits until its detail shows it whole: attachments, comments, pictures.
    IssueDetailView *inspect(const QString &key)
    {
        store->setFocusedKey(key);
        store->setInspectorKey(key);
        IssueDetailView *detail = nullptr;
        if (!QTest::qWaitFor([&] {
                detail = root->findChild<IssueDetailView *>();
                return detail && detail->key() == key && detail->body() == IssueDetailView::Body::content &&
                       store->issue(key)->hasDetails && store->comments().contains(key);
            }))
            return nullptr;
        if (!StoreHarness::waitUntilIdle(*store))
            return nullptr;
        QTest::qWait(50);
        return detail;
    }
};

// The focus after each press of Tab (or Maj+Tab) from `start`, until it comes back there: a control with
// stops of its own (the list's header buttons, a text's links) is there once for each of them.
QList<QWidget *> walk(QWidget *start, bool forwards)
{
    QList<QWidget *> visited;
    for (int press = 0; press < 600; ++press) {
        QTest::keyClick(QApplication::focusWidget(), forwards ? Qt::Key_Tab : Qt::Key_Backtab,
                        forwards ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget *now = QApplication::focusWidget();
        if (!now || now == start)
            break;
        visited.append(now);
    }
    return visited;
}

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

    // The window's controls make one cycle in the order they are drawn, column by column, whatever order they
    // were made in: Tab goes round it from the workspace's button, outside the detail, through the sidebar,
    // the issues (the list with its header buttons) and every control of the inspected issue (its
    // breadcrumb, tiles, comments' pictures and files, the composer), and Maj+Tab walks it exactly reversed.
    void theWindowsTabCycleIsOneListWalkedBackwardsExactlyReversed_data()
    {
        QTest::addColumn<QString>("key");
        // Tiles, comments with pictures and files, internal notes.
        QTest::newRow("support issue") << u"SUP-41"_qs;
        // A parent in the breadcrumb.
        QTest::newRow("sub-issue") << u"WEB-202"_qs;
        // Sub-issues, a picture, a link in its description.
        QTest::newRow("parent issue") << u"WEB-201"_qs;
    }
    void theWindowsTabCycleIsOneListWalkedBackwardsExactlyReversed()
    {
        QFETCH(QString, key);
        DemoRoot demo(m_updater);
        QVERIFY(demo.start());
        QVERIFY(demo.showActive());
        IssueDetailView *detail = demo.inspect(key);
        QVERIFY(detail);
        MainView *workspace = demo.mainView();
        const QList<QWidget *> stops = workspace->tabStops();
        QVERIFY(stops.size() > 12);
        QWidget *start = stops.constFirst();
        QCOMPARE(start->objectName(), u"workspaceMenuButton"_qs);

        start->setFocus(Qt::TabFocusReason);
        const QList<QWidget *> forwards = walk(start, true);
        QCOMPARE(QApplication::focusWidget(), start);
        start->setFocus(Qt::BacktabFocusReason);
        QList<QWidget *> backwards = walk(start, false);
        QCOMPARE(QApplication::focusWidget(), start);
        std::reverse(backwards.begin(), backwards.end());
        QCOMPARE(backwards, forwards);

        // Each stop once, in the window's order, the one the list and the detail draw.
        QList<QWidget *> once{start};
        for (QWidget *widget : forwards) {
            if (widget != once.constLast())
                once.append(widget);
        }
        QCOMPARE(once, stops);
        QVERIFY(stops.contains(static_cast<QWidget *>(detail->breadcrumb()->keyButton())));
        QVERIFY(stops.contains(detail->composer()->editor()));
        QVERIFY(stops.contains(static_cast<QWidget *>(detail->composer()->attachButton())));
        QVERIFY(stops.contains(static_cast<QWidget *>(detail->composer()->mentionButton())));
        QVERIFY(stops.contains(&static_cast<IssuesView *>(workspace->issuesScreen())->list()));
        if (const Issue issue = *demo.store->issue(key); issue.parent)
            QVERIFY(stops.contains(static_cast<QWidget *>(detail->breadcrumb()->parentButton())));
        for (QWidget *stop : stops) {
            QVERIFY(!qobject_cast<IssueDetailView *>(stop));
            QVERIFY(!qobject_cast<QScrollArea *>(stop));
            QVERIFY(stop != workspace->inspector());
        }
    }

    // A list key pressed on a control of the inspector moves the issues' focus, and the inspector with it:
    // the control goes with the detail it was in, and the keyboard goes to the list's focused row, which
    // wears the ring, never to the new detail as a whole, which draws nothing.
    void aListKeyFromTheInspectorHandsTheKeyboardToTheFocusedRow_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("chip") << u"chip"_qs;
        QTest::newRow("tile") << u"tile"_qs;
        QTest::newRow("picture") << u"picture"_qs;
        QTest::newRow("comment's file") << u"file"_qs;
    }
    void aListKeyFromTheInspectorHandsTheKeyboardToTheFocusedRow()
    {
        QFETCH(QString, control);
        DemoRoot demo(m_updater);
        QVERIFY(demo.start());
        QVERIFY(demo.showActive());
        IssueDetailView *detail = demo.inspect(u"SUP-41"_qs);
        QVERIFY(detail);
        // The first control of its kind that Tab stops at.
        const auto isKind = [&control, detail](QWidget *widget) {
            if (control == u"chip")
                return widget == detail->properties()->chip(PickerKind::status);
            if (control == u"tile")
                return qobject_cast<AttachmentTile *>(widget) != nullptr;
            if (control == u"picture")
                return qobject_cast<ADFMediaView *>(widget->parentWidget()) != nullptr;
            return qobject_cast<AttachmentChip *>(widget) != nullptr;
        };
        const QList<QWidget *> stops = detail->tabStops();
        const auto stop = std::find_if(stops.cbegin(), stops.cend(), isKind);
        QVERIFY(stop != stops.cend());
        QWidget *target = *stop;
        // Reached by the keyboard, as Tab does.
        target->setFocus(Qt::TabFocusReason);
        demo.root->setAttribute(Qt::WA_KeyboardFocusChange);
        const std::optional<QString> before = demo.store->focusedKey();

        QTest::keyClick(demo.root->windowHandle(), Qt::Key_J);

        QVERIFY(demo.store->focusedKey() != before);
        QCOMPARE(demo.store->inspectorKey(), demo.store->focusedKey());
        auto &list = static_cast<IssuesView *>(demo.mainView()->issuesScreen())->list();
        QCOMPARE(QApplication::focusWidget(), &list);
        QVERIFY(!list.headerFocus());
        QVERIFY(FocusRing::shows(list));
        // The next list key moves on from there.
        QTest::keyClick(demo.root->windowHandle(), Qt::Key_K);
        QCOMPARE(QApplication::focusWidget(), &list);
        QCOMPARE(demo.store->focusedKey(), before);
    }

    // In an issue's own window the very first lap of Tab goes from "Joindre" through the attachment tiles,
    // wherever they lie from what the window first shows.
    void theIssueWindowsFirstTabLapGoesThroughTheTiles_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QSize>("size");
        for (const QString &key : {u"SUP-41"_qs, u"WEB-212"_qs, u"WEB-201"_qs}) {
            QTest::addRow("%s, the window's first size", qPrintable(key)) << key << QSize(760, 820);
            QTest::addRow("%s, the least window", qPrintable(key)) << key << QSize(520, 480);
        }
    }
    void theIssueWindowsFirstTabLapGoesThroughTheTiles()
    {
        QFETCH(QString, key);
        QFETCH(QSize, size);
        DemoRoot demo(m_updater);
        QVERIFY(demo.start());
        IssueWindow window(*demo.store, demo.opener, key);
        window.resize(size);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        IssueDetailView *detail = window.detail();
        QVERIFY(detail);
        QTRY_COMPARE(detail->body(), IssueDetailView::Body::content);
        QTRY_VERIFY(demo.store->issue(key)->hasDetails && demo.store->comments().contains(key));
        QVERIFY(StoreHarness::waitUntilIdle(*demo.store));

        QWidget *start = detail->tabStops().constFirst();
        start->setFocus(Qt::TabFocusReason);
        const QList<QWidget *> lap = walk(start, true);
        const qsizetype attach = lap.indexOf(detail->attachmentsSection()->attachButton());
        const qsizetype tiles = demo.store->issue(key)->attachments.size();
        QVERIFY(tiles > 0 && attach >= 0 && attach + tiles < lap.size());
        for (qsizetype tile = 1; tile <= tiles; ++tile)
            QVERIFY2(qobject_cast<AttachmentTile *>(lap.at(attach + tile)),
                     lap.at(attach + tile)->metaObject()->className());
    }

    // An issue created from the sheet while the keyboard was on a control of the inspector is inspected at
    // once: the keyboard, back in the window once the sheet has gone, is on the new detail's first control.
    void anIssueCreatedFromTheInspectorHasTheKeyboardOnItsFirstControl()
    {
        DemoRoot demo(m_updater);
        QVERIFY(demo.start());
        QVERIFY(demo.showActive());
        IssueDetailView *detail = demo.inspect(u"SUP-41"_qs);
        QVERIFY(detail);
        detail->properties()->chip(PickerKind::priority)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(demo.root->windowHandle(), Qt::Key_C);
        QDialog *sheet = nullptr;
        QTRY_VERIFY((sheet = demo.root->creationSheet()) && sheet->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        auto *title = sheet->findChild<QPlainTextEdit *>(u"titleField"_qs);
        QVERIFY(title);
        QTRY_VERIFY(title->hasFocus());
        QTest::keyClicks(title, u"Ticket fait au clavier"_qs);
        auto *create = static_cast<CreateIssueView *>(sheet)->createButton();
        QTRY_VERIFY(create->isEnabled());
        create->setFocus(Qt::TabFocusReason);
        QTest::keyClick(create, Qt::Key_Space);

        QTRY_VERIFY(!demo.root->creationSheet());
        // Back to the window, as the desktop's window manager brings it (the tests' X server has none).
        demo.root->activateWindow();
        QTRY_VERIFY(demo.store->inspectorKey() && *demo.store->inspectorKey() != u"SUP-41"_qs);
        IssueDetailView *created = nullptr;
        QTRY_VERIFY((created = demo.root->findChild<IssueDetailView *>()) &&
                    created->key() == *demo.store->inspectorKey() &&
                    created->body() == IssueDetailView::Body::content);
        QVERIFY(QTest::qWaitForWindowActive(demo.root.get()));
        QWidget *first = created->tabStops().constFirst();
        QTRY_VERIFY2(QApplication::focusWidget() == first,
                     qPrintable(QApplication::focusWidget()
                                    ? QApplication::focusWidget()->metaObject()->className()
                                    : "nothing"));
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
        // On the new detail's first control, which shows it, never on the detail itself.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QVERIFY(!next->tabStops().isEmpty());
        QCOMPARE(focus, next->tabStops().constFirst());
        QVERIFY(demo.mainView()->tabStops().contains(focus));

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
