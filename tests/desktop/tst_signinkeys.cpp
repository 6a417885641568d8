#include "services/JiraError.h"
#include "store/AppStore.h"
#include "support/RealInput.h"
#include "support/StoreHarness.h"
#include "views/components/GlassButton.h"
#include "views/onboarding/ConnectForm.h"
#include "views/onboarding/GlassField.h"
#include "views/onboarding/OnboardingView.h"
#include "views/theme/Motion.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>

// The sign-in screen from the keyboard, with the X server's own keys: "Se connecter" pressed by the keyboard
// is disabled while the site answers, and the keyboard never passes meanwhile to "Explorer en mode démo",
// which the next Return would press; once the site refused, it is back on "Se connecter", and that Return
// tries again.
class SignInKeysTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreHarness> m_harness;
    std::unique_ptr<AppStore> m_store;
    std::unique_ptr<OnboardingView> m_view;

    GlassButton *button(const char *name) const { return m_view->findChild<GlassButton *>(name); }
    int signInAttempts() const { return int(m_harness->backend->operations().count(u"currentUser"_qs)); }

private Q_SLOTS:
    void initTestCase()
    {
        // The form reads the user's own preferences: never the real ones.
        QStandardPaths::setTestModeEnabled(true);
        Motion::setEnabled(false);
    }

    void init()
    {
        m_harness = std::make_unique<StoreHarness>();
        m_store = m_harness->makeStore();
        m_view = std::make_unique<OnboardingView>(*m_store);
        m_view->resize(900, 860);
        m_view->show();
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        for (const auto &[name, text] :
             {std::pair{"site", u"acme.atlassian.net"_qs}, std::pair{"email", u"lea@acme.fr"_qs},
              std::pair{"token", u"jeton"_qs}})
            m_view->findChild<GlassField *>(name)->setText(text);
    }

    void cleanup()
    {
        m_view.reset();
        m_store.reset();
        m_harness.reset();
    }

    void aRefusedSignInGivesTheKeyboardBackToSeConnecter_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("keypad enter") << int(Qt::Key_Enter);
        QTest::newRow("space") << int(Qt::Key_Space);
    }
    void aRefusedSignInGivesTheKeyboardBackToSeConnecter()
    {
        QFETCH(int, key);
        RealInput input;
        QVERIFY(input.isAvailable());
        GlassButton *connect = button("connect");
        GlassButton *demo = button("demo");
        QVERIFY(connect && demo);
        auto *form = m_view->findChild<ConnectForm *>();
        QLineEdit *token = m_view->findChild<GlassField *>("token")->lineEdit();
        input.click(token);
        QTRY_VERIFY(token->hasFocus());
        for (int i = 0; i < 4 && !connect->hasFocus(); ++i)
            input.press(Qt::Key_Tab);
        QVERIFY(connect->hasFocus());

        input.press(Qt::Key(key));
        QTRY_COMPARE(signInAttempts(), 1);
        QVERIFY(form->isConnecting());
        QVERIFY(!connect->isEnabled());
        // While the site has not answered, a Return starts nothing: neither the demo nor a second sign-in.
        QVERIFY(QApplication::focusWidget() != demo);
        input.press(Qt::Key_Return);
        QTest::qWait(50);
        QCOMPARE(signInAttempts(), 1);
        QCOMPARE(m_harness->demoBackendsMade, 0);

        m_harness->backend->fail(m_harness->backend->held(u"currentUser"_qs).first(),
                                 JiraError::http(401, QString()));
        QTRY_VERIFY(!form->isConnecting());
        QVERIFY(form->error());
        QTRY_COMPARE(QApplication::focusWidget(), connect);

        input.press(Qt::Key_Return);
        QTRY_COMPARE(signInAttempts(), 2);
        QCOMPARE(m_harness->demoBackendsMade, 0);
        QVERIFY(!m_store->isDemo());
    }
};

QTEST_MAIN(SignInKeysTest)
#include "tst_signinkeys.moc"
