// The hero's belongings in the running sample game, under Xvfb: the hero
// kills a village wolf, which drops the iron sword; a click on the sword
// walks him to it and it lands in his bag; equipping it raises his attack,
// which the sample's formula script writes to the log; the second wolf's
// kill brings his first level-up; a healing potion on key 1 heals him and
// cools down; the healer partner is called and keeps up with him as he
// walks, beside him on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreRenderWindow.h>

#include "engine/app/OgreEngineAdapter.h"
#include "engine/files/LogSystem.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/session/CursorPicker.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/windows/IconMessageBoxSubWindow.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/SceneItem.h"
#include "tests/game/flow/session/NewGameRenderSupport.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using RenderTest::OwnXServer;
using RenderTest::Xdotool;

constexpr int32_t kSword = 1001;
constexpr int32_t kHealer = 201;
constexpr int32_t kPotion = 2001;
// The public drop list of a village wolf's level: the healing potion, a
// mana potion, iron ore.
constexpr int32_t kManaPotion = 2002, kOre = 3001;
constexpr int32_t kKeyOne = 2;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int ChangedPixels(const Ogre::Image& a, const Ogre::Image& b, const VyLib::IntRect& r)
{
    int changed = 0;
    for (int32_t y = std::max(0, r.top); y <= std::min<int32_t>(r.bottom, int32_t(a.getHeight()) - 1); ++y)
        for (int32_t x = std::max(0, r.left); x <= std::min<int32_t>(r.right, int32_t(a.getWidth()) - 1); ++x) {
            const Ogre::ColourValue p = a.getColourAt(uint32_t(x), uint32_t(y), 0);
            const Ogre::ColourValue q = b.getColourAt(uint32_t(x), uint32_t(y), 0);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 0.15f) ++changed;
        }
    return changed;
}

std::vector<CEnemyRole*> VillageWolves(const CRoleManager& roles)
{
    std::vector<CEnemyRole*> wolves;
    for (const auto& entry : roles.GetRoles())
        if (entry.second->GetRoleKind() == kRoleEnemy && entry.second->GetCode() == 101)
            wolves.push_back(static_cast<CEnemyRole*>(entry.second));
    return wolves;
}

} // namespace

TEST(HeroBelongingsRenderTest, TheHeroPicksUpAndWieldsAWolfsSwordLevelsUpAndWalksWithHisPartner)
{
    OwnXServer server;
    ASSERT_GT(server.pid, 0);
    RenderTest::UseDisplay useDisplay(server.display);
    TestSupport::OwnDataRoot workingDir;
    std::string logFile;
    int32_t attackBefore = 0, attackAfter = 0, hurtHP = 0;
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
        CRoleManager* roles = GetRoleManager();
        CMainRole* hero = roles->GetMainRole();
        ASSERT_NE(hero, nullptr);
        std::vector<CEnemyRole*> wolves;
        for (int i = 0; i < 50 && wolves.size() < 2; ++i) {
            wolves = VillageWolves(*roles);
            if (wolves.size() < 2) frames(1);
        }
        ASSERT_GE(wolves.size(), 2u) << "the village's two wolves";
        // The test leads the wolves: their own hunting (the wolf fight's
        // test) would bring the second one back over the sword.
        for (CEnemyRole* wolf : wolves) wolf->SetAIPaused(true);
        EXPECT_EQ(hero->GetLevel(), 0);
        GetGameStateController()->SetState(1);
        const VyLib::IntPos wolfAt = wolves[0]->GetPosition();
        hero->SetMapPosition(maps->GetCurrentWalkHelp()->FindStandPosition(
            *hero, VyLib::IntPos(wolfAt.x - 160, wolfAt.y), 40, false));
        CGameArea* area = game->GetGameArea();
        area->GetCamera()->SetFollowRole(hero->GetId(), true);
        frames(5);
        const auto* ogre = dynamic_cast<const COgreEngineAdapter*>(application.GetEngineAdapter());
        ASSERT_NE(ogre, nullptr);
        const std::string window = std::to_string(ogre->GetRenderWindowHandle());
        ASSERT_EQ(Xdotool(server.display, "windowfocus --sync " + window), 0);
        // The pointer rests on the point for a few frames (the cursor picker
        // sees what lies there), then clicks.
        auto click = [&](const VyLib::IntPos& mapPoint) {
            const int moved = Xdotool(server.display, "mousemove --window " + window + " " +
                                                          std::to_string(village->MapXToScreenX(mapPoint.x)) + " " +
                                                          std::to_string(village->MapYToScreenY(mapPoint.y)));
            frames(3);
            return moved != 0 ? moved : Xdotool(server.display, "click 1");
        };
        auto kill = [&](CEnemyRole* wolf) {
            // One blow each: the fight itself is the wolf fight's test.
            wolf->SetHP(1);
            const int32_t id = wolf->GetRoleId();
            // The left button's skill, as a click binds it; a missed cut is
            // followed by another, as further clicks would.
            hero->SetBindSkill(hero->GetLeftSkill());
            EXPECT_TRUE(hero->AttackRole(id));
            for (int i = 0; i < 1500 && !wolf->IsDead(); ++i) {
                if (i % 10 == 0) hero->AttackRole(id);
                frames(1);
            }
            return wolf->IsDead();
        };

        // A fallen wolf leaves its spirit, and in a fresh data root its
        // picture is new to the records: each notice holds the game and takes
        // the next click or key until it is closed.
        auto closeNotices = [&] {
            SessionTest::CloseNotices(application, *game, 30);
            frames(2);
        };

        // Nothing falls by chance in the test: no potion from a wolf's own
        // drops (the hero, walking over one, would pick it up and make the
        // key's three four), nothing of the public lists (beside the sword it
        // could take the click meant for the sword).
        ASSERT_TRUE(SessionTest::FixDropOdds({{kPotion, 0}, {kManaPotion, 0}, {kOre, 0}}));
        ASSERT_EQ(FormulaDropRate(wolves[1], 10000, kPotion), 0);
        ASSERT_EQ(FormulaDropRate(wolves[1], 10000, kSword), 10000) << "the other odds stay the sample's";
        // The first wolf falls and drops the sword, and nothing else.
        for (int32_t& odds : wolves[0]->GetAttributes().dropOdds) odds = 0;
        wolves[0]->GetAttributes().dropItems[0] = kSword;
        wolves[0]->GetAttributes().dropOdds[0] = 10000;
        const int32_t swordId = CGameDataManager::GetSingleton().GetNextItemId();
        const int32_t firstWolf = wolves[0]->GetRoleId();
        ASSERT_TRUE(kill(wolves[0]));
        // A wolf's 20, and the sample's formula adds the blows of the hit combo.
        EXPECT_GE(hero->GetEXP(), 20);
        EXPECT_LT(hero->GetEXP(), 40);
        EXPECT_EQ(hero->GetLevel(), 0);
        VyLib::IntPos swordAt;
        for (int i = 0; i < 50 && !village->GetDropItemPosition(swordId, swordAt); ++i) frames(1);
        ASSERT_TRUE(village->GetDropItemPosition(swordId, swordAt)) << "the sword lies on the ground";
        ASSERT_EQ(CGameDataManager::GetSingleton().FindItem(swordId)->baseCode, kSword);
        frames(5);
        closeNotices();
        // The fallen wolf lies over its drop until it is swept.
        for (int i = 0; i < 600 && GetRoleManager()->FindRole(firstWolf); ++i) frames(1);

        // A click on the sword: the hero walks up to it and it lands in his
        // bag. The other wolf is led away first, so that the pointer rests
        // on the sword alone.
        wolves[1]->SetMapPosition(maps->GetCurrentWalkHelp()->FindStandPosition(
            *wolves[1], VyLib::IntPos(swordAt.x, swordAt.y + 220), 40, false));
        frames(3);
        const auto* lying = dynamic_cast<const CSceneItem*>(village->GetDropItems().at(swordId).object.get());
        ASSERT_NE(lying, nullptr);
        const VyLib::IntRect r = *lying->GetRect();
        ASSERT_EQ(click(VyLib::IntPos((r.left + r.right) / 2, (r.top + r.bottom) / 2)), 0);
        frames(2);
        ogre->GetRenderWindow()->writeContentsToFile("hero_sword_click.png");
        EXPECT_EQ(hero->GetApproachedItem() == swordId || hero->FindBagSlot(swordId) != -1, true)
            << "the click went to the sword";
        for (int i = 0; i < 600 && hero->FindBagSlot(swordId) == -1; ++i) frames(1);
        const int32_t slot = hero->FindBagSlot(swordId);
        ASSERT_NE(slot, -1) << "the sword is in the bag; it lies at " << village->MapXToScreenX(swordAt.x) << ","
                            << village->MapYToScreenY(swordAt.y) << ", the hero at "
                            << village->MapXToScreenX(hero->GetPosition().x) << ","
                            << village->MapYToScreenY(hero->GetPosition().y) << " walking to "
                            << hero->GetApproachedItem() << ", hovered "
                            << area->GetCursorPicker()->GetHoveredDropItem() << ", engaged " << hero->GetAttackTargetId()
                            << ", blocked " << area->IsInputBlocked();
        EXPECT_FALSE(village->HasDropItem(swordId));
        EXPECT_EQ(hero->GetRoleHasItemCount(kSword), 1);

        // Wielded, it adds its 12 attack (and what its rolled rows give).
        attackBefore = hero->GetAttributes().attack;
        ASSERT_TRUE(hero->EquipFromBag(slot, -1));
        attackAfter = hero->GetAttributes().attack;
        EXPECT_GE(attackAfter, attackBefore + 12);
        EXPECT_EQ(hero->GetEquip(0), swordId);
        EXPECT_TRUE(hero->IsBagSlotEmpty(slot));
        frames(3);

        // The second wolf's kill makes 40 experience and more: the first level.
        ASSERT_TRUE(kill(wolves[1]));
        closeNotices();
        EXPECT_EQ(hero->GetLevel(), 1);
        EXPECT_LT(hero->GetEXP(), 20) << "the 40 of the level are spent";
        EXPECT_EQ(hero->GetAbilityPoint(), 5);
        EXPECT_EQ(hero->GetSkillPoint(), 1 + 1 + 1) << "a skill point a wolf and one for the level";
        EXPECT_GT(hero->GetMoney(), 0);
        for (int i = 0; i < 300 && hero->GetAttackTargetId() != -1; ++i) frames(1);

        // The village handed the hero three healing potions on key 1. A
        // press heals him by 60 and starts the potion's 3 seconds of
        // cooldown, which the key's slot counts down and which refuse a
        // second press.
        const CGameArea::ShortcutSlot* potionKey = area->GetShortcutSlot(kKeyOne);
        ASSERT_NE(potionKey, nullptr);
        EXPECT_EQ(potionKey->kind, CGameArea::kItemShortcut);
        EXPECT_EQ(potionKey->code, kPotion);
        ASSERT_EQ(hero->GetRoleHasItemCount(kPotion), 3);
        EXPECT_EQ(potionKey->remaining, 0);
        hero->SetHP(std::max(1, hero->GetMaxHP() - 100));
        hurtHP = hero->GetHP();
        ASSERT_EQ(Xdotool(server.display, "key 1"), 0);
        for (int i = 0; i < 30 && hero->GetRoleHasItemCount(kPotion) == 3; ++i) frames(1);
        EXPECT_EQ(area->GetLastKey(), kKeyOne) << "the key reached the game";
        EXPECT_EQ(hero->GetRoleHasItemCount(kPotion), 2);
        EXPECT_GE(hero->GetHP(), std::min(hero->GetMaxHP(), hurtHP + 60));
        frames(2);
        EXPECT_GT(potionKey->remaining, 0) << "the slot counts the cooldown down";
        EXPECT_LE(potionKey->remaining, 3000);
        EXPECT_EQ(potionKey->total, 3000);
        ASSERT_EQ(Xdotool(server.display, "key 1"), 0);
        frames(10);
        EXPECT_EQ(hero->GetRoleHasItemCount(kPotion), 2) << "cooling down, the second press is refused";

        // The healer joins and follows the hero's walk to the west (east lies
        // the shrine, whose region heals the hero).
        hero->AddPartner(kHealer, 1);
        ASSERT_TRUE(hero->CallPartner(kHealer));
        CPartnerRole* partner = hero->GetCurrentPartner();
        ASSERT_NE(partner, nullptr);
        frames(5);
        const VyLib::IntPos from = hero->GetPosition();
        const VyLib::IntPos west =
            maps->GetCurrentWalkHelp()->FindStandPosition(*hero, VyLib::IntPos(from.x - 300, from.y), 40, false);
        ASSERT_EQ(click(west), 0);
        for (int i = 0; i < 600 && (hero->GetPosition().x > west.x + 40 || hero->IsMoving()); ++i) frames(1);
        for (int i = 0; i < 400 && partner->IsMoving(); ++i) frames(1);
        frames(20);
        const VyLib::IntPos heroAt = hero->GetPosition(), partnerAt = partner->GetPosition();
        EXPECT_LT(heroAt.x, from.x - 150) << "the hero walked west";
        EXPECT_LT(std::abs(partnerAt.x - heroAt.x) + std::abs(partnerAt.y - heroAt.y), 200)
            << "the partner at " << partnerAt.x << "," << partnerAt.y << ", the hero at " << heroAt.x << ","
            << heroAt.y;

        // On the screen the healer stands beside the hero: the shot with her
        // and the shot of the same moment without her differ where she stands.
        ogre->GetRenderWindow()->writeContentsToFile("hero_partner.png");
        hero->HidePartner(true);
        frames(1);
        ogre->GetRenderWindow()->writeContentsToFile("hero_partner_hidden.png");
        hero->HidePartner(false);
        const int32_t px = village->MapXToScreenX(partnerAt.x), py = village->MapYToScreenY(partnerAt.y);
        const Ogre::Image with = RenderTest::LoadPng("hero_partner.png");
        const Ogre::Image without = RenderTest::LoadPng("hero_partner_hidden.png");
        EXPECT_GT(ChangedPixels(with, without, VyLib::IntRect(px - 25, py - 70, px + 25, py + 5)), 100)
            << "the healer at " << px << "," << py;
        const int32_t hx = village->MapXToScreenX(heroAt.x), hy = village->MapYToScreenY(heroAt.y);
        if (std::abs(hx - px) > 40) {
            EXPECT_LT(ChangedPixels(with, without, VyLib::IntRect(hx - 8, hy - 50, hx + 8, hy - 10)), 40)
                << "the hero stays drawn at " << hx << "," << hy;
        }
    }

    // The log: the pick-up, the attack the sword gave, the level and the call.
    const std::string log = ReadText(logFile);
    char attackLine[64];
    std::snprintf(attackLine, sizeof attackLine, "hero attack %d ", attackAfter);
    // The potion's name as the log writes it: UTF-8, the tables' ideographic
    // space between its words a plain space, as the screen shows it.
    const std::string potionLine = "(code 2001, Healing Potion): HP ";
    const std::vector<std::string> expected = {"the hero gains item", "the hero equips item", attackLine,
                                               "the hero reaches level 1", potionLine, "the hero calls partner 201"};
    size_t at = 0;
    for (const std::string& line : expected) {
        const size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " in order, in\n" << log;
        if (found != std::string::npos) at = found;
    }
    // The potion's line tells the HP it left the hero with.
    const size_t used = log.find(potionLine);
    int healed = 0;
    if (used != std::string::npos) std::sscanf(log.c_str() + used + potionLine.size(), "%d", &healed);
    EXPECT_GE(healed, hurtHP + 60) << "healed from " << hurtHP;
}
