/*
 * Drives the scene object manager with recording objects that write each update and draw into a
 * shared log, so the tests can compare order as well as effect. Objects are registered, filed by
 * layer and then walked by Update or DrawLayer; the tests check depth order, culling, fading and
 * what happens when objects are removed or a rebuild is asked for in the middle of a walk.
 * Decorations take another path, from templates and placements to created objects. The last tests
 * read those tables from scratch files and check the alpha fade of a single object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <list>

#include "engine/files/PackFileSystem.h"
#include "game/roles/SceneSpriteObj.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/support/TestSupport.h"

using RoleTest::RecordingObj;

namespace {

// Gives each test a fresh clock, map and log. The objects are owned by the test, and the scene is
// handed plain pointers to them.
class SceneObjManagerTest : public ::testing::Test {
protected:
    RoleTest::Clock clock;
    RoleTest::MapWorld world{MapTest::OpenArt(40, 30)};
    std::vector<std::string> log;

    // The layer is set before the object is added, because adding files it under the layer it has
    // at that moment. The returned reference stays good while more objects are added, since the
    // vector moves only the owning pointers.
    RecordingObj& Add(const std::string& label, int32_t x, int32_t y, int32_t layer = 4, int32_t kind = 2)
    {
        objects.push_back(std::make_unique<RecordingObj>(&log, label, x, y, kind));
        objects.back()->layer = layer;
        world.scene.AddObject(objects.back().get());
        return *objects.back();
    }
    // Picks the draw lines out of the log and cuts off the five characters of "draw ", leaving the
    // labels in drawing order; update lines are passed over.
    std::vector<std::string> Draws() const
    {
        std::vector<std::string> draws;
        for (const std::string& line : log)
            if (line.rfind("draw ", 0) == 0) draws.push_back(line.substr(5));
        return draws;
    }

    // Owns the objects for the whole test, so one taken out of the scene can still be inspected.
    // An object that deletes itself must not be put in here, or it would be freed twice.
    std::vector<std::unique_ptr<RecordingObj>> objects;
};

// The sort key on layer 4 is y plus the depth offset: c has 90, while a, b (50 + 50) and d all
// have 100 and so keep the order in which they were added.
TEST_F(SceneObjManagerTest, DepthSortIsStableAndUsesTheDepthOffsetOnlyOnTheRoleLayer)
{
    Add("a", 0, 100);
    Add("b", 0, 50).depthOffsetY = 50;   // same depth as a, added later
    Add("c", 0, 90);
    Add("d", 0, 100);
    world.scene.DrawLayer(4);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"c", "a", "b", "d"}));
    // Drawn again: the sorted list keeps its order.
    log.clear();
    world.scene.DrawLayer(4);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"c", "a", "b", "d"}));

    log.clear();
    // With its offset e would have depth 160 and come last; by y alone it ties with g at 60 and
    // stays ahead of it, both before f at 70.
    Add("e", 0, 60, 1).depthOffsetY = 100;   // ignored on layer 1
    Add("f", 0, 70, 1);
    Add("g", 0, 60, 1);
    world.scene.DrawLayer(1);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"e", "g", "f"}));
}

TEST_F(SceneObjManagerTest, DrawLayersSelectTheirDrawListAndLeaveZero)
{
    // Indexed by scene layer. The mapping does not simply rise: layer 3 draws into list 3 but
    // layer 4 into list 2, and layers 0, 1 and 5 share list 0.
    const int32_t expected[] = {0, 0, 1, 3, 2, 0};
    for (int32_t layer = 0; layer < 6; ++layer) {
        RecordingObj& o = Add("o" + std::to_string(layer), 5, 5, layer);
        // Starts from a list that no layer maps to, so even an expected 0 proves that DrawLayer
        // set it.
        clock.graphics.SetDrawLayer(7);
        world.scene.DrawLayer(layer);
        EXPECT_EQ(o.layerAtDraw, expected[layer]) << "layer " << layer;
        EXPECT_EQ(clock.graphics.GetDrawLayer(), 0);
    }
    // An empty layer draws nothing and still leaves draw list 0.
    clock.graphics.SetDrawLayer(5);
    log.clear();
    world.scene.DrawLayer(9);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(clock.graphics.GetDrawLayer(), 0);
}

TEST_F(SceneObjManagerTest, SpritesGetScreenPointsAndRolesMapPoints)
{
    world.map->SetViewCentre(300, 250, false);
    const VyLib::IntRect& visible = world.map->GetVisibleRect();
    RecordingObj& sprite = Add("sprite", 120, 80, 4, kSceneObjSprite);
    RecordingObj& role = Add("role", 120, 80, 4, kSceneObjRole);
    world.scene.DrawLayer(4);
    // Both objects have the same coordinates and differ only in kind: the sprite's point has the
    // view's corner taken off, the role's is passed on as it is.
    EXPECT_EQ(sprite.drawnAt, VyLib::IntPos(120 - visible.left, 80 - visible.top));
    EXPECT_EQ(role.drawnAt, VyLib::IntPos(120, 80));
}

TEST_F(SceneObjManagerTest, TheWindowsColourScaleFadesOrHidesTheRoleLayer)
{
    RecordingObj& role = Add("role", 10, 10);
    RecordingObj& ground = Add("ground", 10, 10, 0);
    int32_t red = 0;
    // The source reads red by reference, so a later change to the variable counts at the next draw
    // without setting the source again.
    world.scene.SetColourScaleSource([&](int32_t& r, int32_t& g, int32_t& b) { r = red, g = 255, b = 255; });

    world.scene.DrawLayer(4);
    EXPECT_TRUE(Draws().empty());
    // The alpha stack must be level again after each draw, also when the layer is skipped, or the
    // fade would leak into what is drawn next.
    EXPECT_EQ(clock.graphics.GetAlphaDepth(), 0u);

    red = 200;
    world.scene.DrawLayer(4);
    // The three values tried fit (2 * red - 255) / 255 as the factor on the role layer's own 0.8:
    // red 200 gives 145 / 255, 255 gives the full 0.8, and 0 falls below zero, where nothing is
    // drawn.
    EXPECT_NEAR(role.alphaAtDraw, 0.8f * 145.0f / 255.0f, 1e-5f);
    EXPECT_EQ(clock.graphics.GetAlphaDepth(), 0u);

    red = 255;
    world.scene.DrawLayer(4);
    EXPECT_NEAR(role.alphaAtDraw, 0.8f, 1e-6f);
    red = 0;   // other layers ignore the scale
    world.scene.DrawLayer(0);
    EXPECT_NEAR(ground.alphaAtDraw, 1.0f, 1e-6f);
}

TEST_F(SceneObjManagerTest, WithoutACurrentMapNothingDrawsOrRebuilds)
{
    Add("role", 10, 10);
    // Adopting a null map leaves the manager without a current one.
    world.maps.AdoptMap(-1, nullptr);
    world.scene.DrawLayer(4);
    world.scene.UpdateVisibleSet(5, 5);
    EXPECT_TRUE(log.empty());
    // The centre keeps its starting value because the rebuild was refused, and the role stays
    // listed from when it was added.
    EXPECT_EQ(world.scene.GetLastCentre(), VyLib::IntPos(-1, -1));
    EXPECT_EQ(world.scene.GetLayers().at(4).size(), 1u);
}

TEST_F(SceneObjManagerTest, CullingKeepsFarDecorationsOutButUpdatesEveryRegisteredObject)
{
    // The picture must be large enough for (5000, 5000) to lie on the map yet far outside the view
    // round (400, 300).
    world.map->SetPictureSize(8000, 6000);
    world.map->SetViewCentre(400, 300, false);
    world.scene.AddSceneObj(7, 400, 300);
    world.scene.AddSceneObj(7, 5000, 5000);
    ASSERT_EQ(world.scene.GetDecorations().size(), 2u);
    // No sprite loads here: give the decorations their drawn extents by hand.
    for (CSceneObj* d : world.scene.GetDecorations()) d->extent = VyLib::IntRect(d->x - 20, d->y - 20, d->x + 20, d->y + 20);
    // This role is as far out of view as the second decoration, but roles are not culled: it is
    // listed after the rebuild, while that decoration is not.
    RecordingObj& farRole = Add("far", 7000, 5500);
    world.scene.UpdateVisibleSet(400, 300);

    const std::list<CSceneObj*>& layer4 = world.scene.GetLayers().at(4);
    ASSERT_EQ(layer4.size(), 2u);
    EXPECT_EQ(layer4.front(), world.scene.GetDecorations()[0]);   // decorations first
    EXPECT_EQ(layer4.back(), &farRole);
    clock.Step(16);
    world.scene.Update();
    EXPECT_EQ(farRole.lastUpdate, clock.Now());
}

TEST_F(SceneObjManagerTest, ARebuildAskedForDuringTheUpdateRunsOnceAfterItWithTheLastCentre)
{
    RecordingObj& first = Add("first", 10, 10);
    RecordingObj& second = Add("second", 10, 20);
    // A rebuild in the middle of the walk would change the lists being walked, so the requests are
    // only noted. The second replaces the first, and the centre is still unset inside the
    // callback.
    first.onUpdate = [&] {
        world.scene.UpdateVisibleSet(1, 1);
        world.scene.UpdateVisibleSet(2, 2);
        EXPECT_EQ(world.scene.GetLastCentre(), VyLib::IntPos(-1, -1));
    };
    world.scene.Update();
    EXPECT_EQ(second.lastUpdate, clock.Now());
    EXPECT_EQ(world.scene.GetLastCentre(), VyLib::IntPos(2, 2));
    // Each object stands in the layer once, so the rebuild replaced the list instead of adding to
    // it.
    EXPECT_EQ(world.scene.GetLayers().at(4).size(), 2u);
}

TEST_F(SceneObjManagerTest, RemovedObjectsLeaveTheListsAndDisabledOnesAreNotUpdated)
{
    RecordingObj& a = Add("a", 10, 10);
    RecordingObj& b = Add("b", 10, 20, 2);
    // A disabled object gets no updates but stays registered, which is why one entry is left after
    // a is removed.
    b.updatesEnabled = false;
    world.scene.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"update a"}));
    world.scene.RemoveObject(&a);
    EXPECT_TRUE(world.scene.GetLayers().at(4).empty());
    EXPECT_EQ(world.scene.GetRegistered().size(), 1u);
}

// Objects taken out during the update: one removes and deletes itself in
// its own update, one removes a later object (which then is not updated)
// and one an earlier object; the walk goes on over the rest, and the lists
// hold none of them afterwards.
TEST_F(SceneObjManagerTest, ObjectsRemovedDuringTheUpdateAreSkippedAndAnObjectMayDeleteItself)
{
    // Made with plain new and kept out of the fixture's vector, because it frees itself. It must
    // leave the scene before the delete, and nothing of it may be touched afterwards.
    auto* self = new RecordingObj(&log, "self", 10, 10);
    world.scene.AddObject(self);
    RecordingObj& earlier = Add("earlier", 10, 15);
    RecordingObj& remover = Add("remover", 10, 20);
    RecordingObj& later = Add("later", 10, 30);
    RecordingObj& last = Add("last", 10, 40, 5);
    self->onUpdate = [&] {
        world.scene.RemoveObject(self);
        delete self;
    };
    // The two removals lie on either side of the walk's position: later has not had its turn and
    // must lose it, while earlier has already been updated and so is still in the log.
    remover.onUpdate = [&] {
        world.scene.RemoveObject(&later);
        world.scene.RemoveObject(&earlier);
    };
    world.scene.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"update self", "update earlier", "update remover", "update last"}));
    // The object last is on layer 5, so it is missing here but present in the registered list.
    EXPECT_EQ(world.scene.GetLayers().at(4), (std::list<CSceneObj*>{&remover}));
    EXPECT_EQ(world.scene.GetRegistered(), (std::list<CSceneObj*>{&remover, &last}));

    log.clear();
    world.scene.Update();
    world.scene.DrawLayer(4);
    EXPECT_EQ(log, (std::vector<std::string>{"update remover", "update last", "draw remover"}));
}

// Many removed at once, inside a walk and outside one: the others stay in
// their order, and the walk goes on over them.
TEST_F(SceneObjManagerTest, ObjectsRemovedTogetherLeaveEveryListAndTheRestKeepTheirOrder)
{
    RecordingObj& a = Add("a", 10, 10);
    RecordingObj& b = Add("b", 10, 20, 5);
    RecordingObj& c = Add("c", 10, 30);
    RecordingObj& d = Add("d", 10, 40);
    RecordingObj& e = Add("e", 10, 50);
    std::vector<CSceneObj*> going{&b, &d};
    // Both calls in this test pass the pointers sorted by address. std::less is used because it
    // gives a total order over unrelated pointers, which a plain < does not promise.
    std::sort(going.begin(), going.end(), std::less<CSceneObj*>());
    // b is on layer 5 and d on layer 4, so one call has to clean two layers and the registered
    // list while the walk stands on a.
    a.onUpdate = [&] { world.scene.RemoveObjects(going); };
    world.scene.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"update a", "update c", "update e"}));
    EXPECT_EQ(world.scene.GetLayers().at(4), (std::list<CSceneObj*>{&a, &c, &e}));
    EXPECT_TRUE(world.scene.GetLayers().at(5).empty());
    EXPECT_EQ(world.scene.GetRegistered(), (std::list<CSceneObj*>{&a, &c, &e}));

    std::vector<CSceneObj*> rest{&a, &e};
    std::sort(rest.begin(), rest.end(), std::less<CSceneObj*>());
    world.scene.RemoveObjects(rest);
    EXPECT_EQ(world.scene.GetLayers().at(4), (std::list<CSceneObj*>{&c}));
    EXPECT_EQ(world.scene.GetRegistered(), (std::list<CSceneObj*>{&c}));
}

// An object whose layer changed after it was listed still leaves the list
// it stands in when it is removed.
TEST_F(SceneObjManagerTest, ARemovedObjectLeavesTheListOfTheLayerItWasFiledUnder)
{
    RecordingObj& moved = Add("moved", 10, 10, 4);
    // Only the field changes; the object is still filed under 4. A removal that trusted the field
    // would search list 2 and leave a stale pointer behind in list 4.
    moved.layer = 2;
    world.scene.RemoveObject(&moved);
    for (const auto& layer : world.scene.GetLayers())
        EXPECT_TRUE(layer.second.empty()) << "layer " << layer.first;
}

TEST_F(SceneObjManagerTest, ScriptDecorationsRebuildAllAndRemoveTheLowestIndexOfACode)
{
    // No template table was loaded, so adding code 3 also makes a template, with a sprite name
    // built from the code.
    world.scene.AddSceneObj(3, 100, 100);
    world.scene.AddSceneObj(-1, 0, 0);
    world.scene.AddSceneObj(3, 200, 200);
    // Held by reference, so the checks after each removal see the current contents.
    const std::vector<CSceneObj*>& d = world.scene.GetDecorations();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[1], nullptr);   // code -1 keeps its index
    EXPECT_EQ(world.scene.GetTemplates().at(3).spriteName, "sprite3.Sprite");
    EXPECT_EQ(d[2]->GetKind(), kSceneObjDecoration);

    // The placement at (100, 100) goes, as the first with code 3. The rest move down one index:
    // the empty entry of code -1 to 0 and the decoration at (200, 200) to 1.
    world.scene.RemoveSceneObj(3);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0], nullptr);
    EXPECT_EQ(d[1]->x, 200);
    EXPECT_EQ(world.scene.GetPlacements().size(), 2u);
    // A code that was never placed changes nothing.
    world.scene.RemoveSceneObj(99);
    EXPECT_EQ(d.size(), 2u);
    // The layers hold no deleted decoration.
    for (const auto& layer : world.scene.GetLayers())
        for (const CSceneObj* o : layer.second) EXPECT_EQ(o, d[1]);
}

TEST_F(SceneObjManagerTest, StandingSpaceFollowsTheBlockingLevels)
{
    // In these pairs only a mover of level 1 finds anything, and only when the other's level is 1
    // or 2. Movers of level 0 and 2 pass through whatever they are paired with.
    struct Case {
        int32_t mover, other;
        bool found;
    } cases[] = {{0, 1, false}, {1, 2, true}, {2, 1, false}, {1, 1, true}, {1, 0, false}, {2, 2, false}};
    for (const Case& c : cases) {
        objects.clear();
        // A world for each case, so the pair before it cannot be found as well.
        RoleTest::MapWorld fresh(MapTest::OpenArt(20, 20));
        auto mover = std::make_unique<RecordingObj>(nullptr, "mover", 50, 50);
        auto other = std::make_unique<RecordingObj>(nullptr, "other", 56, 52);
        mover->blockLevel = c.mover;
        other->blockLevel = c.other;
        fresh.scene.AddObject(mover.get());
        fresh.scene.AddObject(other.get());
        std::vector<const CWalkRole*> out;
        EXPECT_EQ(fresh.scene.FindObjectsNear(mover.get(), VyLib::IntPos(50, 50), 0, out), c.found)
            << c.mover << " against " << c.other;
        EXPECT_EQ(out.size(), c.found ? 1u : 0u);
        // Invisible objects and objects out of reach do not count.
        other->visible = false;
        // The list is emptied by the caller before the next search, so a leftover from the first
        // one cannot be mistaken for a result.
        out.clear();
        EXPECT_FALSE(fresh.scene.FindObjectsNear(mover.get(), VyLib::IntPos(50, 50), 0, out));
        other->visible = true;
        // The search goes round the point that is passed in, not round the mover, which still
        // stands at (50, 50).
        EXPECT_FALSE(fresh.scene.FindObjectsNear(mover.get(), VyLib::IntPos(150, 150), 0, out));
    }
}

TEST(SceneDecorationFiles, TemplatesAndPlacementsAreReadFromTheirTables)
{
    TestSupport::ScratchDir dir;
    // The rows cover the reader's odd cases: code 5 appears twice, code 6 has "NULL" for its
    // sprite, code 8 stops after three columns, and "7x" is read as the number 7.
    dir.Write("Data/SceneObj.txt",
              "// code x layer id sprite flag shadow sx sy\n"
              "5 0 2 9 tree.sprite 1 NULL NULL 4\n"
              "6 0 3 0 NULL 1 NULL 0 0\n"
              "8 0 1\n"
              "5 0 3 11 tree2.Sprite.old 1 sh.sprite 7x 2\n");
    dir.Write("map/mapSceneObj1.dat", "10 20 3 5\n30 40 0 -1\n50 60 0 8 // trailing\n");
    dir.Write("bin/.keep", "");
    // The working directory is a sibling of Data and map, so that the "../" paths lead to the
    // files just written.
    TestSupport::WorkingDir cwd(dir / "bin");
    CPackFileSystem files;
    RoleTest::MapWorld world(MapTest::OpenArt(10, 10));

    ASSERT_TRUE(world.scene.LoadSceneObjList("../Data/SceneObj.txt"));
    // A failed load leaves the templates of the earlier one in place, as the checks below show.
    EXPECT_FALSE(world.scene.LoadSceneObjList("../Data/Missing.txt"));
    const auto& templates = world.scene.GetTemplates();
    ASSERT_EQ(templates.size(), 2u);   // the "NULL" sprite row is skipped
    const SceneObjTemplate& tree = templates.at(5);   // the later row wins
    EXPECT_EQ(tree.layer, 3);
    EXPECT_EQ(tree.id, 11);
    EXPECT_EQ(tree.spriteName, "tree2.Sprite.old");
    EXPECT_EQ(tree.shadowName, "sh.sprite");
    EXPECT_EQ(tree.shadowOffsetX, 7);
    EXPECT_EQ(templates.at(8).layer, 1);
    EXPECT_EQ(templates.at(8).spriteName, "");

    // Without a path it reads the mapSceneObj1.dat written above. The columns are x, y, start
    // frame and code, so "10 20 3 5" starts code 5 at frame 3.
    world.scene.LoadMapSceneObjects();
    const auto& placements = world.scene.GetPlacements();
    ASSERT_EQ(placements.size(), 3u);
    EXPECT_EQ(placements[0].startFrame, 3);
    EXPECT_EQ(placements[1].code, -1);
    EXPECT_EQ(placements[2].x, 50);
    ASSERT_TRUE(world.scene.CreateSpriteObject());
    const auto& d = world.scene.GetDecorations();
    ASSERT_EQ(d.size(), 3u);
    // The created object joins both tables: layer, id and shadow come from the template of code 5,
    // the start frame from the placement.
    EXPECT_EQ(d[0]->layer, 3);
    EXPECT_EQ(d[0]->id, 11);
    EXPECT_EQ(d[0]->startFrame, 3);
    EXPECT_EQ(static_cast<CSceneSpriteObjShadowCompose*>(d[0])->shadowOffsetX, 7);
    // A placement with code -1 makes no object but keeps its slot, so the indexes of decorations
    // and placements still match.
    EXPECT_EQ(d[1], nullptr);
    EXPECT_TRUE(d[2]->loaded);   // a decoration whose sprite is missing still exists

    // A missing file clears the placements instead of keeping those of the map before.
    world.scene.LoadMapSceneObjects("../map/none.dat");
    EXPECT_TRUE(world.scene.GetPlacements().empty());
}

TEST(SceneObjFade, AlphaMovesTowardItsTargetByTheFrameTime)
{
    RoleTest::Clock clock;
    RecordingObj probe(nullptr, "p", 0, 0);
    // The smallest concrete object: it fills in the drawing and loading methods and leaves Update
    // alone, so the fade under test is the base class's own.
    struct Fading : CSceneObj {
        Fading() : CSceneObj(0, true) {}
        void Draw(int32_t, int32_t, uint32_t) override {}
        bool Load(const std::string&) override { return true; }
        void Unload() override {}
    } obj;
    obj.alphaTarget = 0;
    clock.Step(100);   // 100 * 10 / 33 = 30
    obj.Update(clock.Now());
    // Alpha starts at 255 and falls by the 30 of this frame.
    EXPECT_EQ(obj.alpha, 225);
    obj.alphaTarget = 240;
    // The clock has not moved, yet alpha does: the step comes from the frame time, not from the
    // time between two updates. A full step would give 225 + 30 = 255, so it stops at the target
    // of 240.
    obj.Update(clock.Now());
    EXPECT_EQ(obj.alpha, 240);
}

} // namespace
