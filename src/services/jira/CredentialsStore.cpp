/*
 * Ties together two stores through the site address: its encoded text, kept in the defaults, also
 * names the token in the keychain. Loading and removing start from the defaults and leave the
 * keychain unasked when no usable address is there. Saving runs the other way, keychain first.
 */
#include "services/jira/CredentialsStore.h"

#include <QUrl>

namespace {

const auto siteKey = QStringLiteral("jira.site");
const auto emailKey = QStringLiteral("jira.email");

} // namespace

CredentialsStore::CredentialsStore(UserDefaults defaults, Keychain &keychain)
    : m_defaults(std::move(defaults))
    , m_keychain(keychain)
{
}

QCoro::Task<CredentialsStore::Stored> CredentialsStore::load()
{
    const std::optional<QString> siteText = m_defaults.string(siteKey);
    if (!siteText || siteText->isEmpty())
        co_return None{};
    const QUrl site(*siteText, QUrl::StrictMode);
    if (!site.isValid())
        co_return None{};
    // Read before the wait: the store may be gone when the keychain answers.
    const QString email = m_defaults.string(emailKey).value_or(QString());

    QCoro::Task<Keychain::Lookup> reading = m_keychain.read(site.toString(QUrl::FullyEncoded));
    const Keychain::Lookup lookup = co_await reading;
    if (const auto *found = std::get_if<Keychain::Found>(&lookup))
        co_return Found{JiraCredentials{site, email, found->token}};
    // blockedMessage() is static, so calling it after the wait touches no member.
    if (const auto *failed = std::get_if<Keychain::Failed>(&lookup))
        co_return Blocked{blockedMessage(*failed)};
    // The keychain answered without a token: the site and e-mail read above make no sign-in alone
    // and are dropped.
    co_return None{};
}

QCoro::Task<> CredentialsStore::save(JiraCredentials credentials)
{
    const QString siteText = credentials.site.toString(QUrl::FullyEncoded);
    // A copy, so nothing of this object is touched after the wait.
    UserDefaults defaults = m_defaults;
    co_await m_keychain.save(credentials.token, siteText);
    defaults.setString(siteKey, siteText);
    // The credentials were taken by value, so they live in the coroutine's frame and can still be
    // read after the wait.
    defaults.setString(emailKey, credentials.email);
}

QCoro::Task<> CredentialsStore::removeToken()
{
    const std::optional<QString> siteText = m_defaults.string(siteKey);
    // An empty address counts as a missing one, as in load().
    if (!siteText || siteText->isEmpty())
        co_return;
    // The account is spelt exactly as save() and load() spell it.
    const QUrl site(*siteText, QUrl::StrictMode);
    if (!site.isValid())
        co_return;
    co_await m_keychain.remove(site.toString(QUrl::FullyEncoded));
}

QString CredentialsStore::blockedMessage(const Keychain::Failed &refusal)
{
    // With an empty message and status 5, the reason reads "code 5".
    const QString reason =
        refusal.message.isEmpty() ? u"code "_qs + QString::number(refusal.status) : refusal.message;
    return u"Le trousseau de la session n'a pas donné accès au token enregistré ("_qs + reason +
           u"). Clique sur « Réessayer » puis déverrouille le trousseau, ou ressaisis ton token."_qs;
}
