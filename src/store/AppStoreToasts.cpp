#include "store/AppStore.h"

#include <chrono>

using namespace std::chrono_literals;

void AppStore::toast(const QString &message, const QString &symbol, bool isError)
{
    const Toast shown{QUuid::createUuid(), message, symbol, isError};
    modify(
        m_toasts, [&](QList<Toast> &toasts) { toasts.append(shown); }, &AppStore::toastsChanged);
    // Nothing ever cancels a toast's lifetime: a toast clicked away leaves a timer that later finds nothing.
    expireToast(this, shown.id, m_environment.sleep(isError ? 5000ms : 2400ms));
}

void AppStore::dismissToast(const QUuid &id)
{
    modify(
        m_toasts, [&](QList<Toast> &toasts) { toasts.removeIf([&](const Toast &t) { return t.id == id; }); },
        &AppStore::toastsChanged);
}

QCoro::Task<> AppStore::expireToast(QPointer<AppStore> store, QUuid id, QCoro::Task<> lifetime)
{
    // A pause that ends early, cancelled or failed, still ends the toast.
    try {
        co_await std::move(lifetime);
    } catch (...) {
    }
    if (store)
        store->dismissToast(id);
}
