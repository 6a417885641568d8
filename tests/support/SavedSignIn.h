#pragma once

#include "platform/Keychain.h"
#include "support/ThrowawayCollection.h"

#include <QString>

class QTemporaryDir;

// The saved sign-in of a site for the real program run in the folder (RunningProgram): its address in the
// program's preferences, its token in a collection of the session's keychain made for it (the program finds
// it there as in any other), gone with it.
class SavedSignIn
{
public:
    SavedSignIn(const QTemporaryDir &folder, QString site);

    bool saved() const { return m_saved; }

    // A site of its own elsewhere than this machine, which nobody answers for: its requests ask the system
    // for their proxy.
    static QString siteElsewhere();

private:
    QString m_site;
    ThrowawayCollection m_collection;
    Keychain m_keychain;
    bool m_saved = false;
};
