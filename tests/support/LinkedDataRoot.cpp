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

fs::path LinkDataRoot(const fs::path& sample, const fs::path& root)
{
    fs::create_directories(root / "bin" / "log");
    for (const auto& entry : fs::directory_iterator(sample)) {
        const std::string name = entry.path().filename().string();
        if (name == "bin" || name == "GameCFG.vycfg" || name == "Save") continue;
        LinkTree(entry.path().string(), (root / name).string());
    }
    fs::copy_file(sample / "GameCFG.vycfg", root / "GameCFG.vycfg");
    for (const auto& entry : fs::directory_iterator(sample / "bin")) {
        const std::string name = entry.path().filename().string();
        if (name == "log" || name.rfind("screenshot_", 0) == 0 || name.find(".png") != std::string::npos) continue;
        LinkTree(entry.path().string(), (root / "bin" / name).string());
    }
    return root;
}

} // namespace TestSupport
