// The sample game's sound list against the program's code: every sound the
// code plays by number, and the notices of the cross-game records (a name
// title and a monster picture collected), is listed under the registry's
// "SoundListFile" with a file that the archive holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/files/ConfigFile.h"
#include "engine/files/PackFileSystem.h"
#include "engine/files/TextTableReader.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/CodeScan.h"

TEST(SampleSounds, EverySoundTheGamePlaysIsInTheSampleSoundListWithItsFile)
{
    // A number played as it stands, assigned to a variable "sound", or given
    // a name that says it is a sound (kDropSound = 3031, kTitleNoticeSound).
    std::vector<CodeScan::Use> uses = CodeScan::FindNumbers(
        CodeScan::GameCodeFolders(),
        {std::regex(R"(Play\w*Sound\(\s*(\d+)\s*\))"), std::regex(R"(\bsound\s*=\s*(\d+)\s*;)"),
         std::regex(R"(\bk\w*Sound\w*\s*=\s*(\d+)\b)")});
    std::set<int32_t> found;
    for (const CodeScan::Use& use : uses) found.insert(use.id);
    // One of each form: the button click, the options' sound variable, the
    // HUD's item set on a hot key.
    for (int32_t known : {3000, 3006, 3056, 3076})
        EXPECT_EQ(found.count(known), 1u) << "sound " << known << " not found";
    uses.push_back({3092, "the notice of a name title collected"});
    uses.push_back({3093, "the notice of a monster picture collected"});

    TestSupport::OwnDataRoot cwd;
    CPackFileSystem files;
    RegisterArchiveList(files, "../GameData.dat", "../GameCFG.vycfg");
    CConfigFile registry;
    ASSERT_TRUE(registry.Load("../GameResource.vycfg", true));
    std::string listFile;
    ASSERT_TRUE(registry.GetStringTo("SoundListFile", listFile));
    CTextTableReader list(listFile);
    ASSERT_TRUE(list.IsOpen()) << listFile;
    std::map<int32_t, std::string> listed;
    std::string id, file;
    while (list.ReadRow())
        if (list.GetColumn(0, id) && list.GetColumn(1, file)) listed[std::atoi(id.c_str())] = file;

    for (const CodeScan::Use& use : uses) {
        const auto entry = listed.find(use.id);
        if (entry == listed.end()) {
            ADD_FAILURE() << "sound " << use.id << " (" << use.where << ") is not in " << listFile;
            continue;
        }
        std::string bytes;
        EXPECT_TRUE(files.ReadWholeFile(entry->second, bytes)) << entry->second;
        EXPECT_EQ(bytes.rfind("OggS", 0), 0u) << entry->second << " is no Ogg file";
    }
}
