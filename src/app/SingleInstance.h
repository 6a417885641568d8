#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

// Keeps one running Kestrelux per user. The first process listens on a local socket private to the user;
// a later one tells it to come forward and then ends. The channel carries one fixed request, "show": the
// running process ignores anything else it hears there, and never opens what it is sent.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // The user's socket: in the user's private runtime folder, named after the user id.
    static QString userServerName();

    explicit SingleInstance(QString serverName, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the running one; false when another one answered and was asked to come
    // forward, so this process should end. A socket left behind by a process that crashed is replaced. While
    // `onItsWay` says that another process is about to answer, that one is waited for (a minute or two at
    // most) and handed over to.
    bool claim(const std::function<bool()> &onItsWay = {});
    // Stops being the running one: a later launch no longer hands over to this process, and runs.
    void release();

Q_SIGNALS:
    // Another launch asked the running process to bring its main window forward.
    void activationRequested();

private:
    bool handOver();
    void readRequest();

    QString m_name;
    QLocalServer *m_server = nullptr;
};
