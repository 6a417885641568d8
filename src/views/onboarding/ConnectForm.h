#pragma once

#include "platform/UserDefaults.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class AppStore;
class GlassButton;
class GlassField;
class QLabel;

// The sign-in form: site address, account e-mail and API token handed unchanged to the store, the store's
// warning when the keychain refused the saved session (with a retry), and the last failure in its own words.
// Shown on the sign-in screen and in the settings window alike.
class ConnectForm : public QWidget
{
    Q_OBJECT

public:
    // Starts from the site and e-mail kept in the preferences, which the store writes after a sign-in.
    ConnectForm(AppStore &store, const UserDefaults &defaults, QWidget *parent = nullptr);

    // The page where an Atlassian account creates and revokes its API tokens.
    static QUrl tokenPage();
    // The stored site address as the form shows it: without any "https://".
    static QString siteForDisplay(const QString &stored);

    bool isConnecting() const { return m_connecting; }
    const std::optional<QString> &error() const { return m_error; }
    // Whether a sign-in can start now: not while one runs, nor with a blank site or token.
    bool canConnect() const;

    // Starts a sign-in with the texts as typed; does nothing when it cannot start.
    void connectToSite();

private:
    QCoro::Task<> signIn(QString site, QString email, QString token);
    QCoro::Task<> retrySavedSession();
    void setConnecting(bool connecting);
    void setError(std::optional<QString> error);
    void showCredentialsIssue();
    void refreshEnablement();

    AppStore &m_store;
    bool m_connecting = false;
    std::optional<QString> m_error;

    QWidget *m_warning;
    QLabel *m_warningText;
    GlassButton *m_retry;
    GlassField *m_site;
    GlassField *m_email;
    GlassField *m_token;
    QWidget *m_errorRow;
    QLabel *m_errorText;
    GlassButton *m_connect;
};
