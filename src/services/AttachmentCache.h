#pragma once

#include "models/Attachment.h"

#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>
#include <system_error>

// Where downloaded attachments are kept: one folder per site and attachment under the user's caches folder,
// so two files of the same name never collide, and a copy downloaded from one site is never handed back for
// another site's attachment of the same id (ids are small numbers counted per site).
namespace AttachmentCache {

// "<caches>/Kestrelux/attachments/<site>/<id>/", where <site> reads "<scheme>_<host>_<port>" (such as
// "https_example.atlassian.net_443"). The id comes from the tracker and must be exactly one plain path
// component: an id that is empty, "." or "..", holds "/", NUL, another control character or half of a
// surrogate pair, or is too long for a file name once encoded for the file system, is refused rather than
// escaped, as is a site without a host and everything when the system reports no caches folder. Distinct
// ids accepted get distinct folders. Only computes the address; the download creates the folder.
std::optional<QUrl> folder(const QUrl &site, const Attachment &attachment);

// Makes the attachment's folder (the address folder() gives) when it is missing, every folder of the cache
// from "Kestrelux" down readable by its owner only (0700), the ones an earlier version made too: the names of
// sites, ids and files are nobody else's business. The error of the first step that failed.
std::error_code makeFolder(const QUrl &folder);

// The address of the local copy: the attachment's folder and fileName() of its name, never anything outside
// that folder.
std::optional<QUrl> file(const QUrl &site, const Attachment &attachment);

// The attachment's name as one plain file name: the controls that reorder text are removed, "/" and ":"
// become "-", control characters "-", half a
// surrogate pair U+FFFD (what the file system would be given anyway); "fichier" for a name that is empty or
// means the folder itself or its parent; and, when longer than a file name may be in the bytes the file
// system receives, shortened by whole characters from the end of the stem, keeping a short extension.
QString fileName(QStringView filename);

} // namespace AttachmentCache
