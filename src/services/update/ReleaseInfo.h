#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

class JsonReader;

// One release as the release feed describes it; the same record is kept as the notes to show after an
// update.
struct ReleaseInfo
{
    // As shown to users: dotted numbers such as 1.4.2.
    QString version;
    // Compared as an integer when it is one; names the release's download folder.
    QString build;
    // The zip archive: absolute, or relative to the feed's address.
    QString url;
    // The archive's SHA-256 digest in hexadecimal, either case.
    QString sha256;
    // The archive's size in bytes: its download stops as soon as it passes it.
    std::optional<qint64> size;
    // The lowest version of the platform below the program that runs the release.
    std::optional<QString> minimumSystemVersion;
    // Free text, carried, not interpreted.
    std::optional<QString> publishedAt;
    // Markdown.
    std::optional<QString> notes;

    // The four texts are required; the other members may be missing or null, and keys that are not members
    // are ignored. Throws UpdateError::unreadableFeed saying what is wrong.
    static ReleaseInfo decode(const QByteArray &json);
    static ReleaseInfo read(const JsonReader &reader);
    // The required members always, the others only when they hold a value (never null).
    QJsonObject toJson() const;

    bool operator==(const ReleaseInfo &) const = default;
};
