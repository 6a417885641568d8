#include "store/AppStore.h"
#include "support/DemoWorkspace.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/UpdaterFixture.h"
#include "views/components/PropertyChip.h"
#include "views/detail/IssueDetailView.h"
#include "views/detail/PropertiesBar.h"
#include "views/detail/TitleEditor.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueListView.h"
#include "views/palette/CommandPalette.h"
#include "views/palette/PaletteModel.h"
#include "views/shell/RootView.h"

#include <QLineEdit>
#include <QTimeZone>
#include <QtTest>

// The issue detail reached and changed from the keyboard alone in the main window, on the demo workspace.
class DetailKeysTest : public QObject
{
    Q_OBJECT

    TestUpdater m_updater;

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void moveDownTwiceOpenAndChangeTheStatus()
    {
        const DemoWorkspace workspace(QDateTime(QDate(2025, 3, 20), QTime(9, 30), QTimeZone("Europe/Paris")));
        StoreHarness harness;
        StoreEnvironment environment = harness.environment();
        environment.makeDemoBackend = [&]() -> std::shared_ptr<IssueService> { return workspace.shared(); };
        AppStore store(environment);
        RecordingOpener opener;
        RootView root(store, opener, m_updater);
        root.resize(1320, 840);
        QCoro::waitFor(store.bootstrap());
        QCoro::waitFor(store.startDemo());
        QVERIFY(StoreHarness::waitUntilIdle(store));
        const QStringList keys = store.flatVisibleKeys();
        QVERIFY(keys.size() >= 3);
        root.show();
        root.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&root));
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
};

QTEST_MAIN(DetailKeysTest)
#include "tst_detailkeys.moc"
