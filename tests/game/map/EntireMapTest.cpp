#include "game/map/EntireMap.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "game/map/EntireMapFile.h"
#include "tests/game/map/FakeMapHost.h"
#include "tests/game/map/MapFileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// A whole file of tilesX x tilesY tiles whose pictures are `pictureBytes` long.
std::string WholeFile(int32_t tilesX, int32_t tilesY, int32_t tileW, int32_t tileH, int32_t pictureBytes)
{
    std::string out = MapFileTest::Header(tilesX, tilesY, tileW, tileH, tilesX * tileW, tilesY * tileH);
    const int32_t count = tilesX * tilesY;
    for (int32_t i = 0; i < count; ++i) MapFileTest::PutInt32(out, 24 + 4 * count + i * pictureBytes);
    out.append(static_cast<size_t>(count * pictureBytes), '\x11');
    return out;
}

TEST(EntireMapFileTest, OffsetTableGivesEachTileItsBytesAndRefusesDamagedEntries)
{
    std::string file = WholeFile(2, 2, 100, 100, 10);
    EntireMapLayout layout;
    std::string fault;
    int32_t damaged = 0;
    ASSERT_TRUE(ParseEntireMapFile(reinterpret_cast<const uint8_t*>(file.data()), file.size(), layout, fault, &damaged));
    ASSERT_EQ(4u, layout.tiles.size());
    EXPECT_EQ(40u, layout.tiles[0].offset);
    EXPECT_EQ(10u, layout.tiles[0].length);
    EXPECT_EQ(70u, layout.tiles[3].offset);
    EXPECT_EQ(10u, layout.tiles[3].length) << "the last tile runs to the end of the file";
    EXPECT_EQ(0, damaged);

    // Entry 1 points past the end: tiles 0 (ends there) and 1 are refused.
    std::string bad = file;
    bad[28] = '\x7f';
    ASSERT_TRUE(ParseEntireMapFile(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), layout, fault, &damaged));
    EXPECT_EQ(2, damaged);
    EXPECT_EQ(0u, layout.tiles[0].length);
    EXPECT_EQ(0u, layout.tiles[1].length);
    EXPECT_EQ(10u, layout.tiles[2].length);

    const std::string refused[] = {file.substr(0, 23), file.substr(0, 35),
                                   MapFileTest::Header(0, 2, 100, 100, 100, 100) + file.substr(24),
                                   MapFileTest::Header(0x10000, 0x10000, 1, 1, 1, 1) + file.substr(24)};
    for (const std::string& bytes : refused) {
        EXPECT_FALSE(ParseEntireMapFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), layout, fault));
        EXPECT_TRUE(layout.tiles.empty());
        EXPECT_FALSE(fault.empty());
    }
}

class EntireMapTest : public ::testing::Test {
protected:
    EntireMapTest() : m_cwd(m_dir.Path()) { m_dir.Write("log/.keep", ""); }

    TestSupport::ScratchDir m_dir;
    TestSupport::WorkingDir m_cwd;
    CLogSystem m_log;
    CPackFileSystem m_files;
    MapTest::FakeMapHost m_host;
};

TEST_F(EntireMapTest, ListsTheTilesCoveringTheViewAndAimsTheCamera)
{
    m_dir.Write("m01.mapData", WholeFile(3, 2, 100, 100, 10));
    CEntireMap map;
    map.SetViewRect(VyLib::IntRect(0, 0, 200, 100));
    map.Open("m01", false);
    EXPECT_EQ(3, map.GetKind());
    EXPECT_EQ("m01.mapData0-0.jpeg", map.TileImageName(0, 0));
    EXPECT_EQ(300, map.GetPixelWidth());
    // The loading bar runs from 0.1 to 0.6 over the rows.
    ASSERT_EQ(2u, m_host.loading.size());
    EXPECT_FLOAT_EQ(0.35f, m_host.loading[0].first);
    EXPECT_FLOAT_EQ(0.6f, m_host.loading[1].first);
    EXPECT_EQ("转载物件", m_host.loading[1].second);
    map.SetViewCentre(200, 50, true);
    // The right view edge lies on the last column's right border: one
    // column beyond the grid is listed (and draws nothing).
    ASSERT_EQ(6u, map.GetDrawList().size());
    EXPECT_EQ(3, map.GetDrawList().back().tileX);
    EXPECT_EQ(1, map.GetDrawList().back().tileY);
    EXPECT_EQ(200, map.GetDrawList().back().offsetX);
    EXPECT_EQ(VyLib::IntPos(200, 50), m_host.cameraTarget);
    map.Render();
}

TEST_F(EntireMapTest, UnreadableFilesLeaveTheMapWithoutTiles)
{
    m_dir.Write("bad.mapData", WholeFile(3, 2, 100, 100, 10).substr(0, 30));
    for (const char* name : {"bad", "none"}) {
        CEntireMap map;
        map.SetViewRect(VyLib::IntRect(0, 0, 200, 100));
        map.Open(name, false);
        map.SetViewCentre(0, 0, true);
        EXPECT_EQ(0, map.GetTilesX());
        EXPECT_TRUE(map.GetDrawList().empty());
    }
    EXPECT_NE(TestSupport::ReadFileBytes(m_log.GetFileName()).find("bad.mapData: map file refused"),
              std::string::npos);
}

} // namespace
