#pragma once

#include "models/Attachment.h"
#include "services/jira/dto/UserDTO.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One attachment as the tracker sends it.
struct AttachmentDTO
{
    // Sent as text or as a number, always kept as text.
    QString id;
    // "fichier" when the tracker gives none.
    QString filename;
    std::optional<UserDTO> author;
    std::optional<QString> created;
    std::optional<qint64> size;
    std::optional<QString> mimeType;
    std::optional<QString> content;
    std::optional<QString> thumbnail;

    static AttachmentDTO read(const JsonReader &reader);
    // now stands for a creation date that is missing or unreadable.
    Attachment model(const QDateTime &now) const;

    bool operator==(const AttachmentDTO &) const = default;
};
