#pragma once

#include <QString>

// A collection of the session's Secret Service made for one test, with a password of its own, so that the
// test can lock it and unlock it again without a prompt and without touching the login keyring that other
// tests use. Made through the unlock-with-password interface of gnome-keyring, the service that
// scripts/test-session starts. Deleted with its items when it goes away.
class ThrowawayCollection
{
public:
    ThrowawayCollection();
    ~ThrowawayCollection();
    ThrowawayCollection(const ThrowawayCollection &) = delete;
    ThrowawayCollection &operator=(const ThrowawayCollection &) = delete;

    // Empty when the collection could not be made; error() then says why.
    const QString &path() const { return m_path; }
    const QString &error() const { return m_error; }

    bool lock();
    bool unlock();

private:
    QString m_path;
    QString m_error;
};
