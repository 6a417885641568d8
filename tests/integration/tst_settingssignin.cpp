/*
 * Starts a store in the demo, opens the settings window on its account tab, and signs in by typing
 * into the form, then signs out with the tab's button. The store is the link between the two
 * halves: the form makes it swap the demo service for a REST client, and the tab's labels and
 * sections must follow. Typing and clicking return before the network has answered, so the test
 * waits on the store's and the form's state before it reads labels, preferences or the keychain.
 */
#include "platform/Keychain.h"
#include "services/demo/DemoService.h"
#include "services/jira/CredentialsStore.h"
#include "services/jira/JiraClient.h"
#include "store/AppStore.h"
#include "support/FakeTracker.h"
#include "support/StoreHarness.h"
#include "support/UpdaterFixture.h"
#include "views/components/SettingsSection.h"
#include "views/onboarding/ConnectForm.h"
#include "views/onboarding/GlassField.h"
#include "views/settings/AccountSettings.h"
#include "views/settings/SettingsView.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(Keychain::Lookup)

// Leaving the demo by signing in from the settings window, as a user does: over real HTTP to the fake tracker
// with the real REST client, the token kept in the session's real Secret Service (tests run inside
// scripts/test-session).
class SettingsSignInTest : public QObject
{
    Q_OBJECT

    TestUpdater m_updater;

private Q_SLOTS:
    void signingInFromTheSettingsSwitchesTheDemoToTheSite()
    {
        FakeTracker tracker;
        QVERIFY(tracker.start());
        QJsonObject anne = FakeTracker::userRecord(u"acc-1"_qs, u"Anne Martin"_qs);
        tracker.state().myself = anne;
        tracker.state().users = QJsonArray{anne};
        // Two projects, which the tab must show as "2" after the switch.
        tracker.state().projects = FakeTracker::projectRecords(0, 2);
        tracker.state().issues = {FakeTracker::issueRecord(u"P0-1"_qs)};

        // Declared before the store, and so destroyed after it: the demo backend works in this
        // folder and its factory captures it by reference.
        QTemporaryDir demoFiles;
        Keychain keychain;
        StoreHarness harness;
        StoreEnvironment environment = harness.environment();
        environment.credentials = std::make_shared<CredentialsStore>(harness.defaults(), keychain);
        environment.makeRestBackend = [](const JiraCredentials &account) -> std::shared_ptr<IssueService> {
            return std::make_shared<JiraClient>(account);
        };
        // Used by startDemo, while the REST factory above serves the sign-in, so one store can go
        // from one backend to the other.
        environment.makeDemoBackend = [&demoFiles]() -> std::shared_ptr<IssueService> {
            DemoService::Environment demo;
            // No simulated delay, so the demo loads without slowing the test.
            demo.delay = [] { return std::chrono::milliseconds(0); };
            demo.folder = demoFiles.path();
            return DemoService::make(demo);
        };
        AppStore store(environment);
        QCoro::waitFor(store.startDemo());
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QVERIFY(store.isDemo());
        // Copied now because signing in replaces the service; the copy is later compared with the
        // new site's name.
        const QString demoSite = store.service()->siteName();

        SettingsView view(store, m_updater, harness.defaults(), u"account"_qs);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *account = view.findChild<AccountSettings *>();
        QVERIFY(account->accountSection().isVisible());
        QCOMPARE(account->accountSection().title().text(), u"Mode démo"_qs);
        QCOMPARE(account->findChild<QLabel *>(u"site"_qs)->text(), demoSite);
        // In the demo the tab shows the account and the sign-in form together; once signed in for
        // real, the form must be gone.
        QVERIFY(account->connectionSection().isVisible());

        // Looks the field up by object name inside this form, since the window holds other
        // widgets.
        const auto field = [account](const char *name) {
            return account->connectForm().findChild<GlassField *>(name)->lineEdit();
        };
        const QString site = tracker.site().toString(QUrl::FullyEncoded);
        // Typed keys are added to what the field already holds, so any text in it must go first.
        field("site")->clear();
        QTest::keyClicks(field("site"), site);
        QTest::keyClicks(field("email"), u"anne@acme.fr"_qs);
        QTest::keyClicks(field("token"), u"jeton-secret"_qs);
        QTest::keyClick(field("token"), Qt::Key_Return);
        // Checked straight after Return, before the event loop can deliver an answer, so the form
        // must enter this state within the key press itself.
        QVERIFY(account->connectForm().isConnecting());

        // Leaving the demo and the form finishing are separate events, so each gets its own wait
        // of up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!store.isDemo(), 10'000);
        QTRY_VERIFY_WITH_TIMEOUT(!account->connectForm().isConnecting(), 10'000);
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(account->connectForm().error(), std::optional<QString>());
        QCOMPARE(store.phase(), AppStore::Phase::ready);
        QVERIFY(store.me());
        QCOMPARE(store.me()->id, u"acc-1"_qs);
        // Saved as false, not just absent, so that the preference no longer asks for the demo.
        QCOMPARE(harness.defaults().boolean(u"demoMode"_qs), std::optional(false));
        QCOMPARE(QCoro::waitFor(keychain.read(site)), Keychain::Lookup(Keychain::Found{u"jeton-secret"_qs}));

        // The tab now shows the real account, and no form.
        QTRY_COMPARE(store.projects().size(), qsizetype(2));
        QCOMPARE(account->accountSection().title().text(), u"Connecté à Jira Cloud"_qs);
        QCOMPARE(account->signOutButton().text(), u"Se déconnecter"_qs);
        QCOMPARE(account->findChild<QLabel *>(u"name"_qs)->text(), u"Anne Martin"_qs);
        // Matching the service's name is not enough by itself, as a label left over from the demo
        // would match an unchanged service; the next check rules that out.
        QCOMPARE(account->findChild<QLabel *>(u"site"_qs)->text(), store.service()->siteName());
        QVERIFY(store.service()->siteName() != demoSite);
        QCOMPARE(account->findChild<QLabel *>(u"projects"_qs)->text(), u"2"_qs);
        QVERIFY(!account->connectionSection().isVisible());

        // Signing out from the tab removes the token again.
        QTest::mouseClick(&account->signOutButton(), Qt::LeftButton);
        // The click starts the sign-out, and the token's deletion finishes later, so the keychain
        // is read after this wait.
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(store.phase(), AppStore::Phase::signedOut);
        // The form comes back because there is no account any more.
        QVERIFY(account->connectionSection().isVisible());
        QCOMPARE(QCoro::waitFor(keychain.read(site)), Keychain::Lookup(Keychain::Missing{}));
    }
};

// Widgets need a full QApplication, which this macro creates when Qt Widgets is in use.
QTEST_MAIN(SettingsSignInTest)
#include "tst_settingssignin.moc"
