// The HUD in the running sample game, under Xvfb and through real X input:
// in the village it shows the hero's full red HP bar and blue MP bar; a
// wolf's bite shortens the HP bar; the whirlwind dragged from F1 to F3 by
// the mouse lies on F3, whose key then whirls; the pointer resting on the
// potions of key 1 brings up the information board beside them, and on F3
// the board of the whirlwind with its effect; a wolf under the pointer
// shows its health bar at the top, fading as the wolf fades; a called
// partner's face and HP bar appear right of the panel. And the HUD's panels
// cover what stands beneath them: a role half under one is not under the
// pointer on the panel, nor is a click there the role's. Key 1 drinks its
// potions down to the last, which empties it for good: potions picked up
// later neither show on it nor are drunk by it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreRenderWindow.h>

#include "engine/app/OgreEngineAdapter.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/ImageRecord.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/data/GameDataManager.h"
#include "game/flow/session/CursorPicker.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/SceneItem.h"
#include "game/windows/ItemInfoBoard.h"
#include "game/windows/hud/RoleStateWindow.h"
#include "gui/GridLayout.h"
#include "gui/ScreenPlacement.h"
#include "script/DialogBoard.h"
#include "tests/game/flow/session/VillagePlay.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {


constexpr int32_t kWhirlwind = 2;
constexpr int32_t kPotion = 2001;
constexpr int32_t kF1 = 59, kF3 = 61;
constexpr int32_t kElder = 301;

// Pixels of the row from x0 to x1 whose colour the test accepts.
template <class Test>
int CountRow(const Ogre::Image& image, int32_t y, int32_t x0, int32_t x1, Test test)
{
    int count = 0;
    for (int32_t x = x0; x <= x1; ++x) count += test(image.getColourAt(uint32_t(x), uint32_t(y), 0)) ? 1 : 0;
    return count;
}

bool Red(const Ogre::ColourValue& c) { return c.r > 0.6f && c.g < 0.35f && c.b < 0.35f; }
bool Blue(const Ogre::ColourValue& c) { return c.b > 0.6f && c.r < 0.35f; }


} // namespace

TEST(HudRenderTest, TheHudFollowsTheHerosHPTakesASkillByDragAndDropAndDescribesAHoveredItem)
{
    SessionTest::VillagePlay play;
    ASSERT_TRUE(play.Start());
    CGameWindow* game = play.game;
    CMainRole* hero = play.hero;
    CRoleManager* roles = play.roles;
    CMapManager* maps = GetMapManager();
    CRoleStateWindow* hud = game->GetRoleStateWindow();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->IsVisible());
    std::vector<CEnemyRole*> wolves;
    for (int i = 0; i < 50 && wolves.empty(); ++i) {
        for (const auto& entry : roles->GetRoles())
            if (entry.second->GetRoleKind() == kRoleEnemy && entry.second->GetCode() == 101)
                wolves.push_back(static_cast<CEnemyRole*>(entry.second));
        if (wolves.empty()) play.Frames(1);
    }
    ASSERT_FALSE(wolves.empty()) << "the village's wolves";
    // The test leads the wolves: one bites when the test lets it.
    for (CEnemyRole* wolf : wolves) wolf->SetAIPaused(true);
    GetGameStateController()->SetState(1);
    CGameArea* area = game->GetGameArea();
    area->GetCamera()->SetFollowRole(hero->GetId(), true);
    hero->SetHP(hero->GetMaxHP());
    hero->SetMP(hero->GetMaxMP());
    play.Frames(5);
    ASSERT_TRUE(play.Focus());
    // Away from the HUD, where nothing is hovered.
    play.Move(600, 400);

    // The HUD in the village: the HP and MP bars full (interface positions
    // 209-212 of the sample: 208 px from x 72).
    const Ogre::Image village = play.Shot("hud_village.png");
    const int hpFull = CountRow(village, 15, 72, 279, Red);
    EXPECT_GT(hpFull, 200) << "the HP bar is red and full";
    EXPECT_GT(CountRow(village, 33, 72, 279, Blue), 200) << "the MP bar is blue and full";

    // A wolf bites: the HP bar falls with the hero's HP.
    CEnemyRole* wolf = wolves[0];
    wolf->SetMapPosition(maps->GetCurrentWalkHelp()->FindStandPosition(
        *wolf, VyLib::IntPos(hero->GetPosition().x + 60, hero->GetPosition().y), 40, false));
    wolf->SetAITarget(hero->GetId());
    wolf->SetAIPaused(false);
    const int32_t hpBefore = hero->GetHP();
    // Bites until a quarter of the bar is gone (or the time is up).
    for (int i = 0; i < 3000 && hero->GetHP() > hpBefore * 3 / 4; ++i) play.Frames(1);
    wolf->SetAIPaused(true);
    ASSERT_LT(hero->GetHP(), hpBefore) << "the wolf bit the hero";
    // Far off, so that it does not bite again before the shot.
    wolf->SetMapPosition(maps->GetCurrentWalkHelp()->FindStandPosition(
        *wolf, VyLib::IntPos(hero->GetPosition().x + 500, hero->GetPosition().y), 40, false));
    play.Frames(3);
    const int32_t hp = hero->GetHP(), maxHp = hero->GetMaxHP();
    const Ogre::Image bitten = play.Shot("hud_bitten.png");
    const int hpBitten = CountRow(bitten, 15, 72, 279, Red);
    EXPECT_LT(hpBitten, hpFull) << "the HP bar fell";
    EXPECT_NEAR(hpBitten, 208 * hp / maxHp, 3) << hp << " of " << maxHp;

    // The whirlwind on F1, dragged by the mouse to F3 (lower cells from
    // x 8, 36 px apart, 44 px above the bottom).
    const CGameArea::ShortcutSlot* f1 = area->GetShortcutSlot(kF1);
    ASSERT_NE(f1, nullptr);
    ASSERT_EQ(f1->kind, CGameArea::kSkillShortcut);
    ASSERT_EQ(f1->code, kWhirlwind);
    const int32_t bottom = 768 - 44 + 18;
    play.Move(8 + 18, bottom);
    ASSERT_EQ(play.Xdo("mousedown 1"), 0);
    play.Frames(3);
    play.Move(8 + 2 * 36 + 18, bottom);
    ASSERT_EQ(play.Xdo("mouseup 1"), 0);
    play.Frames(3);
    const CGameArea::ShortcutSlot* f3 = area->GetShortcutSlot(kF3);
    EXPECT_EQ(f3->kind, CGameArea::kSkillShortcut);
    EXPECT_EQ(f3->code, kWhirlwind);
    EXPECT_EQ(area->GetShortcutSlot(kF1)->kind, CGameArea::kNoShortcut) << "moved, not copied";
    play.Move(600, 400);
    const Ogre::Image moved = play.Shot("hud_skill_moved.png");
    EXPECT_GT(SessionTest::ChangedPixels(bitten, moved, VyLib::IntRect(10, 726, 42, 758)), 300) << "F1 is empty now";
    EXPECT_GT(SessionTest::ChangedPixels(bitten, moved, VyLib::IntRect(82, 726, 114, 758)), 300) << "F3 shows the whirlwind";

    // F3 whirls.
    for (int press = 0; press < 5 && hero->GetCurrentSkill() != kWhirlwind; ++press) {
        for (int i = 0; i < 300 && !hero->CanAct(static_cast<uint32_t>(GetGraphicsManager()->GetGameTime())); ++i)
            play.Frames(1);
        ASSERT_EQ(play.Xdo("key F3"), 0);
        for (int i = 0; i < 30 && area->GetLastKey() != kF3; ++i) play.Frames(1);
        for (int i = 0; i < 5 && hero->GetCurrentSkill() != kWhirlwind; ++i) play.Frames(1);
    }
    EXPECT_EQ(hero->GetCurrentSkill(), kWhirlwind) << "the hero whirls";
    play.Frames(2);
    EXPECT_GT(area->GetShortcutSlot(kF3)->remaining, 0) << "F3 cools down";
    play.Shot("hud_whirlwind.png");

    // The pointer on the potions of key 1 (the upper cells from x 72, 32 px
    // apart, at y 60): the board comes up below them.
    ASSERT_EQ(area->GetShortcutSlot(2)->code, kPotion);
    play.Move(72 + 16, 60 + 16);
    play.Frames(3);
    EXPECT_EQ(hud->GetHoveredShortcut(), kPotion);
    const Ogre::Image board = play.Shot("hud_board.png");
    play.Move(600, 400);
    const Ogre::Image plain = play.Shot("hud_no_board.png");
    EXPECT_EQ(hud->GetHoveredShortcut(), -1);
    EXPECT_GT(SessionTest::ChangedPixels(board, plain, VyLib::IntRect(72, 100, 332, 170)), 3000) << "the board over the map";

    // The pointer on F3: the board above it describes the whirlwind, down
    // to its effect (a critical hit strikes harder).
    play.Move(8 + 2 * 36 + 18, bottom);
    EXPECT_EQ(hud->GetHoveredSkill(), kWhirlwind);
    const CItemInfoBoard* info = CGameDataManager::GetSingleton().GetItemInfoBoard();
    CGraphicsManager* graphics = GetGraphicsManager();
    const std::string effect =
        graphics->GetString(604) + graphics->GetString(625) + graphics->GetString(840) + "+10";
    const auto& lines = info->GetLines();
    const auto effectLine = std::find_if(lines.begin(), lines.end(), [&](const CItemInfoBoard::Line& line) {
        return line.style == 122 && line.stringId == 0 && line.text == effect;
    });
    ASSERT_NE(effectLine, lines.end()) << "the whirlwind's effect line";
    const VyLib::IntRect skillRect = info->GetLastRect();
    EXPECT_LE(skillRect.bottom, bottom) << "the board stands above the key";
    const Ogre::Image skillBoard = play.Shot("hud_skill_board.png");
    play.Move(600, 400);
    const Ogre::Image noSkillBoard = play.Shot("hud_no_skill_board.png");
    EXPECT_GT(SessionTest::ChangedPixels(skillBoard, noSkillBoard, skillRect), skillRect.Width() * skillRect.Height() / 2)
        << "the board's frame over the map";
    // The effect line's row (its style writes 32 px below the line's point).
    const VyLib::IntRect effectRow(skillRect.left + 12, effectLine->y + 32, skillRect.right - 12, effectLine->y + 48);
    int lit = 0;
    for (int32_t y = effectRow.top; y < effectRow.bottom; ++y)
        lit += CountRow(skillBoard, y, effectRow.left, effectRow.right - 1,
                        [](const Ogre::ColourValue& c) { return c.r + c.g + c.b > 2.0f; });
    EXPECT_GT(lit, 40) << "the effect line is written";

    // A wolf under the pointer: its health bar at the top of the screen,
    // drawn as clearly as the wolf is seen.
    const CZOLTMap* villageMap = maps->GetCurrentMap();
    wolf->SetMapPosition(maps->GetCurrentWalkHelp()->FindStandPosition(
        *wolf, VyLib::IntPos(hero->GetPosition().x + 160, hero->GetPosition().y), 40, false));
    wolf->SetHP(wolf->GetMaxHP());
    play.Frames(3);
    auto pointAtWolf = [&] {
        const VyLib::IntRect* body = wolf->GetRect();
        play.Move(villageMap->MapXToScreenX((body->left + body->right) / 2),
             villageMap->MapYToScreenY((body->top + body->bottom) / 2));
    };
    const Ogre::Image unhovered = play.Shot("hud_no_hover.png");
    pointAtWolf();
    ASSERT_EQ(area->GetCursorPicker()->GetHoveredRole(), wolf->GetId()) << "the wolf is under the pointer";
    // How much the bar (centred on the interface position 120, 512,28 in
    // the sample) changes its place of the screen, summed over its pixels.
    const VyLib::IntRect barRect(414, 24, 610, 32);
    auto barChange = [&](const Ogre::Image& image) {
        float change = 0;
        for (int32_t y = barRect.top; y < barRect.bottom; ++y)
            for (int32_t x = barRect.left; x < barRect.right; ++x) {
                const Ogre::ColourValue p = image.getColourAt(uint32_t(x), uint32_t(y), 0);
                const Ogre::ColourValue q = unhovered.getColourAt(uint32_t(x), uint32_t(y), 0);
                change += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            }
        return change;
    };
    const Ogre::Image hovered = play.Shot("hud_hover_wolf.png");
    // Bright red along the bar, over a darker red roof.
    EXPECT_GT(CountRow(hovered, 28, 414, 609, Red), CountRow(unhovered, 28, 414, 609, Red) + 120)
        << "the wolf's full health bar";
    // Faded to 0.4, the wolf's bar changes the screen less than half as much.
    wolf->SetRenderColour(1.0f, 1.0f, 1.0f, 0.4f);
    pointAtWolf();
    ASSERT_EQ(area->GetCursorPicker()->GetHoveredRole(), wolf->GetId());
    const Ogre::Image faded = play.Shot("hud_hover_wolf_faded.png");
    EXPECT_LT(barChange(faded), barChange(hovered) * 0.55f) << "the bar fades with the wolf";
    EXPECT_GT(barChange(faded), barChange(hovered) * 0.25f) << "but is still there";
    wolf->SetRenderColour(1.0f, 1.0f, 1.0f, 1.0f);
    play.Move(600, 400);

    // The healer called: her face (interface positions 220-224 of the
    // sample: right of the panel) and her HP bar below it.
    constexpr int32_t kHealer = 201;
    const Ogre::Image alone = play.Shot("hud_no_partner.png");
    hero->AddPartner(kHealer, 1);
    ASSERT_TRUE(hero->CallPartner(kHealer));
    ASSERT_NE(hero->GetCurrentPartner(), nullptr);
    play.Frames(5);
    const Ogre::Image withPartner = play.Shot("hud_partner.png");
    const VyLib::IntRect face(364, 8, 412, 56);
    EXPECT_GT(SessionTest::ChangedPixels(withPartner, alone, face), face.Width() * face.Height() * 3 / 4) << "the healer's face";
    int robe = 0;   // her green robe at the bottom of the picture
    for (int32_t y = 46; y < 54; ++y)
        robe += CountRow(withPartner, y, 370, 406, [](const Ogre::ColourValue& c) {
            return c.g > 0.45f && c.r < 0.3f && c.b < 0.45f && c.g > c.b + 0.1f;
        });
    EXPECT_GT(robe, 100) << "the robe tells the healer";
    EXPECT_GT(CountRow(withPartner, 64, 366, 466, Red), 90) << "her full HP bar";
    hero->WithdrawPartner();
}

// The elder stands half under a panel of the HUD (the status panel at the
// top, the hot-key bar at the foot of the screen), the pointer moved by X:
// on the panel it shows the interface's cursor and hovers nothing, though
// the elder's body lies beneath; past the panel's edge, on the rest of his
// body, he is hovered under the talk cursor. A click on the status panel
// over him goes to the panel alone: no talk starts, the hero stays put.
TEST(HudRenderTest, ItsPanelsCoverTheRolesBeneathThem)
{
    SessionTest::VillagePlay play;
    ASSERT_TRUE(play.StartStill());
    CGameArea* area = play.game->GetGameArea();
    const CCursorPicker* picker = area->GetCursorPicker();
    const CZOLTMap* village = GetMapManager()->GetCurrentMap();
    const CRoleStateWindow* hud = play.game->GetRoleStateWindow();
    CActionRole* elder = play.roles->FindRoleByCode(kElder);
    const CDialogBoard* board = GetDialogBoard();
    ASSERT_TRUE(village && hud && elder && board);

    // The hot-key bar's top: its picture along the foot of the screen or
    // its keys, whichever is higher.
    const CGridLayout& keys = hud->GetLowerGrid();
    const VyLib::IntPos key = keys.GetCellPos(3).Offset(hud->GetAbsRect().left, hud->GetAbsRect().top);
    int32_t barTop = key.y;
    if (const ImageRecord* bar = GetGraphicsManager()->FindImage("BottomHotKeys"))
        barTop = std::min(barTop, ScreenSize().y + bar->offsetY);
    struct Panel {
        const char* name;
        VyLib::IntPos on, past;   // on the panel, and just past its edge
        bool click;
    };
    const int32_t x = key.x + keys.GetCellWidth() / 2;
    const Panel panels[] = {
        // On the experience gauge: nothing of the panel that takes a click.
        {"the status panel", VyLib::IntPos(150, hud->GetAbsRect().bottom - 8),
         VyLib::IntPos(150, hud->GetAbsRect().bottom + 8), true},
        {"the hot-key bar", VyLib::IntPos(x, barTop + 8), VyLib::IntPos(x, barTop - 9), false},
    };
    for (const Panel& panel : panels) {
        SCOPED_TRACE(panel.name);
        // The elder's body across the panel's edge.
        const VyLib::IntRect body = *elder->GetRect();
        const VyLib::IntPos middle = village->ScreenToMap((panel.on.x + panel.past.x) / 2, (panel.on.y + panel.past.y) / 2);
        const VyLib::IntPos at = elder->GetPosition();
        elder->SetMapPosition(VyLib::IntPos(at.x + middle.x - (body.left + body.right) / 2,
                                            at.y + middle.y - (body.top + body.bottom) / 2));
        play.Frames(3);
        ASSERT_TRUE(elder->GetRect()->Contains(village->ScreenToMap(panel.on.x, panel.on.y)));
        ASSERT_TRUE(elder->GetRect()->Contains(village->ScreenToMap(panel.past.x, panel.past.y)));

        play.Move(panel.past);
        EXPECT_EQ(picker->GetHoverKind(), CCursorPicker::kNPC) << "past the edge";
        EXPECT_EQ(picker->GetHoveredRole(), elder->GetId()) << "past the edge";
        EXPECT_EQ(area->GetCursor(), 14) << "past the edge";
        play.Move(panel.on);
        EXPECT_EQ(picker->GetHoverKind(), CCursorPicker::kNothing) << "on the panel";
        EXPECT_EQ(picker->GetHoveredRole(), -1) << "on the panel";
        EXPECT_EQ(area->GetCursor(), 0) << "on the panel";
        if (!panel.click) continue;
        const VyLib::IntPos heroAt = play.hero->GetPosition();
        play.Click(panel.on);
        play.Frames(60);
        EXPECT_FALSE(board->IsOpen()) << "no talk";
        EXPECT_EQ(area->GetMarkerPosition(), VyLib::IntPos(-1, -1)) << "no walk";
        const VyLib::IntPos now = play.hero->GetPosition();
        EXPECT_LE(std::abs(now.x - heroAt.x) + std::abs(now.y - heroAt.y), 2) << "the hero stays";
    }
}

// Key 1 holds the three potions the village gives: each press drinks one
// and the key counts down; the last one empties the key, as the game's
// shortcuts do with the last of an item. Potions picked up afterwards lie
// in the bag, but the key stays empty: pressed, it drinks nothing, and the
// HUD shows it as the bare key it is.
TEST(HudRenderTest, ThePotionKeyEmptiesWithTheLastPotionAndStaysEmptyForPotionsPickedUpLater)
{
    SessionTest::VillagePlay play;
    ASSERT_TRUE(play.StartStill());
    CMainRole* hero = play.hero;
    CGameArea* area = play.game->GetGameArea();
    area->GetCamera()->SetFollowRole(hero->GetId(), true);
    play.Move(600, 400);
    const CGameArea::ShortcutSlot* key1 = area->GetShortcutSlot(2);
    ASSERT_EQ(key1->kind, CGameArea::kItemShortcut);
    ASSERT_EQ(key1->code, kPotion);
    ASSERT_EQ(hero->GetRoleHasItemCount(kPotion), 3);
    // Key 1's icon on the HUD (the upper cells from x 72, 32 px apart, at
    // y 60), and key 2's beside it, which is bare.
    const VyLib::IntRect cell1(74, 62, 102, 90), cell2(106, 62, 134, 90);
    const Ogre::Image full = play.Shot("hud_potion_key_full.png");

    for (int drink = 3; drink > 0; --drink) {
        for (int i = 0; i < 500 && key1->remaining > 0; ++i) play.Frames(1);
        ASSERT_EQ(key1->remaining, 0) << "the potion cools down";
        hero->SetHP(10);
        play.Key("1", 10);
        EXPECT_EQ(hero->GetRoleHasItemCount(kPotion), drink - 1) << "key 1 drinks a potion";
        EXPECT_GT(hero->GetHP(), 10) << "and heals";
    }
    EXPECT_EQ(key1->kind, CGameArea::kNoShortcut) << "the last potion empties the key";
    const Ogre::Image emptied = play.Shot("hud_potion_key_emptied.png");
    EXPECT_GT(SessionTest::ChangedPixels(full, emptied, cell1), 200) << "the potion left the key";

    // Two potions on the ground beside the hero; a click on each, and the
    // hero walks up and picks it up.
    CZOLTMap* village = GetMapManager()->GetCurrentMap();
    for (int i = 0; i < 2; ++i) {
        const VyLib::IntPos at(hero->GetPosition().x + 80, hero->GetPosition().y + 40);
        const int32_t id = village->AddDropItem(kPotion, at);
        ASSERT_NE(id, -1);
        play.Frames(3);
        const auto* lying = dynamic_cast<const CSceneItem*>(village->GetDropItems().at(id).object.get());
        ASSERT_NE(lying, nullptr);
        const VyLib::IntRect r = *lying->GetRect();
        play.Click(village->MapXToScreenX((r.left + r.right) / 2), village->MapYToScreenY((r.top + r.bottom) / 2));
        for (int f = 0; f < 600 && village->HasDropItem(id); ++f) play.Frames(1);
        ASSERT_FALSE(village->HasDropItem(id)) << "potion " << i << " picked up";
    }
    ASSERT_EQ(hero->GetRoleHasItemCount(kPotion), 2);
    play.Move(600, 400);
    // Past the last drink's cooldown, when a bound key would drink again.
    const int32_t ready = hero->GetItemCooldown(kPotion).first;
    for (int i = 0; i < 1000 && GetGraphicsManager()->GetGameTime() <= ready; ++i) play.Frames(1);
    ASSERT_GT(GetGraphicsManager()->GetGameTime(), ready);
    hero->SetHP(10);
    play.Key("1", 30);
    EXPECT_EQ(hero->GetRoleHasItemCount(kPotion), 2) << "the bare key drinks nothing";
    EXPECT_EQ(hero->GetHP(), 10);
    EXPECT_EQ(key1->kind, CGameArea::kNoShortcut);
    const Ogre::Image later = play.Shot("hud_potion_key_later.png");
    EXPECT_EQ(SessionTest::ChangedPixels(emptied, later, cell1), 0) << "key 1 stays bare";
    int unlike = 0;   // key 1 against the bare key 2 beside it
    for (int32_t y = 0; y < cell1.Height(); ++y)
        for (int32_t x = 0; x < cell1.Width(); ++x)
            unlike += RenderTest::Near(RenderTest::Rgb(later, cell1.left + x, cell1.top + y),
                                       RenderTest::Rgb(later, cell2.left + x, cell2.top + y), 12)
                          ? 0
                          : 1;
    EXPECT_EQ(unlike, 0) << "key 1 looks as bare as key 2";
}
