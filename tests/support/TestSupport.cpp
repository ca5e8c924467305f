#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace TestSupport {

ScratchDir::ScratchDir()
{
    std::string pattern = (fs::temp_directory_path() / "zolt-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    m_path = made ? made : pattern;
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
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
    m_previous = Sys::SetMessageBoxSink([this, answer](const Sys::MessageBoxRequest& request) {
        m_boxes.push_back(request);
        return answer;
    });
}

RecordedMessageBoxes::~RecordedMessageBoxes()
{
    Sys::SetMessageBoxSink(m_previous);
}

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

void LinkTree(const std::string& from, const std::string& to)
{
    if (!fs::is_directory(from)) {
        fs::create_directories(fs::path(to).parent_path());
        std::error_code linkError;
        fs::create_hard_link(from, to, linkError);
        if (linkError) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        return;
    }
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from))
        LinkTree(entry.path().string(), (fs::path(to) / entry.path().filename()).string());
}

namespace {

// What the program writes into its data root while it runs: never taken
// over from the sample, so a test's writes land in files of its own. Names
// of the root's top level, then of its "bin".
bool IsWrittenAtTop(const std::string& name) { return name == "bin" || name == "GameCFG.vycfg" || name == "Save"; }

bool IsWrittenInBin(const std::string& name)
{
    const auto endsWith = [&name](const char* end) {
        const std::string e(end);
        return name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
    };
    return name == "log" || name == "Ogre.log" || name == "AssertLog.txt" || name == "temp.jpg" ||
           name.rfind("screenshot_", 0) == 0 || endsWith(".png");
}

} // namespace

fs::path MakeLinkedDataRoot(const ScratchDir& dir)
{
    const fs::path sample = SampleDataRoot();
    const fs::path root = fs::path(dir.Path()) / "root";
    fs::create_directories(root / "bin" / "log");
    for (const auto& entry : fs::directory_iterator(sample)) {
        const std::string name = entry.path().filename().string();
        if (!IsWrittenAtTop(name)) LinkTree(entry.path().string(), (root / name).string());
    }
    fs::copy_file(sample / "GameCFG.vycfg", root / "GameCFG.vycfg");
    for (const auto& entry : fs::directory_iterator(sample / "bin")) {
        const std::string name = entry.path().filename().string();
        if (!IsWrittenInBin(name)) LinkTree(entry.path().string(), (root / "bin" / name).string());
    }
    return root;
}

OwnDataRoot::OwnDataRoot() : m_root(MakeLinkedDataRoot(m_dir)), m_cwd(Bin()) {}

} // namespace TestSupport
