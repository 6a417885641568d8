#include "platform/Keychain.h"
#include "services/jira/CredentialsStore.h"
#include "services/jira/JiraClient.h"
#include "store/AppStore.h"
#include "support/FakeTracker.h"
#include "support/StoreHarness.h"
#include "views/onboarding/ConnectForm.h"
#include "views/onboarding/GlassField.h"
#include "views/onboarding/OnboardingView.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(Keychain::Lookup)

// Signing in from the sign-in screen as a user does, by typing and pressing Return: over real HTTP to the
// fake tracker with the real REST client, the token kept in the session's real Secret Service (tests run
// inside scripts/test-session).
class OnboardingSignInTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The sign-in screen reads the user's own preferences: never the real ones.
        QStandardPaths::setTestModeEnabled(true);
    }

    void typingTheAccountAndPressingReturnSignsIn_andKeepsTheTokenInTheKeychain()
    {
        FakeTracker tracker;
        QVERIFY(tracker.start());
        QJsonObject anne = FakeTracker::userRecord(u"acc-1"_qs, u"Anne Martin"_qs);
        tracker.state().myself = anne;
        tracker.state().users = QJsonArray{anne};
        tracker.state().projects = FakeTracker::projectRecords(0, 1);
        tracker.state().issues = {FakeTracker::issueRecord(u"P0-1"_qs)};

        Keychain keychain;
        StoreHarness harness;
        StoreEnvironment environment = harness.environment();
        environment.credentials = std::make_shared<CredentialsStore>(harness.defaults(), keychain);
        environment.makeRestBackend = [](const JiraCredentials &account) -> std::shared_ptr<IssueService> {
            return std::make_shared<JiraClient>(account);
        };
        AppStore store(environment);
        QCoro::waitFor(store.bootstrap());
        QCOMPARE(store.phase(), AppStore::Phase::signedOut);

        OnboardingView view(store);
        view.resize(1100, 860);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto field = [&view](const char *name) {
            return view.findChild<GlassField *>(name)->lineEdit();
        };
        const QString site = tracker.site().toString(QUrl::FullyEncoded);
        QTest::keyClicks(field("site"), site);
        QTest::keyClicks(field("email"), u"anne@acme.fr"_qs);
        QTest::keyClicks(field("token"), u"jeton-secret"_qs);
        QTest::keyClick(field("token"), Qt::Key_Return);
        QVERIFY(view.form()->isConnecting());

        QTRY_COMPARE_WITH_TIMEOUT(store.phase(), AppStore::Phase::ready, 10'000);
        QTRY_VERIFY_WITH_TIMEOUT(!view.form()->isConnecting(), 10'000);
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(view.form()->error(), std::optional<QString>());
        QVERIFY(store.me());
        QCOMPARE(store.me()->id, u"acc-1"_qs);
        QCOMPARE(QCoro::waitFor(keychain.read(site)), Keychain::Lookup(Keychain::Found{u"jeton-secret"_qs}));
        QCOMPARE(harness.defaults().string(u"jira.site"_qs), std::optional(site));
        QCOMPARE(field("token")->text(), QString());
        QCOMPARE(field("email")->text(), u"anne@acme.fr"_qs);
        // The token is in the keychain only, never in the preferences file.
        QFile preferences(harness.defaults().fileName());
        QVERIFY(preferences.open(QIODevice::ReadOnly));
        QVERIFY(!preferences.readAll().contains("jeton-secret"));

        // Leave the keychain as it was.
        store.signOut();
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(QCoro::waitFor(keychain.read(site)), Keychain::Lookup(Keychain::Missing{}));
    }
};

QTEST_MAIN(OnboardingSignInTest)
#include "tst_onboardingsignin.moc"
