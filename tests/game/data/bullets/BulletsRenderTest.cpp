// The sample game's bullets in the running game: on the village, an archer
// and a caster fire their attacks' launches at the hero (each project point
// of the attack's area handed to the bullet manager as the attacks launch
// them); the arrow (a mesh) and the fireball (an effect) fly, show on the
// screen, hit the hero and vanish.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreRenderWindow.h>

#include "engine/app/OgreEngineAdapter.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/math/GameMath.h"
#include "game/data/Attack.h"
#include "game/data/AttackManager.h"
#include "game/data/GameDataManager.h"
#include "game/data/bullets/BulletHitHandoff.h"
#include "game/data/bullets/BulletManager.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "gui/VyWindowManager.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/game/flow/session/NewGameRenderSupport.h"

namespace {

// The launches of an attack's areas, as the attack manager makes them: each
// project point turned by the direction and placed from the attacker.
void Launch(const CEnemyRole& attacker, const SkillData& skill, const VyLib::IntPos& target, int32_t now)
{
    const AttackData* data = CAttackManager::GetSingleton().FindAttackData(skill.skillCol10);
    ASSERT_NE(data, nullptr) << "attack " << skill.skillCol10;
    const VyLib::IntPos from = attacker.GetPosition();
    const CZOLTMap* map = GetMapManager()->GetCurrentMap();
    const float direction = map->DirectionAngle(target, from);
    auto attack = std::make_shared<CAttack>(data, &skill, attacker.GetId(), -1, now, direction, 1.0f, 1.0f, target);
    for (size_t area = 0; area < data->areas.size(); ++area)
        for (const ProjectPoint& p : data->areas[area].projectPoints) {
            const float c = std::cos(direction), s = std::sin(direction);
            const float rx = static_cast<float>(p.xPos) * c + static_cast<float>(p.yPos) * s;
            const float ry = -static_cast<float>(p.xPos) * s + static_cast<float>(p.yPos) * c;
            const VyLib::IntPos at(static_cast<int32_t>(from.x + rx),
                                   static_cast<int32_t>(from.y + ry * map->GetScaleValue()));
            ASSERT_TRUE(CBulletManager::GetSingleton().FireBarrage(p.barrage, p.bullet, p.count, at, p.zPos, target,
                                                                   now, attack, p.power, 0, static_cast<int32_t>(area),
                                                                   p.bindEffect));
        }
}

struct Shot {
    int32_t x, y;   // screen
};

// Pixels in a box around a screen point whose colour went from the first
// picture to the second as `changed` says.
template <typename Changed>
int CountChanged(const Ogre::Image& from, const Ogre::Image& to, Shot at, int half, Changed changed)
{
    int count = 0;
    for (int32_t y = std::max(0, at.y - half); y <= std::min<int32_t>(to.getHeight() - 1, at.y + half); ++y)
        for (int32_t x = std::max(0, at.x - half); x <= std::min<int32_t>(to.getWidth() - 1, at.x + half); ++x)
            if (changed(from.getColourAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0),
                        to.getColourAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0)))
                ++count;
    return count;
}

// The arrow's straw over the grass: bright, yellow, redder than before.
bool StrawCame(const Ogre::ColourValue& was, const Ogre::ColourValue& is)
{
    return is.r > 0.7f && is.g > 0.55f && is.b < 0.5f && is.r - was.r > 0.25f;
}
// The fireball's glow adds orange: much more red, hardly more blue.
bool FireCame(const Ogre::ColourValue& was, const Ogre::ColourValue& is)
{
    return is.r - was.r > 0.3f && (is.r - was.r) - (is.b - was.b) > 0.25f;
}

} // namespace

TEST(BulletsRenderTest, TheArchersArrowAndTheCastersFireballFlyHitTheHeroAndVanish)
{
    RenderTest::OwnXServer server;
    ASSERT_GT(server.pid, 0);
    RenderTest::UseDisplay useDisplay(server.display);
    TestSupport::OwnDataRoot workingDir;
    std::vector<int32_t> hitRoles;
    SetBulletHitResolver([&hitRoles](CCombatRole& role, CAttack&, int32_t, int32_t) {
        hitRoles.push_back(role.GetId());
        return kHitVoid;
    });
    {
        CZOLTApplication application;
        application.SetNoLoop(true);
        ASSERT_TRUE(application.Start(false)) << application.GetStartError();
        CGameWindow* game = nullptr;
        ASSERT_TRUE(SessionTest::EnterNewGame(application, game));
        auto frames = [&application](int n) {
            for (int i = 0; i < n; ++i) {
                application.Tick();
                application.RenderFrame();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        };
        CMapManager* maps = GetMapManager();
        for (int i = 0; i < 50 && maps->GetCurrentMapId() != 1; ++i) frames(1);
        ASSERT_EQ(maps->GetCurrentMapId(), 1);
        CZOLTMap* village = maps->GetCurrentMap();
        CRoleManager* roles = GetRoleManager();
        CMainRole* hero = roles->GetMainRole();
        ASSERT_NE(hero, nullptr);
        CZOLTWalkHelpMap* help = maps->GetCurrentWalkHelp();
        const VyLib::IntPos heroAt = help->FindStandPosition(*hero, VyLib::IntPos(2000, 1500), 40, false);
        hero->SetMapPosition(heroAt);
        game->GetGameArea()->GetCamera()->SetFollowRole(hero->GetId(), true);
        CEnemyRole* archer = roles->CreateEnemy(103, 2, -1);
        CEnemyRole* caster = roles->CreateEnemy(104, 3, -1);
        ASSERT_TRUE(archer && caster);
        archer->SetMapPosition(help->FindStandPosition(*archer, VyLib::IntPos(heroAt.x + 330, heroAt.y), 40, false));
        caster->SetMapPosition(help->FindStandPosition(*caster, VyLib::IntPos(heroAt.x - 300, heroAt.y + 40), 40, false));
        archer->SetAIPaused(true);
        caster->SetAIPaused(true);
        frames(5);
        const auto* ogre = dynamic_cast<const COgreEngineAdapter*>(application.GetEngineAdapter());
        ASSERT_NE(ogre, nullptr);
        ogre->GetRenderWindow()->writeContentsToFile("bullets_before.png");

        const CGameDataManager& data = CGameDataManager::GetSingleton();
        const SkillData* arrowShot = data.FindSkillData(6, 1);
        const SkillData* fireball = data.FindSkillData(7, 1);
        ASSERT_TRUE(arrowShot && fireball);
        CBulletManager& bullets = CBulletManager::GetSingleton();
        const int32_t firedAt = static_cast<int32_t>(GetGraphicsManager()->GetGameTime());
        Launch(*archer, *arrowShot, heroAt, firedAt);
        Launch(*caster, *fireball, heroAt, firedAt);
        ASSERT_EQ(bullets.GetBullets().size(), 2u);

        // In flight: where each bullet is, its colour shows above its
        // ground point (the arrow's straw, the fireball's orange glow).
        frames(2);
        ASSERT_EQ(bullets.GetBullets().size(), 2u) << "both still fly";
        std::vector<Shot> places;
        for (const auto& bullet : bullets.GetBullets()) {
            const float lift = bullet->GetHeight() * 0.866f;
            places.push_back({village->MapXToScreenX(bullet->x),
                              village->MapYToScreenY(bullet->y) - static_cast<int32_t>(lift)});
        }
        ogre->GetRenderWindow()->writeContentsToFile("bullets_in_flight.png");
        const Ogre::Image before = RenderTest::LoadPng("bullets_before.png");
        const Ogre::Image flight = RenderTest::LoadPng("bullets_in_flight.png");
        const Shot arrow = places[0], ball = places[1];
        EXPECT_GT(CountChanged(before, flight, arrow, 40, StrawCame), 20) << "the arrow at " << arrow.x << "," << arrow.y;
        EXPECT_GT(CountChanged(before, flight, ball, 50, FireCame), 60) << "the fireball at " << ball.x << "," << ball.y;

        // Both meet the hero and are gone, well before their life times.
        for (int i = 0; i < 300 && !bullets.GetBullets().empty(); ++i) frames(1);
        EXPECT_TRUE(bullets.GetBullets().empty());
        EXPECT_LT(static_cast<int32_t>(GetGraphicsManager()->GetGameTime()) - firedAt, 2200);
        EXPECT_EQ(hitRoles, (std::vector<int32_t>{hero->GetId(), hero->GetId()}));
        frames(2);
        ogre->GetRenderWindow()->writeContentsToFile("bullets_after.png");
        const Ogre::Image after = RenderTest::LoadPng("bullets_after.png");
        EXPECT_LT(CountChanged(before, after, arrow, 40, StrawCame), 5) << "the arrow left no trace where it flew";
    }
    SetBulletHitResolver(nullptr);
}
