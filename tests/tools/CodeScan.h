// Finds the numbers the program's own code passes in a given form (a
// literal argument, an assignment), for the tests that hold the sample
// game's data against what the code asks for.
#pragma once
#include <cstdint>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace CodeScan {

struct Use {
    int32_t id;
    std::string where;   // file:line below the source root
};

// Every match of each pattern's first group, as a number, over the .cpp and
// .h files of the folders (below the source root).
inline std::vector<Use> FindNumbers(const std::vector<std::string>& folders, const std::vector<std::regex>& patterns)
{
    namespace fs = std::filesystem;
    const fs::path sourceRoot = ZOLT_SOURCE_ROOT;
    std::vector<Use> uses;
    for (const std::string& folder : folders) {
        const fs::path root = sourceRoot / folder;
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::istringstream lines(TestSupport::ReadFileBytes(entry.path().string()));
            std::string line;
            for (int number = 1; std::getline(lines, line); ++number)
                for (const std::regex& pattern : patterns)
                    for (auto it = std::sregex_iterator(line.begin(), line.end(), pattern);
                         it != std::sregex_iterator(); ++it)
                        uses.push_back({std::stoi((*it)[1]), fs::relative(entry.path(), sourceRoot).string() + ":" +
                                                                 std::to_string(number)});
        }
    }
    return uses;
}

// The folders of the program's own code above the platform layer.
inline const std::vector<std::string>& GameCodeFolders()
{
    static const std::vector<std::string> folders = {"engine", "gui", "effects", "game", "script", "Source"};
    return folders;
}

} // namespace CodeScan
