#include "FuzzInput.h"
#include "services/AttachmentCache.h"

#include <QFile>

// A tracker's file name as the cache names the local copy: always one plain component that fits the file
// system, measured in the bytes the file system receives. (Reading those bytes back may drop a leading
// U+FEFF, which Qt takes for a byte-order mark.)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString filename = FuzzInput::text(data, size);
    const QString name = AttachmentCache::fileName(filename);
    const QByteArray onDisk = QFile::encodeName(name);
    FuzzInput::require(!name.isEmpty() && name != u"." && name != u"..", "a name of its own");
    FuzzInput::require(onDisk.size() <= 255, "fits a file name on disk");
    FuzzInput::require(!onDisk.contains('/') && !onDisk.contains('\0'), "one path component");
    FuzzInput::require(name.isValidUtf16(), "no half of a surrogate pair");
    FuzzInput::require(AttachmentCache::fileName(name) == name, "naming a name again changes nothing");
    return 0;
}
