// The sample game's roles on the village, drawn by the engine: the hero, the
// elder and the wolves placed from the spawn tables stand where the tables
// put them, found on the screenshot by the pixels they change, and the hero
// ordered across the village walks round the houses to its target. Run
// under Xvfb.
#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreImage.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "effects/effect/EffectManager.h"
#include "effects/objects/MeshFactory.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/map/DymaticLoadMap.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/RoleManager.h"
#include "game/roles/SceneObjManager.h"
#include "effects/objects/VyMultiMesh.h"
#include "tests/game/roles/SampleRoles.h"
#include "tests/support/RenderTestSupport.h"

namespace {

// The game clock's tick, stepped by the test: 16 ms a frame however fast
// the frames run.
uint32_t g_tick = 1000;
uint32_t ReadTick() { return g_tick; }

class RolesRenderTest : public RenderTest::OgreRenderTest {
protected:
    RolesRenderTest() : OgreRenderTest("roles render test") {}

    void SetUp() override
    {
        graphics = std::make_unique<CGraphicsManager>(&ReadTick);
        OgreRenderTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(RegisterArchiveList(packFileSystem, "../GameData.dat", "../GameCFG.vycfg"), 1);
        VyLib::InstallMeshFactory(*graphics);
        config = std::make_unique<CGameConfig>();
        config->LoadRoleParams("../Data/RoleParam.txt");
        data = std::make_unique<CGameDataManager>();
        ASSERT_TRUE(data->LoadAll());

        auto village = std::make_unique<CDymaticLoadMap>();
        village->SetViewRect(VyLib::IntRect(0, 0, RenderTest::kWidth, RenderTest::kHeight));
        village->Open("village", true);
        // The view at the map's corner: map pixels are screen pixels.
        village->SetViewCentre(RenderTest::kWidth / 2, RenderTest::kHeight / 2, true);
        map = village.get();
        maps = std::make_unique<CMapManager>();
        maps->AdoptMap(1, std::move(village));
        scene = std::make_unique<CSceneObjManager>();
        maps->GetCurrentWalkHelp()->SetObjectQuery(scene.get());
        roles = std::make_unique<CRoleManager>();
        effects = std::make_unique<CEffectManager>();
    }
    void ReleaseEngineObjects() override
    {
        roles.reset();
        if (effects) effects->Clear();
        effects.reset();
        scene.reset();
        maps.reset();
        data.reset();
        config.reset();
        if (graphics) graphics->ReleaseMeshesAndCharacters();
        graphics.reset();
    }

    Ogre::Image Frame(const std::string& name, bool withRoles)
    {
        map->Render();
        for (const auto& entry : roles->GetRoles()) entry.second->SetVisible(withRoles);
        scene->DrawLayer(4);
        EXPECT_TRUE(adapter->RenderOneFrame());
        return Screenshot(name);
    }

    // Pixels around a ground point (a box reaching up by the role's height)
    // that differ clearly between the two pictures.
    static int Changed(const Ogre::Image& a, const Ogre::Image& b, const VyLib::IntPos& foot, int height)
    {
        int n = 0;
        for (int y = std::max(0, foot.y - height - 20); y < std::min(RenderTest::kHeight, foot.y + 20); ++y)
            for (int x = std::max(0, foot.x - 40); x < std::min(RenderTest::kWidth, foot.x + 40); ++x) {
                const Ogre::ColourValue p = a.getColourAt(x, y, 0), q = b.getColourAt(x, y, 0);
                if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 0.25f) ++n;
            }
        return n;
    }

    // Pixels of a colour kind in a box of the picture.
    template <class Kind>
    static int Count(const Ogre::Image& shot, int left, int top, int right, int bottom, Kind kind)
    {
        int n = 0;
        for (int y = std::max(0, top); y < std::min(RenderTest::kHeight, bottom); ++y)
            for (int x = std::max(0, left); x < std::min(RenderTest::kWidth, right); ++x) {
                const Ogre::ColourValue c = shot.getColourAt(x, y, 0);
                n += kind(int(c.r * 255), int(c.g * 255), int(c.b * 255)) ? 1 : 0;
            }
        return n;
    }
    void Step(int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            g_tick += 16;
            graphics->UpdateFrameTime(60, 10);
            scene->Update();
            // As the application's tick: meshes nobody holds any more go.
            graphics->Update();
        }
    }

    std::unique_ptr<CGraphicsManager> graphics;
    std::unique_ptr<CGameConfig> config;
    std::unique_ptr<CGameDataManager> data;
    CZOLTMap* map = nullptr;
    std::unique_ptr<CMapManager> maps;
    std::unique_ptr<CSceneObjManager> scene;
    std::unique_ptr<CRoleManager> roles;
    std::unique_ptr<CEffectManager> effects;
};

TEST_F(RolesRenderTest, SpawnedRolesStandOnTheVillageAndTheHeroWalksRoundTheHouses)
{
    const RoleTest::PlacedRoles placed = RoleTest::PlaceSampleRoles(*roles, *data, 1, VyLib::IntPos(200, 680));
    ASSERT_NE(placed.hero, nullptr);
    ASSERT_EQ(placed.characters.size(), 3u) << "the elder, the trader and the smith";
    ASSERT_EQ(placed.enemies.size(), 2u);

    const Ogre::Image empty = Frame("village_without_roles.png", false);
    const Ogre::Image shot = Frame("village_roles.png", true);
    std::vector<CActionRole*> all{placed.hero, placed.enemies[0], placed.enemies[1]};
    // The elder and the trader; the smith stands south, below this view.
    all.insert(all.end(), placed.characters.begin(), placed.characters.begin() + 2);
    for (CActionRole* role : all) {
        const VyLib::IntPos foot = role->CSceneObj::GetPosition();
        EXPECT_GT(Changed(empty, shot, foot, role->GetHeight()), 300) << role->GetRoleName() << " at " << foot.x;
    }
    // Between the roles the village is untouched.
    EXPECT_EQ(Changed(empty, shot, VyLib::IntPos(530, 680), 60), 0);

    // Across the village: the way runs round the houses in the middle.
    const VyLib::IntPos target(900, 200);
    ASSERT_TRUE(placed.hero->MoveTo(target.x, target.y, true));
    bool wentRound = false;
    for (int frame = 0; frame < 1000 && placed.hero->IsMoving(); ++frame) {
        g_tick += 16;
        graphics->UpdateFrameTime(60, 10);
        scene->Update();
        roles->Update();
        const VyLib::IntPos p = placed.hero->CSceneObj::GetPosition();
        ASSERT_TRUE(map->IsWalkablePixel(p.x, p.y)) << p.x << "," << p.y;
        wentRound |= p.y > 560 && p.x > 340;   // below the houses' row
    }
    EXPECT_FALSE(placed.hero->IsMoving());
    EXPECT_TRUE(wentRound);
    const VyLib::IntPos at = placed.hero->CSceneObj::GetPosition();
    EXPECT_LE(std::abs(at.x - target.x) + std::abs(at.y - target.y), 6);

    const Ogre::Image moved = Frame("village_hero_walked.png", true);
    EXPECT_GT(Changed(empty, moved, target, placed.hero->GetHeight()), 300) << "the hero stands at its target";
    EXPECT_EQ(Changed(empty, moved, VyLib::IntPos(200, 680), 60), 0) << "and has left its start";
}

TEST_F(RolesRenderTest, AHealingAuraBoundToTheHeroGlowsGreenRoundIt)
{
    const RoleTest::PlacedRoles placed = RoleTest::PlaceSampleRoles(*roles, *data, 1, VyLib::IntPos(200, 680));
    ASSERT_NE(placed.hero, nullptr);
    const VyLib::IntPos foot = placed.hero->CSceneObj::GetPosition();
    const Ogre::Image plain = Frame("village_hero_plain.png", true);

    ASSERT_EQ(placed.hero->AddBindingEffect("../Effect/healing_aura.effect", 0.0f, -1), 0);
    for (int frame = 0; frame < 25; ++frame) {
        g_tick += 16;
        graphics->UpdateFrameTime(60, 10);
        effects->Update();
    }
    const Ogre::Image aura = Frame("village_hero_aura.png", true);
    EXPECT_GT(Changed(plain, aura, foot, 20), 300) << "the ring round the hero";
    // Pixels round the feet that turned clearly greener.
    auto greener = [&](const Ogre::Image& shot) {
        int n = 0;
        for (int y = foot.y - 40; y < foot.y + 40; ++y)
            for (int x = foot.x - 80; x < foot.x + 80; ++x) {
                const Ogre::ColourValue p = plain.getColourAt(x, y, 0), q = shot.getColourAt(x, y, 0);
                if (q.g - p.g > 0.1f && q.g - p.g > q.r - p.r) ++n;
            }
        return n;
    };
    EXPECT_GT(greener(aura), 300);
    EXPECT_EQ(Changed(plain, aura, VyLib::IntPos(530, 680), 60), 0) << "away from the hero nothing changes";

    // Taken off again, the ground is as before.
    placed.hero->RemoveBindingEffect(0);
    g_tick += 16;
    effects->Update();
    const Ogre::Image after = Frame("village_hero_aura_removed.png", true);
    EXPECT_LT(greener(after), 20);
}

TEST_F(RolesRenderTest, TheHeroShowsBodyLegsHeadAndWeaponAndTheSwordInHisHandOnceWielded)
{
    const RoleTest::PlacedRoles placed = RoleTest::PlaceSampleRoles(*roles, *data, 1, VyLib::IntPos(200, 680));
    CMainRole* hero = placed.hero;
    ASSERT_NE(hero, nullptr);
    const VyLib::IntPos foot = hero->CSceneObj::GetPosition();
    const auto body = [](int r, int g, int b) { return b > 150 && r < 90 && g < 120; };
    const auto legs = [](int r, int g, int b) { return r > 100 && g < 70 && b < 50; };
    const auto head = [](int r, int g, int b) { return r > 150 && g > 140 && b < 90; };
    const auto dagger = [](int r, int g, int b) { return r > 170 && g > 60 && g < 150 && b < 60; };
    const auto sword = [](int r, int g, int b) { return r > 215 && g > 215 && b > 215; };
    // The box round the hero, and the part of it above his shoulders.
    const int left = foot.x - 50, right = foot.x + 50, top = foot.y - 160, bottom = foot.y + 10;

    Step(1);
    const Ogre::Image bare = Frame("village_hero_parts.png", true);
    EXPECT_GT(Count(bare, left, top, right, bottom, body), 200) << "the blue body";
    EXPECT_GT(Count(bare, left, top, right, bottom, legs), 100) << "the red-brown legs";
    EXPECT_GT(Count(bare, left, top, right, bottom, head), 40) << "the yellow head";
    EXPECT_GT(Count(bare, left, top, right, bottom, dagger), 8) << "the bare hand's short orange blade";
    EXPECT_LT(Count(bare, left, top, right, bottom, sword), 10);

    // The iron sword, wielded: its long white blade stands in his hand.
    ASSERT_TRUE(hero->AddItem(1001));
    ASSERT_TRUE(hero->EquipFromBag(0, -1));
    ASSERT_EQ(hero->GetEquip(0), hero->GetPartItem(0));
    Step(1);
    const Ogre::Image armed = Frame("village_hero_sword.png", true);
    EXPECT_EQ(hero->GetPartMeshName(0), "sword_iron");
    EXPECT_GT(Count(armed, left, top, right, bottom, sword), 80) << "the sword's blade";
    EXPECT_LT(Count(armed, left, top, right, bottom, dagger), 4) << "the bare hand's blade is gone";
    EXPECT_GT(Count(armed, left, top, right, bottom, body), 200) << "the body is still there";

    // A second weapon whose part mesh the sample lacks (the jade ring's
    // mesh name, put in the second weapon slot as a saved game may hold
    // it) taken in hand: the weapon part falls back to the bare hand's.
    ASSERT_TRUE(hero->ChangeEquip(1, 1003));
    ASSERT_TRUE(hero->SwitchWeapon(1));
    Step(1);
    const Ogre::Image switched = Frame("village_hero_switched.png", true);
    EXPECT_EQ(hero->GetPartMeshName(0), "wuqi00");
    EXPECT_LT(Count(switched, left, top, right, bottom, sword), 10);
    EXPECT_GT(Count(switched, left, top, right, bottom, dagger), 8);

    // The preview of the equipment window: the same parts drawn flat.
    ASSERT_TRUE(hero->SwitchWeapon(0));
    Step(1);
    map->Render();
    for (const auto& entry : roles->GetRoles()) entry.second->SetVisible(false);
    hero->UpdatePreviewModel();
    hero->DrawPreviewModel(530, 700);
    ASSERT_TRUE(adapter->RenderOneFrame());
    const Ogre::Image preview = Screenshot("hero_preview.png");
    EXPECT_GT(Count(preview, 450, 590, 610, 710, body), 200) << "the flat hero's body above the point";
    EXPECT_GT(Count(preview, 450, 590, 610, 710, legs), 100);
    EXPECT_GT(Count(preview, 450, 590, 610, 710, head), 40);
    EXPECT_GT(Count(preview, 450, 590, 610, 710, sword), 40) << "with the sword he wields";
    EXPECT_EQ(Count(preview, left, top, right, bottom, body), 0) << "the hero on the map is hidden";
}

} // namespace
