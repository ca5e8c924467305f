// The game configuration: archives, settings and the resource registry of a
// data root, and the one-instance slot.
#include <gtest/gtest.h>

#include "engine/files/ConfigFile.h"
#include "engine/files/PackFileSystem.h"
#include "game/flow/GameConfig.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(GameConfig, ReadsTheRegistryFromTheArchiveOfTheSampleGame)
{
    TestSupport::WorkingDir cwd(TestSupport::SampleDataRoot() + "/bin");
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

TEST(GameConfig, MissingFilesLeaveEmptySettingsAndRegistry)
{
    TestSupport::ScratchDir root;
    root.Write("bin/.keep", "");
    TestSupport::WorkingDir cwd(root / "bin");
    CPackFileSystem files;
    CGameConfig config;
    EXPECT_EQ(files.GetArchiveCount(), 0u);
    EXPECT_EQ(config.GetResourceFile().GetString("RoleDataFile"), nullptr);
    EXPECT_TRUE(config.GetResourceFile().GetRawEntries().empty());
}

} // namespace
