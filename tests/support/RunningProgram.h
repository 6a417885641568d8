#pragma once

#include <QProcess>
#include <QProcessEnvironment>

class QTemporaryDir;

// The real program, run as the desktop runs it: its preferences, caches and single-instance socket in folders
// of its own under the test's folder, the session's keychain, the test's X server. The machine's own proxy
// settings never reach it: its environment holds no proxy and names no desktop whose settings the system's
// proxy library would read, and the desktop's settings it could read are in the test's folder. `extra` adds
// what the test gives it.
class RunningProgram
{
public:
    RunningProgram(const QTemporaryDir &folder, const QProcessEnvironment &extra);
    RunningProgram(const RunningProgram &) = delete;
    RunningProgram &operator=(const RunningProgram &) = delete;
    ~RunningProgram();

    bool started();
    void terminate();
    // Whether it has ended by itself, with success, within the time; the test's event loop turns meanwhile.
    bool endedWell(int withinMs);
    // How it ended, for a failure's message.
    QString howItEnded() const;

private:
    QProcess m_process;
};
