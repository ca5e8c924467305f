// The running game on the sample data, driven by real X input: in the
// village the hero calls the healer, whose script controller takes her into
// the fight against the wolves hunting him (xdotool walks the hero toward
// them); her hits go to the program's log, and a shot shows her and the wolf
// she fights side by side. Then the hero goes into the forest, where the
// alpha wolf's script starts with its first phase; the hero comes within its
// sight, it stalks him, and wounded below half it turns to its second phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreRenderWindow.h>

#include "engine/app/OgreEngineAdapter.h"
#include "engine/files/LogSystem.h"
#include "game/data/Attack.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapCamera.h"
#include "game/map/MapHost.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/ai/LuaAI.h"
#include "script/EventFlagManager.h"
#include "tests/game/flow/session/NewGameRenderSupport.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using RenderTest::OwnXServer;
using RenderTest::Xdotool;

// These codes pick roles by GetCode() or are handed to AddPartner and CallPartner. The healer's
// number also stands written out in the log line searched for at the end of the test, so the two
// must change together.
constexpr int32_t kHealer = 201;
constexpr int32_t kWolf = 101;
constexpr int32_t kAlpha = 105;
constexpr int32_t kForestSeenFlag = 22;

// A file that can't be opened yields an empty string, not an error, so a missing log shows up
// later as phrases that aren't found.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Counts differing pixels in a box around a point on the screen: half to either side, height above
// it and 5 below, since a figure stands mostly above its map position. The box is clipped to image
// a, and a point far outside gives 0. Image b is read at the same coordinates without a check of
// its own, so both must have the same size.
int ChangedPixels(const Ogre::Image& a, const Ogre::Image& b, int32_t x, int32_t y, int32_t half, int32_t height)
{
    int changed = 0;
    for (int32_t py = std::max(0, y - height); py <= std::min<int32_t>(y + 5, int32_t(a.getHeight()) - 1); ++py)
        for (int32_t px = std::max(0, x - half); px <= std::min<int32_t>(x + half, int32_t(a.getWidth()) - 1); ++px) {
            const Ogre::ColourValue p = a.getColourAt(uint32_t(px), uint32_t(py), 0);
            const Ogre::ColourValue q = b.getColourAt(uint32_t(px), uint32_t(py), 0);
            // The differences of the three channels, each from 0 to 1, are added up. The sum must
            // pass 0.15, about 38 steps of 255 over all channels together, so faint shifts in
            // shade don't count.
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 0.15f) ++changed;
        }
    return changed;
}

// Returns the first match in the order of GetRoles(), or nullptr when there is none, which callers
// use to poll while a map fills. The kind is tested before the cast because static_cast does no
// check of its own.
CEnemyRole* FindEnemy(const CRoleManager& roles, int32_t code)
{
    for (const auto& entry : roles.GetRoles())
        if (entry.second->GetRoleKind() == kRoleEnemy && entry.second->GetCode() == code)
            return static_cast<CEnemyRole*>(entry.second);
    return nullptr;
}

} // namespace

TEST(PartnerFightRenderTest, TheHealerFightsAVillageWolfBesideTheHeroAndTheForestsAlphaWolfRunsItsPhases)
{
    // The server, display and data root are declared outside the inner block, so they outlive the
    // application, which is destroyed at that block's end.
    OwnXServer server;
    ASSERT_GT(server.pid, 0);
    RenderTest::UseDisplay useDisplay(server.display);
    TestSupport::OwnDataRoot workingDir;
    std::string logFile;
    // Hits that took HP, by attacker.
    std::vector<std::pair<int32_t, int32_t>> hits;
    // Each entry pairs the attacker's role id with the target's. The lambda holds hits by
    // reference, so the observer has to be taken off before this function's locals go.
    CCombatRole::SetHitObserver([&hits](const CCombatRole& target, const CAttack& attack, const HitRecord& hit) {
        if (hit.delta < 0) hits.emplace_back(attack.attackerId, target.GetRoleId());
    });
    {
        CZOLTApplication application;
        // With its own loop off, the application advances only as the test runs frames.
        application.SetNoLoop(true);
        ASSERT_TRUE(application.Start(false)) << application.GetStartError();
        ASSERT_NE(GetLogSystem(), nullptr);
        logFile = GetLogSystem()->GetFileName();
        CGameWindow* game = nullptr;
        ASSERT_TRUE(SessionTest::EnterNewGame(application, game));
        CRoleManager* roles = nullptr;
        // The hero outlasts the test: the fights are the partner's and the boss's.
        auto frames = [&](int n) {
            // Runs one frame at a time so that HP is refilled before each of them. roles is
            // captured by reference and still null during the first wait, so healing begins once
            // it is assigned below. The hero is looked up anew each time, not kept.
            for (int i = 0; i < n; ++i) {
                if (roles && roles->GetMainRole()) roles->GetMainRole()->SetHP(roles->GetMainRole()->GetMaxHP());
                SessionTest::RunFrames(application, 1);
            }
        };
        CMapManager* maps = GetMapManager();
        ASSERT_NE(maps, nullptr);
        for (int i = 0; i < 50 && maps->GetCurrentMapId() != 1; ++i) frames(1);
        ASSERT_EQ(maps->GetCurrentMapId(), 1) << "the new game starts in the village";
        CZOLTMap* village = maps->GetCurrentMap();
        roles = GetRoleManager();
        CMainRole* hero = roles->GetMainRole();
        ASSERT_NE(hero, nullptr);
        CEnemyRole* wolf = nullptr;
        for (int i = 0; i < 50 && !wolf; ++i) {
            wolf = FindEnemy(*roles, kWolf);
            if (!wolf) frames(1);
        }
        ASSERT_NE(wolf, nullptr) << "the village's wolves";
        CGameArea* area = game->GetGameArea();
        const auto* ogre = dynamic_cast<const COgreEngineAdapter*>(application.GetEngineAdapter());
        ASSERT_NE(ogre, nullptr);

        // The hero 350 px off the pack, the healer called to his side.
        CZOLTWalkHelpMap* walk = maps->GetCurrentWalkHelp();
        hero->SetMapPosition(
            walk->FindStandPosition(*hero, VyLib::IntPos(wolf->GetPosition().x + 350, wolf->GetPosition().y), 40, false));
        // Clicks and pixel checks below turn map points into screen points, so the camera has to
        // stay with the hero after he is moved.
        area->GetCamera()->SetFollowRole(hero->GetId(), true);
        hero->AddPartner(kHealer, 1);
        ASSERT_TRUE(hero->CallPartner(kHealer));
        CPartnerRole* healer = hero->GetCurrentPartner();
        ASSERT_NE(healer, nullptr);
        auto* script = dynamic_cast<CLuaAI*>(healer->GetAI());
        ASSERT_NE(script, nullptr) << "the healer's parameter row binds her script controller";
        EXPECT_EQ(script->GetScriptPath(), "../Data/Lua/boss110AI.lua");
        frames(5);

        // A click on the ground between them walks the hero toward the wolves.
        const std::string window = std::to_string(ogre->GetRenderWindowHandle());
        ASSERT_EQ(Xdotool(server.display, "windowfocus --sync " + window), 0);
        // The wolf lies to the hero's left: with it at x 1000 he stands near 1350, and the click
        // aims near 1200, between the two.
        const VyLib::IntPos toward = walk->FindStandPosition(
            *hero, VyLib::IntPos(hero->GetPosition().x - 150, hero->GetPosition().y), 40, false);
        ASSERT_EQ(Xdotool(server.display, "mousemove --window " + window + " " +
                                              std::to_string(village->MapXToScreenX(toward.x)) + " " +
                                              std::to_string(village->MapYToScreenY(toward.y))),
                  0);
        // A few frames pass between the pointer's move and the click, and the starting point is
        // read only after them, so that the change measured is the click's.
        frames(3);
        const VyLib::IntPos clickedFrom = hero->GetPosition();
        ASSERT_EQ(Xdotool(server.display, "click 1"), 0);
        for (int i = 0; i < 40 && hero->GetPosition() == clickedFrom; ++i) frames(1);
        EXPECT_NE(hero->GetPosition(), clickedFrom) << "the click walks the hero";

        // The healer's first blow that takes a wolf's HP.
        auto healerHit = [&]() -> CEnemyRole* {
            // Goes through the hits in the order they came and passes over those whose target
            // doesn't resolve to an enemy.
            for (const auto& hit : hits)
                if (hit.first == healer->GetId())
                    if (auto* struck = dynamic_cast<CEnemyRole*>(roles->FindRole(hit.second))) return struck;
            return nullptr;
        };
        CEnemyRole* struck = nullptr;
        // The assignment inside the condition is intended: the hits are looked through before each
        // frame, and the loop ends with the first struck wolf or after 1500 frames.
        for (int i = 0; i < 1500 && !(struck = healerHit()); ++i) frames(1);
        ASSERT_NE(struck, nullptr) << "the healer struck a wolf";
        EXPECT_EQ(struck->GetCode(), kWolf);
        EXPECT_LE(village->DistanceSquared(struck->GetPosition(), healer->GetPosition()), 120 * 120);
        frames(2);
        ogre->GetRenderWindow()->writeContentsToFile("partner_fights_wolf.png");
        // The shot of the same moment without her, then without the wolf.
        const VyLib::IntPos healerAt = healer->GetPosition(), struckAt = struck->GetPosition();
        hero->HidePartner(true);
        frames(1);
        ogre->GetRenderWindow()->writeContentsToFile("partner_fights_wolf_no_partner.png");
        // She is shown again before the wolf is hidden, so each comparison shot lacks just one of
        // the two.
        hero->HidePartner(false);
        struck->SetVisible(false);
        frames(1);
        ogre->GetRenderWindow()->writeContentsToFile("partner_fights_wolf_no_wolf.png");
        struck->SetVisible(true);
        const Ogre::Image both = RenderTest::LoadPng("partner_fights_wolf.png");
        const Ogre::Image noPartner = RenderTest::LoadPng("partner_fights_wolf_no_partner.png");
        const Ogre::Image noWolf = RenderTest::LoadPng("partner_fights_wolf_no_wolf.png");
        const int32_t hx = village->MapXToScreenX(healerAt.x), hy = village->MapYToScreenY(healerAt.y);
        const int32_t wx = village->MapXToScreenX(struckAt.x), wy = village->MapYToScreenY(struckAt.y);
        // The healer's box is 41 by 66 pixels, 2706 in all, of which more than 150 must change.
        // The wolf's is lower and wider, 51 by 41.
        EXPECT_GT(ChangedPixels(both, noPartner, hx, hy, 20, 60), 150) << "the healer at " << hx << "," << hy;
        EXPECT_GT(ChangedPixels(both, noWolf, wx, wy, 25, 35), 100) << "the wolf at " << wx << "," << wy;
        frames(100);
        int32_t healerHits = 0;
        for (const auto& hit : hits) healerHits += hit.first == healer->GetId();
        std::printf("the healer's blows that took HP: %d\n", healerHits);

        // Into the forest, its cut-scene seen already; the healer stays behind.
        hero->WithdrawPartner();
        GetEventFlagManager()->SetEventFlagValue(kForestSeenFlag, 1);
        int32_t exit = -1, destination = -1;
        // Each of the village's connections is resolved to the one it leads to, and those owned by
        // map 2 are kept as a pair of exit and destination. There is no break, so the last match
        // wins.
        for (const int32_t connection : village->GetConnections()) {
            const int32_t to = maps->PickDestination(*maps->GetConnection(connection));
            if (to >= 0 && maps->GetConnection(to) && maps->GetConnection(to)->ownerMap == 2) {
                exit = connection;
                destination = to;
            }
        }
        ASSERT_NE(destination, -1) << "the village has a way into the forest";
        GetMapHost().GoToMapConnect(destination, exit);
        for (int i = 0; i < 300 && maps->GetCurrentMapId() != 2; ++i) frames(1);
        ASSERT_EQ(maps->GetCurrentMapId(), 2);
        CEnemyRole* alpha = nullptr;
        for (int i = 0; i < 100 && !alpha; ++i) {
            alpha = FindEnemy(*roles, kAlpha);
            if (!alpha) frames(1);
        }
        ASSERT_NE(alpha, nullptr) << "the alpha wolf waits in the forest";
        auto* bossScript = dynamic_cast<CLuaAI*>(alpha->GetAI());
        ASSERT_NE(bossScript, nullptr);
        EXPECT_EQ(bossScript->GetScriptPath(), "../Data/Lua/boss100AI.lua");
        CZOLTMap* forest = maps->GetCurrentMap();
        // The hero is fetched again after the change of map, as is the map itself.
        hero = roles->GetMainRole();
        // Stops as soon as input is blocked or the state is no longer 3. Running through all 300
        // frames is not a failure.
        for (int i = 0; i < 300 && !area->IsInputBlocked() && GetGameStateController()->GetState() == 3; ++i)
            frames(1);
        // The hero inside the alpha's den, south of it (out of the bandits'
        // way).
        const VyLib::IntPos alphaAt = alpha->GetPosition();
        hero->SetMapPosition(maps->GetCurrentWalkHelp()->FindStandPosition(
            *hero, VyLib::IntPos(alphaAt.x, alphaAt.y + 180), 40, false));
        area->GetCamera()->SetFollowRole(hero->GetId(), true);
        // Measured after the hero is placed, so the later comparison shows the alpha's approach
        // and not his own move.
        const int64_t before = forest->DistanceSquared(alpha->GetPosition(), hero->GetPosition());
        for (int i = 0; i < 300 && bossScript->GetTarget() != hero; ++i) frames(1);
        EXPECT_EQ(bossScript->GetTarget(), hero) << "the alpha picks the hero";
        frames(60);
        EXPECT_LT(forest->DistanceSquared(alpha->GetPosition(), hero->GetPosition()), before) << "and stalks him";
        ogre->GetRenderWindow()->writeContentsToFile("forest_alpha_stalks.png");
        // A third is clearly under the half at which the second phase starts: of 900 HP, 300
        // remain against a limit of 450.
        alpha->SetHP(alpha->GetMaxHP() / 3);
        frames(30);
        ogre->GetRenderWindow()->writeContentsToFile("forest_alpha_howls.png");
        frames(150);
        ogre->GetRenderWindow()->writeContentsToFile("forest_alpha_rushes.png");
        const Ogre::Image rushes = RenderTest::LoadPng("forest_alpha_rushes.png");
        // No frame runs between the last shot and this conversion, so the position belongs to that
        // picture.
        const int32_t ax = forest->MapXToScreenX(alpha->GetPosition().x);
        const int32_t ay = forest->MapYToScreenY(alpha->GetPosition().y);
        EXPECT_GE(ax, 0);
        EXPECT_LT(ax, int32_t(rushes.getWidth())) << "the alpha is in view";
        EXPECT_GE(ay, 0);
        EXPECT_LT(ay, int32_t(rushes.getHeight()));
    }
    CCombatRole::SetHitObserver(nullptr);

    // The log: the healer's blows in the program's combat lines, the
    // alpha's phases from its script.
    const std::string log = ReadText(logFile);
    EXPECT_NE(log.find("partner 201 hits role"), std::string::npos) << log;
    const size_t one = log.find("LuaLog: Alpha wolf: phase 1");
    const size_t two = log.find("LuaLog: Alpha wolf: phase 2");
    EXPECT_NE(one, std::string::npos);
    EXPECT_NE(two, std::string::npos);
    // find gives the first occurrence, so this compares when each phase was first logged. As npos
    // is the largest value, a missing second phase would pass here, which is why both are checked
    // on their own first.
    EXPECT_LT(one, two);
}
