// A tracker on 127.0.0.1 in a process of its own, so that the files it receives never count in the memory of
// the client that sends them. It holds one issue, P0-1, prints the port it listens on, one line, then one
// line per upload it receives: the request's body length, then the SHA-256 of each part's content in
// hexadecimal, or "malformed" when the body is not a well-formed form. It serves until its standard input
// closes.
#include "support/FakeTracker.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FakeTracker tracker;
    tracker.state().myself = FakeTracker::userRecord(u"acc-1"_qs, u"Anne Martin"_qs);
    tracker.state().issues = {FakeTracker::issueRecord(u"P0-1"_qs, u"Connexion impossible"_qs)};
    if (!tracker.start()) {
        std::fprintf(stderr, "kestrelux-upload-site: no port\n");
        return 1;
    }
    QObject::connect(&tracker, &FakeTracker::requestReceived, &app, [&tracker] {
        const RecordedRequest request = tracker.lastRequest();
        // What was received is told; it need not be held any longer.
        tracker.clearRequests();
        if (request.method != "POST" || !request.path.endsWith(u"/attachments"))
            return;
        // Told once the answer has gone: reading a large body through takes a while, which the client must
        // not wait for.
        QTimer::singleShot(0, &tracker, [request] {
            QByteArray line = QByteArray::number(request.body.size());
            const std::optional<QList<UploadedPart>> parts = uploadedParts(request);
            if (!parts)
                line += " malformed";
            for (const UploadedPart &part : parts.value_or(QList<UploadedPart>()))
                line += ' ' + QCryptographicHash::hash(part.content, QCryptographicHash::Sha256).toHex();
            std::printf("%s\n", line.constData());
            std::fflush(stdout);
        });
    });
    std::printf("%u\n", unsigned(tracker.port()));
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        if (read(STDIN_FILENO, &byte, 1) <= 0)
            QCoreApplication::quit();
    });
    return app.exec();
}
