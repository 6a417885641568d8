#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <sys/types.h>

class QFileInfo;

// What replacing an installed folder by a new one takes on this desktop. The installer swaps the two in one
// step (an exchange of names, which the kernel does atomically), then removes the old copy; these checks run
// while the application can still say what stands in the way.
namespace FolderSwap {

// A user, as the kernel's permission checks see one.
struct Identity
{
    uid_t user = 0;
    QList<gid_t> groups;

    // The user this process runs as.
    static Identity ofThisProcess();
};

// The first path that keeps this user from swapping the folder out of its parent and removing the old copy
// afterwards: the parent when it cannot be written, the folder when the parent is sticky and the folder is
// another user's, or a folder inside it whose entries cannot be removed. None when nothing does. Decided from
// owners and modes, so the answer is the same for any user, whatever user asks.
std::optional<QString> obstacle(const QString &folder, const Identity &identity);

// Whether the file system of the folder can exchange two of its entries in one step; tried on two empty
// folders made and removed for the purpose.
bool canExchangeIn(const QString &folder);

// Removes what an interrupted installation left beside the installed folder: the folders of the staging name
// that bear the mark of this program's installer for that very name, never a link nor anything unmarked.
// Does nothing while an installer holds the lock file.
void removeLeftovers(const QString &installed, const QString &lockFile);
// Marks a folder just made under the staging name as this program's own. Throws PlatformError when the mark
// cannot be written.
void markAsStaged(const QString &folder);
// Removes a file, a link (never what it leads to) or a folder with everything in it.
void removeEntry(const QFileInfo &entry);

// Whether a copy of the folder fits in the file system of the destination folder, counted as the copy takes
// it there: each file rounded up to whole blocks, a block for each folder and link, and an inode for each
// entry. Decided from the file system's free space for this user; a file system that counts no inodes is
// not asked for them.
bool hasRoomFor(const QString &folder, const QString &destination);

// The name prefix of the copies staged beside the installed folder.
QString stagingPrefix(const QString &installed);

} // namespace FolderSwap
