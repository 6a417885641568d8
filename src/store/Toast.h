#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUuid>

// A short message at the bottom of every window. Its id is its identity: two toasts with the same
// text are two toasts, each leaving on its own schedule.
struct Toast
{
    QUuid id;
    QString message;
    // The name of the symbol the toast stack draws beside the message.
    QString symbol;
    bool isError = false;

    bool operator==(const Toast &) const = default;
};

inline size_t qHash(const Toast &toast, size_t seed = 0)
{
    return qHashMulti(seed, toast.id, toast.message, toast.symbol, toast.isError);
}
