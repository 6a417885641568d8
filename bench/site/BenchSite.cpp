// A tracker on 127.0.0.1 that sends one of the large texts of bench/site_text_bench.cpp, in a process of its
// own so that what it holds and sends never counts in the application's memory. It prints the port it
// listens on, one line, and serves until its standard input closes.
//
// Usage: kestrelux-bench-site SHAPE
#include "support/FakeTracker.h"
#include "support/HugeDocuments.h"
#include "support/JourneySteps.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

const QString key = u"P0-1"_qs;

QJsonObject paragraphDocument(const QString &text)
{
    const QJsonObject run{{u"type"_qs, u"text"_qs}, {u"text"_qs, text}};
    const QJsonObject paragraph{{u"type"_qs, u"paragraph"_qs}, {u"content"_qs, QJsonArray{run}}};
    return QJsonObject{{u"type"_qs, u"doc"_qs}, {u"version"_qs, 1}, {u"content"_qs, QJsonArray{paragraph}}};
}

// Words, so that a text can wrap and be searched as a real one is: `size` characters, one byte each in UTF-8
// (sixty comments of 1 MB stay within the largest answer the client reads).
QString words(qsizetype size)
{
    return u"journal d'erreurs repete "_qs.repeated(size / 25 + 1).left(size);
}

bool fill(FakeTracker &tracker, const QByteArray &shape)
{
    TrackerSite::fill(tracker);
    QList<QJsonObject> &issues = tracker.state().issues;
    if (shape == "longTitle5MB") {
        issues[0] = FakeTracker::issueRecord(key, QString(5 * 1024 * 1024, u'a'));
    } else if (shape == "markedSummary100k") {
        issues[0] = FakeTracker::issueRecord(key, u'e' + QString(100'000, QChar(0x0301)));
    } else if (shape == "summaryRows600") {
        issues.clear();
        const QString summary = words(100 * 1024);
        for (int n = 1; n <= 600; ++n)
            issues.append(FakeTracker::issueRecord(u"P0-"_qs + QString::number(n),
                                                   QString::number(n) + u' ' + summary));
    } else if (shape == "comments60x1MB") {
        const QJsonObject author = tracker.state().myself;
        QJsonArray comments;
        for (int n = 1; n <= 60; ++n)
            comments.append(QJsonObject{{u"id"_qs, QString::number(1000 + n)},
                                        {u"author"_qs, author},
                                        {u"body"_qs, paragraphDocument(words(1024 * 1024))},
                                        {u"created"_qs, u"2025-03-20T14:05:09.123+0100"_qs}});
        tracker.state().comments.insert(key, comments);
    } else if (shape == "mentions1M") {
        // Written as text: the tracker's own JSON objects would take far longer to make than the client
        // reads.
        const QByteArray answer =
            R"({"id":"id-P0-1","key":"P0-1","fields":{"summary":"Un million de mentions",)"
            R"("status":{"id":"3","name":"In Progress","statusCategory":{"key":"indeterminate"}},)"
            R"("project":{"id":"1","key":"P0"},"created":"2025-03-20T14:05:09.123+0100",)"
            R"("updated":"2025-03-20T14:05:09.123+0100","description":)" +
            HugeDocuments::json(HugeDocuments::Shape::mentions1M) + "}}";
        // The detail may be read more than once (opening it, then once the list refreshes).
        for (int i = 0; i < 4; ++i)
            tracker.enqueue("GET", u"rest/api/3/issue/"_qs + key,
                            ScriptedReply::bytes(200, answer, "application/json"));
    } else {
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FakeTracker tracker;
    if (argc != 2 || !fill(tracker, argv[1]) || !tracker.start()) {
        std::fprintf(stderr, "kestrelux-bench-site: unknown shape or no port\n");
        return 1;
    }
    std::printf("%u\n", unsigned(tracker.port()));
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        if (read(STDIN_FILENO, &byte, 1) <= 0)
            QCoreApplication::quit();
    });
    return app.exec();
}
