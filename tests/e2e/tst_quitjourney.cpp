#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "support/FakeTracker.h"
#include "support/JourneySteps.h"
#include "support/PacServer.h"
#include "support/RealInput.h"
#include "support/ThrowawayCollection.h"
#include "support/UpdaterFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <memory>

namespace {

using namespace std::chrono_literals;

// How long the site takes to answer the first change of priority: the second is made, and the end asked
// for, meanwhile.
constexpr std::chrono::milliseconds writeTakes{6000};
// Generous bounds: they tell ending from hanging, and a key handled from one lost.
constexpr int endsWithinMs = 20'000;
constexpr int settlesWithinMs = 30'000;

// The real program, run as the desktop runs it: its preferences, caches and single-instance socket in
// folders of its own, the session's keychain, the test's X server.
class RunningProgram
{
public:
    explicit RunningProgram(const QTemporaryDir &folder, const QProcessEnvironment &extra)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"config", "cache", "data", "run"}) {
            const QString path = folder.filePath(QString::fromLatin1(name));
            QDir().mkpath(path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        environment.insert(u"XDG_CONFIG_HOME"_qs, folder.filePath(u"config"_qs));
        environment.insert(u"XDG_CACHE_HOME"_qs, folder.filePath(u"cache"_qs));
        environment.insert(u"XDG_RUNTIME_DIR"_qs, folder.filePath(u"run"_qs));
        environment.insert(extra);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(builtProgram(u"kestrelux"_qs), {});
    }
    ~RunningProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool started() { return m_process.waitForStarted(10'000); }
    void terminate() { ::kill(pid_t(m_process.processId()), SIGTERM); }
    // Whether it has ended by itself, with success, within the time; the test's event loop turns meanwhile.
    bool endedWell(int withinMs)
    {
        if (!QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, withinMs))
            return false;
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

// The saved sign-in of a site: its address in the program's preferences, its token in a collection of the
// session's keychain made for it (the program finds it there as in any other), gone with it.
class SavedSignIn
{
public:
    SavedSignIn(const QTemporaryDir &folder, QString site)
        : m_site(std::move(site))
        , m_keychain(m_collection.path())
    {
        QDir().mkpath(folder.filePath(u"config/Kestrelux"_qs));
        UserDefaults preferences(folder.filePath(u"config/Kestrelux/Kestrelux.ini"_qs));
        preferences.setString(u"jira.site"_qs, m_site);
        preferences.setString(u"jira.email"_qs, u"anne@acme.fr"_qs);
        // No update check comes in the way.
        preferences.setBoolean(u"updates.automatic"_qs, false);
        try {
            QCoro::waitFor(m_keychain.save(u"jeton"_qs, m_site));
            m_saved = !m_collection.path().isEmpty();
        } catch (const std::exception &) {
        }
    }

    bool saved() const { return m_saved; }

private:
    QString m_site;
    ThrowawayCollection m_collection;
    Keychain m_keychain;
    bool m_saved = false;
};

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
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::any_of(tracker.requests().cbegin(), tracker.requests().cend(),
                                   [](const RecordedRequest &request) {
                                       return request.path == u"rest/api/3/search/jql"_qs;
                                   });
            },
            settlesWithinMs));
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
        // A site elsewhere than this machine: its requests ask the system for their proxy.
        const QString site =
            u"https://jira-"_qs + QUuid::createUuid().toString(QUuid::Id128).left(12) + u".kestrelux.test"_qs;
        const SavedSignIn signIn(folder, site);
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
};

QTEST_MAIN(QuitJourneyTest)
#include "tst_quitjourney.moc"
