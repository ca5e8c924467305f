// Where a benchmark runs: the sample game's data root (ZOLT_SAMPLE_DATA_ROOT)
// for the benchmarks that only read it, and a data root of the benchmark's
// own, linked to the sample's, for those that run the program, which writes
// its settings, saves, records and log. The data root the run command plays
// from is never written.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "tests/support/LinkedDataRoot.h"

namespace BenchSupport {

// The working folder is `folder` for the object's life. Made first among a
// set-up's members, so that every later member already finds its files.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder) : m_previous(std::filesystem::current_path())
    {
        std::error_code error;
        std::filesystem::current_path(folder, error);
        ok = !error;
    }
    ~WorkingFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    bool ok = false;

private:
    std::filesystem::path m_previous;
};

// The sample data root's bin/, the program's working folder, read only.
inline std::filesystem::path SampleBin() { return std::filesystem::path(ZOLT_SAMPLE_DATA_ROOT) / "bin"; }

// A folder of the benchmark's own in the temporary folder, removed with the
// object; with `linkSample` a data root seen through links to the sample's
// (see tests/support/LinkedDataRoot.h), else an empty one with bin/ and Save/.
class OwnDataRoot {
public:
    explicit OwnDataRoot(bool linkSample)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zolt-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        m_folder = pattern;
        std::error_code error;
        if (linkSample) {
            TestSupport::LinkDataRoot(ZOLT_SAMPLE_DATA_ROOT, Root());
        } else {
            std::filesystem::create_directories(Root() / "bin", error);
            std::filesystem::create_directories(Root() / "Save", error);
        }
    }
    ~OwnDataRoot()
    {
        std::error_code ignored;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
    }
    OwnDataRoot(const OwnDataRoot&) = delete;
    OwnDataRoot& operator=(const OwnDataRoot&) = delete;

    bool IsMade() const { return !m_folder.empty() && std::filesystem::is_directory(Bin()); }
    std::filesystem::path Root() const { return m_folder / "root"; }
    std::filesystem::path Bin() const { return Root() / "bin"; }

private:
    std::filesystem::path m_folder;
};

} // namespace BenchSupport
