#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>

// Long work (reading a large answer or file, hashing an archive) runs on a thread of the shared pool, so that
// the window keeps answering; the caller awaits its result, or the exception it threw. What work captures and
// returns crosses threads: plain values only.
namespace WorkerThread {

namespace detail {

// The one coroutine here, so that the job and what it holds are never built in a coroutine's frame: built
// there, they corrupted the heap under GCC 12.
template<typename R>
QCoro::Task<R> finished(QFuture<R> future)
{
    co_return co_await future;
}

} // namespace detail

template<typename R>
QCoro::Task<R> run(std::function<R()> work)
{
    // Shared because the pool may copy the job; the copy that runs fulfils the one promise.
    const auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return detail::finished(std::move(future));
}

} // namespace WorkerThread
