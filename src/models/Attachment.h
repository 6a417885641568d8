#pragma once

#include "models/JiraUser.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

// A file attached to an issue. id and filename are fixed once made.
struct Attachment
{
    QString id;
    QString filename;
    QString mimeType;
    // In bytes.
    qint64 size = 0;
    QDateTime created;
    std::optional<JiraUser> author;
    // Where the tracker serves the file's content.
    std::optional<QUrl> contentURL;
    std::optional<QUrl> thumbnailURL;

    bool operator==(const Attachment &) const = default;
};

size_t qHash(const Attachment &attachment, size_t seed = 0);
