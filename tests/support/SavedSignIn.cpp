/*
 * Prepares a sign-in for the program to find: address and e-mail in its preferences file, token in
 * the keychain under the same site. The constructor does it all, so it must run before the program
 * starts.
 */
#include "support/SavedSignIn.h"

#include "platform/UserDefaults.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <exception>

SavedSignIn::SavedSignIn(const QTemporaryDir &folder, QString site)
    : m_site(std::move(site))
    , m_keychain(m_collection.path())
{
    QDir().mkpath(folder.filePath(u"config/Kestrelux"_qs));
    UserDefaults preferences(folder.filePath(u"config/Kestrelux/Kestrelux.ini"_qs));
    preferences.setString(u"jira.site"_qs, m_site);
    preferences.setString(u"jira.email"_qs, u"anne@acme.fr"_qs);
    // No update check comes in the way.
    preferences.setBoolean(u"updates.automatic"_qs, false);
    try {
        QCoro::waitFor(m_keychain.save(u"jeton"_qs, m_site));
        // Stays false when the save throws or the collection has no path.
        m_saved = !m_collection.path().isEmpty();
    } catch (const std::exception &) {
    }
}

QString SavedSignIn::siteElsewhere()
{
    // The top-level domain .test is reserved for testing; twelve random hex digits make each
    // call's site differ.
    return u"https://jira-"_qs + QUuid::createUuid().toString(QUuid::Id128).left(12) + u".kestrelux.test"_qs;
}
