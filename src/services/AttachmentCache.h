#pragma once

#include "models/Attachment.h"

#include <QUrl>

#include <optional>

// Where downloaded attachments are kept: one folder per attachment under the user's caches folder, so two
// files of the same name never collide.
namespace AttachmentCache {

// "<caches>/Kestrelux/attachments/<id>/". The id comes from the tracker and must be exactly one plain path
// component: an id that is empty, "." or "..", or holds "/", NUL or another control character (or is too long
// for a file name) is refused rather than escaped, as is everything when the system reports no caches folder.
// Only computes the address; the download creates the folder.
std::optional<QUrl> folder(const Attachment &attachment);

} // namespace AttachmentCache
