/*
 * Marks the toasts already on screen as seen, then at each change of the store's stack appends the
 * messages of toasts with new ids.
 */
#include "support/ToastsShown.h"

#include "store/AppStore.h"

ToastsShown::ToastsShown(AppStore &store)
    : m_store(store)
{
    for (const Toast &shown : store.toasts())
        m_seen.insert(shown.id);
    connect(&store, &AppStore::toastsChanged, this, &ToastsShown::record);
}

void ToastsShown::record()
{
    for (const Toast &shown : m_store.toasts()) {
        if (!m_seen.contains(shown.id)) {
            m_seen.insert(shown.id);
            m_messages.append(shown.message);
        }
    }
}
