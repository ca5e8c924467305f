// The generated sample game: its data root registers, and its data is found
// through "../" paths however they are written.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/files/ConfigFile.h"
#include "engine/files/PackFileSystem.h"
#include "engine/files/TextTableReader.h"
#include "engine/graphics/ImageSetFile.h"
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
// string-table text (whose one column can hold no blank).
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
        {"../Data/Mission/MissionData.txt", false},     {"../Data/Table/ItemData.txt", true},
        {"../Data/Table/SkillData.txt", true},          {"../Data/Table/SoulData.txt", true},
        {"../Data/Table/EquipSkillData.txt", true},     {"../Data/Table/DefaultModData.txt", true},
        {"../Data/Table/Prescription.txt", true},
        {"../Data/MapConnect.txt", false},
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

// The names a player reads (in the bag, on the information board, on the
// missions' page) are words: the game-data tables part them with the
// ideographic space, never with "_" as an identifier would.
TEST(SampleData, TheNamesOfItemsSkillsSoulsAndSetsAreWordsNotIdentifiers)
{
    TestSupport::OwnDataRoot cwd;
    CPackFileSystem fs;
    ASSERT_EQ(RegisterArchiveList(fs, "../GameData.dat", "../GameCFG.vycfg"), 1);
    const struct {
        const char* path;
        std::vector<int> columns;   // the columns a player reads
    } kTables[] = {
        {"../Data/Table/ItemData.txt", {1}},       {"../Data/Table/SkillData.txt", {2}},
        {"../Data/Table/SoulData.txt", {1, 9}},    {"../Data/Table/EquipSkillData.txt", {2}},
        {"../Data/Table/DefaultModData.txt", {3}}, {"../Data/Table/Prescription.txt", {2}},
    };
    for (const auto& table : kTables) {
        CTextTableReader rows(table.path);
        ASSERT_TRUE(rows.IsOpen()) << table.path;
        int named = 0;
        while (rows.ReadRow())
            for (const int column : table.columns) {
                std::string name;
                if (!rows.GetColumn(column, name)) continue;
                ++named;
                EXPECT_EQ(name.find('_'), std::string::npos)
                    << table.path << " row " << rows.GetRowNumber() << ": " << name;
            }
        EXPECT_GT(named, 0) << table.path;
    }
}

// The display filters linearly, so a picture drawn stretched samples half a
// texel beyond its edge: every picture of the sample's image sets stands in
// a ring of its own edge pixels (the dialog box's pieces, stretched a
// hundredfold, showed dark bands where clear neighbours bled in).
TEST(SampleData, EveryPictureOfTheImageSetsIsRingedByItsOwnEdge)
{
    TestSupport::OwnDataRoot cwd;
    CPackFileSystem fs;
    ASSERT_EQ(RegisterArchiveList(fs, "../GameData.dat", "../GameCFG.vycfg"), 1);
    for (const char* set : {"../Image/GamePublicGUI.imageData", "../Image/InGameGUI.imageData",
                            "../Image/InGameHud.imageData", "../Image/PublicGUI.imageData",
                            "../Image/Title.imageData", "../Image/Numbers.imageData"}) {
        CImageSetFile file;
        ASSERT_TRUE(file.Load(set)) << set;
        const int32_t w = file.GetWidth();
        const auto pixel = [&](int32_t x, int32_t y) {
            const size_t at = static_cast<size_t>(y) * w + x;
            return std::make_tuple(file.GetColour()[at * 3], file.GetColour()[at * 3 + 1],
                                   file.GetColour()[at * 3 + 2], file.GetAlpha()[at]);
        };
        int faults = 0;
        for (const VyLib::IntRect& r : file.GetRects()) {
            if (r.Width() <= 0 || r.Height() <= 0) continue;
            ASSERT_GE(r.left, 1) << set;
            ASSERT_GE(r.top, 1) << set;
            ASSERT_LT(r.right, w) << set;
            ASSERT_LT(r.bottom, file.GetHeight()) << set;
            for (int32_t y = r.top; y < r.bottom; ++y) {
                faults += pixel(r.left - 1, y) != pixel(r.left, y);
                faults += pixel(r.right, y) != pixel(r.right - 1, y);
            }
            for (int32_t x = r.left; x < r.right; ++x) {
                faults += pixel(x, r.top - 1) != pixel(x, r.top);
                faults += pixel(x, r.bottom) != pixel(x, r.bottom - 1);
            }
        }
        EXPECT_EQ(faults, 0) << set;
    }
}

} // namespace
