#include "app/MainWindow.h"
#include "services/demo/DemoService.h"
#include "store/AppStore.h"
#include "support/AppUnderTest.h"
#include "support/RealInput.h"
#include "support/StoreHarness.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueListView.h"
#include "views/palette/CommandPalette.h"
#include "views/palette/PaletteModel.h"
#include "views/shell/RootView.h"
#include "views/shell/SidebarModel.h"
#include "views/shell/SidebarView.h"
#include "views/shell/WorkspaceHeader.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The issue whose key no other visible key contains (typing it in the palette finds only it) and whose
// second status is another one, so a change shows.
QString issueToChange(AppStore &store)
{
    const QStringList keys = store.flatVisibleKeys();
    for (const QString &candidate : keys) {
        const bool unique = std::none_of(keys.cbegin(), keys.cend(), [&](const QString &other) {
            return other != candidate && other.contains(candidate);
        });
        const QList<OptionItem> statuses = store.options(PickerKind::status, {candidate});
        if (unique && statuses.size() >= 2 && !statuses[1].isSelected)
            return candidate;
    }
    return {};
}

} // namespace

// The demo from the first launch on, driven by the X server's own keys and clicks in the real main window.
class DemoJourneyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void fromTheOnboardingToAChangedStatus_aCopiedLink_andBack()
    {
        RealInput input;
        QVERIFY(input.isAvailable());
        AppUnderTest app;
        QVERIFY(app.start());
        AppStore &store = app.store();
        QCOMPARE(store.phase(), AppStore::Phase::signedOut);
        RootView *root = app.rootView();
        QCOMPARE(root->currentPage()->objectName(), u"onboardingPage"_qs);

        // The onboarding's demo button, clicked.
        auto *start = root->findChild<QAbstractButton *>(u"demo"_qs);
        QVERIFY(start);
        input.click(start);
        QTRY_COMPARE(store.phase(), AppStore::Phase::ready);
        QTRY_COMPARE(root->currentPage()->objectName(), u"mainPage"_qs);
        QVERIFY(app.demo());
        QTRY_VERIFY(!store.issues().isEmpty());

        // A project from the sidebar, with the pointer.
        auto *sidebar = root->findChild<SidebarView *>();
        QVERIFY(sidebar);
        QTRY_VERIFY(!store.projects().isEmpty());
        int projectRow = -1;
        for (int row = 0; row < sidebar->model().rowCount() && projectRow < 0; ++row)
            if (sidebar->model().row(row).kind == SidebarRow::Kind::project)
                projectRow = row;
        QVERIFY(projectRow >= 0);
        const IssueScope projectScope = *sidebar->model().row(projectRow).scope;
        QListView *scopes = sidebar->list();
        scopes->scrollTo(scopes->model()->index(projectRow, 0));
        input.click(scopes->viewport(), scopes->visualRect(scopes->model()->index(projectRow, 0)).center());
        QTRY_COMPARE(store.scope(), projectScope);
        QTRY_VERIFY(!store.isLoading());
        QTRY_VERIFY(!store.flatVisibleKeys().isEmpty());

        // A row clicked takes the keys from the sidebar: they go to the store's handler, "j" moves the focus.
        auto *list = root->findChild<IssueListView *>();
        QVERIFY(list);
        auto *rows = qobject_cast<IssueListModel *>(list->model());
        QVERIFY(rows);
        const QString first = store.flatVisibleKeys().constFirst();
        input.click(list->viewport(), list->visualRect(rows->index(rows->rowOf(first))).center());
        QTRY_COMPARE(store.focusedKey(), std::optional(first));
        QVERIFY(!scopes->hasFocus());
        input.press(Qt::Key_J);
        QTRY_COMPARE(store.focusedKey(), std::optional(store.flatVisibleKeys().at(1)));
        QCOMPARE(store.scope(), projectScope);

        // An issue found from the palette, focused and inspected.
        const QString key = issueToChange(store);
        QVERIFY(!key.isEmpty());
        input.press(Qt::CTRL | Qt::Key_K);
        QTRY_VERIFY(root->commandPalette());
        auto *palette = qobject_cast<CommandPalette *>(root->commandPalette());
        QTRY_VERIFY(palette->field()->hasFocus());
        input.type(key);
        QTRY_COMPARE(palette->field()->text(), key);
        QTRY_COMPARE(palette->model().rows().first().id, u"issue:"_qs + key);
        input.press(Qt::Key_Return);
        QTRY_COMPARE(store.inspectorKey(), std::optional(key));
        QCOMPARE(store.focusedKey(), std::optional(key));
        QTRY_VERIFY(!root->commandPalette());

        // The road of one change: "s", then the second status's digit.
        input.press(Qt::Key_S);
        QTRY_VERIFY(root->commandPalette());
        palette = qobject_cast<CommandPalette *>(root->commandPalette());
        QTRY_VERIFY(palette->field()->hasFocus());
        const OptionItem second = palette->model().rows().at(1);
        const IssueStatus chosen = std::get<OptionIcon::Status>(second.icon.glyph).status;
        input.press(Qt::Key_2);
        // The row shows it before the demo answers.
        QTRY_COMPARE(rows->issue(rows->rowOf(key)).status.groupKey(), chosen.groupKey());
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(QCoro::waitFor(app.demo()->issue(key)).status.groupKey(), chosen.groupKey());

        // The link of the focused issue, onto the real clipboard from its menu shortcut.
        QGuiApplication::clipboard()->clear();
        input.press(Qt::CTRL | Qt::SHIFT | Qt::Key_Comma);
        QTRY_VERIFY(QGuiApplication::clipboard()->text().endsWith(u"/browse/"_qs + key));
        input.press(Qt::CTRL | Qt::SHIFT | Qt::Key_Period);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), store.issue(key)->branchName());

        // Back to the onboarding from the workspace menu: the demo is not remembered any more.
        QVERIFY(input.chooseFromMenu([&] { input.click(sidebar->header()->menuButton()); },
                                     {u"Quitter le mode démo"_qs}));
        QTRY_COMPARE(store.phase(), AppStore::Phase::signedOut);
        QTRY_COMPARE(root->currentPage()->objectName(), u"onboardingPage"_qs);
        QCOMPARE(app.defaults().boolean(u"demoMode"_qs).value_or(false), false);
    }
};

QTEST_MAIN(DemoJourneyTest)
#include "tst_demojourney.moc"
