// The sample game's maps as the generator writes them: the village's picture
// shows open ground exactly where its walk grid is walkable, and every
// connection between the maps starts and ends on open ground.
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/files/PackFileSystem.h"
#include "engine/files/TextTableReader.h"
#include "game/map/DymaticLoadMap.h"
#include "game/map/MapFileReader.h"
#include "game/map/ZOLTMap.h"
#include "tests/support/TestSupport.h"

namespace {

class SampleMapsTest : public ::testing::Test {
protected:
    // The archive path is relative. It works because cwd and files are both built before this body
    // runs. The check is not a fatal one, as those cannot be used in a constructor.
    SampleMapsTest() { EXPECT_TRUE(files.AddArchive("../ZOLTData.pak")); }

    TestSupport::OwnDataRoot cwd;
    CPackFileSystem files;
};

TEST_F(SampleMapsTest, VillagePictureShowsGroundExactlyWhereTheGridIsWalkable)
{
    CDymaticLoadMap village;
    village.SetViewRect(VyLib::IntRect(0, 0, 1024, 768));
    village.Open("village", true);
    ASSERT_GE(village.GetPixelWidth(), 4096);
    ASSERT_GE(village.GetPixelHeight(), 3072);
    // A second reader on the same map gives the raw picture bytes, while the opened map answers
    // for the walk grid.
    CMapFileReader reader("village.mapData");
    ASSERT_TRUE(reader.IsReady());
    const VyLib::IntPos cell = village.GetWalkCellSize();
    int mismatches = 0, walkable = 0;
    for (int32_t ty = 0; ty < reader.GetTilesY(); ++ty) {
        for (int32_t tx = 0; tx < reader.GetTilesX(); ++tx) {
            ASSERT_TRUE(reader.ReadTile(tx, ty));
            for (int32_t y = 0; y < reader.GetTileHeight(); ++y) {
                for (int32_t x = 0; x < reader.GetTileWidth(); ++x) {
                    const int32_t px = tx * reader.GetTileWidth() + x, py = ty * reader.GetTileHeight() + y;
                    // Keeps one pixel per cell: with cells of 10 pixels those at 5, 15, 25 and so
                    // on, in both directions.
                    if (px % cell.x != cell.x / 2 || py % cell.y != cell.y / 2) continue;   // cell centres
                    const uint8_t green = reader.GetMainBuffer()[(y * reader.GetTileWidth() + x) * 3 + 1];
                    const bool open = village.IsWalkablePixel(px, py);
                    walkable += open;
                    // The counter goes up for each mismatch, but just the first five are reported,
                    // so a shifted grid does not flood the output.
                    if (open != (green > 132) && ++mismatches <= 5)
                        ADD_FAILURE() << "cell centre (" << px << ", " << py << "): walkable " << open << ", green "
                                      << int{green};
                }
            }
        }
    }
    EXPECT_EQ(0, mismatches);
    // Cells of 10 pixels make 409 by 307 of them. Asking for more than half, 62781, keeps a
    // blocked grid over a dark picture from passing.
    EXPECT_GT(walkable, 409 * 307 / 2);
}

TEST_F(SampleMapsTest, ConnectionsStartAndEndOnOpenGround)
{
    // Keyed by the map numbers that the table's second column uses.
    std::map<int32_t, std::unique_ptr<CZOLTMap>> maps;
    for (auto [id, name, width, height] : {std::tuple{1, "village", 4096, 3072}, std::tuple{2, "forest", 1600, 1200}}) {
        auto map = std::make_unique<CZOLTMap>();
        map->SetPictureSize(width, height);
        map->Open(name, true);
        maps[id] = std::move(map);
    }
    std::string text;
    ASSERT_TRUE(files.ReadWholeFile("../Data/MapConnect.txt", text));
    CTextTableReader table;
    table.OpenFromString(text);
    std::map<int32_t, int32_t> owners, leadsTo;
    while (table.ReadRow()) {
        const auto& c = table.GetColumns();
        if (c.empty()) continue;
        ASSERT_EQ(7u, c.size()) << table.GetLine();
        int id = 0, owner = 0, ax = 0, ay = 0, l = 0, t = 0, r = 0, b = 0, dest = 0;
        // The first two columns are joined so that one call reads both. The returned count shows
        // that both were numbers.
        ASSERT_EQ(2, std::sscanf((c[0] + " " + c[1]).c_str(), "%d %d", &id, &owner));
        ASSERT_EQ(2, std::sscanf(c[2].c_str(), "%d,%d", &ax, &ay));
        ASSERT_EQ(4, std::sscanf(c[3].c_str(), "%d,%d,%d,%d", &l, &t, &r, &b));
        ASSERT_EQ(1, std::sscanf(c[6].c_str(), "%d", &dest));
        // Must come before the lookup below, where operator[] would insert a null pointer for an
        // unknown owner and then dereference it.
        ASSERT_EQ(1u, maps.count(owner)) << table.GetLine();
        const CZOLTMap& map = *maps[owner];
        EXPECT_TRUE(map.IsWalkablePixel(ax, ay)) << "arrival of " << id;
        if (l == -1 && t == -1 && r == -1 && b == -1) {
            // Only arrived at (a new game's start): no trigger, no way on.
            EXPECT_EQ(dest, -1) << id;
            // Such a row stays out of owners, so no connection may lead to it.
            continue;
        }
        // Right and bottom are exclusive: a trigger from 10 to 20 is tested at 10 and 19. Just the
        // four corners are looked at.
        for (auto [x, y] : {std::pair{l, t}, {r - 1, t}, {l, b - 1}, {r - 1, b - 1}})
            EXPECT_TRUE(map.IsWalkablePixel(x, y)) << "trigger of " << id << " at " << x << "," << y;
        // The arrival point must lie outside the trigger of its own row, with the same exclusive
        // edges.
        EXPECT_FALSE(l <= ax && ax < r && t <= ay && ay < b) << "arriving must not leave again at once";
        owners[id] = owner;
        leadsTo[id] = dest;
    }
    ASSERT_EQ(3u, owners.size());
    for (auto [id, dest] : leadsTo) {
        // The target must be a row with a trigger of its own. Checking first also keeps
        // owners[dest] from adding an entry.
        ASSERT_EQ(1u, owners.count(dest));
        EXPECT_NE(owners[id], owners[dest]) << "connection " << id << " leads to another map";
    }
}

} // namespace
