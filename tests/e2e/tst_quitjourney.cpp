#include "support/FakeTracker.h"
#include "support/HangUpServer.h"
#include "support/JourneySteps.h"
#include "support/PacServer.h"
#include "support/RealInput.h"
#include "support/RunningProgram.h"
#include "support/SavedSignIn.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// How long the site takes to answer the first change of priority: the second is made, and the end asked
// for, meanwhile.
constexpr std::chrono::milliseconds writeTakes{6000};
// Generous bounds: they tell ending from hanging, and a key handled from one lost.
constexpr int endsWithinMs = 20'000;
constexpr int settlesWithinMs = 30'000;

// Whether the program has read the site's issues, as it does once signed in.
bool listed(const FakeTracker &tracker)
{
    return std::any_of(
        tracker.requests().cbegin(), tracker.requests().cend(),
        [](const RecordedRequest &request) { return request.path == u"rest/api/3/search/jql"_qs; });
}

QList<RecordedRequest> creations(const FakeTracker &tracker)
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : tracker.requests()) {
        if (request.method == "POST" && request.path == u"rest/api/3/issue")
            found.append(request);
    }
    return found;
}

uint modeOf(const QString &path)
{
    return uint(QFileInfo(path).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                 QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                 QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
}

QList<RecordedRequest> puts(const FakeTracker &tracker)
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : tracker.requests()) {
        if (request.method == "PUT")
            found.append(request);
    }
    return found;
}

} // namespace

// The real program ends however it is asked to, from its keys or by the desktop's SIGTERM: once the changes
// it showed as made have reached the site, and whatever the system's proxy lookup is doing.
class QuitJourneyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(RealInput().isAvailable()); }

    void twoPriorityChanges_reachTheSite_beforeTheProgramEnds_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("Ctrl+Q") << true;
        QTest::newRow("SIGTERM") << false;
    }
    void twoPriorityChanges_reachTheSite_beforeTheProgramEnds()
    {
        QFETCH(bool, byKeys);
        RealInput input;
        FakeTracker tracker;
        QVERIFY(tracker.start());
        TrackerSite::fill(tracker);
        for (int n = 1; n <= 3; ++n)
            tracker.enqueueSlow("PUT", u"rest/api/3/issue/P0-"_qs + QString::number(n), writeTakes);
        QTemporaryDir folder;
        const SavedSignIn signIn(folder, tracker.site().toString(QUrl::FullyEncoded));
        QVERIFY(signIn.saved());
        RunningProgram program(folder, {});
        QVERIFY(program.started());
        // Signed in and listing the site's issues.
        QVERIFY(QTest::qWaitFor([&] { return listed(tracker); }, settlesWithinMs));
        QTest::qWait(1500);

        // The first issue, then its priority, twice: the first choice of the picker, then the last.
        for (const QKeyCombination key :
             {QKeyCombination(Qt::Key_J), QKeyCombination(Qt::Key_P), QKeyCombination(Qt::Key_1)}) {
            input.press(key);
            QTest::qWait(400);
        }
        QVERIFY(QTest::qWaitFor([&] { return puts(tracker).size() == 1; }, settlesWithinMs));
        input.press(Qt::Key_P);
        QTest::qWait(400);
        input.press(Qt::Key_3);
        // The keys reach the program in order, but SIGTERM could overtake them: it comes once they are in.
        QTest::qWait(1500);
        if (byKeys)
            input.press(Qt::ControlModifier | Qt::Key_Q);
        else
            program.terminate();

        QVERIFY(program.endedWell(endsWithinMs));
        const QList<RecordedRequest> sent = puts(tracker);
        QCOMPARE(sent.size(), 2);
        const QString path = sent.first().path;
        QCOMPARE(sent.last().path, path);
        QCOMPARE(sent.last().writesUnanswered, 0);
        const QString key = path.section(u'/', -1);
        for (const QJsonObject &issue : tracker.state().issues) {
            if (issue.value(u"key").toString() == key)
                QCOMPARE(
                    issue.value(u"fields").toObject().value(u"priority").toObject().value(u"id").toString(),
                    u"5"_qs);
        }
    }

    // The desktop's proxy settings name an automatic configuration whose host accepts and never answers: the
    // system library waits for it for ever, and the program ends all the same.
    void theProgramEnds_whileTheProxyConfigurationIsNeverServed_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("Ctrl+Q") << true;
        QTest::newRow("SIGTERM") << false;
    }
    void theProgramEnds_whileTheProxyConfigurationIsNeverServed()
    {
        QFETCH(bool, byKeys);
        RealInput input;
        PacServer configuration(PacServer::throughProxy(QUrl(u"http://127.0.0.1:9"_qs)), std::nullopt);
        QTemporaryDir folder;
        const SavedSignIn signIn(folder, SavedSignIn::siteElsewhere());
        QVERIFY(signIn.saved());
        QProcessEnvironment proxy;
        proxy.insert(u"https_proxy"_qs, u"pac+"_qs + configuration.url().toString());
        RunningProgram program(folder, proxy);
        QVERIFY(program.started());
        QVERIFY(QTest::qWaitFor([&] { return configuration.fetches() > 0; }, settlesWithinMs));
        QTest::qWait(1000);

        QElapsedTimer took;
        took.start();
        if (byKeys)
            input.press(Qt::ControlModifier | Qt::Key_Q);
        else
            program.terminate();
        QVERIFY(program.endedWell(endsWithinMs));
        QVERIFY2(took.elapsed() < endsWithinMs, qPrintable(QString::number(took.elapsed())));
    }

    // The desktop's proxy settings name an automatic configuration served at once, which the system's proxy
    // library runs in the script engine it loads for it: the program still ends with success, by no signal.
    void theProgramEndsWell_afterAProxyConfigurationWasRun_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("Ctrl+Q") << true;
        QTest::newRow("SIGTERM") << false;
    }
    void theProgramEndsWell_afterAProxyConfigurationWasRun()
    {
        QFETCH(bool, byKeys);
        RealInput input;
        // The proxy the script names refuses every tunnel: that it is asked for one shows the script ran.
        HangUpServer proxy("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
        QVERIFY(proxy.start());
        PacServer configuration(PacServer::throughProxy(proxy.site()), 0ms);
        QTemporaryDir folder;
        const SavedSignIn signIn(folder, SavedSignIn::siteElsewhere());
        QVERIFY(signIn.saved());
        QProcessEnvironment settings;
        settings.insert(u"https_proxy"_qs, u"pac+"_qs + configuration.url().toString());
        RunningProgram program(folder, settings);
        QVERIFY(program.started());
        QVERIFY2(QTest::qWaitFor([&] { return !proxy.requestLines().isEmpty(); }, settlesWithinMs),
                 "The proxy the configuration names was never asked for a tunnel: the system's proxy library "
                 "has no runner of configuration scripts (scripts/setup installs one)");
        QTest::qWait(1000);

        if (byKeys)
            input.press(Qt::ControlModifier | Qt::Key_Q);
        else
            program.terminate();
        QVERIFY2(program.endedWell(endsWithinMs), qPrintable(program.howItEnded()));
    }

    // A new issue written and sent, then Ctrl+Q while the site takes its time to refuse it: the program ends,
    // and at its next start it says what did not reach the site, and the next « Nouveau ticket » holds the
    // text, which is then created once.
    void aCreationRefusedAtTheEnd_isToldAndComesBackAtTheNextStart()
    {
        RealInput input;
        FakeTracker tracker;
        QVERIFY(tracker.start());
        TrackerSite::fill(tracker);
        ScriptedReply refusal = ScriptedReply::json(
            400, QJsonObject{{u"errorMessages"_qs, QJsonArray{u"Composant est obligatoire."_qs}},
                             {u"errors"_qs, QJsonObject()}});
        refusal.delay = 3s;
        tracker.enqueue("POST", u"rest/api/3/issue"_qs, refusal);
        QTemporaryDir folder;
        const SavedSignIn signIn(folder, tracker.site().toString(QUrl::FullyEncoded));
        QVERIFY(signIn.saved());
        const QString title = u"Export vide le lundi"_qs;
        {
            RunningProgram program(folder, {});
            QVERIFY(program.started());
            QVERIFY(QTest::qWaitFor([&] { return listed(tracker); }, settlesWithinMs));
            QTest::qWait(1500);
            input.press(Qt::Key_C);
            QTest::qWait(1500);
            input.type(title);
            QTest::qWait(400);
            input.press(Qt::ControlModifier | Qt::Key_Return);
            QVERIFY(QTest::qWaitFor([&] { return creations(tracker).size() == 1; }, settlesWithinMs));
            QTest::qWait(300);
            input.press(Qt::ControlModifier | Qt::Key_Q);
            QVERIFY(program.endedWell(endsWithinMs));
        }
        QCOMPARE(
            creations(tracker).first().jsonBody().value(u"fields").toObject().value(u"summary").toString(),
            title);
        // Kept in the program's own data, in a folder and a file of the user's alone.
        const QString unsent = folder.filePath(u"data/Kestrelux/Kestrelux/unsent"_qs);
        const QStringList files = QDir(unsent).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QCOMPARE(modeOf(unsent), uint(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(modeOf(QDir(unsent).filePath(files.first())), uint(QFile::ReadOwner | QFile::WriteOwner));

        tracker.clearRequests();
        RunningProgram again(folder, {});
        QVERIFY(again.started());
        QVERIFY(QTest::qWaitFor(
            [&] { return input.shownWindowTitles().contains(u"Modifications non transmises"_qs); },
            settlesWithinMs));
        QVERIFY(QDir(unsent).entryList(QDir::Files).isEmpty());
        // Read, then the next new issue: the text is there, and goes once. A user reads the message once it
        // is in front, that is once the window manager has given it the keyboard.
        QVERIFY(
            QTest::qWaitFor([&] { return input.focusedWindowTitle() == u"Modifications non transmises"_qs; },
                            settlesWithinMs));
        input.press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor(
            [&] { return !input.shownWindowTitles().contains(u"Modifications non transmises"_qs); },
            settlesWithinMs));
        QVERIFY(
            QTest::qWaitFor([&] { return input.focusedWindowTitle() != u"Modifications non transmises"_qs; },
                            settlesWithinMs));
        QTest::qWait(800);
        QVERIFY(creations(tracker).isEmpty());
        input.press(Qt::Key_C);
        QVERIFY(QTest::qWaitFor([&] { return input.focusedWindowTitle() == u"Nouveau ticket"_qs; },
                                settlesWithinMs));
        QTest::qWait(500);
        input.press(Qt::ControlModifier | Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return creations(tracker).size() == 1; }, settlesWithinMs));
        QCOMPARE(
            creations(tracker).first().jsonBody().value(u"fields").toObject().value(u"summary").toString(),
            title);
        QTest::qWait(500);
        input.press(Qt::ControlModifier | Qt::Key_Q);
        QVERIFY(again.endedWell(endsWithinMs));
        QCOMPARE(creations(tracker).size(), 1);
    }
};

QTEST_MAIN(QuitJourneyTest)
#include "tst_quitjourney.moc"
