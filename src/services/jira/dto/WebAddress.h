#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Addresses the tracker gives for pictures and files.
namespace WebAddress {

// The text as an absolute address with a scheme and a host; nothing for anything else (an empty text, a
// relative path, characters an address cannot hold).
std::optional<QUrl> parse(const QString &text);

} // namespace WebAddress
