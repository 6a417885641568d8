#pragma once

#include "support/FakeTracker.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <memory>

// A release feed on 127.0.0.1 over real HTTP, for updater tests: each path answers with the replies queued
// for it, in order, then with the file served for it, else with 404.
class ReleaseServer
{
public:
    ReleaseServer();
    ~ReleaseServer();
    ReleaseServer(const ReleaseServer &) = delete;
    ReleaseServer &operator=(const ReleaseServer &) = delete;

    // Listens on a free port of 127.0.0.1; false when no port could be had.
    bool start();
    // http://127.0.0.1:<port>/<path>
    QUrl url(const QString &path) const;

    void enqueue(const QString &path, ScriptedReply reply);
    // Answers every request for the path with the file's content, read from disk a piece at a time while the
    // connection takes it (for archives too large to hold in memory). Queued replies for the path go first.
    void serveFile(const QString &path, const QString &file);

    // Every request, in order.
    const QList<RecordedRequest> &requests() const { return m_requests; }

private:
    class Endpoint;

    std::unique_ptr<Endpoint> m_endpoint;
    quint16 m_port = 0;
    QMap<QString, QList<ScriptedReply>> m_replies;
    QMap<QString, QString> m_files;
    QList<RecordedRequest> m_requests;
};
