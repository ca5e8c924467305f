// How often a file was opened for reading, whatever opened it, as the kernel
// reports it (inotify) from the watch's start: the file's folder is watched
// and the closes of the file opened without writing are counted. For the
// tests and the benchmarks; Linux only.
#pragma once
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace TestSupport {

class FileReads {
public:
    explicit FileReads(const std::filesystem::path& file)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_name(file.filename().string())
    {
        // The opens too: the kernel merges an event into the one before it
        // when they are alike and unread, so two reads in a row would count
        // as one without an open between their closes.
        if (m_fd >= 0 && inotify_add_watch(m_fd, file.parent_path().c_str(), IN_OPEN | IN_CLOSE_NOWRITE) < 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~FileReads()
    {
        if (m_fd >= 0) close(m_fd);
    }
    FileReads(const FileReads&) = delete;
    FileReads& operator=(const FileReads&) = delete;

    bool IsWatching() const { return m_fd >= 0; }

    // The reads ended since the watch began or the last call.
    int Take()
    {
        int reads = 0;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t got = m_fd >= 0 ? read(m_fd, buffer, sizeof buffer) : -1;
            if (got <= 0) return reads;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_CLOSE_NOWRITE) && event->len > 0 && m_name == event->name) ++reads;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
    std::string m_name;
};

} // namespace TestSupport
