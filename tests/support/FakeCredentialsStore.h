#pragma once

#include "services/jira/CredentialsStore.h"

#include <QList>

#include <exception>

// The saved sign-in for store tests: load() gives what the test set, save() records what the store saved or
// throws the error the test set, removeToken() counts the removals or throws the error the test set. None
// touches the keychain or the preferences.
class FakeCredentialsStore final : public CredentialsStore
{
public:
    // The keychain is never used; the base class only needs one to exist.
    FakeCredentialsStore(UserDefaults defaults, Keychain &unused);

    QCoro::Task<Stored> load() override;
    QCoro::Task<> save(JiraCredentials credentials) override;
    QCoro::Task<> removeToken() override;

    Stored stored = None{};
    std::exception_ptr saveError;
    QList<JiraCredentials> saved;
    int loads = 0;
    std::exception_ptr removeError;
    int removals = 0;
};
