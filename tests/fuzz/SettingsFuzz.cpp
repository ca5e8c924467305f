// Feeds arbitrary bytes to the game's settings reader as the settings file
// of a data root of its own: the game configuration reads and checks them,
// the options are applied and written back. Every numeric setting a reader
// then sees lies in its range (a refused one is missing and says why), the
// keys kept stay within the settings' bound, and what is written back reads
// back as the same values, followed, when the reading stopped at a line too
// long to read, by that line and the rest as they stood. Read within small
// bounds, the bytes give every key the game reads, and only values a whole
// read gives.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/files/ConfigFile.h"
#include "engine/files/PackFileSystem.h"
#include "game/flow/config/GameConfig.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// The data root's bin/, the working folder while an input runs: libFuzzer
// reads and writes its corpus by paths relative to its own.
class InScratchRoot {
public:
    InScratchRoot()
    {
        // Removed when the process ends.
        struct Root {
            std::string path;
            ~Root()
            {
                std::error_code ignored;
                if (!path.empty()) std::filesystem::remove_all(path, ignored);
            }
        };
        static Root made;
        static const std::string bin = [] {
            // In memory where the system has it: the settings are written
            // and flushed at every run.
            char shm[] = "/dev/shm/zolt-fuzz-settings-XXXXXX";
            char tmp[] = "/tmp/zolt-fuzz-settings-XXXXXX";
            const char* root = mkdtemp(shm);
            if (!root) root = mkdtemp(tmp);
            FuzzCheck(root != nullptr);
            made.path = root;
            const std::string path = std::string(root) + "/bin";
            FuzzCheck(mkdir(path.c_str(), 0700) == 0 || errno == EEXIST);
            return path;
        }();
        FuzzCheck(getcwd(m_previous, sizeof m_previous) != nullptr);
        FuzzCheck(chdir(bin.c_str()) == 0);
    }
    ~InScratchRoot() { FuzzCheck(chdir(m_previous) == 0); }

private:
    char m_previous[4096];
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const InScratchRoot root;
    static CPackFileSystem files;
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream file("../GameCFG.vycfg", std::ios::binary | std::ios::trunc);
        file << text;
        FuzzCheck(static_cast<bool>(file));
    }
    // The same bytes read within small bounds: every key taken has the
    // value and type of its last line, as a read without bounds finds it,
    // and every key the game reads is found wherever it stands.
    {
        CConfigFile whole;
        CConfigFile::ReadBounds none;
        none.mostBytes = SIZE_MAX;
        none.mostKeys = SIZE_MAX;
        whole.SetReadBounds(none);
        FuzzCheck(whole.Load("../GameCFG.vycfg", false));
        CConfigFile bounded;
        CConfigFile::ReadBounds small;
        small.mostBytes = size / 2;
        small.mostKeys = 4;
        small.keptKeys = CGameConfig::GetSettingKeys();
        bounded.SetReadBounds(small);
        FuzzCheck(bounded.Load("../GameCFG.vycfg", false));
        const auto& all = whole.GetRawEntries();
        for (const auto& [key, entry] : bounded.GetRawEntries()) {
            const auto found = all.find(key);
            FuzzCheck(found != all.end() && found->second.value == entry.value &&
                      found->second.section == entry.section);
        }
        for (const std::string& key : small.keptKeys)
            FuzzCheck(all.count(key) == bounded.GetRawEntries().count(key));
        FuzzCheck(bounded.GetRawEntries().size() <= small.mostKeys + small.keptKeys.size());
    }
    CGameConfig config;
    const CConfigFile& settings = config.GetSettingFile();
    // The game's own keys and at most kMostSettingKeys in all besides them.
    const size_t mostKept = CGameConfig::kMostSettingKeys + CGameConfig::GetSettingKeys().size();
    FuzzCheck(settings.GetRawEntries().size() <= mostKept);
    for (const SettingRange& range : CGameConfig::GetSettingRanges()) {
        int32_t value = 0;
        if (settings.GetInt(range.key, value)) {
            FuzzCheck(value >= range.min && value <= range.max);
            FuzzCheck(config.GetRefusedSetting(range.key).empty());
        }
        if (!config.GetRefusedSetting(range.key).empty())
            FuzzCheck(range.refusedOutside && !settings.GetInt(range.key, value));
    }
    config.LoadOptions();
    FuzzCheck(config.GetDialogSpeed() >= 0 && config.GetVoiceStyle() >= -1 && config.GetVoiceStyle() <= 1);
    FuzzCheck(config.SaveOptions());
    // A read that stopped at a line too long to read: that line and the
    // rest follow the entries written, byte for byte.
    if (const int stopped = settings.StoppedAtLine(); stopped > 0) {
        size_t start = 0;
        for (int line = 1; line < stopped; ++line) start = text.find('\n', start) + 1;
        std::ifstream file("../GameCFG.vycfg", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const size_t rest = text.size() - start;
        FuzzCheck(bytes.size() >= rest && bytes.compare(bytes.size() - rest, rest, text, start, rest) == 0);
    }
    CConfigFile written;
    FuzzCheck(written.Load("../GameCFG.vycfg", true));
    FuzzCheck(written.GetRawEntries().size() <= mostKept);
    for (const auto& [key, entry] : config.GetSettingFile().GetRawEntries()) {
        int32_t before = 0, after = 0;
        if (entry.section != CConfigFile::SectionInt || !config.GetSettingFile().GetInt(key, before)) continue;
        // An entry no line can hold (a key of 800 characters) is left out.
        if (written.GetInt(key, after)) FuzzCheck(after == before);
    }
    return 0;
}
