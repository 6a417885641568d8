#pragma once

#include <QByteArray>
#include <QIODevice>

#include <functional>
#include <memory>

// What a request carries: bytes held in memory, or a body streamed from a device that is made afresh each
// time the request goes out (a redirection that keeps the request sends it again), so that a large file is
// never held whole. A streamed body is read once, forward only: Qt cannot send it again by itself.
struct RequestBody
{
    RequestBody() = default;
    // Implicit: bytes are what most requests carry.
    RequestBody(QByteArray bytes)
        : bytes(std::move(bytes))
    {
    }

    static RequestBody streamed(std::function<std::unique_ptr<QIODevice>()> open)
    {
        RequestBody body;
        body.stream = std::move(open);
        return body;
    }

    QByteArray bytes;
    // Set for a streamed body.
    std::function<std::unique_ptr<QIODevice>()> stream;
};
