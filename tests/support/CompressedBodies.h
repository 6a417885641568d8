#pragma once

#include <QByteArray>

// Answers as a site compresses them, for the tests and the figures of what a client expands.
namespace CompressedBodies {

// `size` bytes that deflate about twentyfold, as a JSON text would: blocks of 64 bytes drawn from a few
// dozen, so each block costs the compressor one back-reference. Qt refuses on its own only bodies that
// expand far more.
inline QByteArray fairlyCompressible(qsizetype size)
{
    constexpr qsizetype block = 64;
    quint32 state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    QByteArray pool(64 * block, Qt::Uninitialized);
    for (char &byte : pool)
        byte = char(next());
    QByteArray bytes;
    bytes.reserve(size + block);
    while (bytes.size() < size)
        bytes.append(pool.constData() + (next() % 64) * block, block);
    bytes.truncate(size);
    return bytes;
}

// The body as a compressed answer sends it: a zlib stream, which Qt expands for "gzip" as zlib does.
inline QByteArray compressed(const QByteArray &body, int level = 1)
{
    // qCompress puts the expanded size first, which is no part of the stream.
    return qCompress(body, level).mid(4);
}

} // namespace CompressedBodies
