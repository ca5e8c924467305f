/*
 * Checks the minimap window on a 1024-wide screen against a map host in memory. A test sets the
 * map, view centre, roles and connections on the host, has the window load its picture, then
 * checks the scale, the picture's rectangle, the draws and the state of the buttons. The size used
 * for scaling comes from the host's map record, not from the small sprite file, so one picture
 * serves maps of every size. Pointer tests depend on moves, because peeking and hover text are
 * worked out as the mouse moves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/windows/minimap/GameMiniMap.h"
#include "gui/ButtonSubWindow.h"
#include "gui/DragDropManager.h"
#include "tests/game/windows/WindowsTestSupport.h"
#include "tools/datagen/PictureFileWriter.h"

namespace {

// Counts the presses that reach a window lying under the minimap.
struct BelowLog {
    int presses = 0;
    void On(VyMouseEventArg*) { ++presses; }
};

// The bar 200 px left of the right edge at y 10; the picture's area 180 x
// 180 just below it (824..1004 by 40..220 on the 1024-wide screen).
const char* const kPositions =
    "250\t-200,10\n251\t-30,10\n252\t-20,4\n253\t180,180\n254\t0,30\n257\t6,6\n258\t6,6\n259\t-60,4\n";

// A map whose view is a 1024 x 768 window on it, centred on `centre`.
class MemoryMapHost : public CMiniMapHost {
public:
    MiniMapInfo map;
    // While false, GetCurrentMap returns false and leaves its output untouched.
    bool hasMap = true;
    VyLib::IntPos centre{512, 384};
    std::vector<MiniMapConnection> connections;
    std::vector<MiniMapRole> roles;

    bool GetCurrentMap(MiniMapInfo& out) const override { return hasMap && (out = map, true); }
    VyLib::IntPos GetViewCentre() const override { return centre; }
    // The view's centre lands on screen point (512, 384), and ScreenToMap is the exact inverse.
    // With the centre at (1800, 900), the map point (1800, 900) maps to (512, 384) and back.
    VyLib::IntPos MapToScreen(const VyLib::IntPos& p) const override { return p.Offset(512 - centre.x, 384 - centre.y); }
    VyLib::IntPos ScreenToMap(const VyLib::IntPos& p) const override { return p.Offset(centre.x - 512, centre.y - 384); }
    std::vector<MiniMapConnection> GetConnections() const override { return connections; }
    std::vector<MiniMapRole> GetVisibleRoles() const override { return roles; }
};

std::string MapPictureSprite()
{
    SpriteSource sprite;
    SpriteFrameSource frame;
    // 90 x 36 has the same proportions as the default 900 x 360 map.
    frame.picture = Picture(90, 36, 0xff40a040);
    sprite.frames.push_back(frame);
    return WriteSpriteFile(sprite);
}

class GameMiniMapTest : public WindowsTest::Fixture {
protected:
    void SetUp() override
    {
        WindowsTest::Fixture::SetUp();
        LoadPositions(kPositions);
        // The icon sizes matter to the drawing test: an icon is placed by its centre, so half of
        // its size is taken off each coordinate.
        AddImage("MinimapRoleIconMain", 8, 8);
        AddImage("MinimapRoleIconNPC", 6, 6);
        AddImage("MinimapRoleIconEnemy", 10, 10);
        AddImage("MinimapCnn", 12, 12);
        AddImage("MiniMapSiteDescBar", 200, 24);
        for (const char* stem : {"AddSkillPointBtn", "MiniMapHideBtn", "MinimapZoomInBtn", "MinimapZoomOutBtn"})
            for (const char* state : {"", "Hover", "Down"}) AddImage(std::string(stem) + state, 16, 16);
        // The file's stem matches the map name "../field" that UseMap sets, so the two have to
        // change together.
        m_dir.Write("fieldminiMap.Sprite", MapPictureSprite());
        UseMap(900, 360);
        minimap = new CGameMiniMap(&host);
        game->AddChild(minimap, true);
    }
    void UseMap(int32_t w, int32_t h)
    {
        // The key is an address that stands for the map's identity; static storage keeps it valid
        // between calls. It is picked by the width: 900 gives entry 4 and 3600 entry 0, so those
        // count as different maps, while widths equal modulo 8 share a key.
        static int keys[8];
        host.map.key = &keys[w % 8];
        host.map.width = w;
        host.map.height = h;
        host.map.displayName = "Field";
        host.map.mapName = "../field";
    }
    // Surface draws of the image, in order.
    std::vector<TestSupport::SurfaceDraw> DrawsOf(const std::string& image) const
    {
        // Returns copies, so the result outlasts the next Paint, which clears the display's list.
        std::vector<TestSupport::SurfaceDraw> out;
        for (const TestSupport::SurfaceDraw& d : m_display.draws)
            if (d.name == image + "Default") out.push_back(d);
        return out;
    }
    void Paint()
    {
        // Old draws are dropped first, so the counts in the tests belong to a single render.
        m_display.draws.clear();
        game->Render();
    }
    VyLib::IntPos Centre(const CVyWindow* w) const
    {
        const VyLib::IntRect& r = w->GetAbsRect();
        return VyLib::IntPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Buttons see where the pointer is from its moves; a second click
    // soon after the first at the same place would be a double click.
    void ClickOn(const CVyWindow* w)
    {
        const VyLib::IntPos at = Centre(w);
        Step(1000);   // not a double click
        Move(at.x, at.y);
        Click(at.x, at.y);
    }

    MemoryMapHost host;
    CGameMiniMap* minimap = nullptr;
};

TEST_F(GameMiniMapTest, ZoomingFitsTheWholeMapOrFillsTheAreaAtMostTenMapPixelsAPixel)
{
    // Each side of the map is divided by the area's 180 pixels: 900 x 360 gives 5 and 2. Zoomed
    // out takes the larger so that everything fits, zoomed in the smaller so that the area is
    // filled. The limit of 10 holds only when zoomed in: 3600 / 180 = 20 stays 20 zoomed out.
    const struct {
        int32_t w, h;
        bool zoomedOut;
        float scale;
    } cases[] = {
        {900, 360, true, 5.0f},     // the wider ratio: the whole map fits
        {900, 360, false, 2.0f},    // the narrower: the map fills the area
        {3600, 3600, false, 10.0f}, // 20 times the area: capped at 10
        {3600, 3600, true, 20.0f},
    };
    minimap->SetExpanded(true);
    for (const auto& c : cases) {
        UseMap(c.w, c.h);
        minimap->LoadMapSprite();
        // A click is made only when the zoom has to change. The window starts zoomed in, so the
        // four cases need three clicks, which the sound list at the end confirms.
        if (minimap->IsZoomedOut() != c.zoomedOut)
            ClickOn(c.zoomedOut ? minimap->GetZoomOutButton() : minimap->GetZoomInButton());
        ASSERT_EQ(minimap->IsZoomedOut(), c.zoomedOut);
        EXPECT_FLOAT_EQ(minimap->GetMapScale(), c.scale) << c.w << " x " << c.h;
        EXPECT_NE(minimap->GetZoomInButton()->IsVisible(), minimap->GetZoomOutButton()->IsVisible())
            << "one zoom button at a time";
        EXPECT_EQ(minimap->GetZoomInButton()->IsVisible(), c.zoomedOut);
    }
    EXPECT_EQ(sounds, (std::vector<int32_t>{3071, 3070, 3071})) << "zoom out, in, out";
}

TEST_F(GameMiniMapTest, AMapThatFitsIsCentredWithEqualMargins)
{
    minimap->SetExpanded(true);
    ClickOn(minimap->GetZoomOutButton());
    minimap->LoadMapSprite();
    const VyLib::IntRect area = minimap->GetMapArea(), r = minimap->GetMapRect();
    // At scale 5 the picture is 180 x 72 in an area 180 high, which leaves 54 pixels above and
    // below.
    EXPECT_EQ(area, VyLib::IntRect(824, 40, 1004, 220));
    EXPECT_EQ(r.Width(), 180);
    EXPECT_EQ(r.Height(), 72);
    EXPECT_EQ(r.left, area.left);
    EXPECT_EQ(r.top - area.top, area.bottom - r.bottom);
}

TEST_F(GameMiniMapTest, ThePictureFollowsTheViewButStopsAtTheMapsEdges)
{
    UseMap(3600, 1800);   // zoomed in: 10 map pixels a pixel, 360 x 180 pixels
    minimap->SetExpanded(true);
    const struct {
        int32_t viewX;
        int32_t left;
    } cases[] = {
        {100, 824},           // near the left edge: the picture's left at the area's
        {3500, 1004 - 360},   // near the right edge: its right at the area's
        {1800, 824 - 90},     // between: the view's centre in the area's middle
    };
    for (const auto& c : cases) {
        // View x 100 is 10 pixels into the picture, less than half the area's width, so the
        // picture stops at its left edge. View x 3500 would leave a gap on the right, so it stops
        // there. At 1800 the point 180 pixels in sits in the middle, putting the left edge at 824
        // - 90.
        host.centre = VyLib::IntPos(c.viewX, 900);
        minimap->LoadMapSprite();
        EXPECT_EQ(minimap->GetMapRect().left, c.left) << "view at " << c.viewX;
        EXPECT_EQ(minimap->GetMapRect().Width(), 360);
    }
    EXPECT_EQ(minimap->MapToMiniMap(VyLib::IntPos(1800, 900)), VyLib::IntPos(914, 130)) << "the centre";
}

TEST_F(GameMiniMapTest, RolesAndOpenConnectionsAreDrawnWhereTheyStandOnTheScaledMap)
{
    // The first number is the side, which picks the icon: 1 main, 0 NPC, 2 enemy. Side 7 has no
    // icon and must not be drawn.
    host.roles = {{1, {450, 180}, 1.0f}, {0, {0, 0}, 1.0f}, {2, {900, 360}, 0.5f}, {7, {10, 10}, 1.0f}};
    host.connections = {{VyLib::IntRect(100, 100, 140, 120), true, "Forest"},
                        {VyLib::IntRect(600, 100, 640, 120), false, "Nowhere"}};
    minimap->SetExpanded(true);
    ClickOn(minimap->GetZoomOutButton());
    minimap->LoadMapSprite();
    ASSERT_FLOAT_EQ(minimap->GetMapScale(), 5.0f);
    const VyLib::IntRect r = minimap->GetMapRect();
    Paint();
    // Map points are divided by the scale of 5: (450, 180) becomes (90, 36). The connection is
    // drawn at the middle of its rectangle, (120, 110), hence (24, 22). An opacity of 0.5 turns
    // the colour's alpha into 7f.
    const struct {
        const char* icon;
        int32_t x, y, half;
        uint32_t colour;
    } expected[] = {
        {"MinimapRoleIconMain", r.left + 90, r.top + 36, 4, 0xffffffff},
        {"MinimapRoleIconNPC", r.left, r.top, 3, 0xffffffff},
        {"MinimapRoleIconEnemy", r.left + 180, r.top + 72, 5, 0x7fffffff},
        {"MinimapCnn", r.left + 24, r.top + 22, 6, 0xffffffff},
    };
    for (const auto& e : expected) {
        const auto draws = DrawsOf(e.icon);
        ASSERT_EQ(draws.size(), 1u) << e.icon << ": one role of a side, one open connection, no unknown side";
        EXPECT_EQ(draws[0].x, e.x - e.half) << e.icon;
        EXPECT_EQ(draws[0].y, e.y - e.half) << e.icon;
        EXPECT_EQ(draws[0].colour, e.colour) << e.icon;
        EXPECT_EQ(draws[0].clip, minimap->GetMapArea()) << "clipped to the area";
    }

    // Locking the map removes the connections only; the roles are still drawn.
    host.map.locked = true;
    Paint();
    EXPECT_TRUE(DrawsOf("MinimapCnn").empty()) << "a locked map shows no way out";
    EXPECT_EQ(DrawsOf("MinimapRoleIconMain").size(), 1u);
}

TEST_F(GameMiniMapTest, PointingAtTheBarPeeksUntilTheMouseLeavesAndHidingWaitsForTheNextMove)
{
    minimap->LoadMapSprite();
    Paint();
    EXPECT_EQ(DrawsOf("MiniMapSiteDescBar").size(), 1u) << "the bar shows while collapsed";
    EXPECT_TRUE(DrawsOf("MinimapRoleIconMain").empty());
    EXPECT_FALSE(minimap->IsShown());

    // The bar starts at x 824 and y 10, so this point is on it. Peeking shows the picture without
    // setting the expanded state.
    Move(900, 20);
    EXPECT_TRUE(minimap->IsShown()) << "peeking";
    EXPECT_EQ(minimap->GetMapArea(), VyLib::IntRect(824, 40, 1004, 220));
    Move(500, 300);
    EXPECT_FALSE(minimap->IsShown()) << "the mouse left the bar";

    ClickOn(minimap->GetExpandButton());
    EXPECT_TRUE(minimap->IsExpanded());
    EXPECT_TRUE(minimap->IsShown());
    EXPECT_TRUE(minimap->GetHideButton()->IsVisible());
    Move(500, 300);
    EXPECT_TRUE(minimap->IsShown()) << "expanded, the picture stays";
    Move(900, 100);
    EXPECT_EQ(minimap->GetHoverAlpha(), 96) << "the pointer over the picture sees through it";

    // The pointer is still on the hide button after the click. The picture's visibility is settled
    // again on a mouse move, so it outlasts the click.
    ClickOn(minimap->GetHideButton());
    EXPECT_FALSE(minimap->IsExpanded());
    EXPECT_FALSE(minimap->GetHideButton()->IsVisible());
    EXPECT_FALSE(minimap->GetZoomOutButton()->IsVisible());
    EXPECT_TRUE(minimap->IsShown()) << "until the next move";
    Move(500, 300);
    EXPECT_FALSE(minimap->IsShown());
    EXPECT_EQ(minimap->GetHoverAlpha(), 255);
    // Only expanding and hiding make a sound; the peeks before and after are silent.
    EXPECT_EQ(sounds, (std::vector<int32_t>{3068, 3069}));
}

TEST_F(GameMiniMapTest, TheDestinationUnderTheMouseIsNamedUnlessTheMapIsLocked)
{
    host.connections = {{VyLib::IntRect(100, 100, 140, 120), true, "Forest"}};
    minimap->SetExpanded(true);
    ClickOn(minimap->GetZoomOutButton());
    minimap->LoadMapSprite();
    // The middle of the connection's rectangle, converted by the window itself, so the test holds
    // wherever the picture sits.
    const VyLib::IntPos over = minimap->MapToMiniMap(VyLib::IntPos(120, 110));
    Move(over.x, over.y);
    EXPECT_EQ(minimap->GetHoverText(), "Forest");
    EXPECT_EQ(minimap->GetHoverPoint(), over);
    // Forty screen pixels are 200 map pixels at this scale, well outside a connection 40 x 20 map
    // pixels in size.
    Move(over.x + 40, over.y + 40);
    EXPECT_EQ(minimap->GetHoverText(), "") << "off the connection";
    // The lock alone doesn't refresh the text; the move back over the connection makes the window
    // look again.
    host.map.locked = true;
    Move(over.x, over.y);
    EXPECT_EQ(minimap->GetHoverText(), "");
}

TEST_F(GameMiniMapTest, APressElsewhereIsNotTakenFromTheWindowsBelow)
{
    CDragDropManager drag(0);
    BelowLog below;
    auto* other = new CVyWindow;
    game->AddChild(other, true);
    other->SetRect(100, 100, 300, 300);
    // The lower order puts this window beneath the minimap, so a press reaches it only if the
    // minimap lets it pass.
    other->SetZOrder(-1);
    AddMouseEventHandler(other->lButtonPressEvent, &below, &BelowLog::On);
    minimap->SetExpanded(true);
    ASSERT_TRUE(drag.BeginDrag(3, 7, [](int32_t) { return 0; }, nullptr, nullptr));
    Move(150, 150);
    Press(150, 150);
    // The press hits none of the minimap's buttons, so it must neither end the drag nor be kept
    // from the window below.
    EXPECT_TRUE(drag.IsDragging()) << "the buttons test the pointer themselves";
    EXPECT_EQ(below.presses, 1);
    Release(150, 150);
    Step(1000);
    ClickOn(minimap->GetHideButton());
    EXPECT_FALSE(drag.IsDragging()) << "a press on a button ends the drag";
}

TEST_F(GameMiniMapTest, WithoutAMapNothingIsDrawn)
{
    host.hasMap = false;
    minimap->LoadMapSprite();
    Paint();
    // With a map the collapsed window would still draw its bar; without one even that is left out.
    EXPECT_TRUE(DrawsOf("MiniMapSiteDescBar").empty());
    // Moving over the bar's place would normally start a peek, so this also checks that the window
    // copes with having no map there.
    Move(900, 20);
    EXPECT_EQ(minimap->GetBoundMap(), nullptr);
}

} // namespace
