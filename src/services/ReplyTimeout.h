#pragma once

#include <QNetworkReply>

#include <chrono>

// A time-out for a network reply that can be told apart from a deliberate abort afterwards: Qt's own transfer
// time-out aborts with the same code as a user's abort, and the two must not be confused (an abort is never
// shown, a time-out is a failure the user sees).
namespace ReplyTimeout {

// Aborts the reply when no byte has moved in either direction for `limit`, and marks it as expired.
void arm(QNetworkReply *reply, std::chrono::milliseconds limit);
bool expired(const QNetworkReply &reply);

} // namespace ReplyTimeout
