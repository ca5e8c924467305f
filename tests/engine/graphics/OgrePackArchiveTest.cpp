// The 3-D engine reads the game's archives through the pack file system's
// limits: an OGRE root without a renderer, a resource group over an archive
// as "resources.cfg" names it ("Zip").
#include "engine/graphics/OgrePackArchive.h"

#include <OGRE/OgreLogManager.h>
#include <OGRE/OgreResourceGroupManager.h>
#include <OGRE/OgreRoot.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "platform/ZipArchive.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr const char* kGroup = "PackTest";

class OgrePackArchiveTest : public ::testing::Test {
protected:
    OgrePackArchiveTest()
    {
        logs.createLog(scratch / "Ogre.log", true, false, true);
        root = std::make_unique<Ogre::Root>("", "", "");
        VyLib::RegisterPackArchives();
        CZipWriter zip;
        zip.AddEntry("hero.mesh", "the hero's mesh");
        zip.AddEntry("HERO.skeleton", "bones");
        zip.AddEntry("Data\\Table\\Role.txt", "1 hero");
        zip.AddEntry("secret.material", "material secret {}", true, "sesame");
        // Two megabytes of zeros: a few kilobytes in the archive.
        zip.AddEntry("huge.mesh", std::string(2u << 20, '\0'));
        zip.Save(scratch / "Game.pak");
        files.SetSizeLimit(1u << 20);
        files.SetArchivePassword("sesame");
        groups().createResourceGroup(kGroup);
        groups().addResourceLocation(scratch / "Game.pak", VyLib::PackArchiveTypeFor("Zip"), kGroup);
    }
    ~OgrePackArchiveTest() override { root.reset(); }

    static Ogre::ResourceGroupManager& groups() { return Ogre::ResourceGroupManager::getSingleton(); }
    std::string Read(const std::string& name) { return groups().openResource(name, kGroup)->getAsString(); }

    TestSupport::ScratchDir scratch;
    std::string logFolder = scratch.Write("log/.keep", "");
    TestSupport::WorkingDir cwd{scratch.Path()};
    TestSupport::RecordedMessageBoxes boxes;
    CLogSystem log;
    CPackFileSystem files;
    Ogre::LogManager logs;
    std::unique_ptr<Ogre::Root> root;
};

TEST_F(OgrePackArchiveTest, TheGamesArchivesAreOpenedThroughThePackFileSystem)
{
    EXPECT_EQ(std::string(VyLib::COgrePackArchiveFactory::kType), VyLib::PackArchiveTypeFor("Zip"));
    EXPECT_EQ("FileSystem", VyLib::PackArchiveTypeFor("FileSystem"));
    EXPECT_EQ("the hero's mesh", Read("hero.mesh"));
    EXPECT_EQ("bones", Read("HERO.skeleton"));
    EXPECT_EQ("material secret {}", Read("secret.material")) << "with the archive password";
    // The location lists the archive's top level; nested entries are there by their path.
    EXPECT_TRUE(groups().resourceExists(kGroup, "hero.mesh"));
    EXPECT_FALSE(groups().resourceExists(kGroup, "Role.txt"));
    const Ogre::StringVectorPtr meshes = groups().findResourceNames(kGroup, "*.mesh");
    EXPECT_EQ(2u, meshes->size());
}

// The archive itself finds names as the pack file system does: without
// regard to case, with either separator.
TEST_F(OgrePackArchiveTest, TheArchiveFindsNamesWithoutRegardToCaseOrSeparator)
{
    VyLib::COgrePackArchive archive(scratch / "Game.pak", VyLib::COgrePackArchiveFactory::kType);
    archive.load();
    EXPECT_TRUE(archive.exists("hero.skeleton"));
    EXPECT_TRUE(archive.exists("data/table/role.txt"));
    EXPECT_EQ("1 hero", archive.open("DATA\\Table\\Role.txt")->getAsString());
    EXPECT_EQ(4u, archive.list(false)->size()) << "the top level";
    EXPECT_EQ(5u, archive.list(true)->size());
    const Ogre::FileInfoListPtr nested = archive.findFileInfo("Role.*", true);
    ASSERT_EQ(1u, nested->size());
    EXPECT_EQ("Data/Table/Role.txt", nested->front().filename);
    EXPECT_EQ("Data/Table/", nested->front().path);
    EXPECT_EQ("Role.txt", nested->front().basename);
    EXPECT_EQ(6u, nested->front().uncompressedSize);
}

// An entry over the size limit is refused before it is inflated, with the
// entry, the archive and the cause in the engine's exception and the log.
TEST_F(OgrePackArchiveTest, AnEntryOverTheSizeLimitIsRefused)
{
    try {
        Read("huge.mesh");
        FAIL() << "read past the limit";
    } catch (const Ogre::Exception& e) {
        EXPECT_NE(std::string(e.getDescription()).find("huge.mesh in "), std::string::npos) << e.getDescription();
        EXPECT_NE(std::string(e.getDescription()).find("more than the 1048576 a data file may hold"),
                  std::string::npos)
            << e.getDescription();
    }
    EXPECT_NE(TestSupport::ReadFileBytes(log.GetFileName()).find("the 3-D engine cannot read huge.mesh"),
              std::string::npos);
    files.SetSizeLimit(4u << 20);
    EXPECT_EQ(size_t{2u << 20}, groups().openResource("huge.mesh", kGroup)->size());
}

TEST(OgrePackArchiveDirectTest, AMissingArchiveRaisesTheEnginesExceptionAndListsNothing)
{
    TestSupport::RecordedMessageBoxes boxes;
    VyLib::COgrePackArchive archive("/nonexistent/none.pak", VyLib::COgrePackArchiveFactory::kType);
    EXPECT_FALSE(archive.isCaseSensitive());
    EXPECT_THROW(archive.load(), Ogre::Exception);
    EXPECT_TRUE(archive.list()->empty());
    EXPECT_FALSE(archive.exists("hero.mesh"));
    EXPECT_FALSE(archive.open("hero.mesh"));
}

} // namespace
