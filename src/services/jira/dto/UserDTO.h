#pragma once

#include "models/JiraUser.h"
#include "services/jira/dto/JsonReader.h"

#include <QMap>
#include <QString>

#include <optional>

// A person or account as the tracker sends it.
struct UserDTO
{
    QString accountId;
    std::optional<QString> accountType;
    std::optional<QString> displayName;
    std::optional<QString> emailAddress;
    // Picture size ("48x48") to address.
    std::optional<QMap<QString, QString>> avatarUrls;
    std::optional<bool> active;

    static UserDTO read(const JsonReader &reader);
    JiraUser model() const;

    bool operator==(const UserDTO &) const = default;
};
