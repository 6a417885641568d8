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
    // In bytes; 0 when not known.
    qint64 size = 0;
    QDateTime created;
    std::optional<JiraUser> author;
    // Where the tracker serves the file's content.
    std::optional<QUrl> contentURL;
    std::optional<QUrl> thumbnailURL;

    // The largest size taken as one: what a JSON number holds exactly, far beyond any file. A size the site
    // gives outside 0…largestSize is not known.
    static constexpr qint64 largestSize = 1LL << 53;

    // The size when it is one a file can have, else 0: what arithmetic on the size may start from.
    qint64 knownSize() const { return size >= 0 && size <= largestSize ? size : 0; }

    bool operator==(const Attachment &) const = default;
};

size_t qHash(const Attachment &attachment, size_t seed = 0);
