#pragma once

#include <atomic>
#include <cerrno>

namespace jvztest {

// How often a put's data connection could not be given a number of its own (refuseDataSocketDuplicate).
inline std::atomic<int> g_refusedDataSocketDuplicates{0};

// The FTP client's duplicate of a put's data connection (FtpTimeouts::duplicateDataSocket) failing as in a process
// out of descriptors.
inline int refuseDataSocketDuplicate(int)
{
    ++g_refusedDataSocketDuplicates;
    errno = EMFILE;
    return -1;
}

} // namespace jvztest
