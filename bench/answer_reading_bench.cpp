#include "models/IssueFieldUpdate.h"
#include "services/jira/Exchange.h"
#include "services/jira/JiraClient.h"
#include "support/CompressedBodies.h"
#include "support/HangUpServer.h"
#include "support/LoopbackListener.h"
#include "support/PacServer.h"
#include "support/Settled.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>

// What reading a hostile site's answers costs the window's thread: its own CPU time and its longest turn
// (and that turn less the waits for a core of a shared machine) while the REST client takes an answer that
// never ends, a page of 60 MB, or a compressed body that expands far past what any answer holds, for each
// kind of request. The site runs on a thread of its own with plain sockets, so that only the client's work is
// counted on the window's thread.

namespace {

using CompressedBodies::compressed;
using CompressedBodies::fairlyCompressible;

// A site on 127.0.0.1 that reads each request whole and writes the same answer to every one: `head`, then
// `body`, then `endless` again and again until the client closes the connection.
class ScriptedSite
{
public:
    ScriptedSite(QByteArray head, QByteArray body, QByteArray endless)
        : m_head(std::move(head))
        , m_body(std::move(body))
        , m_endless(std::move(endless))
    {
        const LoopbackListener listener = LoopbackListener::open();
        m_listener = listener.descriptor;
        m_port = listener.port;
        m_thread = std::thread([this] { serve(); });
    }
    ~ScriptedSite()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }

    QUrl site() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

private:
    void serve()
    {
        while (!m_stopping) {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                return;
            answer(connection);
            ::close(connection);
        }
    }
    // One request per connection: the answer ends it.
    void answer(int connection) const
    {
        QByteArray request;
        char buffer[64 * 1024];
        for (;;) {
            const qsizetype end = request.indexOf("\r\n\r\n");
            if (end >= 0) {
                const QByteArray head = request.left(end).toLower();
                const qsizetype at = head.indexOf("content-length:");
                const qint64 length =
                    at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
                if (request.size() >= end + 4 + length)
                    break;
            }
            const ssize_t read = ::recv(connection, buffer, sizeof buffer, 0);
            if (read <= 0)
                return;
            request.append(buffer, read);
        }
        if (!sendAll(connection, m_head) || !sendAll(connection, m_body))
            return;
        while (!m_endless.isEmpty() && !m_stopping && sendAll(connection, m_endless)) {
        }
    }
    static bool sendAll(int connection, const QByteArray &bytes)
    {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t written =
                ::send(connection, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (written <= 0)
                return false;
            sent += written;
        }
        return true;
    }

    QByteArray m_head;
    QByteArray m_body;
    QByteArray m_endless;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

// How long the calling thread has waited on a run queue for a core, in nanoseconds (the kernel's schedstat).
qint64 runQueueNs()
{
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    return stat.readAll().split(' ').value(1).toLongLong();
}

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

using Operation = std::function<QCoro::Task<void>(JiraClient &)>;

constexpr std::chrono::milliseconds tick{5};

QCoro::Task<void> searchIssues(JiraClient &client)
{
    co_await client.search(u"panne"_qs);
}

QCoro::Task<void> readIssue(JiraClient &client)
{
    co_await client.issue(u"WEB-1"_qs);
}

QCoro::Task<void> editSummary(JiraClient &client)
{
    co_await client.update(u"WEB-1"_qs, IssueFieldUpdate::summary(u"Nouveau titre"_qs));
}

QByteArray head(const QByteArray &statusLine, const QByteArray &fields)
{
    return statusLine + "\r\nContent-Type: application/json\r\nConnection: close\r\n" + fields + "\r\n";
}

// A JSON record of about `size` bytes that any reader takes and ignores.
QByteArray largeRecord(qsizetype size)
{
    return "{\"issues\":[],\"isLast\":true,\"pad\":\"" + QByteArray(size, 'x') + "\"}";
}

// Runs the operation once per iteration, on a client that `clientFor` makes for the iteration, and reports
// the window's thread's CPU time and its longest turn, each the worst of the iterations.
void measure(benchmark::State &state, const std::function<std::shared_ptr<JiraClient>()> &clientFor,
             const Operation &operation)
{
    qint64 worstCpu = 0;
    qint64 worstTurn = 0;
    qint64 worstStall = 0;
    for (auto _ : state) {
        const std::shared_ptr<JiraClient> client = clientFor();
        // A turn is what passes between two ticks of a 5 ms timer, less those 5 ms: a timer that fires at
        // every turn would keep the thread busy itself.
        // The stall is the same less the time the thread waited meanwhile for a core of this shared machine.
        qint64 longestTurn = 0;
        qint64 longestStall = 0;
        QElapsedTimer sinceTick;
        qint64 waitedAtTick = runQueueNs();
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(tick);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 turn = sinceTick.nsecsElapsed() - qint64(tick.count()) * 1'000'000;
            const qint64 waited = runQueueNs();
            longestTurn = std::max(longestTurn, turn);
            longestStall = std::max(longestStall, turn - (waited - waitedAtTick));
            waitedAtTick = waited;
            sinceTick.restart();
        });
        const qint64 cpuBefore = threadCpuNs();
        sinceTick.start();
        ticker.start();
        const Settled<void> outcome = settle(operation(*client), 120'000);
        ticker.stop();
        worstCpu = std::max(worstCpu, threadCpuNs() - cpuBefore);
        worstTurn = std::max(worstTurn, longestTurn);
        worstStall = std::max(worstStall, longestStall);
        if (outcome.error && outcome.failure<std::runtime_error>()) {
            state.SkipWithError("the operation did not end in time");
            break;
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.counters["windowCpuMs"] = double(worstCpu) / 1e6;
    state.counters["longestTurnMs"] = double(worstTurn) / 1e6;
    state.counters["longestStallMs"] = double(worstStall) / 1e6;
}

// The same against the site, on one client made once: releasing its connection waits for the connection's
// thread, which is no part of reading an answer.
void measure(benchmark::State &state, const ScriptedSite &site, const Operation &operation)
{
    const auto client =
        std::make_shared<JiraClient>(JiraCredentials{site.site(), u"anne@example.com"_qs, u"secret"_qs});
    measure(
        state, [&client] { return client; }, operation);
}

void endlessChunkedAnswer(benchmark::State &state, Operation operation)
{
    const QByteArray chunk = "\"" + QByteArray(64 * 1024 - 1, 'x');
    const QByteArray framed = QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    const ScriptedSite site(head("HTTP/1.1 200 OK", "Transfer-Encoding: chunked\r\n"), {}, framed);
    measure(state, site, operation);
}

void largePage(benchmark::State &state, Operation operation)
{
    const QByteArray body = largeRecord(60'000'000);
    const ScriptedSite site(
        head("HTTP/1.1 200 OK", "Content-Length: " + QByteArray::number(body.size()) + "\r\n"), body, {});
    measure(state, site, operation);
}

void compressedPastTheBound(benchmark::State &state, Operation operation)
{
    // About 28 MB on the wire, 600 MiB once expanded.
    const QByteArray body = compressed(fairlyCompressible(600LL * 1024 * 1024), 1);
    const ScriptedSite site(head("HTTP/1.1 200 OK", "Content-Encoding: gzip\r\nContent-Length: " +
                                                        QByteArray::number(body.size()) + "\r\n"),
                            body, {});
    measure(state, site, operation);
}

void compressedRefusal(benchmark::State &state, Operation operation)
{
    // About 200 KB on the wire, 200 MiB once expanded.
    const QByteArray body = compressed(QByteArray(200LL * 1024 * 1024, ' '), 9);
    const ScriptedSite site(head("HTTP/1.1 400 Bad Request", "Content-Encoding: gzip\r\nContent-Length: " +
                                                                 QByteArray::number(body.size()) + "\r\n"),
                            body, {});
    measure(state, site, operation);
}

// A read while the desktop's proxy is set by an automatic configuration that takes a second to come: a new
// configuration address and a new client each time, so that each iteration waits for it.
void proxyConfigurationAfterASecond(benchmark::State &state, Operation operation)
{
    HangUpServer proxy("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
    proxy.start();
    std::unique_ptr<PacServer> configuration;
    const auto clientFor = [&] {
        configuration =
            std::make_unique<PacServer>(PacServer::throughProxy(proxy.site()), std::chrono::seconds(1));
        qputenv("https_proxy", "pac+" + configuration->url().toEncoded());
        return std::make_shared<JiraClient>(
            JiraCredentials{QUrl(u"https://jira.kestrelux.test"_qs), u"anne@example.com"_qs, u"secret"_qs});
    };
    measure(state, clientFor, operation);
    qunsetenv("https_proxy");
}

} // namespace

BENCHMARK_CAPTURE(proxyConfigurationAfterASecond, readGet, Operation(readIssue))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(endlessChunkedAnswer, searchPost, Operation(searchIssues))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(endlessChunkedAnswer, readGet, Operation(readIssue))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(endlessChunkedAnswer, editPut, Operation(editSummary))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(largePage, searchPost, Operation(searchIssues))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(largePage, readGet, Operation(readIssue))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(largePage, editPut, Operation(editSummary))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(compressedPastTheBound, readGet, Operation(readIssue))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(compressedPastTheBound, searchPost, Operation(searchIssues))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(compressedRefusal, editPut, Operation(editSummary))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
