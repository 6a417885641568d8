#include "services/SendOutcome.h"

#include "platform/Failure.h"
#include "platform/PlatformError.h"
#include "platform/SystemProxy.h"
#include "services/JiraError.h"

bool mayHaveReachedTheSite(const std::exception &error)
{
    if (const auto *tracker = dynamic_cast<const JiraError *>(&error)) {
        // The site said no, or the workflow offered no way: nothing was done. Any other answer was one the
        // client could not use, after the site may have acted.
        return tracker->kind() != JiraError::Kind::Http &&
               tracker->kind() != JiraError::Kind::TransitionUnavailable &&
               tracker->kind() != JiraError::Kind::InvalidSite;
    }
    if (dynamic_cast<const Cancelled *>(&error))
        return true;
    const auto *platform = dynamic_cast<const PlatformError *>(&error);
    if (!platform || platform->domain() != PlatformError::Domain::Network)
        return false;
    switch (QNetworkReply::NetworkError(platform->code())) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return false;
    case QNetworkReply::ProxyTimeoutError:
        // A proxy configuration never read in time sent nothing; a proxy that fell silent may have passed
        // the request on.
        return platform->message() != SystemProxy::unreadableConfigurationText();
    default:
        return true;
    }
}
