/*
 * Aborts a reply that has gone silent and records the expiry on the reply itself, where expired()
 * reads it back.
 */
#include "services/ReplyTimeout.h"

#include <QTimer>

namespace {

constexpr const char *expiredProperty = "kestreluxTimedOut";

} // namespace

namespace ReplyTimeout {

void arm(QNetworkReply *reply, std::chrono::milliseconds limit)
{
    // The reply owns the timer, so both go together.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(limit);
    QObject::connect(timer, &QTimer::timeout, reply, [reply] {
        if (!reply->isRunning())
            return;
        // Marked before abort(), which emits finished() at once: handlers of that signal must
        // already see the mark.
        reply->setProperty(expiredProperty, true);
        reply->abort();
    });
    const auto restart = [timer] { timer->start(); };
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start();
}

bool expired(const QNetworkReply &reply)
{
    return reply.property(expiredProperty).toBool();
}

} // namespace ReplyTimeout
