#pragma once

#include <QString>

// What an archive left in its work folder once unpacked, checked before anything of it may run.
namespace UnpackedArchive {

// The application folder "Kestrelux.app" at the top of the work folder, once everything under the folder is
// a plain file, a folder or a link that stays inside it, the application's launcher "bin/kestrelux" is an
// executable file, and its Info.json names this application and the build the feed announced. Throws
// UpdateError: missingApp without such a folder, signature when the content or the identity is wrong.
QString bundle(const QString &workFolder, const QString &build);

} // namespace UnpackedArchive
