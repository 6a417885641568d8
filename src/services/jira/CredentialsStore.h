#pragma once

#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "services/jira/JiraCredentials.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <variant>

// The saved sign-in: the site address under "jira.site" and the e-mail under "jira.email" in the user
// defaults, the token in the keychain under the site address.
class CredentialsStore
{
public:
    struct Found
    {
        JiraCredentials credentials;

        bool operator==(const Found &) const = default;
    };
    // The keychain refused the token; message is the French explanation the sign-in screen shows.
    struct Blocked
    {
        QString message;

        bool operator==(const Blocked &) const = default;
    };
    struct None
    {
        bool operator==(const None &) const = default;
    };
    using Stored = std::variant<Found, Blocked, None>;

    // The keychain must outlive the store.
    CredentialsStore(UserDefaults defaults, Keychain &keychain);
    // Virtual so that tests of the application store can stand in for the saved sign-in.
    virtual ~CredentialsStore() = default;
    CredentialsStore(const CredentialsStore &) = delete;
    CredentialsStore &operator=(const CredentialsStore &) = delete;

    // Never fails: whatever cannot be read is no saved sign-in, except a keychain that refuses, which is
    // Blocked. Writes nothing.
    virtual QCoro::Task<Stored> load();
    // The token first; the site and e-mail only once the keychain took it, so a refused token (thrown as
    // Keychain::Failure) leaves the previous sign-in as it was. Takes the credentials as they are: trimming
    // is the caller's.
    virtual QCoro::Task<> save(JiraCredentials credentials);
    // Deletes the token of the site saved under "jira.site" (nothing without one), for a sign-out; the site
    // and e-mail stay, so the sign-in form can offer them again. The removal is queued before this returns
    // its task, so a save asked later never loses its token to it. Throws Keychain::Failure.
    virtual QCoro::Task<> removeToken();

    // The explanation for a keychain that refused to give the token.
    static QString blockedMessage(const Keychain::Failed &refusal);

private:
    UserDefaults m_defaults;
    Keychain &m_keychain;
};
