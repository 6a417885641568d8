#pragma once

#include "services/jira/dto/JsonReader.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The body of a refused request.
struct JiraErrorDTO
{
    std::optional<QStringList> errorMessages;
    // Field name to message.
    std::optional<QMap<QString, QString>> errors;
    std::optional<QString> message;

    static JiraErrorDTO read(const JsonReader &reader);
    // One line per message: the general messages, the field messages by field name, then "message".
    QString text() const;

    bool operator==(const JiraErrorDTO &) const = default;
};
