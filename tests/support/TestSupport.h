// Helpers shared by the tests: scratch directories, recorded message boxes.
#pragma once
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

std::string ReadFileBytes(const std::string& path);
bool PathExistsForTest(const std::string& path);

// The sample game's data root written by the build.
inline std::string SampleDataRoot() { return ZOLT_SAMPLE_DATA_ROOT; }

} // namespace TestSupport
