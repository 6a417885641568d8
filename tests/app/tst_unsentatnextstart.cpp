#include "app/Application.h"
#include "app/MainWindow.h"
#include "store/AppStore.h"
#include "support/ApplicationOnSite.h"
#include "support/FakeTracker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <algorithm>

#include <chrono>

namespace {

using namespace std::chrono_literals;

const QString key = ApplicationOnSite::key;
const QString issuePath = ApplicationOnSite::issuePath;
const QString firstTitle = ApplicationOnSite::firstTitle;
// Long enough for the application to have been asked to end before the site answers.
constexpr std::chrono::milliseconds firstWriteTakes{700};
// The end's bound, shortened as the tests shorten the client's deadlines: what matters is that it holds.
constexpr std::chrono::milliseconds shortEnd{2000};
// What the bound may be passed by: the loop's own turns and the writing of what is kept.
constexpr std::chrono::milliseconds endSlack{1500};

const QString refusedWith = u"Composant est obligatoire."_qs;
const QString commentText = u"Merci, c'est corrigé"_qs;
const QString mayHaveReached = u"la prochaine lecture montrera la valeur du site"_qs;

// The message the main window shows of what did not reach the site; none while it shows none.
QMessageBox *unsentMessage(Application &application)
{
    MainWindow *window = application.windows().mainWindow();
    if (!window)
        return nullptr;
    for (QMessageBox *box : window->findChildren<QMessageBox *>()) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

// Every file of the folder with its bytes.
QMap<QString, QByteArray> filesIn(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

ScriptedReply refusal(const QString &message)
{
    ScriptedReply reply = ScriptedReply::json(
        400, QJsonObject{{u"errorMessages"_qs, QJsonArray{message}}, {u"errors"_qs, QJsonObject()}});
    reply.delay = firstWriteTakes;
    return reply;
}

CreationForm writtenForm()
{
    CreationForm form;
    form.projectKey = u"P0"_qs;
    form.summary = u"Export vide"_qs;
    form.details = u"**Étapes :** ouvrir l'app"_qs;
    form.labels = {u"ops"_qs};
    return form;
}

// A rename the site refuses while the window is open, given back as the issue's title draft.
void keepOneRefusedTitle(ApplicationOnSite &site)
{
    ScriptedReply refused = refusal(refusedWith);
    refused.delay = {};
    site.tracker.enqueue("PUT", issuePath, refused);
    site.store().rename(key, u"R1A"_qs);
    QVERIFY(QTest::qWaitFor([&] { return site.store().drafts(key).title.has_value(); }));
}

// The « Nouveau ticket » sheet, opened over the main window and shown.
QDialog *openSheet(ApplicationOnSite &site)
{
    site.store().newIssue();
    MainWindow *window = site.application->windows().mainWindow();
    if (!QTest::qWaitFor([&] { return window->findChild<QDialog *>(u"createIssue"_qs) != nullptr; }))
        return nullptr;
    auto *sheet = window->findChild<QDialog *>(u"createIssue"_qs);
    return QTest::qWaitForWindowExposed(sheet) ? sheet : nullptr;
}

// « Créer le ticket » pressed once the sheet takes it.
bool sendFromSheet(QDialog &sheet)
{
    auto *create = sheet.findChild<QAbstractButton *>(u"createButton"_qs);
    if (!create || !QTest::qWaitFor([&] { return create->isEnabled(); }))
        return false;
    create->click();
    return true;
}

QPlainTextEdit *sheetField(QDialog &sheet, const QString &name)
{
    return sheet.findChild<QPlainTextEdit *>(name);
}

qsizetype creationsSent(const FakeTracker &tracker)
{
    const QList<RecordedRequest> requests = tracker.requests();
    return std::count_if(requests.cbegin(), requests.cend(), [](const RecordedRequest &request) {
        return request.method == "POST" && request.path == u"rest/api/3/issue"_qs;
    });
}

} // namespace

// What could not reach the site while the application ended, in every way it ends, against the fake tracker
// over HTTP with the real REST client and the application's own event loop: the end keeps its bound, and
// the next start on that site and account tells it once and gives the user's text back.
class UnsentAtNextStartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What the site refuses, or never answers, or what never goes out, while the application ends in any
    // way: the end keeps its bound, and the next start on the same site and account tells it in one message
    // and gives the user's text back where it was written; a start on another site, or as another account,
    // shows nothing and leaves it for later.
    void whatDoesNotReachTheSite_isToldAtTheNextStart_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("failure");
        for (const char *ending : {"quit command", "SIGTERM", "update relaunch", "sign-out, then quit"}) {
            for (const char *failure : {"comment refused", "creation refused", "field write refused",
                                        "write never answered", "write never sent"})
                QTest::addRow("%s, %s", ending, failure)
                    << QString::fromLatin1(ending) << QString::fromLatin1(failure);
        }
    }
    void whatDoesNotReachTheSite_isToldAtTheNextStart()
    {
        QFETCH(QString, ending);
        QFETCH(QString, failure);

        ApplicationOnSite site;
        QVERIFY(site.start(std::nullopt, shortEnd));
        FakeTracker &tracker = site.tracker;
        AppStore &store = site.store();
        QVERIFY(store.issue(key));

        // What the message must say of it: the issue, what did not reach it, and why.
        QString subject = key;
        QString what = u"le titre «\u00A0R1A\u00A0»"_qs;
        QString why = refusedWith;
        if (failure == u"comment refused") {
            tracker.enqueue("POST", issuePath + u"/comment"_qs, refusal(refusedWith));
            store.keepCommentDraft(key, DetailDrafts::Comment{commentText, false, {}});
            store.sendComment(key, false);
            what = u"un commentaire"_qs;
        } else if (failure == u"creation refused") {
            tracker.enqueue("POST", u"rest/api/3/issue"_qs, refusal(refusedWith));
            const CreationForm form = writtenForm();
            std::optional<IssueDraft> draft = form.draft({});
            QVERIFY(draft);
            // The sheet that sent it is still open, behind the windows that went.
            store.create(*draft, AppStore::CreationSheet{form, [] { return true; }});
            subject = u"Projet P0"_qs;
            what = u"le nouveau ticket «\u00A0Export vide\u00A0»"_qs;
        } else if (failure == u"field write refused") {
            tracker.enqueue("PUT", issuePath, refusal(refusedWith));
            store.rename(key, u"R1A"_qs);
        } else if (failure == u"write never answered") {
            tracker.enqueue("PUT", issuePath, ScriptedReply::silence());
            store.rename(key, u"R1A"_qs);
            why = mayHaveReached;
        } else {
            // Waits behind a write the site never answers.
            tracker.enqueue("PUT", issuePath, ScriptedReply::silence());
            store.setPriority(IssuePriority{u"2"_qs, u"High"_qs, PriorityLevel::high}, {key});
            store.rename(key, u"R1A"_qs);
            why = u"Jamais envoyé"_qs;
        }

        QElapsedTimer took;
        QTimer::singleShot(0, &site.quitting(), [&] {
            took.start();
            site.askToEnd(ending);
        });
        QCOMPARE(runUntilTheEnd(shortEnd + endSlack + 5s), 0);
        QVERIFY2(took.elapsed() <= (shortEnd + endSlack).count(),
                 qPrintable(QString::number(took.elapsed())));

        // Kept in the application's own data, and nothing there is a credential.
        const QMap<QString, QByteArray> kept = filesIn(site.unsentFolder());
        QCOMPARE(kept.size(), 1);
        QVERIFY(!kept.first().contains("jeton"));
        QVERIFY(!kept.first().contains(QByteArray("anne@acme.fr:jeton").toBase64()));

        // Another site, then another account of the same site: nothing is told, and the file stays.
        FakeTracker elsewhere;
        QVERIFY(elsewhere.start());
        ApplicationOnSite::fillSite(elsewhere);
        QVERIFY(site.startAgain(elsewhere, u"anne@acme.fr"_qs));
        tracker.state().myself = FakeTracker::userRecord(u"acc-2"_qs, u"Bruno Petit"_qs);
        QVERIFY(site.startAgain(tracker, u"bruno@acme.fr"_qs));
        QTest::qWait(100);
        QCOMPARE(unsentMessage(*site.application), nullptr);
        QVERIFY(!site.store().hasUnsentReport());
        QCOMPARE(site.store().drafts(key), DetailDrafts());
        QCOMPARE(site.store().takeUnsentCreation(), std::nullopt);
        QCOMPARE(filesIn(site.unsentFolder()), kept);

        // The same account again: one message over the main window, the text back where it was written.
        tracker.state().myself = FakeTracker::userRecord(u"acc-1"_qs, u"Anne Martin"_qs);
        tracker.clearRequests();
        QVERIFY(site.startAgain(tracker, u"anne@acme.fr"_qs));
        QVERIFY(QTest::qWaitFor([&] { return unsentMessage(*site.application) != nullptr; }));
        QMessageBox *message = unsentMessage(*site.application);
        QCOMPARE(message->windowModality(), Qt::WindowModal);
        const QString told = message->informativeText();
        QVERIFY2(told.contains(u'\n' + subject + u'\n'), qPrintable(told));
        QVERIFY2(told.contains(u"• "_qs + what + u"\u00A0: "_qs), qPrintable(told));
        QVERIFY2(told.contains(why), qPrintable(told));
        AppStore &next = site.store();
        if (failure == u"comment refused") {
            QCOMPARE(next.drafts(key).comment, std::optional(DetailDrafts::Comment{commentText, false, {}}));
        } else if (failure == u"creation refused") {
            QCOMPARE(next.takeUnsentCreation(), std::optional(writtenForm()));
        } else {
            QCOMPARE(next.drafts(key).title, std::optional(DetailDrafts::Title{u"R1A"_qs, firstTitle}));
        }
        // Told once: nothing is left to tell at a later start, and nothing went to the site again.
        QCOMPARE(filesIn(site.unsentFolder()), (QMap<QString, QByteArray>()));
        QVERIFY(!next.hasUnsentReport());
        QTest::qWait(200);
        for (const RecordedRequest &request : tracker.requests())
            QVERIFY2(request.method == "GET" || request.path == u"rest/api/3/search/jql",
                     qPrintable(request.method + u' ' + request.path));
    }

    // A text the site refused while the windows were open, given back and still waiting for the user when
    // the application ends in any way: the next start on the same account tells it once, with the text back
    // where it was written, and nothing goes to the site by itself.
    void refusedBeforeTheEnd_isToldAtTheNextStart_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("text");
        for (const char *ending : {"quit command", "SIGTERM", "update relaunch", "sign-out, then quit"}) {
            for (const char *text :
                 {"comment", "creation", "creation, its sheet open", "title", "description"})
                QTest::addRow("%s, %s", ending, text)
                    << QString::fromLatin1(ending) << QString::fromLatin1(text);
        }
    }
    void refusedBeforeTheEnd_isToldAtTheNextStart()
    {
        QFETCH(QString, ending);
        QFETCH(QString, text);

        ApplicationOnSite site;
        QVERIFY(site.start(std::nullopt, shortEnd));
        FakeTracker &tracker = site.tracker;
        AppStore &store = site.store();
        ScriptedReply refused = refusal(refusedWith);
        refused.delay = {};
        QString what;
        QPointer<QDialog> sheet;
        if (text == u"comment") {
            tracker.enqueue("POST", issuePath + u"/comment"_qs, refused);
            store.keepCommentDraft(key, DetailDrafts::Comment{commentText, false, {}});
            store.sendComment(key, false);
            what = u"un commentaire"_qs;
        } else if (text == u"creation") {
            tracker.enqueue("POST", u"rest/api/3/issue"_qs, refused);
            std::optional<IssueDraft> draft = writtenForm().draft({});
            QVERIFY(draft);
            // Its sheet closed before the site answered: the text waits for the next sheet.
            store.create(*draft, AppStore::CreationSheet{writtenForm(), [] { return false; }});
            what = u"le nouveau ticket «\u00A0Export vide\u00A0»"_qs;
        } else if (text == u"creation, its sheet open") {
            // The sheet stays open with the text when the site refuses it, until the end.
            tracker.enqueue("POST", u"rest/api/3/issue"_qs, refused);
            sheet = openSheet(site);
            QVERIFY(sheet);
            sheetField(*sheet, u"titleField"_qs)->setPlainText(writtenForm().summary);
            sheetField(*sheet, u"descriptionField"_qs)->setPlainText(writtenForm().details);
            QVERIFY(sendFromSheet(*sheet));
            what = u"le nouveau ticket «\u00A0Export vide\u00A0»"_qs;
        } else if (text == u"title") {
            tracker.enqueue("PUT", issuePath, refused);
            store.rename(key, u"R1A"_qs);
            what = u"le titre «\u00A0R1A\u00A0»"_qs;
        } else {
            tracker.enqueue("PUT", issuePath, refused);
            store.setDescription(u"Étapes pour reproduire"_qs, key);
            what = u"la description"_qs;
        }
        QVERIFY(QTest::qWaitFor([&] {
            return std::any_of(store.toasts().cbegin(), store.toasts().cend(),
                               [](const Toast &toast) { return toast.isError; });
        }));
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QTest::qWait(300);
        if (sheet)
            QVERIFY(sheet->isVisible());

        QTimer::singleShot(0, &site.quitting(), [&] { site.askToEnd(ending); });
        QCOMPARE(runUntilTheEnd(shortEnd + endSlack + 5s), 0);

        tracker.clearRequests();
        QVERIFY(site.startAgain(tracker, u"anne@acme.fr"_qs));
        QVERIFY(QTest::qWaitFor([&] { return unsentMessage(*site.application) != nullptr; }));
        const QString told = unsentMessage(*site.application)->informativeText();
        QCOMPARE(told.count(u"• "_qs), 1);
        QVERIFY2(told.contains(u"• "_qs + what + u"\u00A0: "_qs + refusedWith), qPrintable(told));
        AppStore &next = site.store();
        if (text == u"comment")
            QCOMPARE(next.drafts(key).comment, std::optional(DetailDrafts::Comment{commentText, false, {}}));
        else if (text == u"creation")
            QCOMPARE(next.takeUnsentCreation(), std::optional(writtenForm()));
        else if (text == u"title")
            QCOMPARE(next.drafts(key).title, std::optional(DetailDrafts::Title{u"R1A"_qs, firstTitle}));
        else if (text == u"description")
            QCOMPARE(next.drafts(key).description, std::optional(u"Étapes pour reproduire"_qs));
        QTest::qWait(200);
        for (const RecordedRequest &request : tracker.requests())
            QVERIFY2(request.method == "GET" || request.path == u"rest/api/3/search/jql",
                     qPrintable(request.method + u' ' + request.path));

        // Sent from there, it goes once.
        if (text == u"comment") {
            QVERIFY(QCoro::waitFor(next.sendComment(key, false)));
            const QList<RecordedRequest> requests = tracker.requests();
            QCOMPARE(std::count_if(requests.cbegin(), requests.cend(),
                                   [](const RecordedRequest &request) {
                                       return request.method == "POST" &&
                                              request.path == issuePath + u"/comment"_qs;
                                   }),
                     1);
        }
        // Back in the next sheet, and created once when sent from there.
        if (text == u"creation, its sheet open") {
            unsentMessage(*site.application)->accept();
            QDialog *again = openSheet(site);
            QVERIFY(again);
            QCOMPARE(sheetField(*again, u"titleField"_qs)->toPlainText(), writtenForm().summary);
            QCOMPARE(sheetField(*again, u"descriptionField"_qs)->toPlainText(), writtenForm().details);
            QVERIFY(sendFromSheet(*again));
            QVERIFY(QTest::qWaitFor([&] { return creationsSent(tracker) == 1; }));
            QVERIFY(StoreHarness::waitUntilIdle(next));
            QTest::qWait(200);
            QCOMPARE(creationsSent(tracker), 1);
        }
    }

    // A title or description the site refused once the user had written that text again: the later one is the
    // user's last word, so the refused one is not kept at the quit. The later one is kept only when it did
    // not reach the site, and nothing is kept when it did.
    void aRefusedTextOvertaken_isNotKept_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("later");
        for (const char *text : {"title", "description"}) {
            for (const char *later : {"accepted", "refused", "on its way"})
                QTest::addRow("%s, the later one %s", text, later)
                    << QString::fromLatin1(text) << QString::fromLatin1(later);
        }
    }
    void aRefusedTextOvertaken_isNotKept()
    {
        QFETCH(QString, text);
        QFETCH(QString, later);

        ApplicationOnSite site;
        QVERIFY(site.start(std::nullopt, shortEnd));
        FakeTracker &tracker = site.tracker;
        AppStore &store = site.store();
        tracker.enqueue("PUT", issuePath, refusal(refusedWith));
        if (later == u"refused") {
            ScriptedReply refused = refusal(refusedWith);
            refused.delay = {};
            tracker.enqueue("PUT", issuePath, refused);
        } else if (later == u"on its way") {
            tracker.enqueue("PUT", issuePath, ScriptedReply::silence());
        }
        const QString first = u"Texte refusé"_qs;
        const QString last = u"Texte d'après"_qs;
        for (const QString &written : {first, last}) {
            if (text == u"title")
                store.rename(key, written);
            else
                store.setDescription(written, key);
        }
        const auto puts = [&] {
            const QList<RecordedRequest> requests = tracker.requests();
            return std::count_if(requests.cbegin(), requests.cend(),
                                 [](const RecordedRequest &request) { return request.method == "PUT"; });
        };
        QVERIFY(QTest::qWaitFor([&] { return puts() == 2; }));
        if (later != u"on its way")
            QVERIFY(StoreHarness::waitUntilIdle(store));
        QTest::qWait(100);

        QTimer::singleShot(0, &site.quitting(), [&] { site.quit(); });
        QCOMPARE(runUntilTheEnd(shortEnd + endSlack + 5s), 0);

        if (later == u"accepted")
            QCOMPARE(filesIn(site.unsentFolder()), (QMap<QString, QByteArray>()));
        tracker.clearRequests();
        QVERIFY(site.startAgain(tracker, u"anne@acme.fr"_qs));
        AppStore &next = site.store();
        if (later == u"accepted") {
            QTest::qWait(200);
            QCOMPARE(unsentMessage(*site.application), nullptr);
            QCOMPARE(next.drafts(key), DetailDrafts());
        } else {
            QVERIFY(QTest::qWaitFor([&] { return unsentMessage(*site.application) != nullptr; }));
            const QString told = unsentMessage(*site.application)->informativeText();
            QCOMPARE(told.count(u"• "_qs), 1);
            QVERIFY2(!told.contains(first), qPrintable(told));
            QVERIFY2(told.contains(later == u"refused" ? refusedWith : mayHaveReached), qPrintable(told));
            if (text == u"title")
                QCOMPARE(next.drafts(key).title->text, last);
            else
                QCOMPARE(next.drafts(key).description, std::optional(last));
        }
        QCOMPARE(puts(), 0);
    }

    // A text given back that the user sent again or cleared before the end no longer waits: nothing is kept,
    // and the next start tells nothing. Only typed and never sent, a text is not kept either.
    void aTextNoLongerWaiting_isNotKept_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a refused comment, cleared") << u"comment cleared"_qs;
        QTest::newRow("a refused comment, sent again") << u"comment sent again"_qs;
        QTest::newRow("a refused title, cancelled") << u"title cancelled"_qs;
        QTest::newRow("a refused title, renamed again") << u"title renamed again"_qs;
        QTest::newRow("a refused creation, its sheet closed") << u"creation closed"_qs;
        QTest::newRow("a comment only typed") << u"comment typed"_qs;
    }
    void aTextNoLongerWaiting_isNotKept()
    {
        QFETCH(QString, what);

        ApplicationOnSite site;
        QVERIFY(site.start(std::nullopt, shortEnd));
        FakeTracker &tracker = site.tracker;
        AppStore &store = site.store();
        ScriptedReply refused = refusal(refusedWith);
        refused.delay = {};
        if (what.startsWith(u"comment")) {
            if (what != u"comment typed")
                tracker.enqueue("POST", issuePath + u"/comment"_qs, refused);
            store.keepCommentDraft(key, DetailDrafts::Comment{commentText, false, {}});
            if (what != u"comment typed")
                QVERIFY(!QCoro::waitFor(store.sendComment(key, false)));
            if (what == u"comment cleared")
                store.keepCommentDraft(key, std::nullopt);
            else if (what == u"comment sent again")
                QVERIFY(QCoro::waitFor(store.sendComment(key, false)));
        } else if (what.startsWith(u"title")) {
            tracker.enqueue("PUT", issuePath, refused);
            store.rename(key, u"R1A"_qs);
            QVERIFY(QTest::qWaitFor([&] { return store.drafts(key).title.has_value(); }));
            store.keepTitleDraft(key, std::nullopt);
            if (what == u"title renamed again")
                store.rename(key, u"R1A"_qs, firstTitle);
        } else {
            tracker.enqueue("POST", u"rest/api/3/issue"_qs, refused);
            std::optional<IssueDraft> draft = writtenForm().draft({});
            QVERIFY(draft);
            store.create(*draft, AppStore::CreationSheet{writtenForm(), [] { return false; }});
            QVERIFY(StoreHarness::waitUntilIdle(store));
            QVERIFY(QTest::qWaitFor([&] { return !store.toasts().isEmpty(); }));
            // The next sheet takes it, and the user closes that sheet.
            store.newIssue();
            QVERIFY(QTest::qWaitFor([&] { return store.takeUnsentCreation() == std::nullopt; }));
            store.setIsCreating(false);
        }
        QVERIFY(StoreHarness::waitUntilIdle(store));

        QTimer::singleShot(0, &site.quitting(), [&] { site.quit(); });
        QCOMPARE(runUntilTheEnd(shortEnd + endSlack + 5s), 0);

        QCOMPARE(filesIn(site.unsentFolder()), (QMap<QString, QByteArray>()));
        QVERIFY(site.startAgain(tracker, u"anne@acme.fr"_qs));
        QTest::qWait(200);
        QCOMPARE(unsentMessage(*site.application), nullptr);
        QCOMPARE(site.store().drafts(key), DetailDrafts());
    }

    // The update's relaunch is the program's own restart: a comment being typed, a title and a description
    // being edited and an open « Nouveau ticket » all come back in the new copy, told in one message; a start
    // as another account sees none of it.
    void theUpdatesRelaunch_keepsWhatIsBeingWritten()
    {
        ApplicationOnSite site;
        QVERIFY(site.start(std::nullopt, shortEnd));
        AppStore &store = site.store();
        store.keepCommentDraft(key, DetailDrafts::Comment{commentText, true, {}});
        store.keepTitleDraft(key, DetailDrafts::Title{u"Connexion impossible sous VPN"_qs, firstTitle});
        store.keepDescriptionDraft(key, u"Depuis lundi"_qs);
        store.newIssue();
        QVERIFY(QTest::qWaitFor(
            [&] { return site.application->windows().mainWindow()->findChild<QDialog *>(); }));
        auto *sheet = site.application->windows().mainWindow()->findChild<QDialog *>();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        auto *title = sheet->findChild<QPlainTextEdit *>(u"titleField"_qs);
        QVERIFY(title);
        title->setPlainText(u"Export vide"_qs);

        QTimer::singleShot(0, &site.quitting(), [&] { site.askToEnd(u"update relaunch"_qs); });
        QCOMPARE(runUntilTheEnd(shortEnd + endSlack + 5s), 0);

        site.tracker.state().myself = FakeTracker::userRecord(u"acc-2"_qs, u"Bruno Petit"_qs);
        QVERIFY(site.startAgain(site.tracker, u"bruno@acme.fr"_qs));
        QTest::qWait(100);
        QCOMPARE(unsentMessage(*site.application), nullptr);
        QCOMPARE(site.store().drafts(key), DetailDrafts());

        site.tracker.state().myself = FakeTracker::userRecord(u"acc-1"_qs, u"Anne Martin"_qs);
        site.tracker.clearRequests();
        QVERIFY(site.startAgain(site.tracker, u"anne@acme.fr"_qs));
        QVERIFY(QTest::qWaitFor([&] { return unsentMessage(*site.application) != nullptr; }));
        const QString told = unsentMessage(*site.application)->informativeText();
        QCOMPARE(told.count(u"• "_qs), 4);
        QVERIFY2(told.contains(u"une note interne en cours d'écriture"_qs), qPrintable(told));
        QVERIFY2(told.contains(u"le nouveau ticket «\u00A0Export vide\u00A0» en cours d'écriture"_qs),
                 qPrintable(told));
        AppStore &next = site.store();
        const DetailDrafts drafts = next.drafts(key);
        QCOMPARE(drafts.comment, std::optional(DetailDrafts::Comment{commentText, true, {}}));
        QCOMPARE(drafts.title,
                 std::optional(DetailDrafts::Title{u"Connexion impossible sous VPN"_qs, firstTitle}));
        QCOMPARE(drafts.description, std::optional(u"Depuis lundi"_qs));
        const std::optional<CreationForm> creation = next.takeUnsentCreation();
        QVERIFY(creation);
        QCOMPARE(creation->summary, u"Export vide"_qs);
        QTest::qWait(200);
        for (const RecordedRequest &request : site.tracker.requests())
            QVERIFY2(request.method == "GET" || request.path == u"rest/api/3/search/jql",
                     qPrintable(request.method + u' ' + request.path));
    }

    // A comment on its way when the update's relaunch comes, with more typed after it in its field: what
    // comes back reads as it was written, the part that was on its way first, whatever the end learnt of
    // that send (no answer, or a refusal during the end). Answered during the end, the part on its way is on
    // the site and only what followed it comes back.
    void aCommentComesBackInTheOrderWritten_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("never answered") << u"none"_qs;
        QTest::newRow("refused during the end") << u"refused"_qs;
        QTest::newRow("accepted during the end") << u"accepted"_qs;
    }
    void aCommentComesBackInTheOrderWritten()
    {
        QFETCH(QString, answer);
        const QString onItsWay = u"Envoi premier X"_qs;
        const QString typedAfter = u"suite tapée X"_qs;

        ApplicationOnSite site;
        QVERIFY(site.start(std::nullopt, shortEnd));
        FakeTracker &tracker = site.tracker;
        AppStore &store = site.store();
        const QString commentPath = issuePath + u"/comment"_qs;
        if (answer == u"none") {
            tracker.enqueue("POST", commentPath, ScriptedReply::silence());
        } else if (answer == u"refused") {
            tracker.enqueue("POST", commentPath, refusal(refusedWith));
        } else {
            tracker.enqueueSlow("POST", commentPath, firstWriteTakes);
        }
        store.keepCommentDraft(key, DetailDrafts::Comment{onItsWay, false, {}});
        store.sendComment(key, false);
        QVERIFY(store.isSendingComment(key));
        store.keepCommentDraft(key, DetailDrafts::Comment{onItsWay + u' ' + typedAfter, false, {}});

        QTimer::singleShot(0, &site.quitting(), [&] { site.askToEnd(u"update relaunch"_qs); });
        QCOMPARE(runUntilTheEnd(shortEnd + endSlack + 5s), 0);

        tracker.clearRequests();
        QVERIFY(site.startAgain(tracker, u"anne@acme.fr"_qs));
        QVERIFY(QTest::qWaitFor([&] { return unsentMessage(*site.application) != nullptr; }));
        const QString told = unsentMessage(*site.application)->informativeText();
        const std::optional<DetailDrafts::Comment> back = site.store().drafts(key).comment;
        QVERIFY(back);
        if (answer == u"accepted") {
            QCOMPARE(told.count(u"• "_qs), 1);
            QCOMPARE(back->text.trimmed(), typedAfter);
        } else {
            QCOMPARE(told.count(u"• "_qs), 2);
            QVERIFY2(told.indexOf(u"• un commentaire\u00A0:"_qs) <
                         told.indexOf(u"• un commentaire en cours d'écriture"_qs),
                     qPrintable(told));
            QVERIFY2(told.contains(answer == u"refused" ? refusedWith : mayHaveReached), qPrintable(told));
            // One text, in the order written.
            QCOMPARE(back->text.count(onItsWay), 1);
            QCOMPARE(back->text.count(typedAfter), 1);
            QVERIFY2(back->text.indexOf(onItsWay) < back->text.indexOf(typedAfter), qPrintable(back->text));
        }
        QTest::qWait(200);
        for (const RecordedRequest &request : tracker.requests())
            QVERIFY2(request.method == "GET" || request.path == u"rest/api/3/search/jql",
                     qPrintable(request.method + u' ' + request.path));
    }

    // A kept file far larger than this program writes is not read: the next start shows its window and
    // signs in without waiting on it, and tells nothing of it.
    void aHugeKeptFile_holdsNothing()
    {
        ApplicationOnSite site;
        QVERIFY(site.start(std::nullopt, shortEnd));
        keepOneRefusedTitle(site);
        QTimer::singleShot(0, &site.quitting(), [&] { site.quit(); });
        QCOMPARE(runUntilTheEnd(shortEnd + endSlack + 5s), 0);
        const QMap<QString, QByteArray> kept = filesIn(site.unsentFolder());
        QCOMPARE(kept.size(), 1);

        // The same file, grown to thirty thousand entries of 2 kB.
        QByteArray huge = kept.first();
        const qsizetype entriesAt = huge.indexOf("\"entries\":[") + 11;
        const int close = huge.lastIndexOf(']');
        const QByteArray entry = huge.mid(entriesAt, close - entriesAt);
        QByteArray entries = entry;
        entries.reserve(62 * 1024 * 1024);
        const QByteArray padded =
            entry.left(entry.size() - 1) + ",\"pad\":\"" + QByteArray(2000, 'x') + "\"}";
        for (int n = 0; n < 30000; ++n)
            entries += ',' + padded;
        huge = huge.left(entriesAt) + entries + huge.mid(close);
        QFile file(QDir(site.unsentFolder()).filePath(kept.firstKey()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(huge), huge.size());
        file.close();

        QElapsedTimer took;
        took.start();
        QVERIFY(site.startAgain(site.tracker, u"anne@acme.fr"_qs));
        QVERIFY2(took.elapsed() < 10000, qPrintable(QString::number(took.elapsed())));
        QTest::qWait(100);
        QCOMPARE(unsentMessage(*site.application), nullptr);
        QCOMPARE(filesIn(site.unsentFolder()), (QMap<QString, QByteArray>()));
    }

    // Five writes to one issue that the site never answers, and a write answered by redirections to itself
    // whose bodies trickle: the end lasts no longer than its bound, and what was not answered is told at the
    // next start.
    void theEnd_keepsItsBound_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("writes");
        QTest::newRow("five writes never answered") << u"silent"_qs << 5;
        QTest::newRow("a trickled redirect chain") << u"redirects"_qs << 1;
    }
    void theEnd_keepsItsBound()
    {
        QFETCH(QString, site);
        QFETCH(int, writes);

        ApplicationOnSite application;
        QVERIFY(application.start(std::nullopt, shortEnd));
        FakeTracker &tracker = application.tracker;
        for (int hop = 0; hop <= 10; ++hop) {
            if (site == u"silent")
                tracker.enqueue("PUT", issuePath, ScriptedReply::silence());
            else
                tracker.enqueue("PUT", issuePath,
                                ScriptedReply::trickledRedirect(307, tracker.url(issuePath), 4, 500ms));
        }
        for (int n = 1; n <= writes; ++n)
            application.store().rename(key, u"R"_qs + QString::number(n));

        QElapsedTimer took;
        QTimer::singleShot(0, &application.quitting(), [&] {
            took.start();
            application.quit();
        });
        QCOMPARE(runUntilTheEnd(shortEnd + endSlack + 5s), 0);
        QVERIFY2(took.elapsed() <= (shortEnd + endSlack).count(),
                 qPrintable(QString::number(took.elapsed())));
        QVERIFY2(took.elapsed() >= shortEnd.count() - 100, qPrintable(QString::number(took.elapsed())));

        QVERIFY(application.startAgain(tracker, u"anne@acme.fr"_qs));
        QVERIFY(QTest::qWaitFor([&] { return unsentMessage(*application.application) != nullptr; }));
        const QString told = unsentMessage(*application.application)->informativeText();
        // The one on its way may have reached the site; those after it never went.
        QCOMPARE(told.count(mayHaveReached), 1);
        QCOMPARE(told.count(u"Jamais envoyé"_qs), writes - 1);
        QCOMPARE(application.store().drafts(key).title,
                 std::optional(
                     DetailDrafts::Title{u"R"_qs + QString::number(writes),
                                         writes > 1 ? u"R"_qs + QString::number(writes - 1) : firstTitle}));
    }
};

QTEST_MAIN(UnsentAtNextStartTest)
#include "tst_unsentatnextstart.moc"
