// The game configuration: archives, settings and the resource registry of a
// data root, and the one-instance slot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/ConfigFile.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/GameConfig.h"
#include "gui/VyWindow.h"
#include "gui/VyWindowManager.h"
#include "platform/ZipArchive.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/TestSupport.h"

namespace {

// Each test makes the bin folder of a data root its working directory, then constructs a
// CGameConfig, which loads through paths relative to that folder. The first uses the sample game;
// the others write a scratch root with files left out or spoiled. A CPackFileSystem stands before
// the config is made, and the config opens its archives there without being handed it. The checks
// then read the registry, the archive count, the global objects or the missing-key message.
TEST(GameConfig, ReadsTheRegistryFromTheArchiveOfTheSampleGame)
{
    TestSupport::WorkingDir cwd(TestSupport::SampleDataRoot() + "/bin");
    CPackFileSystem files;
    EXPECT_EQ(GetGameConfig(), nullptr);
    {
        // The inner block bounds the config's life: the slot is null before it, holds this
        // object's address inside, and is null again once the destructor has run.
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

TEST(GameConfig, MissingFilesLeaveEmptySettingsAndRegistry)
{
    TestSupport::ScratchDir root;
    // The empty file is there to bring the bin folder into being, so that it can become the
    // working directory.
    root.Write("bin/.keep", "");
    TestSupport::WorkingDir cwd(root / "bin");
    CPackFileSystem files;
    CGameConfig config;
    EXPECT_EQ(files.GetArchiveCount(), 0u);
    // An absent key answers null, not an empty string, so a caller has to check before using the
    // result.
    EXPECT_EQ(config.GetResourceFile().GetString("RoleDataFile"), nullptr);
    EXPECT_TRUE(config.GetResourceFile().GetRawEntries().empty());
}

TEST(GameConfig, GlobalObjectsOfMissingOrUnnamedFilesStayEmpty)
{
    TestSupport::ScratchDir root;
    // The registry lies loose in the root, with no archive list beside it. It names two files that
    // are never written and leaves out the other keys, which covers both the missing and the
    // unnamed case.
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
    config.CreateGlobalObjects();
    EXPECT_TRUE(graphics.GetImageNames("Default").empty());
    // An id without a text reads as an empty string.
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

TEST(GameConfig, AMissingKeyIsReportedWithTheFirstProblemOfTheLoad)
{
    // FontFile is absent from this registry, so even the case that loads well has a missing key to
    // report.
    const std::string registry = "[STR]RoleDataFile = ../Data/Role.txt\n";
    // The archive entry is written with this password in each case that has an archive; the
    // settings carry the case's own. Both passwords have 16 characters, so the wrong one differs
    // in content and not in length.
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
        root.Write("GameCFG.vycfg", std::string("[STR]ArchivePassword = ") + c.password + "\n");
        if (c.goodArchive) {
            CZipWriter archive;
            archive.AddEntry("GameResource.vycfg", registry, true, rightPassword);
            archive.Save(root / "Data.pak");
        } else {
            // A file of the right name with the wrong content: it is found but cannot be opened,
            // unlike a file that is absent.
            root.Write("Data.pak", "not an archive");
        }
        TestSupport::WorkingDir cwd(root / "bin");
        TestSupport::RecordedMessageBoxes boxes;
        CPackFileSystem files;
        CGameConfig config;
        const std::string message = config.MissingKeyMessage("FontFile");
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix and lets a load problem follow.
        EXPECT_EQ(message.rfind("The resource key FontFile is missing", 0), 0u) << message;
        if (c.mentions.empty()) {
            EXPECT_EQ(message, "The resource key FontFile is missing");
            EXPECT_TRUE(config.GetLoadProblems().empty());
            EXPECT_NE(config.GetResourceFile().GetString("RoleDataFile"), nullptr);
        }
        for (const char* part : c.mentions) EXPECT_NE(message.find(part), std::string::npos) << message;
    }
}

} // namespace
