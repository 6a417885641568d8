#pragma once

#include "platform/UserDefaults.h"
#include "store/AppStore.h"

#include <QWidget>

class Avatar;
class ConnectForm;
class QLabel;
class QPushButton;
class SettingsSection;

// The "Compte" tab: the account in use with a button to sign out or leave the demo, and the sign-in form
// while there is no real connection. A pure function of the store's session: it switches at once when the
// session changes.
class AccountSettings : public QWidget
{
    Q_OBJECT

public:
    AccountSettings(AppStore &store, const UserDefaults &defaults, QWidget *parent = nullptr);

    // Which sections a session shows.
    struct Sections
    {
        bool account = false;
        bool connection = false;
        bool operator==(const Sections &) const = default;
    };
    // A session signed in outside the demo keeps its account section (and its way out) even when the current
    // user could not be loaded: a revoked token must not leave the tab without "Se déconnecter".
    static Sections sectionsFor(AppStore::Phase phase, bool isDemo, bool hasCurrentUser);

    SettingsSection &accountSection() const { return *m_account; }
    SettingsSection &connectionSection() const { return *m_connection; }
    QPushButton &signOutButton() const { return *m_signOut; }
    ConnectForm &connectForm() const { return *m_form; }

private:
    void follow();

    AppStore &m_store;
    SettingsSection *m_account;
    Avatar *m_avatar;
    QLabel *m_name;
    QLabel *m_detail;
    QPushButton *m_signOut;
    QLabel *m_site;
    QLabel *m_projects;
    SettingsSection *m_connection;
    ConnectForm *m_form;
};
