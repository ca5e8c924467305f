// Helpers shared by the tests: scratch directories, recorded message boxes.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "tests/support/LinkedDataRoot.h"

namespace TestSupport {

// A fresh directory under the system's temporary folder, removed with the object.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    // Writes a file (creating parent folders), returns its full path.
    std::string Write(const std::string& relative, const std::string& bytes) const;

private:
    std::string m_path;
};

// Changes the working directory for the object's life.
class WorkingDir {
public:
    explicit WorkingDir(const std::string& path);
    ~WorkingDir();

private:
    std::string m_previous;
};

// Records every message box shown during its life and answers `answer`.
class RecordedMessageBoxes {
public:
    explicit RecordedMessageBoxes(Sys::MessageBoxResult answer = Sys::MessageBoxResult::Ok);
    ~RecordedMessageBoxes();

    const std::vector<Sys::MessageBoxRequest>& Boxes() const { return m_boxes; }

private:
    std::vector<Sys::MessageBoxRequest> m_boxes;
    Sys::MessageBoxSink m_previous;
};

// Files of this process may not grow past `bytes` while the object lives,
// as on a full disk: a write past the limit fails with EFBIG (the signal it
// raises is ignored meanwhile). The limit holds for every thread.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // Whether the limit could be set.
    bool IsSet() const { return m_set; }

private:
    bool m_set = false;
    unsigned long long m_previous = 0;
    void (*m_previousHandler)(int) = nullptr;
};

std::string ReadFileBytes(const std::string& path);
bool PathExistsForTest(const std::string& path);

// The sample game's data root written by the build. The run command plays
// from it and a player's saves live there: tests read it and never write it.
inline std::string SampleDataRoot() { return ZOLT_SAMPLE_DATA_ROOT; }

// The sample data root seen through hard links under dir/root, with
// settings (a copy), saves, records, logs and screenshots of its own (none
// of the sample's is taken over; the game makes its "Save" folder when it
// first writes there); its path. Whatever the program writes while it runs
// there stays in the test's root.
std::filesystem::path MakeLinkedDataRoot(const ScratchDir& dir);

// How a test runs the game on the sample: a linked data root of its own
// (above), with the working directory in its "bin" for the object's life.
class OwnDataRoot {
public:
    OwnDataRoot();
    OwnDataRoot(const OwnDataRoot&) = delete;
    OwnDataRoot& operator=(const OwnDataRoot&) = delete;

    const std::filesystem::path& Root() const { return m_root; }
    std::string Bin() const { return (m_root / "bin").string(); }
    // Puts bytes of the root's own at `relative` (a path inside the root),
    // in place of the sample's file linked there, which stays as it is.
    void Replace(const std::string& relative, const std::string& bytes) const;

private:
    ScratchDir m_dir;
    std::filesystem::path m_root;
    WorkingDir m_cwd;
};

} // namespace TestSupport
