/*
 * Gives a test its own files, folder, limits and message box answers, mostly through objects that
 * change something when made and undo it when destroyed. The working directory, the file size
 * limit and the message box sink belong to the whole process, and each object restores the value
 * it found, so overlapping ones must end in reverse order. OwnDataRoot combines two of them: it
 * links a data root inside its scratch directory and then enters that root's bin.
 */
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

namespace fs = std::filesystem;

namespace TestSupport {

ScratchDir::ScratchDir()
{
    std::string pattern = (fs::temp_directory_path() / "zolt-test-XXXXXX").string();
    // mkdtemp replaces the six X in the string's own buffer, which is why the pattern is a
    // writable local.
    char* made = mkdtemp(pattern.data());
    m_path = made ? made : pattern;
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    // The error_code form keeps the destructor from throwing.
    fs::remove_all(m_path, ec);
}

std::string ScratchDir::Write(const std::string& relative, const std::string& bytes) const
{
    fs::path full = fs::path(m_path) / relative;
    fs::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full.string();
}

FileSizeLimit::FileSizeLimit(unsigned long long bytes)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
    m_previous = limit.rlim_cur;
    // Only the soft limit is lowered; the hard one stays, so the destructor may raise it again
    // without privileges.
    limit.rlim_cur = bytes;
    // Ignored before the limit takes effect: the signal's default action would end the process at
    // the first write past it.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!m_set) std::signal(SIGXFSZ, m_previousHandler);
}

FileSizeLimit::~FileSizeLimit()
{
    if (!m_set) return;
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_previous;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_previousHandler);
}

WorkingDir::WorkingDir(const std::string& path)
{
    m_previous = fs::current_path().string();
    fs::current_path(path);
}

WorkingDir::~WorkingDir()
{
    std::error_code ec;
    fs::current_path(m_previous, ec);
}

RecordedMessageBoxes::RecordedMessageBoxes(Sys::MessageBoxResult answer)
{
    // The sink holds this object's address, so the object must stay where it was made.
    m_previous = Sys::SetMessageBoxSink([this, answer](const Sys::MessageBoxRequest& request) {
        m_boxes.push_back(request);
        return answer;
    });
}

RecordedMessageBoxes::~RecordedMessageBoxes()
{
    Sys::SetMessageBoxSink(m_previous);
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool PathExistsForTest(const std::string& path)
{
    return fs::exists(path);
}

fs::path MakeLinkedDataRoot(const ScratchDir& dir) { return LinkDataRoot(SampleDataRoot(), fs::path(dir.Path()) / "root"); }

// Members are destroyed in reverse, so the working directory leaves bin before the scratch
// directory is removed.
OwnDataRoot::OwnDataRoot() : m_root(MakeLinkedDataRoot(m_dir)), m_cwd(Bin()) {}

void OwnDataRoot::Replace(const std::string& relative, const std::string& bytes) const
{
    const fs::path full = m_root / relative;
    // The link goes first: writing through it would write the sample's file.
    fs::remove(full);
    fs::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace TestSupport
