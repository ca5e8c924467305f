// The village's map objects in a running game on the sample data, driven by
// real X input: the hero is pointed at the chest and clicked there, walks up
// and opens it (its scripts drop a potion and a sword and set the flag that
// unlocks the gate), the drops lie on the ground with their names and are
// clicked and picked up one after the other, the unlocked gate opens once
// and goes, a click beside the save statue walks the hero into its save
// point (the healing shrine stands in view), and a click on the statue
// opens the system page for saving (its
// first-visit tip read by a click leaves the page open) where a slot is
// saved into. Screenshots show the chest,
// the dropped items with a name over one of them and the hero at the
// statue; the log holds the script calls in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreRenderWindow.h>

#include "engine/app/OgreEngineAdapter.h"
#include "engine/files/LogSystem.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/SaveLoadVyWindow.h"
#include "game/flow/session/CursorPicker.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/MapObj.h"
#include "game/roles/RoleManager.h"
#include "game/roles/SceneItem.h"
#include "game/windows/GameMainMenu.h"
#include "game/windows/GameSystemWindow.h"
#include "game/windows/MainMenuSubWindow.h"
#include "gui/ButtonSubWindow.h"
#include "gui/VyWindowManager.h"
#include "script/DialogBoard.h"
#include "script/TipsManager.h"
#include "tests/game/flow/session/NewGameRenderSupport.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using RenderTest::OwnXServer;
using RenderTest::Xdotool;

// The sample village's objects (MapObjectData codes).
constexpr int32_t kChest = 1;
constexpr int32_t kStatue = 3;
constexpr int32_t kGate = 4;
constexpr int32_t kShrine = 5;
// The sample's tip of the system page.
constexpr int32_t kSystemPageTip = 1;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Pixels of the screenshot inside the rectangle that the test accepts.
template <class Accept>
int CountPixels(const Ogre::Image& shot, const VyLib::IntRect& r, Accept accept)
{
    int count = 0;
    for (int32_t y = std::max(0, r.top); y <= std::min<int32_t>(r.bottom, int32_t(shot.getHeight()) - 1); ++y)
        for (int32_t x = std::max(0, r.left); x <= std::min<int32_t>(r.right, int32_t(shot.getWidth()) - 1); ++x)
            if (accept(shot.getColourAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0))) ++count;
    return count;
}

} // namespace

TEST(MapObjectsRenderTest, TheHeroOpensTheChestPicksUpWhatItGivesAndWalksOntoTheSavePoint)
{
    OwnXServer server;
    ASSERT_GT(server.pid, 0);
    ASSERT_FALSE(server.display.empty());
    RenderTest::UseDisplay useDisplay(server.display);
    TestSupport::OwnDataRoot workingDir;
    std::string logFile;
    {
        CZOLTApplication application;
        application.SetNoLoop(true);
        ASSERT_TRUE(application.Start(false)) << application.GetStartError();
        ASSERT_NE(GetLogSystem(), nullptr);
        logFile = GetLogSystem()->GetFileName();
        CGameWindow* game = nullptr;
        ASSERT_TRUE(SessionTest::EnterNewGame(application, game));
        auto frames = [&application](int n) { SessionTest::RunFrames(application, n); };
        CMapManager* maps = GetMapManager();
        ASSERT_NE(maps, nullptr);
        for (int i = 0; i < 50 && maps->GetCurrentMapId() != 1; ++i) frames(1);
        ASSERT_EQ(maps->GetCurrentMapId(), 1) << "the new game starts in the village";
        CZOLTMap* village = maps->GetCurrentMap();
        CMainRole* hero = GetRoleManager()->GetMainRole();
        ASSERT_NE(hero, nullptr);
        CGameArea* area = game->GetGameArea();

        // The village's automatic objects stand in the scene: the chest,
        // the gate (locked until the chest's flag) and the statue with its
        // save point.
        frames(3);
        CMapObj* chest = SessionTest::FindMapObject(*village, kChest);
        ASSERT_NE(chest, nullptr) << "the chest is made and outlives the frames after the map change";
        ASSERT_NE(chest->model, nullptr) << "the chest's model loads";
        const CMapObj* statue = SessionTest::FindMapObject(*village, kStatue);
        ASSERT_NE(statue, nullptr);
        const CMapObj* gate = SessionTest::FindMapObject(*village, kGate);
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->GetState(), CMapObj::kLocked);
        EXPECT_FALSE(SessionTest::FindMapObject(*village, kGate)->Activate()) << "the locked gate does not open";
        // The wolves and the elder are taken off: nothing stands in the hero's way.
        GetRoleManager()->RemoveMapRoles();

        // The hero stands below the chest, the view follows him.
        const VyLib::IntPos chestAt(chest->GetX(), chest->GetY());
        const VyLib::IntPos start =
            maps->GetCurrentWalkHelp()->FindStandPosition(*hero, VyLib::IntPos(chestAt.x + 40, chestAt.y + 170), 40,
                                                          false);
        hero->SetMapPosition(start);
        area->GetCamera()->SetFollowRole(hero->GetId(), true);
        frames(5);
        ASSERT_FALSE(area->IsInputBlocked());

        const auto* ogre = dynamic_cast<const COgreEngineAdapter*>(application.GetEngineAdapter());
        ASSERT_NE(ogre, nullptr);
        const std::string window = std::to_string(ogre->GetRenderWindowHandle());
        ASSERT_EQ(Xdotool(server.display, "windowfocus --sync " + window), 0);
        auto pointAt = [&](const VyLib::IntPos& mapPoint, bool click) {
            const std::string move = "mousemove --window " + window + " " +
                                     std::to_string(village->MapXToScreenX(mapPoint.x)) + " " +
                                     std::to_string(village->MapYToScreenY(mapPoint.y));
            return Xdotool(server.display, click ? move + " click 1" : move);
        };

        // The chest on the screen: its wooden colour around its foot point.
        ogre->GetRenderWindow()->writeContentsToFile("mapobj_chest.png");
        const VyLib::IntPos chestScreen(village->MapXToScreenX(chestAt.x), village->MapYToScreenY(chestAt.y));
        const Ogre::Image chestShot = RenderTest::LoadPng("mapobj_chest.png");
        const int chestPixels = CountPixels(
            chestShot, VyLib::IntRect(chestScreen.x - 40, chestScreen.y - 60, chestScreen.x + 40, chestScreen.y + 10),
            [](const Ogre::ColourValue& c) { return c.r > 0.45f && c.r > c.g + 0.12f && c.g > c.b + 0.1f; });
        EXPECT_GT(chestPixels, 150) << "the chest at " << chestScreen.x << "," << chestScreen.y;

        // Pointing at the chest hovers it; a click walks the hero up and opens it.
        const VyLib::IntRect click = *chest->GetRect();
        const VyLib::IntPos chestPoint((click.left + click.right) / 2, (click.top + click.bottom) / 2);
        ASSERT_EQ(pointAt(chestPoint, false), 0);
        frames(3);
        EXPECT_EQ(area->GetCursorPicker()->GetHoverKind(), CCursorPicker::kMapObject);
        EXPECT_EQ(area->GetCursor(), 13) << "the chest's own cursor";
        // What the hero held before (the village's potions) is no gain.
        std::vector<int32_t> heldBefore;
        for (const auto& held : hero->GetItemIndex())
            heldBefore.insert(heldBefore.end(), held.second.begin(), held.second.end());
        ASSERT_EQ(pointAt(chestPoint, true), 0);
        for (int i = 0; i < 400 && village->GetDropItems().size() < 3; ++i) frames(1);
        ASSERT_EQ(village->GetDropItems().size(), 3u) << "the opened chest drops three items";
        EXPECT_FALSE(chest->Activate()) << "the chest opens once";
        frames(3);
        EXPECT_EQ(gate->GetState(), CMapObj::kReady) << "the chest's flag unlocks the gate";

        // The drops lie in front of the chest; pointing at one shows its name.
        frames(5);
        std::vector<int32_t> drops;
        for (const auto& entry : village->GetDropItems()) drops.push_back(entry.first);
        const auto* first = dynamic_cast<const CSceneItem*>(village->GetDropItems().at(drops[0]).object.get());
        ASSERT_NE(first, nullptr);
        ASSERT_NE(first->model, nullptr) << "the drop's model loads";
        const VyLib::IntRect dropRect = *first->GetRect();
        ASSERT_GT(dropRect.Width(), 4) << "the drop's rectangle follows its drawn model";
        const VyLib::IntPos dropPoint((dropRect.left + dropRect.right) / 2, (dropRect.top + dropRect.bottom) / 2);
        ASSERT_EQ(pointAt(dropPoint, false), 0);
        frames(3);
        EXPECT_EQ(area->GetCursorPicker()->GetHoveredDropItem(), drops[0]);
        EXPECT_EQ(area->GetCursor(), 13);
        VyLib::IntPos label;
        ASSERT_TRUE(first->GetLabelPoint(label));
        frames(2);
        ogre->GetRenderWindow()->writeContentsToFile("mapobj_drops.png");
        const Ogre::Image dropShot = RenderTest::LoadPng("mapobj_drops.png");
        const int labelPixels =
            CountPixels(dropShot, VyLib::IntRect(label.x - 40, label.y - 20, label.x + 40, label.y + 2),
                        [](const Ogre::ColourValue& c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; });
        EXPECT_GT(labelPixels, 12) << "the item's name over its model at " << label.x << "," << label.y;

        // Each drop clicked is walked to and picked up: it leaves the ground
        // and the hero holds it.
        for (const int32_t id : drops) {
            if (!village->HasDropItem(id)) continue;   // walked over on the way to the other
            const auto* item = dynamic_cast<const CSceneItem*>(village->GetDropItems().at(id).object.get());
            const VyLib::IntRect r = *item->GetRect();
            ASSERT_EQ(pointAt(VyLib::IntPos((r.left + r.right) / 2, (r.top + r.bottom) / 2), true), 0);
            for (int i = 0; i < 400 && village->HasDropItem(id); ++i) frames(1);
            EXPECT_FALSE(village->HasDropItem(id));
        }
        std::vector<int32_t> gained;
        for (const auto& held : hero->GetItemIndex())
            for (const int32_t id : held.second)
                if (std::find(heldBefore.begin(), heldBefore.end(), id) == heldBefore.end()) gained.push_back(id);
        std::sort(gained.begin(), gained.end());
        EXPECT_EQ(gained, drops) << "the hero holds what the chest gave";

        // The unlocked gate opens once: its animation plays out, its
        // function runs and, with no use left, the village deletes it.
        ASSERT_EQ(maps->GetCurrentMap(), village) << "the hero is still in the village";
        ASSERT_NE(SessionTest::FindMapObject(*village, kGate), nullptr) << "the gate stands until it is opened";
        ASSERT_TRUE(SessionTest::FindMapObject(*village, kGate)->Activate());
        for (int i = 0; i < 400 && SessionTest::FindMapObject(*village, kGate); ++i) frames(1);
        EXPECT_EQ(SessionTest::FindMapObject(*village, kGate), nullptr) << "the opened gate goes";

        // A click beside the statue walks the hero into its save point.
        const VyLib::IntPos statueAt(statue->GetX(), statue->GetY());
        const VyLib::IntPos besideStatue =
            maps->GetCurrentWalkHelp()->FindStandPosition(*hero, VyLib::IntPos(statueAt.x, statueAt.y + 60), 40, false);
        hero->SetMapPosition(maps->GetCurrentWalkHelp()->FindStandPosition(
            *hero, VyLib::IntPos(statueAt.x - 260, statueAt.y + 60), 40, false));
        frames(5);
        ASSERT_EQ(pointAt(besideStatue, true), 0);
        for (int i = 0; i < 400 && village->GetRegionKind(village->GetRegionUnderHero()) != 1; ++i) frames(1);
        EXPECT_EQ(village->GetRegionKind(village->GetRegionUnderHero()), CZOLTMap::kSavePointRegion);
        for (int i = 0; i < 200 && hero->IsMoving(); ++i) frames(1);
        frames(3);
        ogre->GetRenderWindow()->writeContentsToFile("mapobj_savepoint.png");
        const Ogre::Image statueShot = RenderTest::LoadPng("mapobj_savepoint.png");
        const VyLib::IntPos statueScreen(village->MapXToScreenX(statueAt.x), village->MapYToScreenY(statueAt.y));
        const int stonePixels = CountPixels(
            statueShot,
            VyLib::IntRect(statueScreen.x - 30, statueScreen.y - 110, statueScreen.x + 30, statueScreen.y + 5),
            [](const Ogre::ColourValue& c) { return c.r > 0.6f && c.g > 0.6f && c.b > 0.55f; });
        EXPECT_GT(stonePixels, 150) << "the statue at " << statueScreen.x << "," << statueScreen.y;
        // The healing shrine west of it, where its region heals, in the same
        // view: its sandstone tiers and pillars.
        const CMapObj* shrine = SessionTest::FindMapObject(*village, kShrine);
        ASSERT_NE(shrine, nullptr) << "the village's shrine";
        const VyLib::IntPos shrineScreen(village->MapXToScreenX(shrine->GetX()), village->MapYToScreenY(shrine->GetY()));
        const int sandstonePixels = CountPixels(
            statueShot,
            VyLib::IntRect(shrineScreen.x - 45, shrineScreen.y - 100, shrineScreen.x + 45, shrineScreen.y + 10),
            [](const Ogre::ColourValue& c) { return c.r > 0.5f && c.r > c.g + 0.08f && c.g > c.b + 0.1f && c.g > 0.4f; });
        EXPECT_GT(sandstonePixels, 1000) << "the shrine at " << shrineScreen.x << "," << shrineScreen.y;

        // A click on the statue: the hero uses it and the system page opens
        // for saving, the other pages locked, with the page's tip up on this
        // first visit (the elder's answer would have switched it on).
        CTipsManager* tips = game->GetTipsManager();
        ASSERT_NE(tips, nullptr);
        tips->SetTipEnabled(true, kSystemPageTip);
        CGameSystemWindow* system = game->GetSystemWindow();
        CSaveLoadVyWindow* saveLoad = GetGameConfig()->GetSaveLoadWindow();
        saveLoad->SetSaveMode(0);   // as a load from the title left it
        // Its upper part, clear of the hero standing before it.
        const VyLib::IntRect statueRect = *statue->GetRect();
        const VyLib::IntPos statuePoint((statueRect.left + statueRect.right) / 2,
                                        statueRect.top + (statueRect.bottom - statueRect.top) / 4);
        ASSERT_EQ(pointAt(statuePoint, false), 0);
        frames(3);
        ASSERT_EQ(area->GetCursorPicker()->GetHoverKind(), CCursorPicker::kMapObject) << "the pointer on the statue";
        ASSERT_EQ(pointAt(statuePoint, true), 0);
        for (int i = 0; i < 400 && !system->IsVisible(); ++i) frames(1);
        ASSERT_TRUE(system->IsVisible()) << "the statue opens the system page";
        EXPECT_EQ(system->GetMode(), CGameSystemWindow::kSaveMode) << "for saving";
        EXPECT_TRUE(saveLoad->IsVisible());
        EXPECT_NE(saveLoad->GetSaveMode(), 0);
        for (int32_t button = 1; button < CGameMainMenu::kButtonCount; ++button)
            EXPECT_TRUE(game->GetMainMenu()->IsButtonLocked(button)) << button;
        ASSERT_EQ(tips->GetCurrentTip(), kSystemPageTip) << "the first visit's tip";
        frames(20);
        ogre->GetRenderWindow()->writeContentsToFile("mapobj_statue_tip.png");

        // The player clicks "Save" while the tip is up: the click reads the
        // tip, and the page stays open.
        const CDialogBoard* board = GetDialogBoard();
        const VyLib::IntRect save = system->GetSaveButton()->GetAbsRect();
        const std::string onSave = "mousemove --window " + window + " " + std::to_string((save.left + save.right) / 2) +
                                   " " + std::to_string((save.top + save.bottom) / 2) + " click 1";
        for (int i = 0; i < 6 && !board->IsDialogOver(); ++i) {
            ASSERT_EQ(Xdotool(server.display, onSave), 0);
            frames(15);
        }
        ASSERT_TRUE(board->IsDialogOver()) << "the tip is read";
        frames(20);
        EXPECT_TRUE(system->IsVisible()) << "the page the tip stood on stays";
        ASSERT_EQ(Xdotool(server.display, onSave), 0);
        frames(10);
        EXPECT_EQ(system->GetMode(), CGameSystemWindow::kSaveMode);

        // The first slot's row: the game is saved there.
        const VyLib::IntRect list = saveLoad->GetAbsRect();
        ASSERT_EQ(Xdotool(server.display, "mousemove --window " + window + " " + std::to_string(list.left + 426) + " " +
                                              std::to_string(list.top + 48 + 26 + 13) + " click 1"),
                  0);
        for (int i = 0; i < 200 && !TestSupport::PathExistsForTest("../Save/ZOLT1.sav"); ++i) frames(1);
        EXPECT_TRUE(TestSupport::PathExistsForTest("../Save/ZOLT1.sav")) << "saved into slot 1";
        frames(20);
        EXPECT_FALSE(game->GetMainMenuPage()->IsVisible()) << "the menu closes after the save";
        EXPECT_FALSE(game->GetMainMenu()->IsButtonLocked(5)) << "and the pages open again";
    }

    // The log: the scripts saw the chest's use with its arguments, then the
    // gate's unlocking and use, and the save point, in that order.
    const std::string log = ReadText(logFile);
    const std::vector<std::string> expected = {
        "LuaLog: CanActiveMapObj 1 1",  "LuaLog: OnActiveMapObj 1 1",
        "LuaLog: MapObjCase1 300 640 2001 1001 10", "LuaLog: the gate is unlocked",
        "LuaLog: CanActiveMapObj 4 2", "LuaLog: MapObjCase2 1500 650",
        "LuaLog: OnEnterSavePoint 1100 660",
    };
    size_t at = 0;
    for (const std::string& line : expected) {
        const size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " in order, in\n" << log;
        if (found != std::string::npos) at = found;
    }
    EXPECT_NE(log.find("the hero gains item"), std::string::npos);
}
