#pragma once

#include <QByteArray>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

// A server of automatic proxy configurations on 127.0.0.1, on a thread of its own with plain sockets, so that
// it answers whatever the window's thread is doing: the script after `delay`, or never when there is none (it
// holds each connection open, silent, until it goes). Counts the configurations asked for. The first
// `refusals` are answered "503 Service Unavailable" instead, as by a host not ready yet.
class PacServer
{
public:
    PacServer(QByteArray script, std::optional<std::chrono::milliseconds> delay, int refusals = 0);
    PacServer(const PacServer &) = delete;
    PacServer &operator=(const PacServer &) = delete;
    ~PacServer();

    // http://127.0.0.1:<port>/proxy.pac
    QUrl url() const;
    int fetches() const { return m_fetches; }

    // A script that sends every request to this proxy.
    static QByteArray throughProxy(const QUrl &proxy);

private:
    void serve();
    void answer(int connection);
    // Waits for the delay, or until the server goes; false when it goes.
    bool waited(std::chrono::milliseconds delay) const;

    const QByteArray m_script;
    const std::optional<std::chrono::milliseconds> m_delay;
    const int m_refusals;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<int> m_fetches{0};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};
