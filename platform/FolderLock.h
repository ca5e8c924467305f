// Sys::CFolderLock: holds a folder for this process, so that a second copy
// of the program on the same data folder can tell and refuse to run (two
// copies would each write back their own settings and records over the
// other's). The lock is an exclusive lock on the folder itself, not on a
// file in it: a copy of the folder, or another folder whose files are links
// to its files (a data root of links, as the tests and the play make), is a
// folder of its own and takes a lock of its own. The system lets the lock go
// when the holder ends, however it ends, so a crashed copy leaves no stale
// lock behind, and nothing is written into the folder.
#pragma once
#include <string>

namespace Sys {

class CFolderLock {
public:
    // Tries once, without waiting; IsHeld tells how it went.
    explicit CFolderLock(const std::string& folder);
    ~CFolderLock();
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    // False when another holder has the folder, or the folder cannot be
    // opened or locked at all (then Error tells why).
    bool IsHeld() const { return m_fd >= 0; }
    bool IsTakenByAnother() const { return m_taken; }
    const std::string& Error() const { return m_error; }

private:
    int m_fd = -1;
    bool m_taken = false;
    std::string m_error;
};

} // namespace Sys
