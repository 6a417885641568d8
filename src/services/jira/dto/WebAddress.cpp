/*
 * Parses an address strictly and refuses one without a scheme or a host.
 */
#include "services/jira/dto/WebAddress.h"

namespace WebAddress {

std::optional<QUrl> parse(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace WebAddress
