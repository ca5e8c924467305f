/*
 * Exercises a map that streams its tiles from a file while the view moves. Setting the view centre
 * reads the visible tiles at once and queues a ring of tiles around them; a prefetch step hands
 * the front of that queue to the reader, and a collect step moves the finished tile into the
 * cache. Ageing passes count down the life of cached tiles and evict those that ran out or exceed
 * the limits, while tiles in view are kept. The tests drive these steps by hand or through whole
 * frames, and also open files that must be refused.
 */
#include "game/map/DymaticLoadMap.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/map/MapFileReader.h"
#include "tests/game/map/FakeMapHost.h"
#include "tests/game/map/MapFileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// A 20 x 15 grid of 8 x 8 tiles seen through a 40 x 32 viewport: a view at
// the top-left corner shows columns 0..5 and rows 0..4.
class DymaticLoadMapTest : public ::testing::Test {
protected:
    // m_dir is declared first because m_cwd enters its path. Open comes last, once the map file is
    // written and the view size is set.
    DymaticLoadMapTest() : m_cwd(m_dir.Path())
    {
        m_dir.Write("log/.keep", "");
        m_dir.Write("m01.mapData", MapFileTest::StreamedFile(20, 15, 8, 8));
        m_map.SetViewRect(VyLib::IntRect(0, 0, 40, 32));
        m_map.Open("m01", false);
    }
    // Tiles are numbered row by row, 20 to a row: column 5 of row 6 is 5 + 6 * 20 = 125.
    static int32_t Index(int32_t x, int32_t y) { return x + y * 20; }
    bool Cached(int32_t index) const { return m_map.GetTileCache().count(index) != 0; }
    // at() throws for a tile that is not cached, so this is for tiles known to be present.
    int32_t Ttl(int32_t index) const { return m_map.GetTileCache().at(index).ttl; }
    // Loads a run of tile numbers, both ends included, whether or not the view shows them.
    void Load(int32_t first, int32_t last)
    {
        for (int32_t i = first; i <= last; ++i) m_map.LoadTile(i % 20, i / 20, true);
    }

    TestSupport::ScratchDir m_dir;
    TestSupport::WorkingDir m_cwd;
    CLogSystem m_log;
    CDymaticLoadMap m_map;
};

TEST_F(DymaticLoadMapTest, TopLeftViewLoadsTheVisibleTilesAndQueuesTheRingInsideTheGrid)
{
    EXPECT_EQ(1, m_map.GetKind());
    EXPECT_EQ(160, m_map.GetPixelWidth());
    EXPECT_EQ("m01.mapData3-12.bmp", m_map.TileImageName(3, 12));
    m_map.SetViewCentre(0, 0, true);
    // The far edges count as visible: 40 / 8 = 5 and 32 / 8 = 4, so columns 0..5 and rows 0..4
    // make 6 * 5 = 30 tiles.
    ASSERT_EQ(30u, m_map.GetDrawList().size());
    EXPECT_EQ(30u, m_map.GetTileCache().size());
    EXPECT_EQ(30, m_map.GetBlockingReadCount());
    const CDymaticLoadMap::TileSlot& last = m_map.GetDrawList().back();
    EXPECT_EQ(5, last.tileX);
    EXPECT_EQ(4, last.tileY);
    // 5 * 8 = 40 and 4 * 8 = 32: the last tile starts exactly on the far corner of the view.
    EXPECT_EQ(40, last.offsetX);
    EXPECT_EQ(32, last.offsetY);

    // Each blocking read empties the queue: what is left are the ring tiles
    // after the last visible one, columns outside, rows inside.
    std::vector<int32_t> expected = {Index(5, 5), Index(5, 6)};
    // The ring is two tiles wide and queued column by column, which leaves 2 + 2 * 7 = 16 entries
    // here.
    for (int32_t x = 6; x <= 7; ++x)
        for (int32_t y = 0; y <= 6; ++y) expected.push_back(Index(x, y));
    EXPECT_EQ(expected, std::vector<int32_t>(m_map.GetPrefetchQueue().begin(), m_map.GetPrefetchQueue().end()));

    // Read ahead: the queue's front first, one at a time.
    m_map.StartNextPrefetch();
    EXPECT_EQ(Index(5, 5), m_map.GetReader()->GetPendingTile());
    m_map.StartNextPrefetch();
    EXPECT_EQ(Index(5, 5), m_map.GetReader()->GetPendingTile()) << "at most one read ahead in flight";
    while (!Cached(Index(5, 5))) m_map.CollectPrefetch();
    // A tile enters the cache with a life of 60.
    EXPECT_EQ(60, Ttl(Index(5, 5)));
    EXPECT_EQ(-1, m_map.GetReader()->GetPendingTile());
    EXPECT_EQ(30, m_map.GetBlockingReadCount());

    // The same view again reads nothing and queues the whole ring again,
    // cached ring tiles excepted.
    m_map.SetViewCentre(0, 0, true);
    EXPECT_EQ(30, m_map.GetBlockingReadCount());
    // With no blocking read to empty the queue, what was left in it stays in front: (5, 5) has
    // been taken, so (5, 6) is next.
    EXPECT_EQ(Index(5, 6), m_map.GetPrefetchQueue().front());
    for (int32_t index : m_map.GetPrefetchQueue()) {
        EXPECT_TRUE(index >= 0 && index < 300);
        EXPECT_FALSE(index % 20 <= 5 && index / 20 <= 4) << "visible tile " << index << " queued";
    }
}

TEST_F(DymaticLoadMapTest, TheThreeDimensionalSceneLooksAtTheViewCentre)
{
    MapTest::FakeMapHost host;
    m_map.SetViewCentre(70, 5, true);
    // The view is 32 pixels high, so its centre can come no nearer to the top than 16; 70 lies
    // between 20 and 140 and is kept.
    EXPECT_EQ(m_map.GetMapPoint(), VyLib::IntPos(70, 16)) << "held inside the picture";
    EXPECT_EQ(host.cameraTarget, m_map.GetMapPoint());
}

// The game clock of the frame test, moved by hand and set back to 0 there because it outlives a
// test.
uint32_t g_tick = 0;
uint32_t Tick() { return g_tick; }

TEST_F(DymaticLoadMapTest, FramesReadTheRingAheadOnTheGameClockAndAgeOnceASecond)
{
    g_tick = 0;
    CGraphicsManager graphics(Tick);
    m_map.SetViewCentre(0, 0, true);
    // One game frame: the clock moves first, then the view refreshes the lives and the queue, then
    // Update reads ahead and ages. The lives checked below depend on the view coming before
    // Update.
    const auto frame = [&](uint32_t ms) {
        g_tick += ms;
        graphics.UpdateFrameTime(1, 10);   // steps of up to 10 s pass whole
        m_map.SetViewCentre(0, 0, true);
        m_map.Update();
    };
    // One read ahead a frame; each frame waits for the last read to land.
    const size_t ring = 8 * 7 - 30;   // columns 0..7, rows 0..6, less the view
    for (int i = 0; i < 1000 && m_map.GetTileCache().size() < 30 + ring; ++i) {
        frame(16);
        // Game time is simulated, but the read ahead needs real time to finish. The limit of 1,000
        // frames keeps a stuck read from hanging the test.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(30 + ring, m_map.GetTileCache().size());
    EXPECT_EQ(30, m_map.GetBlockingReadCount()) << "the ring came by reading ahead only";
    frame(1001);
    // The view sets the ring tile back to 60 and the pass takes one off. A visible tile is raised
    // to 61 first and so ends at 60.
    EXPECT_EQ(59, Ttl(Index(7, 6))) << "an ageing pass after more than a second";
    EXPECT_EQ(60, Ttl(Index(0, 0)));
    frame(16);
    EXPECT_EQ(60, Ttl(Index(7, 6))) << "a ring tile seen again lives anew";
}

TEST_F(DymaticLoadMapTest, BlockingReadOfTheTileBeingReadAheadTakesOver)
{
    m_map.SetViewCentre(0, 0, true);
    m_map.StartNextPrefetch();
    ASSERT_EQ(Index(5, 5), m_map.GetReader()->GetPendingTile());
    // The view's top moves to 24 - 16 = 8 and its bottom to 40, so rows 1..5 show and (5, 5) is
    // needed while its read ahead is still pending.
    m_map.SetViewCentre(20, 24, false);   // row 5 becomes visible
    EXPECT_TRUE(Cached(Index(5, 5)));
    EXPECT_EQ(-1, m_map.GetReader()->GetPendingTile());
    EXPECT_NE(TestSupport::ReadFileBytes(m_log.GetFileName()).find("Main crush Sub"), std::string::npos);
}

TEST_F(DymaticLoadMapTest, LoadingPastTheLimitEvictsTheOldestTileOutOfView)
{
    m_map.SetViewCentre(0, 0, true);
    Load(200, 201);
    m_map.AgeTiles();                     // 200 and 201 age to 59, the visible tiles stay at 60
    EXPECT_EQ(59, Ttl(200));
    EXPECT_EQ(60, Ttl(Index(0, 0)));
    Load(100, 199);
    Load(202, 220);
    // 30 visible tiles, 200 and 201, 100 more from 100..199 and 19 from 202..220 make 151, the
    // most the cache holds.
    ASSERT_EQ(151u, m_map.GetTileCache().size());
    m_map.LoadTile(10, 12, true);
    EXPECT_EQ(151u, m_map.GetTileCache().size());
    // 200 and 201 share the lowest life, 59, so the tie decides which of them goes.
    EXPECT_FALSE(Cached(201)) << "the later of two equals goes first";
    EXPECT_TRUE(Cached(200));
    m_map.LoadTile(11, 12, true);
    EXPECT_FALSE(Cached(200));
    EXPECT_EQ(151u, m_map.GetTileCache().size());
    for (const auto& slot : m_map.GetDrawList()) EXPECT_TRUE(Cached(Index(slot.tileX, slot.tileY)));
}

TEST_F(DymaticLoadMapTest, AgeingTrimsTo120BeforeAgeing)
{
    m_map.SetViewCentre(0, 0, true);
    Load(200, 209);
    m_map.AgeTiles();
    Load(100, 189);
    // 30 in view, 10 aged to 59 and 90 fresh make 130. The trim to 120 has to drop ten, and the
    // ten with the lowest life go.
    ASSERT_EQ(130u, m_map.GetTileCache().size());
    m_map.AgeTiles();
    EXPECT_EQ(120u, m_map.GetTileCache().size());
    for (int32_t i = 200; i <= 209; ++i) EXPECT_FALSE(Cached(i)) << i;
    EXPECT_EQ(60, Ttl(Index(0, 0))) << "tiles in view are set to 61 and aged once";
    EXPECT_EQ(59, Ttl(100));
}

TEST_F(DymaticLoadMapTest, TileOutOfViewIsEvictedOnePassAfterItsLifeRanOut)
{
    m_map.SetViewCentre(0, 0, true);
    m_map.LoadTile(19, 14, true);
    // 61 passes take the life from 60 to -1. A pass evicts only what was already below zero when
    // it began, so the tile survives until the next one.
    for (int pass = 0; pass < 61; ++pass) m_map.AgeTiles();
    ASSERT_TRUE(Cached(Index(19, 14)));
    EXPECT_EQ(-1, Ttl(Index(19, 14)));
    EXPECT_EQ(60, Ttl(Index(0, 0))) << "a tile in view never ages";
    m_map.AgeTiles();
    EXPECT_FALSE(Cached(Index(19, 14)));
    EXPECT_EQ(30u, m_map.GetTileCache().size());
}

// A picture of one-pixel tiles: the view of 1024 x 768 pixels would read
// 786,432 tiles, every frame anew past the cache. The file is refused as
// the map opens and nothing is read.
TEST_F(DymaticLoadMapTest, TilesTooSmallForTheViewAreRefusedBeforeAnyIsRead)
{
    std::string file = MapFileTest::Header(1024, 768, 1, 1, 1024, 768);
    // Three bytes for each one-pixel tile, so the file is not short of picture data.
    file.append(size_t{1024} * 768 * 3, '\x40');
    m_dir.Write("dust.mapData", file);
    CDymaticLoadMap map;
    map.SetViewRect(VyLib::IntRect(0, 0, 1024, 768));
    map.Open("dust", false);
    map.SetViewCentre(512, 384, true);
    map.UpdateStreaming();
    EXPECT_EQ(0, map.GetBlockingReadCount());
    EXPECT_TRUE(map.GetTileCache().empty());
    EXPECT_TRUE(map.GetDrawList().empty());
    EXPECT_NE(TestSupport::ReadFileBytes(m_log.GetFileName()).find("MapFileInfo refused: tiles of 1 x 1 pixels"),
              std::string::npos);
}

TEST_F(DymaticLoadMapTest, DamagedOrMissingFilesLeaveAMapWithoutTiles)
{
    // One file is cut off after 200 bytes, the other is shorter than a header; "none" is not
    // written at all. The calls after the failed Open must still run and leave the map empty.
    for (const std::string& bytes : {MapFileTest::StreamedFile(4, 4, 8, 8).substr(0, 200), std::string("short")}) {
        m_dir.Write("bad.mapData", bytes);
        for (const char* name : {"bad", "none"}) {
            CDymaticLoadMap map;
            map.SetViewRect(VyLib::IntRect(0, 0, 40, 32));
            map.Open(name, false);
            map.SetViewCentre(100, 100, true);
            map.UpdateStreaming();
            map.Render();
            EXPECT_EQ(0, map.GetPixelWidth());
            EXPECT_TRUE(map.GetDrawList().empty());
            EXPECT_TRUE(map.GetTileCache().empty());
        }
    }
}

} // namespace
