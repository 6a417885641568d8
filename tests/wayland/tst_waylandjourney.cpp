#include "app/MainWindow.h"
#include "store/AppStore.h"
#include "support/AppUnderTest.h"
#include "support/StoreHarness.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueListView.h"
#include "views/palette/CommandPalette.h"
#include "views/palette/PaletteModel.h"
#include "views/shell/RootView.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QtTest>

// The application on a Wayland compositor, natively (no X server anywhere): the remembered demo opens, and
// the keys of one change reach the store. A compositor lets no client make input for another, so the keys
// are Qt's own events on the real Wayland window.
class WaylandJourneyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void theRememberedDemoOpens_andAStatusChangesFromTheKeys()
    {
        QCOMPARE(QGuiApplication::platformName(), u"wayland"_qs);
        AppUnderTest app;
        QVERIFY(app.startInRememberedDemo());
        AppStore &store = app.store();
        RootView *root = app.rootView();
        QTRY_COMPARE(root->currentPage()->objectName(), u"mainPage"_qs);
        MainWindow *window = app.mainWindow();
        QVERIFY(window->windowHandle()->isExposed());
        // Drawn: the window's pixels are not one flat colour.
        const QImage shot = window->grab().toImage();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.pixelColor(10, 10) != shot.pixelColor(shot.width() / 2, shot.height() / 2) ||
                shot.pixelColor(shot.width() - 10, 40) != shot.pixelColor(10, 10));

        // The first issue whose second status differs from its own.
        QString key;
        for (const QString &candidate : store.flatVisibleKeys()) {
            const QList<OptionItem> statuses = store.options(PickerKind::status, {candidate});
            if (statuses.size() >= 2 && !statuses[1].isSelected) {
                key = candidate;
                break;
            }
        }
        QVERIFY(!key.isEmpty());
        QWindow *handle = window->windowHandle();
        while (store.focusedKey() != key)
            QTest::keyClick(handle, Qt::Key_J);
        QTest::keyClick(handle, Qt::Key_S);
        QTRY_VERIFY(root->commandPalette());
        auto *palette = qobject_cast<CommandPalette *>(root->commandPalette());
        const IssueStatus chosen =
            std::get<OptionIcon::Status>(palette->model().rows().at(1).icon.glyph).status;
        QTest::keyClick(handle, Qt::Key_2);
        QTRY_VERIFY(!root->commandPalette());
        auto *list = root->findChild<IssueListView *>();
        auto *rows = qobject_cast<IssueListModel *>(list->model());
        QTRY_COMPARE(rows->issue(rows->rowOf(key)).status.groupKey(), chosen.groupKey());
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(store.issue(key)->status.groupKey(), chosen.groupKey());
    }
};

QTEST_MAIN(WaylandJourneyTest)
#include "tst_waylandjourney.moc"
