/*
 * Drives one whole session in a single test: signing in, finishing an issue, having a second
 * change refused, and signing out. The stages share one application, one fake site and one store,
 * so each starts from the state the previous one left and their order matters. Input goes in
 * through the widgets, and results are checked on three sides: what the views show, what the site
 * received or now holds, and what the keychain keeps. Since replies arrive later, checks poll or
 * wait for the store to be idle before reading a final state.
 */
#include "app/MainWindow.h"
#include "store/AppStore.h"
#include "support/AppUnderTest.h"
#include "support/FakeTracker.h"
#include "support/JourneySteps.h"
#include "support/RealInput.h"
#include "support/StoreHarness.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueListView.h"
#include "views/palette/CommandPalette.h"
#include "views/palette/PaletteModel.h"
#include "views/shell/RootView.h"
#include "views/shell/SidebarView.h"
#include "views/shell/ToastView.h"
#include "views/shell/WorkspaceHeader.h"

#include <QFile>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

namespace {

// The digit that chooses the status of that group in the open status picker.
Qt::Key digitFor(const CommandPalette &palette, const QString &groupKey)
{
    const QList<OptionItem> rows = palette.model().rows();
    // Only nine rows have a digit: row 0 gives Key_1 and row 8 gives Key_9, while a tenth would
    // run past the digits to Key_Colon.
    for (qsizetype row = 0; row < rows.size() && row < 9; ++row) {
        const auto *status = std::get_if<OptionIcon::Status>(&rows[row].icon.glyph);
        if (status && status->status.groupKey() == groupKey)
            return Qt::Key(Qt::Key_1 + row);
    }
    return Qt::Key_unknown;
}

} // namespace

// A Jira site on 127.0.0.1, reached through the real REST client, with the token in the test session's real
// Secret Service; every step is a key or a click the X server makes.
class TrackerJourneyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only QLocale objects built from here on take this default, so it is set before the test
    // creates the application.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void signIn_finishAnIssue_seeARefusalRolledBack_andSignOut()
    {
        // Locals are destroyed in reverse order, so the application goes before the site it talks
        // to.
        RealInput input;
        QVERIFY(input.isAvailable());
        FakeTracker tracker;
        QVERIFY(tracker.start());
        // Filled before sign-in, so the first load finds the issues; later checks rely on P0-1
        // being at index 0 and P0-2 at index 1.
        TrackerSite::fill(tracker);
        AppUnderTest app;
        QVERIFY(app.start());
        AppStore &store = app.store();
        RootView *root = app.rootView();
        QCOMPARE(root->currentPage()->objectName(), u"onboardingPage"_qs);

        // The sign-in form, typed; Return in the token field connects.
        const QString site = tracker.site().toString(QUrl::FullyEncoded);
        QVERIFY(JourneySteps::typeSignIn(input, root, site, u"anne@acme.fr"_qs, u"jeton-secret"_qs));
        QTRY_COMPARE_WITH_TIMEOUT(store.phase(), AppStore::Phase::ready, 10'000);
        QTRY_COMPARE(root->currentPage()->objectName(), u"mainPage"_qs);
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(QCoro::waitFor(app.keychain().read(site)),
                 Keychain::Lookup(Keychain::Found{u"jeton-secret"_qs}));
        // The raw file is searched, so the token would be found under any key; a file that cannot
        // be opened fails the test instead of passing as empty.
        QFile preferences(app.defaults().fileName());
        QVERIFY(preferences.open(QIODevice::ReadOnly));
        QVERIFY(!preferences.readAll().contains("jeton-secret"));
        QVERIFY(tracker.lastRequest().header("Authorization").startsWith("Basic "));

        // The first issue, clicked, then finished from the keys.
        auto *list = root->findChild<IssueListView *>();
        QVERIFY(list);
        auto *rows = qobject_cast<IssueListModel *>(list->model());
        QTRY_VERIFY(rows->rowOf(u"P0-1"_qs) >= 0);
        // visualRect is in viewport coordinates, hence the click on the viewport and not on the
        // list.
        input.click(list->viewport(), list->visualRect(rows->index(rows->rowOf(u"P0-1"_qs))).center());
        QTRY_COMPARE(store.focusedKey(), std::optional(u"P0-1"_qs));
        // Drops the requests made while signing in and loading, so the loop over POSTs below sees
        // only what follows.
        tracker.clearRequests();
        input.press(Qt::Key_S);
        QTRY_VERIFY(root->commandPalette());
        auto *palette = qobject_cast<CommandPalette *>(root->commandPalette());
        QTRY_VERIFY(palette->field()->hasFocus());
        const QString doneGroup = IssueStatus(u"5"_qs, u"Terminé"_qs, u"done"_qs).groupKey();
        // The digit is looked up from the open palette, so the test does not depend on the order
        // of the statuses.
        const Qt::Key finish = digitFor(*palette, doneGroup);
        QVERIFY(finish != Qt::Key_unknown);
        input.press(finish);
        QTRY_COMPARE(rows->issue(rows->rowOf(u"P0-1"_qs)).status.groupKey(), doneGroup);
        QVERIFY(StoreHarness::waitUntilIdle(store));
        const QStringList sent = tracker.requestLines();
        QVERIFY2(sent.contains(u"POST rest/api/3/issue/P0-1/transitions"_qs), qPrintable(sent.join(u'\n')));
        for (const RecordedRequest &request : tracker.requests())
            if (request.method == "POST")
                QCOMPARE(request.jsonBody().value(u"transition").toObject().value(u"id").toString(),
                         u"11"_qs);
        QCOMPARE(tracker.state().issues.at(0).value(u"fields").toObject().value(u"status").toObject(),
                 TrackerSite::done());
        // Checked again once the store is idle: the new status must outlast the site's answer.
        QCOMPARE(rows->issue(rows->rowOf(u"P0-1"_qs)).status.groupKey(), doneGroup);

        // Another issue: the site refuses; the row goes back and a toast says why.
        input.click(list->viewport(), list->visualRect(rows->index(rows->rowOf(u"P0-2"_qs))).center());
        QTRY_COMPARE(store.focusedKey(), std::optional(u"P0-2"_qs));
        // Kept before the change, as the group the row must return to.
        const QString doingGroup = rows->issue(rows->rowOf(u"P0-2"_qs)).status.groupKey();
        // Late enough for the change to be seen before it is refused.
        ScriptedReply refusal = ScriptedReply::json(
            403, QJsonObject{{u"errorMessages"_qs, QJsonArray{u"Vous n'avez pas la permission."_qs}}});
        refusal.delay = std::chrono::milliseconds(1500);
        // Queued before the digit is pressed, so the refusal is ready when the request arrives.
        tracker.enqueue("POST", u"rest/api/3/issue/P0-2/transitions"_qs, refusal);
        input.press(Qt::Key_S);
        QTRY_VERIFY(root->commandPalette());
        // Looked up again, because the pointer from the first change belongs to an earlier opening
        // of the palette.
        palette = qobject_cast<CommandPalette *>(root->commandPalette());
        QTRY_VERIFY(palette->field()->hasFocus());
        input.press(digitFor(*palette, doneGroup));
        // Must be seen within the 1.5 seconds before the refusal, or the rollback below would
        // prove nothing.
        QTRY_COMPARE(rows->issue(rows->rowOf(u"P0-2"_qs)).status.groupKey(), doneGroup);
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QTRY_COMPARE(rows->issue(rows->rowOf(u"P0-2"_qs)).status.groupKey(), doingGroup);
        // The site's own copy must also be unchanged, not just the row.
        QCOMPARE(
            tracker.state().issues.at(1).value(u"fields").toObject().value(u"status").toObject().value(u"id"),
            TrackerSite::doing().value(u"id"));
        QTRY_VERIFY(!root->findChildren<ToastView *>().isEmpty());
        const ToastView *toast = root->findChildren<ToastView *>().constLast();
        QVERIFY(toast->isVisible());
        QVERIFY(toast->toast().isError);

        // Signing out from the workspace menu removes the token from the keychain.
        auto *sidebar = root->findChild<SidebarView *>();
        // The click is passed as a callable so that chooseFromMenu can open the menu itself before
        // picking the entry by its label.
        QVERIFY(input.chooseFromMenu([&] { input.click(sidebar->header()->menuButton()); },
                                     {u"Se déconnecter"_qs}));
        QTRY_COMPARE(store.phase(), AppStore::Phase::signedOut);
        QTRY_COMPARE(root->currentPage()->objectName(), u"onboardingPage"_qs);
        QCOMPARE(QCoro::waitFor(app.keychain().read(site)), Keychain::Lookup(Keychain::Missing{}));
    }
};

QTEST_MAIN(TrackerJourneyTest)
#include "tst_trackerjourney.moc"
