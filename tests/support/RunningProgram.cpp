/*
 * Launches the built program as a child process, in an environment derived from the test's own,
 * and reports how it ends. The constructor prepares the folders and variables and starts the
 * process without waiting for it; started() does that waiting. After terminate(), endedWell()
 * gives the program time to end, and howItEnded() words the outcome from the same process state.
 */
#include "support/RunningProgram.h"

#include "support/UpdaterFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

RunningProgram::RunningProgram(const QTemporaryDir &folder, const QProcessEnvironment &extra)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"config", "cache", "data", "run"}) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        // mkpath() goes by the umask, while a runtime folder has to be its owner's alone (0700);
        // all four folders get that mode.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    environment.insert(u"XDG_CONFIG_HOME"_qs, folder.filePath(u"config"_qs));
    environment.insert(u"XDG_CACHE_HOME"_qs, folder.filePath(u"cache"_qs));
    environment.insert(u"XDG_DATA_HOME"_qs, folder.filePath(u"data"_qs));
    environment.insert(u"XDG_RUNTIME_DIR"_qs, folder.filePath(u"run"_qs));
    // The system's proxy library reads the proxy from these variables, and picks by the others the desktop
    // whose settings it reads.
    for (const QString &name : environment.keys()) {
        // Matches http_proxy as well as HTTPS_PROXY. keys() returns a list of its own, so removing
        // variables does not disturb the loop.
        if (name.endsWith(u"_proxy"_qs, Qt::CaseInsensitive))
            environment.remove(name);
    }
    for (const QString &name :
         {u"DESKTOP_SESSION"_qs, u"GNOME_DESKTOP_SESSION_ID"_qs, u"KDE_FULL_SESSION"_qs})
        environment.remove(name);
    // Inserted last, so that a test's value replaces one inherited or set above.
    environment.insert(extra);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(builtProgram(u"kestrelux"_qs), {});
}

RunningProgram::~RunningProgram()
{
    if (m_process.state() != QProcess::NotRunning) {
        // The wait, five seconds at most, lets the killed process be gone before the destructor
        // returns.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool RunningProgram::started()
{
    return m_process.waitForStarted(10'000);
}

void RunningProgram::terminate()
{
    ::kill(pid_t(m_process.processId()), SIGTERM);
}

bool RunningProgram::endedWell(int withinMs)
{
    // Turning the event loop is also what lets m_process notice the end of the child.
    if (!QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, withinMs))
        return false;
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QString RunningProgram::howItEnded() const
{
    if (m_process.state() != QProcess::NotRunning)
        return u"still running"_qs;
    // The exit code means something only after a normal exit, so a crash is told first.
    if (m_process.exitStatus() == QProcess::CrashExit)
        return u"killed by a signal: "_qs + m_process.errorString();
    return u"exit status "_qs + QString::number(m_process.exitCode());
}
