// The game configuration: archives, settings and the resource registry of a
// data root, and the one-instance slot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/ConfigFile.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/records/CollectionData.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/records/SaveManager.h"
#include "script/DialogBoard.h"
#include "gui/VyWindow.h"
#include "gui/VyWindowManager.h"
#include "platform/ZipArchive.h"
#include "tests/support/RecordingDisplay.h"
#include "tools/datagen/PictureFileWriter.h"
#include "tests/support/TestSupport.h"

namespace {

// Checks how a game configuration builds itself from the folder above the working directory and
// what it answers when parts of that folder are absent or broken. The tests lay out a data root,
// step into its bin folder, make the file system and then the configuration, whose constructor
// finds the archives, settings and registry. CreateGlobalObjects is a second step that reads the
// tables the registry names and makes the dialog board, the records and the save manager. The
// order matters: files and working directory must stand before the configuration, and a display
// must be set before the global objects are made.
TEST(GameConfig, ReadsTheRegistryFromTheArchiveOfTheSampleGame)
{
    TestSupport::OwnDataRoot cwd;
    CPackFileSystem files;
    EXPECT_EQ(GetGameConfig(), nullptr);
    {
        CGameConfig config;
        EXPECT_EQ(GetGameConfig(), &config);
        EXPECT_EQ(files.GetArchiveCount(), 1u);
        std::string roleFile;
        EXPECT_TRUE(config.GetResourceFile().GetStringTo("RoleDataFile", roleFile));
        EXPECT_EQ(roleFile, "../Data/Table/RoleData.txt");
        EXPECT_FALSE(config.GetSettingFile().GetRawEntries().empty());
    }
    EXPECT_EQ(GetGameConfig(), nullptr);
}

// With neither archive list, settings nor registry in the root, construction still succeeds:
// lookups give null and the entry lists are empty, so a caller has to test what GetString returns
// before using it.
TEST(GameConfig, MissingFilesLeaveEmptySettingsAndRegistry)
{
    TestSupport::ScratchDir root;
    // Writing an empty file is what makes the bin folder exist. The working directory must be a
    // folder directly below the root, because the game's paths start with "../".
    root.Write("bin/.keep", "");
    TestSupport::WorkingDir cwd(root / "bin");
    CPackFileSystem files;
    CGameConfig config;
    EXPECT_EQ(files.GetArchiveCount(), 0u);
    EXPECT_EQ(config.GetResourceFile().GetString("RoleDataFile"), nullptr);
    EXPECT_TRUE(config.GetResourceFile().GetRawEntries().empty());
}

TEST(GameConfig, GlobalObjectsOfMissingOrUnnamedFilesStayEmpty)
{
    TestSupport::ScratchDir root;
    // Two keys name files that do not exist, and the other tables have no key at all. Both kinds
    // of absence must leave the objects empty without stopping CreateGlobalObjects.
    root.Write("GameResource.vycfg", "[STR]PublicGUIFile = ../Image/Missing.imageData\n"
                                     "[STR]StringContentFile = ../Data/Gui/Missing.txt\n");
    root.Write("bin/.keep", "");
    TestSupport::WorkingDir cwd(root / "bin");
    CPackFileSystem files;
    TestSupport::RecordingDisplay display;
    CGraphicsManager graphics;
    graphics.SetDisplay(&display);
    CVyWindowManager windows(nullptr);
    CGameConfig config;
    // The display and the window manager are already in place here, since this call makes the
    // tooltip frame that the end of the test shows.
    config.CreateGlobalObjects();
    EXPECT_TRUE(graphics.GetImageNames("Default").empty());
    EXPECT_EQ(graphics.GetString(1), "");
    // The tooltip frame is made even without its pictures: a tooltip shows
    // its text and draws no frame piece.
    CVyWindow owner;
    owner.SetRect(100, 100, 200, 120);
    windows.ShowTooltip("Hint", &owner);
    EXPECT_EQ(windows.GetTooltipOwner(), &owner);
    windows.Render();
    EXPECT_TRUE(display.draws.empty()) << "no fonts, no pictures: nothing to draw";
}

// MissingKeyMessage explains a missing key by what went wrong while loading. Each row breaks one
// link of the chain from archive list to archive to password, and the message must name that link;
// the first row breaks nothing and must add nothing.
TEST(GameConfig, AMissingKeyIsReportedWithTheFirstProblemOfTheLoad)
{
    const std::string registry = "[STR]RoleDataFile = ../Data/Role.txt\n";
    const std::string rightPassword = "Right16charsPass";
    struct Case {
        const char* name;
        const char* archiveList;   // null: no GameData.dat
        bool goodArchive;
        const char* password;
        std::vector<const char*> mentions;   // empty: no problem to name
    };
    const Case cases[] = {
        {"all well", "..\\Data.pak\n", true, "Right16charsPass", {}},
        {"no archive list", nullptr, true, "Right16charsPass", {"../GameData.dat", "No such file"}},
        {"archive that does not open", "..\\Data.pak\n", false, "Right16charsPass",
         {"Data.pak does not open", "Not a zip archive"}},
        {"wrong password", "..\\Data.pak\n", true, "Wrong16charsPass", {"GameResource.vycfg in ", "password"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::ScratchDir root;
        root.Write("bin/.keep", "");
        if (c.archiveList) root.Write("GameData.dat", c.archiveList);
        // The settings file holds the password of the case while the archive is encrypted with the
        // right one. In the last row the archive is therefore listed and opens, yet its registry
        // entry cannot be read.
        root.Write("GameCFG.vycfg", std::string("[STR]ArchivePassword = ") + c.password + "\n");
        if (c.goodArchive) {
            CZipWriter archive;
            archive.AddEntry("GameResource.vycfg", registry, true, rightPassword);
            archive.Save(root / "Data.pak");
        } else {
            root.Write("Data.pak", "not an archive");
        }
        TestSupport::WorkingDir cwd(root / "bin");
        TestSupport::RecordedMessageBoxes boxes;
        CPackFileSystem files;
        CGameConfig config;
        const std::string message = config.MissingKeyMessage("FontFile");
        // Calling rfind with position 0 tests for a prefix: the result is 0 when the message
        // starts with this text and npos otherwise.
        EXPECT_EQ(message.rfind("The resource key FontFile is missing", 0), 0u) << message;
        // Without a load problem the message is the bare sentence. RoleDataFile being found shows
        // that the registry was read and that FontFile is really absent from it.
        if (c.mentions.empty()) {
            EXPECT_EQ(message, "The resource key FontFile is missing");
            EXPECT_TRUE(config.GetLoadProblems().empty());
            EXPECT_NE(config.GetResourceFile().GetString("RoleDataFile"), nullptr);
        }
        for (const char* part : c.mentions) EXPECT_NE(message.find(part), std::string::npos) << message;
    }
}

// A registry past its bounds keeps no key beyond them: a key a reader
// then misses is told with the bound that dropped it, and the load's
// problems name it. A password past every bound of the settings is still
// found by the archive list's read.
TEST(GameConfig, AKeyTheRegistryDroppedForItsBoundsIsToldWithTheBound)
{
    // The loop makes exactly 16384 distinct keys, Key100000 to Key116383. They fill the bound
    // without passing it, so the FontFile line added after them is key 16385 and the first to be
    // dropped.
    std::string manyKeys;
    for (int i = 0; i < 16384; ++i) manyKeys += "[STR]Key" + std::to_string(100000 + i) + " = x\n";
    // The filler is comment lines of 40 bytes, so the size bound is passed without a single key.
    // The loop stops after 104858 lines, at 4194320 bytes, 16 past the 4194304 allowed, and
    // FontFile then lies wholly beyond the bound.
    std::string longNotes;
    while (longNotes.size() <= (size_t(4) << 20)) longNotes += "// the maker's notes on the files below\n";
    struct Case {
        const char* name;
        std::string registry;
        const char* told;
    };
    const Case cases[] = {
        {"past 16,384 keys", manyKeys + "[STR]FontFile = ../Gui/font.ttc\n",
         "GameResource.vycfg holds more than 16384 keys, and the keys past them are not read"},
        {"past 4 MiB", longNotes + "[STR]FontFile = ../Gui/font.ttc\n",
         "GameResource.vycfg is larger than 4194304 bytes, and the keys past them are not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::ScratchDir root;
        root.Write("bin/.keep", "");
        root.Write("GameData.dat", "..\\Data.pak\n");
        // The password stands behind both the notes and the 16384 keys, so a read limited by
        // either bound would miss it. The encrypted entry read at the end of the loop opens only
        // if the password was found all the same.
        root.Write("GameCFG.vycfg", longNotes + manyKeys + "[STR]ArchivePassword = Right16charsPass\n");
        CZipWriter archive;
        archive.AddEntry("Data/Role.txt", "1 Hero\n", true, "Right16charsPass");
        archive.Save(root / "Data.pak");
        // The registry is a loose file here and the archive holds just the role table, so a
        // missing FontFile comes from the bound and not from an archive that failed to open.
        root.Write("GameResource.vycfg", c.registry);
        TestSupport::WorkingDir cwd(root / "bin");
        CPackFileSystem files;
        CGameConfig config;
        const std::string message = config.MissingKeyMessage("FontFile");
        // The opening bracket belongs to the expected prefix: it shows that a reason follows the
        // bare sentence.
        EXPECT_EQ(message.rfind("The resource key FontFile is missing (", 0), 0u) << message;
        EXPECT_NE(message.find(c.told), std::string::npos) << message;
        ASSERT_FALSE(config.GetLoadProblems().empty());
        EXPECT_NE(config.GetLoadProblems().back().find(c.told), std::string::npos);
        std::string role;
        EXPECT_TRUE(files.ReadWholeFile("../Data/Role.txt", role)) << "the encrypted entry opens";
        EXPECT_EQ(role, "1 Hero\n");
    }
}

// A data root whose registry names the game-wide tables, as loose files.
struct TableRoot {
    // Writes the files before anything reads them. Some rows are short, repeated or filled with
    // placeholders on purpose, and the tests below trace what becomes of them.
    TableRoot()
    {
        root.Write("GameResource.vycfg", "[STR]MapListFile = ../Data/MapList.txt\n"
                                         "[STR]RoleParamListFile = ../Data/RoleParam.txt\n"
                                         "[STR]RoleBoneMap = ../Data/RoleBone.txt\n"
                                         "[STR]IntroductionList = ../Data/Intro.txt\n");
        root.Write("Data/MapList.txt", "1 Village 3 45.5 village null 0\n"
                                       "2 Cave 1 30 cave fog.particle 1\n"
                                       "1 Hamlet 1\n");   // a later row overwrites what it gives
        // Code 7 stops after column 2 and comes twice, so it shows defaults and overwriting. Code
        // 8 fills columns 0 to 14, among them a pair in falling order (80,20) and two null words
        // in different case.
        root.Write("Data/RoleParam.txt", "7 Imp imp.mesh\n"
                                         "8 Orc orc.mesh 1.5 90 40,50 80,20 orc.txt 44,66 3 12 NULL null Bip01 axe.mesh\n"
                                         "7 Imp2\n");
        // A caret stands for a space inside a bone name, since spaces separate the columns:
        // Bip01^R^Hand is read as "Bip01 R Hand". Code 9 has no row in the role table.
        root.Write("Data/RoleBone.txt", "7 2 Bip01^R^Hand Bip01^L^Hand\n9 0 a b\n");
        root.Write("Data/Intro.txt", "5 #The forest // overgrown\n6 no text here\n");
        root.Write("bin/.keep", "");
    }
    TestSupport::ScratchDir root;
};

// The members are built in the order they are declared, and that order is needed: the data root is
// written, the working directory moves into it, the file system follows, and the configuration
// comes last because its constructor reads through them. Destruction runs the other way, so the
// configuration goes first.
class GameConfigTables : public ::testing::Test {
protected:
    // This body runs after the configuration member is built. That is early enough, as the display
    // is needed only once a test calls CreateGlobalObjects.
    GameConfigTables() { graphics.SetDisplay(&display); }

    TableRoot data;
    TestSupport::WorkingDir cwd{data.root / "bin"};
    CPackFileSystem files;
    TestSupport::RecordingDisplay display;
    CGraphicsManager graphics;
    CGameConfig config;
};

TEST_F(GameConfigTables, GlobalObjectsReadTheTablesAndMakeTheRecords)
{
    config.CreateGlobalObjects();
    const MapInfo* village = config.GetMapInfo(1);
    ASSERT_NE(village, nullptr);
    // Row "1 Hamlet 1" replaces the name and turns type 3 into 1. The columns it lacks keep what
    // the first row gave: view angle 45.5 and map name "village".
    EXPECT_EQ(village->displayName, "Hamlet");
    EXPECT_EQ(village->type, 1);
    EXPECT_FLOAT_EQ(village->viewAngle, 45.5f);
    EXPECT_EQ(village->mapName, "village");
    const MapInfo* cave = config.GetMapInfo(2);
    ASSERT_NE(cave, nullptr);
    EXPECT_EQ(cave->particleScript, "fog.particle");
    EXPECT_EQ(cave->particlesFixed, 1);
    // An unknown map code gives null and also leaves a message with the code, so the caller must
    // check the pointer.
    EXPECT_EQ(config.GetMapInfo(42), nullptr);
    EXPECT_EQ(config.GetMessage(), "use undefined mapID:42");

    // Only columns 0 to 2, then a second row for the same code.
    const RoleParam* imp = config.GetRoleParam(7);
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(imp->name, "Imp2");
    EXPECT_EQ(imp->model, "imp.mesh");
    // From here on the values are the defaults of a role record, because neither row of code 7
    // reaches column 3. A scale of 1 and a move speed of 100 keep such a role usable.
    EXPECT_FLOAT_EQ(imp->scale, 1.0f);
    EXPECT_EQ(imp->moveSpeed, 100);
    EXPECT_EQ(imp->size[0], 30);
    EXPECT_EQ(imp->boundingSize[1], 30);
    EXPECT_EQ(imp->aiCode, -1);
    EXPECT_EQ(imp->boneName, "Bip01_Head");
    EXPECT_EQ(imp->boneMap.at(2), (std::pair<std::string, std::string>{"Bip01 R Hand", "Bip01 L Hand"}));
    const RoleParam* orc = config.GetRoleParam(8);
    ASSERT_NE(orc, nullptr);
    EXPECT_FLOAT_EQ(orc->scale, 1.5f);
    EXPECT_EQ(orc->size[1], 50);
    // The pair is put in rising order when read: "80,20" becomes 20 and 80.
    EXPECT_EQ(orc->range[0], 20);
    EXPECT_EQ(orc->range[1], 80);
    EXPECT_EQ(orc->boundingSize[0], 44);
    EXPECT_EQ(orc->column9, 3);
    EXPECT_EQ(orc->aiCode, 12);
    // The words NULL and null in columns 11 and 12 both mean an empty text. This differs from a
    // column that is absent: code 7 never reaches column 11 and keeps the default "Bip01_Head".
    EXPECT_EQ(orc->boneName, "");
    EXPECT_EQ(orc->column12, "");
    EXPECT_EQ(orc->attachBone, "Bip01");
    EXPECT_EQ(orc->attachMesh, "axe.mesh");
    const RoleParam* boneOnly = config.GetRoleParam(9);
    ASSERT_NE(boneOnly, nullptr) << "a bone row makes a record with the defaults";
    EXPECT_EQ(boneOnly->moveSpeed, 100);
    EXPECT_EQ(config.GetRoleParam(1), nullptr);

    // The text starts after the number sign and runs to the end of the line, so the two slashes in
    // it do not start a comment. Row 6 has no such sign and reads as empty, the same answer as for
    // an unknown id.
    EXPECT_EQ(config.GetText(5), "The forest // overgrown");
    EXPECT_EQ(config.GetText(6), "");
    EXPECT_EQ(config.GetText(99), "");
    ASSERT_NE(config.GetRecords(), nullptr);
    EXPECT_EQ(GetCollectionData(), config.GetRecords());
    // The dialog board and the save manager the game asks during play.
    ASSERT_NE(config.GetDialogBoard(), nullptr);
    EXPECT_TRUE(config.GetDialogBoard()->IsDialogOver());
    EXPECT_EQ(config.GetDialogBoard()->GetRevealSpeed(), CGameConfig::kDefaultDialogSpeed)
        << "no options read: the options page's \"Immediate\" choice";
    EXPECT_EQ(config.GetDialogBoard()->GetStyleOverride(), 1);
    ASSERT_NE(GetSaveManager(), nullptr);
    EXPECT_EQ(GetSaveManager()->GetLoadSlot(), -1) << "a new game by default";
}

// Speed and style may be set before the board exists. The configuration keeps them and hands them
// over when CreateGlobalObjects makes the board; later changes go straight to it.
TEST_F(GameConfigTables, TheDialogBoardHoldsTheOptionsDialogSpeedAndStyle)
{
    config.SetDialogSpeed(70);
    config.SetDialogStyle(0);
    config.CreateGlobalObjects();
    CDialogBoard* board = config.GetDialogBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetRevealSpeed(), 70) << "as read before the board existed";
    EXPECT_EQ(board->GetStyleOverride(), 0);
    config.SetDialogSpeed(20);
    config.SetDialogStyle(1);
    EXPECT_EQ(board->GetRevealSpeed(), 20) << "an option changed in play reaches the board";
    EXPECT_EQ(board->GetStyleOverride(), 1);
    // Reading goes the other way too: once the board exists, GetDialogSpeed answers with the
    // board's value, so a change made on the board is not lost.
    board->SetRevealSpeed(55);
    EXPECT_EQ(config.GetDialogSpeed(), 55) << "the board's own value is the one saved";
}

// In a row the third column is the kind and whatever follows goes into the parameter list, which
// may be empty. A second read must replace that list, not append to it: 400, 1500, 60 becomes just
// 7.
TEST_F(GameConfigTables, AIParametersAreReplacedOnEveryRead)
{
    data.root.Write("Data/AI.txt", "4 Chaser 2 400 1500 60\n5 Idle 1\n");
    config.LoadAIParams("../Data/AI.txt");
    const AIParam* chaser = config.GetAIParam(4);
    ASSERT_NE(chaser, nullptr);
    EXPECT_EQ(chaser->kind, 2);
    EXPECT_EQ(chaser->params, (std::vector<int32_t>{400, 1500, 60}));
    EXPECT_TRUE(config.GetAIParam(5)->params.empty());
    data.root.Write("Data/AI.txt", "4 Chaser 3 7\n");
    config.LoadAIParams("../Data/AI.txt");
    EXPECT_EQ(config.GetAIParam(4)->kind, 3);
    EXPECT_EQ(config.GetAIParam(4)->params, (std::vector<int32_t>{7}));
    EXPECT_EQ(config.GetAIParam(6), nullptr);
}

// A repeated id is an error here, unlike in the map and role tables, where a later row overwrites.
// What is thrown is a plain C string, so a handler for std::exception would not catch it.
TEST_F(GameConfigTables, ARepeatedIntroductionIdStopsTheStart)
{
    data.root.Write("Data/Intro.txt", "5 #one\n5 #two\n");
    try {
        config.LoadIntroductions("../Data/Intro.txt");
        FAIL() << "no text thrown";
    } catch (const char* text) {
        EXPECT_STREQ(text, "Use Same Introduce ID in Introduce.dat!");
    }
}

TEST(GameConfig, IconsComeFromTheIconSetOrTheDefaultPlaceholder)
{
    TestSupport::ScratchDir root;
    // Writes a picture file and its index for the given names, with one 4 by 4 cell per name side
    // by side. Two names give a picture 8 wide and 4 high, with cells from x 0 to 4 and from 4 to
    // 8. The index lists the names in the order of the cells.
    const auto writeSet = [&](const std::string& stem, const std::vector<std::string>& names) {
        std::vector<VyLib::IntRect> rects;
        std::vector<IndexEntry> index;
        for (size_t i = 0; i < names.size(); ++i) {
            rects.emplace_back(static_cast<int32_t>(i) * 4, 0, static_cast<int32_t>(i) * 4 + 4, 4);
            index.push_back({names[i], 0, 0});
        }
        root.Write(stem + ".imageData", WriteImageSetFile(Picture(4 * static_cast<int32_t>(names.size()), 4, 0xffffffff), rects));
        root.Write(stem + ".imageIdx", WriteImageIndex(index));
    };
    writeSet("Image/Icons", {"image1", "image12"});
    writeSet("Image/Public", {"TmpIcon"});
    root.Write("GameResource.vycfg", "[STR]IconFile = ../Image/Icons.imageData\n"
                                     "[STR]PublicGUIFile = ../Image/Public.imageData\n");
    root.Write("bin/.keep", "");
    TestSupport::WorkingDir cwd(root / "bin");
    CPackFileSystem files;
    TestSupport::RecordingDisplay display;
    CGraphicsManager graphics;
    graphics.SetDisplay(&display);
    CGameConfig config;
    config.CreateGlobalObjects();
    const ImageRecord* placeholder = graphics.FindImage("TmpIcon", "Default");
    ASSERT_NE(placeholder, nullptr);
    // Zero and negative ids mean "no icon" and get the placeholder. A positive id becomes a name,
    // so 12 looks for image12 in the icon set; a positive id without a picture, such as 13, gives
    // null and not the placeholder.
    for (int32_t id : {0, -5}) EXPECT_EQ(config.GetIconImage(id), placeholder) << id;
    EXPECT_EQ(config.GetIconImage(12), graphics.FindImage("image12", "IconImageSet"));
    EXPECT_NE(config.GetIconImage(12), nullptr);
    EXPECT_EQ(config.GetIconImage(13), nullptr);
}

} // namespace
