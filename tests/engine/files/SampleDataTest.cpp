// The generated sample game: its data root registers, and its data is found
// through "../" paths however they are written.
#include <gtest/gtest.h>

#include <string>

#include "engine/files/ConfigFile.h"
#include "engine/files/PackFileSystem.h"
#include "engine/files/TextTableReader.h"
#include "engine/text/TextTable.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(SampleData, ArchivesRegisterAndEntriesOpenWhateverTheSeparatorAndCase)
{
    TestSupport::OwnDataRoot cwd;
    TestSupport::RecordedMessageBoxes boxes;
    CPackFileSystem fs;
    ASSERT_EQ(RegisterArchiveList(fs, "../GameData.dat", "../GameCFG.vycfg"), 1);
    EXPECT_TRUE(boxes.Boxes().empty());

    for (const char* path : {"../GameResource.vycfg", "..\\gameresource.VYCFG"}) {
        CConfigFile registry;
        ASSERT_TRUE(registry.Load(path, true)) << path;
        ASSERT_NE(registry.GetString("MapListFile"), nullptr) << path;
    }
    CConfigFile registry;
    registry.Load("../GameResource.vycfg", true);
    const std::string mapList = *registry.GetString("MapListFile");
    std::string upper = mapList;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string backslashed = CPackFileSystem::ToBackslashes(upper);

    for (const std::string& path : {mapList, upper, backslashed}) {
        CTextTableReader table(path);
        ASSERT_TRUE(table.IsOpen()) << path;
        int rows = 0;
        while (table.ReadRow())
            if (table.GetColumnCount() > 0) ++rows;
        EXPECT_GT(rows, 0) << path;
        EXPECT_TRUE(fs.FileExists(path)) << path;
    }
}

TEST(SampleData, SettingsComeFromTheDiskAndHoldTheScreenSize)
{
    TestSupport::OwnDataRoot cwd;
    CPackFileSystem fs;
    RegisterArchiveList(fs, "../GameData.dat", "../GameCFG.vycfg");
    EXPECT_FALSE(fs.FileExists("../GameCFG.vycfg"));
    CConfigFile settings;
    ASSERT_TRUE(settings.Load("../GameCFG.vycfg", true));
    int32_t width = 0;
    EXPECT_TRUE(settings.GetInt("ApplicationWidth", width));
    EXPECT_EQ(width, 1024);
}

TEST(SampleData, TheExitConfirmationIsEnglishLikeTheButtonsUnderIt)
{
    TestSupport::OwnDataRoot cwd;
    CPackFileSystem fs;
    ASSERT_EQ(RegisterArchiveList(fs, "../GameData.dat", "../GameCFG.vycfg"), 1);
    CTextTable table;
    ASSERT_TRUE(table.LoadStrings("../Data/Gui/StringContent.txt"));
    const std::string text = table.GetString(70);   // the system menu's exit question
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("title"), std::string::npos) << text;
    // ASCII, its words parted by the ideographic space (a text of the table
    // holds no blank).
    for (size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) < 0x80) continue;
        ASSERT_LT(i + 1, text.size());
        EXPECT_EQ(text.substr(i, 2), "\xA1\xA1") << "at " << i;
        ++i;
    }
}

// The interface speaks one language: the tables that hold the game's texts
// are plain ASCII, but for the ideographic space that parts the words of a
// string-table text (whose one column can hold no blank). The map-connection
// table is left out: its comment header is the one the map editor writes.
TEST(SampleData, EveryTextOfTheTablesIsEnglish)
{
    TestSupport::OwnDataRoot cwd;
    CPackFileSystem fs;
    ASSERT_EQ(RegisterArchiveList(fs, "../GameData.dat", "../GameCFG.vycfg"), 1);
    const struct {
        const char* path;
        bool wordGaps;
    } kTables[] = {
        {"../Data/Gui/StringContent.txt", true},      {"../Data/Gui/StringDescribe.txt", false},
        {"../Data/Gui/UIPosition.txt", false},        {"../Data/Dialog/DialogList.txt", false},
        {"../Data/Dialog/DialogGroup.txt", false},    {"../Data/Dialog/DialogSelection.txt", false},
        {"../Data/Dialog/DialogPicList.txt", false},  {"../Data/Dialog/NPCDialogList.txt", false},
        {"../Data/Dialog/TipsData.txt", false},       {"../Data/Mission/MissionContent.txt", false},
        {"../Data/Mission/MissionData.txt", false},
    };
    for (const auto& table : kTables) {
        std::string text;
        ASSERT_TRUE(fs.ReadWholeFile(table.path, text)) << table.path;
        int32_t line = 1;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') ++line;
            if (static_cast<unsigned char>(text[i]) < 0x80) continue;
            const bool gap = table.wordGaps && text.compare(i, 2, "\xA1\xA1") == 0;
            EXPECT_TRUE(gap) << table.path << " line " << line << ": " << text.substr(i, 2);
            if (!gap) break;
            ++i;
        }
    }
}

} // namespace
