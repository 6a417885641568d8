/*
 * Copies issue keys, branch names and links to the clipboard, opens issues in the browser and
 * steps through the appearances. The single-issue actions take an optional key and resolve it
 * through firstActionTarget, which falls back to the first of actionTargets. Text to copy ends in
 * copy, which fills the clipboard and then shows a toast. When no target, issue or address is
 * found, they return without a toast.
 */
#include "store/AppStore.h"

#include "models/Text.h"
#include "services/IssueService.h"

#include <algorithm>

void AppStore::copy(const QString &text, const QString &label)
{
    m_environment.copyText(text);
    toast(label + QStringLiteral(" copié"), QStringLiteral("doc.on.doc.fill"), false);
}

void AppStore::copyKeys(std::optional<QStringList> keys)
{
    // An empty list given on purpose copies nothing, exactly like having no target.
    QStringList sorted = keys ? *keys : actionTargets();
    if (sorted.isEmpty())
        return;
    // Plain code-point order: "WEB-10" before "WEB-9".
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString &a, const QString &b) { return Text::scalars(a) < Text::scalars(b); });
    const QString label =
        sorted.size() == 1 ? QStringLiteral("Clé ") + sorted.first() : QStringLiteral("Clés");
    copy(sorted.join(QStringLiteral(", ")), label);
}

void AppStore::copyBranch(std::optional<QString> key)
{
    const std::optional<QString> target = firstActionTarget(key);
    if (!target)
        return;
    // The branch name is built from the issue itself, so a key that issue() cannot find copies
    // nothing; copyLink needs only the key and a service.
    const std::optional<Issue> found = issue(*target);
    if (!found)
        return;
    copy(found->branchName(), QStringLiteral("Nom de branche"));
}

void AppStore::copyLink(std::optional<QString> key)
{
    if (const std::optional<QUrl> address = browseURL(key))
        copy(address->toString(QUrl::FullyEncoded), QStringLiteral("Lien"));
}

void AppStore::openInBrowser(std::optional<QString> key)
{
    const std::optional<QUrl> address = browseURL(key);
    // Only web pages go to the browser: an address of any other kind could start a local program.
    if (!address || (address->scheme() != u"https" && address->scheme() != u"http"))
        return;
    m_environment.openUrl(*address);
}

void AppStore::cycleAppearance()
{
    const QList<AppearanceMode> &modes = allAppearanceModes();
    // The modulo wraps the last mode round to the first: with three modes, index 2 gives (2 + 1) %
    // 3 = 0. A mode missing from the list has index -1 and also leads to 0.
    const AppearanceMode next = modes[(modes.indexOf(m_appearance) + 1) % modes.size()];
    setAppearance(next);
    QString symbol;
    switch (next) {
    case AppearanceMode::system:
        symbol = QStringLiteral("circle.lefthalf.filled");
        break;
    case AppearanceMode::light:
        symbol = QStringLiteral("sun.max.fill");
        break;
    case AppearanceMode::dark:
        symbol = QStringLiteral("moon.fill");
        break;
    }
    toast(QStringLiteral("Apparence : ") + label(next), symbol, false);
}

std::optional<QString> AppStore::firstActionTarget(const std::optional<QString> &key) const
{
    // A given key is returned as it is, without checking that it is among the targets or loaded.
    if (key)
        return key;
    const QStringList targets = actionTargets();
    if (targets.isEmpty())
        return std::nullopt;
    return targets.first();
}

std::optional<QUrl> AppStore::browseURL(const std::optional<QString> &key) const
{
    const std::optional<QString> target = firstActionTarget(key);
    if (!target || !m_service)
        return std::nullopt;
    return m_service->browseURL(*target);
}
