/*
 * Opens the folder and tries a non-blocking exclusive flock on it, keeping the descriptor as both
 * the sign and the holder of the lock.
 */
#include "platform/FolderLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/Path.h"

namespace Sys {

CFolderLock::CFolderLock(const std::string& folder)
{
    const std::string path = ResolvePath(folder);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        m_error = "cannot open " + path + ": " + std::strerror(errno);
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Only this errno means that the lock is held elsewhere; others are plain failures.
        m_taken = errno == EWOULDBLOCK;
        m_error = m_taken ? path + " is held by another copy of the program"
                          : "cannot lock " + path + ": " + std::strerror(errno);
        ::close(fd);
        return;
    }
    m_fd = fd;
}

CFolderLock::~CFolderLock()
{
    // Closing the descriptor releases the lock.
    if (m_fd >= 0) ::close(m_fd);
}

} // namespace Sys
