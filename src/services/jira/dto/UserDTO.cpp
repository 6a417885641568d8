/*
 * Reads an account, of which only the account id is required, and converts it to a JiraUser; the
 * account type and the active mark are not passed on.
 */
#include "services/jira/dto/UserDTO.h"

#include "services/jira/dto/WebAddress.h"

UserDTO UserDTO::read(const JsonReader &reader)
{
    return UserDTO{reader.string("accountId"),
                   reader.optionalString("accountType"),
                   reader.optionalShortText("displayName"),
                   reader.optionalShortText("emailAddress"),
                   reader.optionalTextMap("avatarUrls"),
                   reader.optionalBool("active")};
}

JiraUser UserDTO::model() const
{
    JiraUser user;
    user.id = accountId;
    // Only a missing or null name is replaced; an empty one is kept.
    user.name = displayName.value_or(u"Utilisateur inconnu"_qs);
    user.email = emailAddress;
    if (avatarUrls) {
        // The larger picture when there is one; an unreadable address is not replaced by the other size.
        const auto large = avatarUrls->constFind(u"48x48"_qs);
        const auto chosen = large != avatarUrls->cend() ? large : avatarUrls->constFind(u"32x32"_qs);
        // A map with neither size, say only "16x16", leaves `chosen` at cend(), which must not be
        // dereferenced; the user then gets no picture address.
        if (chosen != avatarUrls->cend())
            user.avatarURL = WebAddress::parse(*chosen);
    }
    return user;
}
