#include "services/jira/ContentEncoding.h"

#include "services/WorkerThread.h"

#include <QScopeGuard>

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

using Expanded = ContentEncoding::Expanded;

// zlib's window for a gzip or a zlib stream, told apart by their header; and for a bare deflate stream.
constexpr int gzipOrZlib = 15 + 32;
constexpr int bareDeflate = -15;

// Whether the bytes that follow a gzip member start another one: a gzip body may be several in a row.
bool startsAnotherMember(const z_stream &stream)
{
    return stream.avail_in >= 2 && stream.next_in[0] == 0x1f && stream.next_in[1] == 0x8b;
}

Expanded inflated(const QByteArray &body, int window, qint64 maxBytes)
{
    z_stream stream{};
    if (body.size() > std::numeric_limits<uInt>::max() || inflateInit2(&stream, window) != Z_OK)
        return {};
    const auto release = qScopeGuard([&stream] { inflateEnd(&stream); });
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    stream.avail_in = uInt(body.size());
    QByteArray out;
    qint64 produced = 0;
    for (;;) {
        if (produced == out.size()) {
            // One byte past the bound tells a body that runs past it.
            if (produced > maxBytes)
                return {Expanded::Outcome::tooLong, QByteArray()};
            const qint64 grown = std::max<qint64>(64 * 1024, produced * 2);
            out.resize(std::min(grown, maxBytes + 1));
        }
        const uInt room = uInt(std::min<qint64>(out.size() - produced, std::numeric_limits<uInt>::max()));
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + produced);
        stream.avail_out = room;
        const uInt before = stream.avail_in;
        const int status = inflate(&stream, Z_NO_FLUSH);
        produced += room - stream.avail_out;
        if (status == Z_STREAM_END) {
            if (window == bareDeflate || !startsAnotherMember(stream))
                break;
            inflateReset(&stream);
            continue;
        }
        if (status != Z_OK && status != Z_BUF_ERROR)
            return {};
        // Nothing moved: all of the body was taken and the stream still wants more, it was cut short.
        if (stream.avail_out == room && stream.avail_in == before)
            return {};
    }
    if (produced > maxBytes)
        return {Expanded::Outcome::tooLong, QByteArray()};
    out.resize(produced);
    return {Expanded::Outcome::whole, std::move(out)};
}

} // namespace

namespace ContentEncoding {

bool isIdentity(const QByteArray &encoding)
{
    const QByteArray name = encoding.trimmed().toLower();
    return name.isEmpty() || name == "identity";
}

Expanded expand(const QByteArray &body, const QByteArray &encoding, qint64 maxBytes)
{
    if (isIdentity(encoding))
        return body.size() > maxBytes ? Expanded{Expanded::Outcome::tooLong, QByteArray()}
                                      : Expanded{Expanded::Outcome::whole, body};
    // An answer without a body says nothing in any encoding, even one this client never asks for.
    if (body.isEmpty())
        return {Expanded::Outcome::whole, QByteArray()};
    const QByteArray name = encoding.trimmed().toLower();
    if (name != "gzip" && name != "x-gzip" && name != "deflate")
        return {};
    Expanded expanded = inflated(body, gzipOrZlib, maxBytes);
    // "deflate" names a zlib stream, which some servers send bare.
    if (expanded.outcome == Expanded::Outcome::broken && name == "deflate")
        expanded = inflated(body, bareDeflate, maxBytes);
    return expanded;
}

QCoro::Task<Expanded> expandOffThread(QByteArray body, QByteArray encoding, qint64 maxBytes)
{
    // Not a coroutine: the job is built outside any coroutine's frame.
    return WorkerThread::run(std::function([body = std::move(body), encoding = std::move(encoding),
                                            maxBytes] { return expand(body, encoding, maxBytes); }));
}

} // namespace ContentEncoding
