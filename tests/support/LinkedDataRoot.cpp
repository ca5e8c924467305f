#include "tests/support/LinkedDataRoot.h"

namespace fs = std::filesystem;

namespace TestSupport {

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
// over from the sample, so a run's writes land in files of its own. Names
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

fs::path LinkDataRoot(const fs::path& sample, const fs::path& root)
{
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

} // namespace TestSupport
