/*
 * Drives a ConnectForm against a store built by StoreHarness, whose backend, credentials and
 * defaults the tests script and inspect. A backend call with no scripted answer stays held until a
 * test answers or fails it, which lets a test look at the form in the middle of a sign-in. The
 * usual path is makeForm, fill, a click or a key, a wait for the held "currentUser" call, its
 * answer or failure, then checks on the form, the store and the saved credentials. Stored defaults
 * and a credentials issue shown from the start have to be set before the form is built. Form,
 * store and harness are released in that order, because each is built on the next.
 */
#include "platform/Keychain.h"
#include "services/JiraError.h"
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "views/components/GlassButton.h"
#include "views/components/Reveal.h"
#include "views/onboarding/ConnectForm.h"
#include "views/onboarding/GlassField.h"
#include "views/theme/Motion.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Written to the harness's defaults before the form is built. They have to match the keys the form
// reads, or the prefilled rows would find empty fields.
const QString siteKey = QStringLiteral("jira.site");
const QString emailKey = QStringLiteral("jira.email");

// The answer to "currentUser" that lets a sign-in go past its first request. The tests check what
// follows from it, not these values.
JiraUser lea()
{
    JiraUser user;
    user.id = QStringLiteral("u1");
    user.name = QStringLiteral("Léa");
    return user;
}

// What the store's activation asks of the backend once the sign-in has loaded the user.
void scriptActivation(FakeIssueService &backend)
{
    // One willAnswer serves one call, so "issues" is scripted twice: activation asks for it twice,
    // as theFormCanGoWhileItsSignInWaits counts. Empty lists are enough for the store to reach the
    // ready phase. Script these before answering "currentUser", since the requests follow from
    // that answer.
    backend.willAnswer("projects", QList<Project>());
    backend.willAnswer("priorities", QList<IssuePriority>());
    backend.willAnswer("issues", QList<Issue>());
    backend.willAnswer("issues", QList<Issue>());
}

// Stands in for the web browser: receives what the desktop would open.
class BrowserProbe : public QObject
{
    Q_OBJECT

public:
    // Kept in order of arrival and compared as a whole list, so a page opened twice fails as
    // surely as one not opened.
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices calls this by its name, given as the string "open". It has to stay a slot
    // with a single QUrl argument, and a rename must reach that string too.
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

// Test data columns carry their values through Qt's meta-type system, which has to know this type
// before addColumn and QFETCH use it. The macro has to stand at global scope, outside the unnamed
// namespace. An optional column lets a row tell "no value stored" from "an empty text stored".
Q_DECLARE_METATYPE(std::optional<QString>)

class ConnectFormTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreHarness> m_harness;
    // Built by the harness and declared after it, so that even implicit destruction releases the
    // store first.
    std::unique_ptr<AppStore> m_store;

    // The form keeps no parent and belongs to the test. It is shown at once because isVisible() is
    // false for every child of a window that is not shown, which would make the visibility checks
    // meaningless. Defaults meant as starting values must already be set.
    std::unique_ptr<ConnectForm> makeForm()
    {
        auto form = std::make_unique<ConnectForm>(*m_store, m_harness->defaults());
        form->resize(400, form->sizeHint().height());
        form->show();
        return form;
    }

    // Looks the field up by object name: "site", "email" or "token". The result is used without a
    // null check, so the name must exist in the form.
    static QLineEdit *field(ConnectForm &form, const char *name)
    {
        return form.findChild<GlassField *>(name)->lineEdit();
    }
    static GlassButton *connectButton(ConnectForm &form) { return form.findChild<GlassButton *>("connect"); }
    // findChild searches the object tree and not what is on screen, so the row is found while
    // hidden too.
    static QWidget *errorRow(ConnectForm &form) { return form.findChild<QWidget *>("errorRow"); }
    static QWidget *warning(ConnectForm &form) { return form.findChild<QWidget *>("credentialsWarning"); }

    // setText emits textChanged but not textEdited, so the form's enabled state has to follow
    // changes made by code as well as typing.
    static void fill(ConnectForm &form, const QString &site, const QString &email, const QString &token)
    {
        field(form, "site")->setText(site);
        field(form, "email")->setText(email);
        field(form, "token")->setText(token);
    }

    // Counts the calls still waiting, not those ever made. Once a first attempt has failed, a
    // second brings the count back to 1, which theErrorFadesAwayWhileTheNextAttemptStarts relies
    // on.
    int signInAttempts() const { return m_harness->backend->held("currentUser").size(); }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so no row sees the
    // defaults, credentials or held calls of the one before. It also turns motion off again after
    // the test that leaves it on.
    void init()
    {
        // The tests look at end states; the one about the error's fade turns motion on.
        Motion::setEnabled(false);
        m_harness = std::make_unique<StoreHarness>();
        m_store = m_harness->makeStore();
    }

    // Runs even when a check has ended the test early. The store goes first because it works on
    // what the harness owns.
    void cleanup()
    {
        m_store.reset();
        m_harness.reset();
    }

    void startsFromTheSavedSiteWithoutHttps_andTheSavedEmail_data()
    {
        QTest::addColumn<std::optional<QString>>("storedSite");
        QTest::addColumn<std::optional<QString>>("storedEmail");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("email");

        const std::optional<QString> none;
        QTest::newRow("nothing saved") << none << none << ""
                                       << "";
        QTest::newRow("https removed") << std::optional<QString>("https://acme.atlassian.net")
                                       << std::optional<QString>("lea@acme.fr") << "acme.atlassian.net"
                                       << "lea@acme.fr";
        QTest::newRow("every occurrence removed")
            << std::optional<QString>("https://jira.acme.fr/https://x") << none << "jira.acme.fr/x"
            << "";
        QTest::newRow("http kept") << std::optional<QString>("http://127.0.0.1:8080") << none
                                   << "http://127.0.0.1:8080"
                                   << "";
        // Only the lower-case spelling is removed, so this text comes through unchanged.
        QTest::newRow("capital scheme kept")
            << std::optional<QString>("HTTPS://acme.atlassian.net") << none << "HTTPS://acme.atlassian.net"
            << "";
        QTest::newRow("no scheme") << std::optional<QString>("acme.atlassian.net") << none
                                   << "acme.atlassian.net"
                                   << "";
    }

    void startsFromTheSavedSiteWithoutHttps_andTheSavedEmail()
    {
        QFETCH(std::optional<QString>, storedSite);
        QFETCH(std::optional<QString>, storedEmail);
        QFETCH(QString, site);
        QFETCH(QString, email);
        // A missing value is left unset instead of stored as an empty text, so the "nothing saved"
        // row exercises absent keys.
        if (storedSite)
            m_harness->defaults().setString(siteKey, *storedSite);
        if (storedEmail)
            m_harness->defaults().setString(emailKey, *storedEmail);

        const auto form = makeForm();
        QCOMPARE(field(*form, "site")->text(), site);
        QCOMPARE(field(*form, "email")->text(), email);
        // The token starts empty and masked whatever was stored. That alone keeps the button
        // disabled, even in the rows that prefill a site.
        QCOMPARE(field(*form, "token")->text(), QString());
        QCOMPARE(field(*form, "token")->echoMode(), QLineEdit::Password);
        QVERIFY(!connectButton(*form)->isEnabled());
        QVERIFY(!errorRow(*form)->isVisible());

        // A later change of the defaults does not reach a form already shown.
        m_harness->defaults().setString(siteKey, u"https://autre.atlassian.net"_qs);
        QCOMPARE(field(*form, "site")->text(), site);
    }

    // A text made only of white space counts as empty: " \t " as site or "   " as token disables
    // the button, while spaces around a real site do not. The e-mail is empty in two enabled rows,
    // which shows that it takes no part in the decision.
    void connectIsEnabledWithASiteAndAToken_theEmailIsOptional_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("enabled");

        QTest::newRow("all filled") << "acme.atlassian.net"
                                    << "lea@acme.fr"
                                    << "jeton" << true;
        QTest::newRow("empty e-mail") << "acme.atlassian.net"
                                      << ""
                                      << "jeton" << true;
        QTest::newRow("untrimmed site") << "  acme.atlassian.net \n"
                                        << ""
                                        << "jeton" << true;
        QTest::newRow("empty site") << ""
                                    << "lea@acme.fr"
                                    << "jeton" << false;
        QTest::newRow("blank site") << " \t "
                                    << "lea@acme.fr"
                                    << "jeton" << false;
        QTest::newRow("empty token") << "acme.atlassian.net"
                                     << "lea@acme.fr"
                                     << "" << false;
        QTest::newRow("blank token") << "acme.atlassian.net"
                                     << "lea@acme.fr"
                                     << "   " << false;
    }

    void connectIsEnabledWithASiteAndAToken_theEmailIsOptional()
    {
        QFETCH(QString, site);
        QFETCH(QString, email);
        QFETCH(QString, token);
        QFETCH(bool, enabled);

        const auto form = makeForm();
        fill(*form, site, email, token);
        QCOMPARE(connectButton(*form)->isEnabled(), enabled);
        // The button and canConnect() have to agree, since Return goes around the button and must
        // obey the same condition.
        QCOMPARE(form->canConnect(), enabled);

        // Return in any field starts a sign-in exactly when the button could.
        QTest::keyClick(field(*form, "email"), Qt::Key_Return);
        // Read straight after the key press, before the event loop turns: the form has to enter
        // its connecting state synchronously. In the disabled rows this is the check that counts,
        // because the expected 0 attempts below holds at the first look.
        QCOMPARE(form->isConnecting(), enabled);
        QTRY_COMPARE(signInAttempts(), enabled ? 1 : 0);
    }

    // Keys travel as int and are cast back to Qt::Key. Return and keypad Enter are distinct key
    // codes, so the second needs a row of its own.
    void returnInEachFieldSignsIn_once_data()
    {
        QTest::addColumn<QByteArray>("fieldName");
        QTest::addColumn<int>("key");
        QTest::newRow("site, Return") << QByteArray("site") << int(Qt::Key_Return);
        QTest::newRow("e-mail, Return") << QByteArray("email") << int(Qt::Key_Return);
        QTest::newRow("token, Return") << QByteArray("token") << int(Qt::Key_Return);
        QTest::newRow("token, keypad Enter") << QByteArray("token") << int(Qt::Key_Enter);
    }

    void returnInEachFieldSignsIn_once()
    {
        QFETCH(QByteArray, fieldName);
        QFETCH(int, key);
        const auto form = makeForm();
        fill(*form, u"acme.atlassian.net"_qs, u"lea@acme.fr"_qs, u"jeton"_qs);

        QTest::keyClick(field(*form, fieldName.constData()), Qt::Key(key));
        QVERIFY(form->isConnecting());
        // While a sign-in runs the button is busy and disabled at once; being disabled is what
        // keeps a second click out.
        QVERIFY(connectButton(*form)->isBusy());
        QVERIFY(!connectButton(*form)->isEnabled());
        // The fields stay editable, but a second Return starts nothing while the first sign-in runs.
        QVERIFY(field(*form, "site")->isEnabled());
        QTest::keyClick(field(*form, "token"), Qt::Key_Return);
        QTRY_COMPARE(signInAttempts(), 1);
        // The comparison above ends as soon as one call is held. This short wait gives a wrongly
        // started second sign-in time to reach the backend before the final count.
        QTest::qWait(20);
        QCOMPARE(signInAttempts(), 1);
    }

    // The site is typed with spaces and a scheme to separate two things: the credentials hold the
    // trimmed URL, while the field keeps the text exactly as typed.
    void aSuccessfulSignInClearsOnlyTheToken()
    {
        const auto form = makeForm();
        fill(*form, u" https://acme.atlassian.net "_qs, u"lea@acme.fr"_qs, u"jeton"_qs);
        connectButton(*form)->click();
        // The held call must exist before first() takes it below.
        QTRY_COMPARE(signInAttempts(), 1);
        QVERIFY(form->isConnecting());

        // Comes before the answer, because answering lets the sign-in continue into activation,
        // whose requests would otherwise stay held.
        scriptActivation(*m_harness->backend);
        m_harness->backend->answer(m_harness->backend->held("currentUser").first(), lea());
        QTRY_VERIFY(!form->isConnecting());
        QVERIFY(StoreHarness::waitUntilIdle(*m_store));

        QCOMPARE(m_store->phase(), AppStore::Phase::ready);
        // Exactly one save: the credentials are written once per successful sign-in.
        QCOMPARE(m_harness->credentials->saved.size(), 1);
        QCOMPARE(m_harness->credentials->saved.first().site, QUrl(u"https://acme.atlassian.net"_qs));
        QCOMPARE(m_harness->credentials->saved.first().token, u"jeton"_qs);
        QCOMPARE(field(*form, "token")->text(), QString());
        QCOMPARE(field(*form, "site")->text(), u" https://acme.atlassian.net "_qs);
        QCOMPARE(field(*form, "email")->text(), u"lea@acme.fr"_qs);
        QCOMPARE(form->error(), std::optional<QString>());
        QVERIFY(!errorRow(*form)->isVisible());
        QVERIFY(!connectButton(*form)->isBusy());
        // Site and token are still there to sign in again: only the token must be typed again.
        QVERIFY(!connectButton(*form)->isEnabled());
    }

    // The expected texts come from the errors' own localizedDescription(), so a change of wording
    // needs no change here. The check is that the form shows that description unaltered.
    void aFailedSignInShowsWhyAndKeepsTheTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");

        // Status 0 stands for a cancelled sign-in.
        QTest::newRow("refused credentials") << 401 << JiraError::http(401, QString()).localizedDescription();
        QTest::newRow("server error")
            << 503 << JiraError::http(503, u"Maintenance"_qs).localizedDescription();
        QTest::newRow("cancelled") << 0 << Cancelled().localizedDescription();
    }

    void aFailedSignInShowsWhyAndKeepsTheTexts()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        const auto form = makeForm();
        fill(*form, u"acme.atlassian.net"_qs, u"lea@acme.fr"_qs, u"jeton"_qs);
        connectButton(*form)->click();
        QTRY_COMPARE(signInAttempts(), 1);

        const int call = m_harness->backend->held("currentUser").first();
        // The 503 message must equal the one in the data function, since the expected text was
        // built from it.
        if (status == 0)
            m_harness->backend->fail(call, Cancelled());
        else
            m_harness->backend->fail(call,
                                     JiraError::http(status, status == 503 ? u"Maintenance"_qs : QString()));
        QTRY_VERIFY(!form->isConnecting());

        QCOMPARE(form->error(), std::optional(text));
        // With motion off the row appears without a fade, so no wait is needed.
        QVERIFY(errorRow(*form)->isVisible());
        QCOMPARE(form->findChild<QLabel *>("error")->text(), text);
        // An error text can carry words sent by the server. Plain text shows any tags in them
        // literally, where a QLabel's default format could read them as markup.
        QCOMPARE(form->findChild<QLabel *>("error")->textFormat(), Qt::PlainText);
        QCOMPARE(field(*form, "token")->text(), u"jeton"_qs);
        QVERIFY(connectButton(*form)->isEnabled());
        // Nothing is saved because the credentials are stored only after the user has been loaded.
        // The store also stays in its first phase, and the kept token leaves the button ready for
        // another try.
        QVERIFY(m_harness->credentials->saved.isEmpty());
        QCOMPARE(m_store->phase(), AppStore::Phase::launching);

        // The next attempt clears the error as it starts.
        connectButton(*form)->click();
        // Checked with no event loop turn after the click, so clearing the error has to be part of
        // starting the attempt.
        QCOMPARE(form->error(), std::optional<QString>());
        QVERIFY(!errorRow(*form)->isVisible());
    }

    // With motion on, the row's visibility lags behind the form's state. The test separates the
    // two: error() empties at once, while the label keeps its old text until the fade has ended.
    // Clearing the label together with the error would show an empty row fading out.
    void theErrorFadesAwayWhileTheNextAttemptStarts()
    {
        const auto form = makeForm();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        Motion::setEnabled(true);
        fill(*form, u"acme.atlassian.net"_qs, u"lea@acme.fr"_qs, u"jeton"_qs);
        connectButton(*form)->click();
        QTRY_COMPARE(signInAttempts(), 1);
        m_harness->backend->fail(m_harness->backend->held("currentUser").first(), JiraError::http(401, {}));
        QTRY_VERIFY(!form->isConnecting());
        // Copied now, because the next click empties error() and this text is then compared with
        // what the fading label still says.
        const QString told = *form->error();
        QVERIFY(errorRow(*form)->isVisible());
        // Lets the fade-in finish, so that the fade-out starts from a fully shown row and not from
        // one halfway in.
        QTRY_COMPARE(Reveal::progress(errorRow(*form)), 1.0);

        connectButton(*form)->click();
        // The attempt and the cleared error are there at once; the row fades out still saying why.
        QVERIFY(form->isConnecting());
        QCOMPARE(form->error(), std::optional<QString>());
        // Reveal::isShown gives the state the row is heading for and isVisible() the present one.
        // They differ only during the fade.
        QVERIFY(!Reveal::isShown(errorRow(*form)));
        QVERIFY(errorRow(*form)->isVisible());
        QCOMPARE(form->findChild<QLabel *>("error")->text(), told);
        QTRY_VERIFY(errorRow(*form)->isHidden());
        // The failed call is no longer held, so the 1 counted here is the second attempt.
        QTRY_COMPARE(signInAttempts(), 1);
    }

    // The scheme is turned down before the backend is used. The check covers calls of every kind,
    // not only "currentUser", and the empty e-mail is no obstacle since it is optional.
    void anInvalidSiteIsToldWithoutAnyRequest()
    {
        const auto form = makeForm();
        fill(*form, u"ftp://acme.atlassian.net"_qs, QString(), u"jeton"_qs);
        connectButton(*form)->click();
        QTRY_VERIFY(!form->isConnecting());
        QCOMPARE(form->error(), std::optional(JiraError::invalidSite().localizedDescription()));
        QCOMPARE(m_harness->backend->calls().size(), 0);
    }

    // The user is scripted in advance, so "currentUser" is answered without being held and the
    // sign-in runs on to the save, where the credentials double fails. The exception pointer keeps
    // the concrete Keychain::Failure, so its own description can reach the form. The token stays
    // typed, as after any other failed attempt.
    void aKeychainThatRefusesTheTokenIsTold()
    {
        const Keychain::Failure refusal(2, u"Le trousseau est verrouillé"_qs);
        m_harness->credentials->saveError = std::make_exception_ptr(refusal);
        m_harness->backend->willAnswer("currentUser", lea());
        const auto form = makeForm();
        fill(*form, u"acme.atlassian.net"_qs, u"lea@acme.fr"_qs, u"jeton"_qs);
        connectButton(*form)->click();
        QTRY_VERIFY(!form->isConnecting());
        QCOMPARE(form->error(), std::optional(refusal.localizedDescription()));
        QCOMPARE(field(*form, "token")->text(), u"jeton"_qs);
    }

    // The form is destroyed inside the store's phaseChanged signal, while the sign-in it started
    // has still to return. Whatever runs after that point must not touch the form.
    void theFormCanGoWhileItsSignInWaits()
    {
        auto form = makeForm();
        fill(*form, u"acme.atlassian.net"_qs, u"lea@acme.fr"_qs, u"jeton"_qs);
        connectButton(*form)->click();
        QTRY_COMPARE(signInAttempts(), 1);

        // As on the sign-in screen: the form is gone once the session is ready, before the sign-in returns.
        QPointer<ConnectForm> watched(form.get());
        const QMetaObject::Connection deletion = QObject::connect(m_store.get(), &AppStore::phaseChanged,
                                                                  m_store.get(), [&form] { form.reset(); });
        scriptActivation(*m_harness->backend);
        m_harness->backend->answer(m_harness->backend->held("currentUser").first(), lea());
        // The result is kept so that the disconnect comes before the check: QVERIFY leaves the
        // function on failure, and the lambda refers to the local form.
        const bool formGone = QTest::qWaitFor([&] { return !watched; });
        QObject::disconnect(deletion);
        QVERIFY(formGone);
        QCOMPARE(m_store->phase(), AppStore::Phase::ready);
        // The sign-in goes on to its end without its form.
        QVERIFY(QTest::qWaitFor([&] { return m_harness->backend->operations().count(u"issues"_qs) == 2; }));
        // Waits for the store's remaining work, so the test does not tear the store down under it
        // and the save count is final.
        QVERIFY(StoreHarness::waitUntilIdle(*m_store));
        QCOMPARE(m_harness->credentials->saved.size(), 1);
    }

    // Here the form goes before the backend call fails, so the error has to travel back through a
    // sign-in whose form no longer exists.
    void theFormCanGoWhileItsFailingSignInWaits()
    {
        auto form = makeForm();
        fill(*form, u"acme.atlassian.net"_qs, u"lea@acme.fr"_qs, u"jeton"_qs);
        connectButton(*form)->click();
        QTRY_COMPARE(signInAttempts(), 1);
        QPointer<ConnectForm> watched(form.get());
        form.reset();
        m_harness->backend->fail(m_harness->backend->held("currentUser").first(), JiraError::http(401, {}));
        // The failure arrives on the next turn of the event loop, with no form left to tell.
        QTest::qWait(50);
        QVERIFY(!watched);
        QCOMPARE(m_store->phase(), AppStore::Phase::launching);
    }

    // Builds its form without makeForm, whose width of 400 could let the note fit where the card's
    // narrower form would cut it.
    void theTokenNoteIsReadWhole()
    {
        auto form = std::make_unique<ConnectForm>(*m_store, m_harness->defaults());
        // The width the onboarding card gives the form.
        const int width = 388;
        // heightForWidth() returns -1 when the layout's height does not depend on its width; the
        // size hint then serves instead.
        const int height = form->heightForWidth(width);
        form->resize(width, height > 0 ? height : form->sizeHint().height());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QLabel *note = nullptr;
        // The note is found by its exact text, so rewording it in the form means changing it here
        // as well.
        for (QLabel *label : form->findChildren<QLabel *>()) {
            if (label->text() == u"Le token reste dans le trousseau de la session."_qs)
                note = label;
        }
        QVERIFY(note);
        const QRect room = note->contentsRect();
        // Measures the wrapped text within the width the label really has. If it needs more lines
        // than the label has height for, the measured rectangle sticks out of the room and the
        // check fails, with both sizes in its message.
        const QRect needed =
            note->fontMetrics().boundingRect(room, int(note->alignment()) | Qt::TextWordWrap, note->text());
        QVERIFY2(room.contains(needed), qPrintable(u"%1x%2 in %3x%4"_qs.arg(needed.width())
                                                       .arg(needed.height())
                                                       .arg(room.width())
                                                       .arg(room.height())));
        QVERIFY(note->wordWrap());
    }

    // Covers both ways in: an issue present before the form is built, then changes made while it
    // is shown. The issue text contains tags to prove that they appear as typed.
    void theWarningFollowsTheStoresCredentialsIssue()
    {
        m_store->setCredentialsIssue(u"Le trousseau est verrouillé. <b>Déverrouille-le</b>."_qs);
        const auto form = makeForm();
        QVERIFY(warning(*form)->isVisible());
        auto *layout = qobject_cast<QVBoxLayout *>(form->layout());
        // The warning has to be the first item of the layout, above the fields. OnboardingView's
        // test relies on the same order.
        QCOMPARE(layout->itemAt(0)->widget(), warning(*form));
        auto *text = form->findChild<QLabel *>("credentialsIssue");
        QCOMPARE(text->text(), u"Le trousseau est verrouillé. <b>Déverrouille-le</b>."_qs);
        QCOMPARE(text->textFormat(), Qt::PlainText);

        m_store->setCredentialsIssue(std::nullopt);
        QVERIFY(!warning(*form)->isVisible());
        m_store->setCredentialsIssue(u"Autre refus"_qs);
        QVERIFY(warning(*form)->isVisible());
        // The label found earlier is reused, so the form updates its text instead of building a
        // new warning.
        QCOMPARE(text->text(), u"Autre refus"_qs);
    }

    // Counts the loads to prove that each press reads the credentials again: bootstrap makes the
    // first, the two presses the second and third. The typed texts have to survive both outcomes,
    // since a retry is the store's work and not a sign-in by the form.
    void retryAsksTheKeychainAgain_andLeavesTheFormAsItIs()
    {
        m_harness->credentials->stored = CredentialsStore::Blocked{u"Le trousseau est verrouillé"_qs};
        // Runs the event loop until the coroutine has finished, so the blocked result is in the
        // store before the form is built.
        QCoro::waitFor(m_store->bootstrap());
        QCOMPARE(m_harness->credentials->loads, 1);
        const auto form = makeForm();
        fill(*form, u"acme.atlassian.net"_qs, QString(), u"jeton"_qs);
        QVERIFY(warning(*form)->isVisible());

        auto *retry = form->findChild<GlassButton *>("retry");
        retry->click();
        QVERIFY(StoreHarness::waitUntilIdle(*m_store));
        QCOMPARE(m_harness->credentials->loads, 2);
        QVERIFY(warning(*form)->isVisible());
        QCOMPARE(field(*form, "token")->text(), u"jeton"_qs);
        QVERIFY(!form->isConnecting());

        // The stored token "ancien" differs from the typed "jeton", so the last check would notice
        // the saved one being copied into the field.
        const JiraCredentials saved{QUrl(u"https://acme.atlassian.net"_qs), u"lea@acme.fr"_qs, u"ancien"_qs};
        m_harness->credentials->stored = CredentialsStore::Found{saved};
        // Credentials that are found lead to a sign-in of their own, so the user and the
        // activation need answers before the press.
        m_harness->backend->willAnswer("currentUser", lea());
        scriptActivation(*m_harness->backend);
        retry->click();
        QVERIFY(StoreHarness::waitUntilIdle(*m_store));
        QCOMPARE(m_harness->credentials->loads, 3);
        QVERIFY(!warning(*form)->isVisible());
        QCOMPARE(m_store->phase(), AppStore::Phase::ready);
        // Unlike a sign-in started from the form, a successful retry does not clear the token
        // field.
        QCOMPARE(field(*form, "token")->text(), u"jeton"_qs);
    }

    // Registers a handler for https links, so the desktop's browser is not opened. The handler
    // matches on scheme alone, which makes the https check on the page part of what keeps this
    // true.
    void theTokenHelpOpensTheAccountPageInTheBrowser()
    {
        BrowserProbe browser;
        QDesktopServices::setUrlHandler(u"https"_qs, &browser, "open");
        const auto form = makeForm();
        auto *link = form->findChild<QLabel *>("tokenHelp");
        QVERIFY(link->text().contains(u"Créer un token API"));
        // Emits the label's signal directly, which avoids having to find the link's pixels.
        Q_EMIT link->linkActivated(ConnectForm::tokenPage().toString());
        // The handler is set for the whole process while the probe is local, so it is removed
        // ahead of the comparisons, which can leave the test early.
        QDesktopServices::unsetUrlHandler(u"https"_qs);
        QCOMPARE(browser.opened, QList<QUrl>{ConnectForm::tokenPage()});
        QCOMPARE(ConnectForm::tokenPage().scheme(), u"https"_qs);
    }
};

// Creates the application object the widgets need and runs the slots above. The .moc include below
// is required because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(ConnectFormTest)
#include "tst_connectform.moc"
