#pragma once

#include <QByteArray>

#include <QCoro/QCoroTask>

// The encodings of an answer's body that the client expands itself. Qt would expand a compressed body on the
// window's thread as it hands it on, where a small body that expands to hundreds of megabytes holds the
// window for as long as that takes: the client asks for these encodings itself, which keeps Qt's hands off,
// and expands the body on a worker thread once it has come, within the bound of what it may hold.
namespace ContentEncoding {

// The value of "Accept-Encoding" that asks for them.
inline constexpr char accepted[] = "gzip, deflate";

// Whether a body of this "Content-Encoding" is the content itself.
bool isIdentity(const QByteArray &encoding);

struct Expanded
{
    enum class Outcome
    {
        whole,
        // It expands past the bound: what was expanded is dropped.
        tooLong,
        // It is not in its encoding, stops before its end, or names an encoding this client never asks for (an
        // empty body excepted, which is empty in any encoding).
        broken,
    };
    Outcome outcome = Outcome::broken;
    QByteArray bytes;
};

// The body as it was before its encoding, when that holds no more than maxBytes bytes.
Expanded expand(const QByteArray &body, const QByteArray &encoding, qint64 maxBytes);
// The same on a thread of the shared pool.
QCoro::Task<Expanded> expandOffThread(QByteArray body, QByteArray encoding, qint64 maxBytes);

} // namespace ContentEncoding
