/*
 * Replaces the sign-in store's operations with coroutines that await nothing and work on public
 * members the test sets and reads.
 */
#include "support/FakeCredentialsStore.h"

FakeCredentialsStore::FakeCredentialsStore(UserDefaults defaults, Keychain &unused)
    : CredentialsStore(std::move(defaults), unused)
{
}

QCoro::Task<CredentialsStore::Stored> FakeCredentialsStore::load()
{
    ++loads;
    co_return stored;
}

QCoro::Task<> FakeCredentialsStore::save(JiraCredentials credentials)
{
    // A failing save throws before it is recorded.
    if (saveError)
        std::rethrow_exception(saveError);
    saved.append(std::move(credentials));
    co_return;
}

QCoro::Task<> FakeCredentialsStore::removeToken()
{
    // Counted before the throw, so a failed removal counts too.
    ++removals;
    if (removeError)
        std::rethrow_exception(removeError);
    co_return;
}
