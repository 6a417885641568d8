// kestrelux-exchange NEW INSTALLED: swaps two folders of one file system in a single step, so that the
// installed application is never missing, not even for an instant: either the installer has not swapped yet,
// or the new version is in place and the old one lies under the staged name. The installer runs it once the
// application has ended; it must stay free of Qt, which the installed folder carries and which is being
// replaced. The staged folder's mark goes with the name it was made under: at once after the swap it passes
// into the copy swapped out, which a later start may then remove should the installer end before it does, and
// the installed copy bears none.
#include "platform/StagingMark.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrelux-exchange NEW INSTALLED\n");
        return 2;
    }
    if (::renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) != 0) {
        std::fprintf(stderr, "kestrelux-exchange: %s\n", std::strerror(errno));
        return 1;
    }
    // Nothing moves when the staged folder bore no mark.
    const std::string installedMark = std::string(argv[2]) + '/' + stagingMarkName;
    const std::string stagedMark = std::string(argv[1]) + '/' + stagingMarkName;
    ::rename(installedMark.c_str(), stagedMark.c_str());
    return 0;
}
