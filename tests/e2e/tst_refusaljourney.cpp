/*
 * Signs in to a fake Jira site and edits two issues, then compares what the window shows, what the
 * recorded requests carried and what remains once the site has refused a change. One program and
 * one tracker serve the whole run, so the slots depend on their order: the first leaves the store
 * signed in and ready, and the edit tests start from there. A refusal is queued before the edit it
 * is to meet and answers late, which leaves time to read the edited value. Two helpers turn an
 * issue and a request into the same form of text, so that one can be checked against the other.
 */
#include "app/MainWindow.h"
#include "store/AppStore.h"
#include "support/AppUnderTest.h"
#include "support/FakeTracker.h"
#include "support/JourneySteps.h"
#include "support/RealInput.h"
#include "support/StoreHarness.h"
#include "views/detail/DueDateChip.h"
#include "views/detail/IssueDetailView.h"
#include "views/detail/PropertiesBar.h"
#include "views/issues/IssueListModel.h"
#include "views/onboarding/ConnectForm.h"
#include "views/palette/CommandPalette.h"
#include "views/palette/PaletteModel.h"
#include "views/shell/RootView.h"
#include "views/shell/ToastView.h"

#include <QCalendarWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

using namespace JourneySteps;

namespace {

ScriptedReply lateRefusal(int status, const QJsonObject &body)
{
    // Late enough for the change to be seen before it is refused.
    ScriptedReply refusal = ScriptedReply::json(status, body);
    // The checks of the edited value must all finish within this delay: once the refusal arrives,
    // the value goes back.
    refusal.delay = std::chrono::milliseconds(1500);
    return refusal;
}

// What an edit changes of an issue, as one text.
enum class Edited
{
    priority,
    assignee,
    labels,
};

// No priority or no assignee gives an empty text, so an unset field can be compared like a set
// one. Labels keep their order: "a,b" and "b,a" count as different.
QString editedField(Edited edited, const Issue &issue)
{
    switch (edited) {
    case Edited::priority:
        return issue.priority ? issue.priority->name : QString();
    case Edited::assignee:
        return issue.assignee ? issue.assignee->name : QString();
    case Edited::labels:
        return issue.labels.join(u',');
    }
    return {};
}

// The same field as a request to the tracker sets it, named as the site names it; for the labels, the list
// shown before the edit with the request's operations applied.
QString sentField(Edited edited, const QJsonObject &body, const TrackerState &site, const QString &before)
{
    // Looks a record up by its id. An unknown id gives a text no real name should equal, such as
    // "?9" for id "9", so the comparison fails and prints the id that was sent.
    const auto nameOf = [](const QJsonArray &records, const char *idName, const QString &id,
                           const char *name) {
        for (const QJsonValue &record : records)
            if (record.toObject().value(QLatin1String(idName)).toString() == id)
                return record.toObject().value(QLatin1String(name)).toString();
        return u"?"_qs + id;
    };
    const QJsonObject fields = body.value(u"fields").toObject();
    switch (edited) {
    case Edited::priority:
        return nameOf(site.priorities, "id", fields.value(u"priority").toObject().value(u"id").toString(),
                      "name");
    // The assignee has a route of its own, whose body holds the account at the top level and not
    // under "fields".
    case Edited::assignee:
        return nameOf(site.users, "accountId", body.value(u"accountId").toString(), "displayName");
    case Edited::labels: {
        // An empty text gives an empty list, not a list of one empty label. From "a,b", an
        // operation adding "c" then one removing "a" leave "b,c".
        QStringList labels = before.split(u',', Qt::SkipEmptyParts);
        const QJsonArray operations = body.value(u"update").toObject().value(u"labels").toArray();
        for (const QJsonValue &operation : operations) {
            const QJsonObject verb = operation.toObject();
            if (verb.contains(u"add") && !labels.contains(verb.value(u"add").toString()))
                labels.append(verb.value(u"add").toString());
            // An operation that only adds has no "remove", which reads as an empty text and takes
            // no named label away.
            labels.removeAll(verb.value(u"remove").toString());
        }
        // Nothing else is sent: no field is set whole.
        return fields.isEmpty() ? labels.join(u',') : u"?fields"_qs;
    }
    }
    return {};
}

} // namespace

// Against a Jira site on 127.0.0.1: a sign-in the site refuses, then edits that show at once and go back with
// a toast when the site refuses them. Every step is a key or a click the X server makes.
class RefusalJourneyTest : public QObject
{
    Q_OBJECT

    RealInput m_input;
    // Declared before the program, so it is destroyed after it: the site outlasts its client.
    FakeTracker m_tracker;
    std::unique_ptr<AppUnderTest> m_app;
    // The address exactly as typed in the sign-in form; the keychain is read under the same text.
    QString m_site;

    AppStore &store() { return m_app->store(); }
    RootView *root() { return m_app->rootView(); }
    // Reads the list's own model, so a check sees what the row shows and not just what the store
    // holds. The list must exist and contain the key: callers first wait for the row or click it.
    // The issue is returned by value.
    Issue shownInTheList(const QString &key)
    {
        return issueRows(root())->issue(issueRows(root())->rowOf(key));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareTrackerJourney(m_input, m_tracker));
        m_site = m_tracker.site().toString(QUrl::FullyEncoded);
        m_app = std::make_unique<AppUnderTest>();
        QVERIFY(m_app->start());
    }

    void aWrongTokenIsRefused_andTheErrorFadesOnTheNextAttempt()
    {
        // The program starts signed out; the later slots need the sign-in that ends this one.
        QCOMPARE(root()->currentPage()->objectName(), u"onboardingPage"_qs);
        auto *form = root()->findChild<ConnectForm *>();
        QVERIFY(form);
        auto *errorRow = form->findChild<QWidget *>(u"errorRow"_qs);
        auto *errorText = form->findChild<QLabel *>(u"error"_qs);
        QVERIFY(errorRow && errorText);
        QVERIFY(!errorRow->isVisible());

        // The site refuses the token, as it does a wrong one.
        m_tracker.enqueue(
            "GET", u"rest/api/3/myself"_qs,
            ScriptedReply::json(
                401, QJsonObject{{u"errorMessages"_qs, QJsonArray{u"Client must be authenticated."_qs}}}));
        QVERIFY(typeSignIn(m_input, root(), m_site, u"anne@acme.fr"_qs, u"mauvais-jeton"_qs));
        const QString refused = u"Jira a refusé les identifiants (401). Vérifie l'e-mail et le token API."_qs;
        QTRY_COMPARE(form->error(), std::optional(refused));
        QTRY_VERIFY(errorRow->isVisible());
        QCOMPARE(errorText->text(), refused);
        // The form must be free again, or the second attempt below could not start.
        QVERIFY(!form->isConnecting());
        const RecordedRequest asked = m_tracker.lastRequest();
        QCOMPARE(asked.path, u"rest/api/3/myself"_qs);
        // Basic authentication: the e-mail and the token joined by a colon, in Base64. The request
        // checked is the last one recorded, so nothing more was asked after the refusal.
        QCOMPARE(asked.header("Authorization"),
                 "Basic " + QByteArray("anne@acme.fr:mauvais-jeton").toBase64());
        // Nothing was kept: no token in the keychain, none in the preferences, still signed out.
        QCOMPARE(store().phase(), AppStore::Phase::signedOut);
        QCOMPARE(root()->currentPage()->objectName(), u"onboardingPage"_qs);
        QCOMPARE(QCoro::waitFor(m_app->keychain().read(m_site)), Keychain::Lookup(Keychain::Missing{}));
        QFile preferences(m_app->defaults().fileName());
        // The file may not exist when no preference has been written; there is then nothing to
        // search.
        if (preferences.open(QIODevice::ReadOnly))
            QVERIFY(!preferences.readAll().contains("mauvais-jeton"));

        // The next attempt clears the error as it starts: it is gone while the site has not answered yet.
        ScriptedReply slow = ScriptedReply::json(200, m_tracker.state().myself);
        // Must outlast the checks up to isConnecting(), which hold only while the answer is
        // pending.
        slow.delay = std::chrono::milliseconds(1500);
        m_tracker.enqueue("GET", u"rest/api/3/myself"_qs, slow);
        QVERIFY(typeSignIn(m_input, root(), m_site, u"anne@acme.fr"_qs, u"jeton-secret"_qs));
        // Checked without waiting: the error has to be gone by the time the sign-in has been typed
        // and sent.
        QVERIFY(!form->error());
        QTRY_VERIFY(!errorRow->isVisible());
        QVERIFY(form->isConnecting());
        // Longer than the usual five seconds, since the delayed answer comes before the first load
        // of the issues.
        QTRY_COMPARE_WITH_TIMEOUT(store().phase(), AppStore::Phase::ready, 10'000);
        QTRY_COMPARE(root()->currentPage()->objectName(), u"mainPage"_qs);
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QCOMPARE(QCoro::waitFor(m_app->keychain().read(m_site)),
                 Keychain::Lookup(Keychain::Found{u"jeton-secret"_qs}));
    }

    void aDueDateFromTheDetailsCalendar_thenARefusedOne()
    {
        QCOMPARE(store().phase(), AppStore::Phase::ready);
        const QString key = u"P0-1"_qs;
        QTRY_VERIFY(issueRows(root()) && issueRows(root())->rowOf(key) >= 0);
        QVERIFY(clickRow(m_input, root(), key));
        QTRY_COMPARE(store().inspectorKey(), std::optional(key));
        QTRY_VERIFY(shownDetail(root(), key));
        QTRY_COMPARE(shownDetail(root(), key)->body(), IssueDetailView::Body::content);
        // Looked for once the detail shows its content. The same pointer serves for both edits and
        // the rollback, so the detail has to keep this chip while its issue changes.
        DueDateChip *chip = shownDetail(root(), key)->findChild<DueDateChip *>();
        QVERIFY(chip);
        QCOMPARE(chip->title(), u"Échéance"_qs);
        // Starting without a date makes tomorrow a real change, and accounts for the chip's bare
        // title above.
        QVERIFY(!shownInTheList(key).dueDate);

        // The calendar opens on today and takes the keys: the arrow goes to tomorrow, Return validates.
        m_tracker.clearRequests();
        m_input.click(chip);
        // The X server sends keys to whatever has the focus, so nothing is pressed before the
        // calendar has it.
        QTRY_VERIFY(chip->calendar() && chip->calendar()->hasFocus());
        const QDate today = chip->calendar()->selectedDate();
        QCOMPARE(today, QDate::currentDate());
        m_input.press(Qt::Key_Right);
        // Keys arrive asynchronously: Return waits until the arrow has moved the selection.
        QTRY_COMPARE(chip->calendar()->selectedDate(), today.addDays(1));
        m_input.press(Qt::Key_Return);
        QTRY_VERIFY(!chip->isPresented());
        QTRY_COMPARE(chip->title(), u"Demain"_qs);
        QCOMPARE(shownInTheList(key).dueDate, std::optional(today.addDays(1)));
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        const QString tomorrow = today.addDays(1).toString(Qt::ISODate);
        const QList<RecordedRequest> puts = received(m_tracker, "PUT", u"rest/api/3/issue/P0-1"_qs);
        // One request in all: moving through the calendar sends nothing, only validating does.
        QCOMPARE(puts.size(), qsizetype(1));
        // The whole body is compared, so the due date is the only field sent. The outer
        // parentheses keep the commas between the braces from splitting the macro's arguments.
        QCOMPARE(puts.constFirst().jsonBody(),
                 (QJsonObject{{u"fields"_qs, QJsonObject{{u"duedate"_qs, tomorrow}}}}));
        QCOMPARE(m_tracker.state().issues.at(0).value(u"fields").toObject().value(u"duedate").toString(),
                 tomorrow);

        // The site refuses the next day: it shows at once, then tomorrow comes back with the site's reason.
        m_tracker.enqueue(
            "PUT", u"rest/api/3/issue/P0-1"_qs,
            lateRefusal(
                400, QJsonObject{{u"errorMessages"_qs, QJsonArray{}},
                                 {u"errors"_qs, QJsonObject{{u"duedate"_qs, u"Date hors du sprint."_qs}}}}));
        m_input.click(chip);
        QTRY_VERIFY(chip->calendar() && chip->calendar()->hasFocus());
        // The calendar reopens on the saved date, not on today, so a single arrow key reaches the
        // day after tomorrow.
        QCOMPARE(chip->calendar()->selectedDate(), today.addDays(1));
        m_input.press(Qt::Key_Right);
        QTRY_COMPARE(chip->calendar()->selectedDate(), today.addDays(2));
        m_input.press(Qt::Key_Return);
        QTRY_COMPARE(shownInTheList(key).dueDate, std::optional(today.addDays(2)));
        QVERIFY(chip->title() != u"Demain"_qs);
        // Waits for the refusal to be handled; the two checks above had to pass before it came.
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QTRY_COMPARE(shownInTheList(key).dueDate, std::optional(today.addDays(1)));
        QTRY_COMPARE(chip->title(), u"Demain"_qs);
        QTRY_VERIFY(lastToast(root()));
        QVERIFY(lastToast(root())->toast().isError);
        // With no general message in the answer, the toast is built from the field's name and its
        // error.
        QCOMPARE(lastToast(root())->toast().message, u"duedate : Date hors du sprint."_qs);
        // The site still holds the first date: the refused request changed nothing there.
        QCOMPARE(m_tracker.state().issues.at(0).value(u"fields").toObject().value(u"duedate").toString(),
                 tomorrow);
    }

    void aRefusedEditIsShownThenRolledBack_data()
    {
        // The key and the edited field travel as plain integers and are cast back in the test.
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("edited");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("reason");
        QTest::newRow("priority") << int(Qt::Key_P) << int(Edited::priority) << u"rest/api/3/issue/P0-2"_qs
                                  << u"Vous ne pouvez pas changer la priorité."_qs;
        QTest::newRow("assignee") << int(Qt::Key_A) << int(Edited::assignee)
                                  << u"rest/api/3/issue/P0-2/assignee"_qs
                                  << u"Cette personne ne peut pas être assignée."_qs;
        QTest::newRow("labels") << int(Qt::Key_L) << int(Edited::labels) << u"rest/api/3/issue/P0-2"_qs
                                << u"Les étiquettes sont verrouillées."_qs;
    }

    void aRefusedEditIsShownThenRolledBack()
    {
        QFETCH(int, command);
        QFETCH(int, edited);
        QFETCH(QString, route);
        QFETCH(QString, reason);
        const auto field = Edited(edited);
        QCOMPARE(store().phase(), AppStore::Phase::ready);
        // Another issue than the due date test's, so its changes do not matter here. Each row ends
        // with the field as it was, ready for the next run.
        const QString key = u"P0-2"_qs;
        QVERIFY(clickRow(m_input, root(), key));
        QTRY_COMPARE(store().focusedKey(), std::optional(key));
        const QString before = editedField(field, shownInTheList(key));

        m_tracker.clearRequests();
        m_tracker.enqueue("PUT", route,
                          lateRefusal(403, QJsonObject{{u"errorMessages"_qs, QJsonArray{reason}}}));
        CommandPalette *palette = openPalette(m_input, root(), Qt::Key(command));
        QVERIFY(palette);
        if (field == Edited::labels) {
            m_input.type(u"bloquant"_qs);
            // A single row left by the typed text means Return can act on that label alone.
            QTRY_COMPARE(palette->model().rows().size(), qsizetype(1));
        } else {
            // The first choice that changes something, reached with the arrows.
            QTRY_VERIFY(palette->model().rows().size() >= 2);
            const QList<OptionItem> choices = palette->model().rows();
            qsizetype row = 0;
            // With "Non assigné" at row 0 and the current assignee at row 1, this stops at row 2
            // and Down is pressed twice. Unassigning is passed over because it names no account:
            // sentField would give "?" where the issue shows an empty name.
            while (row < choices.size() &&
                   (choices[row].isSelected || choices[row].title == u"Non assigné"_qs))
                ++row;
            QVERIFY(row < choices.size());
            for (qsizetype step = 0; step < row; ++step)
                m_input.press(Qt::Key_Down);
            // Confirms that the count of key presses, made from the first row, landed on the
            // chosen one before Return applies it.
            QTRY_COMPARE(palette->model().highlighted(), row);
        }
        m_input.press(Qt::Key_Return);
        // Shown at once, before the site answers.
        QTRY_VERIFY(editedField(field, shownInTheList(key)) != before);
        // Taken before the refusal arrives, and kept to be compared with the request at the end.
        const QString shown = editedField(field, shownInTheList(key));
        // Holds because the issue starts without labels; the new one is then the whole text.
        if (field == Edited::labels)
            QCOMPARE(shown, u"bloquant"_qs);
        // A picker of many labels stays open for more; Escape leads out of it, then out of the palette.
        for (int presses = 0; presses < 3 && store().palette(); ++presses) {
            // The mode is copied before the key, since each Escape must change it: from the picker
            // to the palette, then to none. A picker that Return has closed skips the loop, and
            // one still open after three presses fails the check that follows.
            const std::optional<PaletteMode> open = store().palette();
            m_input.press(Qt::Key_Escape);
            QTRY_VERIFY(store().palette() != open);
        }
        QTRY_VERIFY(!root()->commandPalette());

        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QTRY_COMPARE(editedField(field, shownInTheList(key)), before);
        // The store and the list's model are checked apart, as the rollback has to reach both.
        QCOMPARE(editedField(field, *store().issue(key)), before);
        QTRY_VERIFY(lastToast(root()));
        QVERIFY(lastToast(root())->toast().isError);
        QCOMPARE(lastToast(root())->toast().message, u"Accès refusé par Jira (403). "_qs + reason);
        const QList<RecordedRequest> sent = received(m_tracker, "PUT", route);
        QCOMPARE(sent.size(), qsizetype(1));
        // Ties the request to the screen: for the labels, an empty "before" with "bloquant" added
        // gives "bloquant", the very text that was shown.
        QCOMPARE(sentField(field, sent.constFirst().jsonBody(), m_tracker.state(), before), shown);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code is included
// after it; without that the program would not link.
QTEST_MAIN(RefusalJourneyTest)
#include "tst_refusaljourney.moc"
