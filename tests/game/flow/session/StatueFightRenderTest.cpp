// The village's wolves fought on the save statue, driven by real X input: a
// press on a wolf standing in front of the statue strikes the wolf, and its
// release, once the wolf has stepped off the pointer and the statue shows
// beneath it, takes up nothing behind; a fight of clicks on the wolves
// there opens no page and saves nothing; a click or a hold on a wolf's head,
// drawn past its body over the statue's base, is a blow at the wolf. And a
// page, however it opened, stops the clock until it closes: the statue's
// save page opened in the moment a notice came stays frozen once the notice
// is clicked away, the wolves beside the hero biting nothing. Screenshots
// show the fight on the statue, the wolf's head over it and the frozen page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics/GraphicsManager.h"
#include "game/data/Attack.h"
#include "game/flow/session/CursorPicker.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/MapObj.h"
#include "game/roles/RoleKinds.h"
#include "game/windows/IconMessageBoxSubWindow.h"
#include "game/windows/GameSystemWindow.h"
#include "game/windows/MainMenuSubWindow.h"
#include "tests/game/flow/session/VillagePlay.h"

namespace {

namespace fs = std::filesystem;

// The sample village's save statue (MapObjectData code) and its wolves.
constexpr int32_t kStatue = 3;
constexpr int32_t kWolf = 101;

// The save slots written in the save folder (the play's data root is the
// working folder's parent); the cross-game records beside them are not one.
std::set<std::string> SaveSlots()
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("../Save", error)) {
        const std::string name = entry.path().filename();
        if (name.rfind("ZOLT", 0) == 0) names.insert(name);
    }
    return names;
}

uint32_t GameNow() { return static_cast<uint32_t>(GetGraphicsManager()->GetGameTime()); }

// The village with its notices closed, the hero below the save statue and
// the two wolves on it, hunting him.
class StatueFightRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(play.Start());
        ASSERT_TRUE(play.Focus());
        play.Frames(30);
        play.CloseNotices();
        maps = GetMapManager();
        village = maps->GetCurrentMap();
        area = play.game->GetGameArea();
        page = play.game->GetMainMenuPage();
        statue = SessionTest::FindMapObject(*village, kStatue);
        ASSERT_NE(statue, nullptr) << "the village's save statue";
        for (const auto& entry : play.roles->GetRoles())
            if (entry.second->GetRoleKind() == kRoleEnemy && entry.second->GetCode() == kWolf)
                wolves.push_back(entry.first);
        ASSERT_EQ(wolves.size(), 2u) << "the village's two wolves";
        const VyLib::IntPos at(statue->GetX(), statue->GetY());
        CZOLTWalkHelpMap* walk = maps->GetCurrentWalkHelp();
        play.hero->SetMapPosition(walk->FindStandPosition(*play.hero, VyLib::IntPos(at.x, at.y + 70), 40, false));
        // The first wolf stands in front of the statue, its body over the
        // statue's; the second beside it.
        const VyLib::IntPos places[] = {VyLib::IntPos(at.x, at.y + 10), VyLib::IntPos(at.x + 50, at.y + 20)};
        for (size_t i = 0; i < wolves.size(); ++i) {
            CActionRole* wolf = Wolf(i);
            wolf->SetMapPosition(walk->FindStandPosition(*wolf, places[i], 40, false));
            wolf->SetAITarget(play.hero->GetId());
        }
        area->GetCamera()->SetFollowRole(play.hero->GetId(), true);
        play.Frames(5);
        ASSERT_FALSE(page->IsVisible());
        savesBefore = SaveSlots();
    }

    CCombatRole* Wolf(size_t i) const { return dynamic_cast<CCombatRole*>(play.roles->FindRole(wolves[i])); }
    VyLib::IntPos ScreenOf(const VyLib::IntPos& mapPoint) const
    {
        return VyLib::IntPos(village->MapXToScreenX(mapPoint.x), village->MapYToScreenY(mapPoint.y));
    }
    // The middle of the wolf's body on the screen.
    VyLib::IntPos BodyOf(const CActionRole& wolf) const
    {
        const VyLib::IntRect* body = wolf.GetRect();
        return ScreenOf(VyLib::IntPos((body->left + body->right) / 2, (body->top + body->bottom) / 2));
    }
    // Frames of play, each watched: a page that opens, the statue in use,
    // HP the hero loses while a page is open.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            const int32_t hp = play.hero->GetHP();
            const bool open = page->IsVisible();
            play.Frames(1);
            if (keepWolvesUp)
                for (size_t w = 0; w < wolves.size(); ++w)
                    if (CCombatRole* wolf = Wolf(w); wolf && !wolf->IsDead()) wolf->SetHP(wolf->GetMaxHP());
            pageOpened = pageOpened || open || page->IsVisible();
            statueUsed = statueUsed || statue->GetState() == CMapObj::kActivating;
            if (open && page->IsVisible()) hpLostWhileOpen += std::max(0, hp - play.hero->GetHP());
        }
    }
    bool FramesUntil(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit && !done(); ++i) Frames(1);
        return done();
    }

    SessionTest::VillagePlay play;
    CMapManager* maps = nullptr;
    CZOLTMap* village = nullptr;
    CGameArea* area = nullptr;
    CMainMenuSubWindow* page = nullptr;
    CMapObj* statue = nullptr;
    std::vector<int32_t> wolves;
    std::set<std::string> savesBefore;
    bool pageOpened = false;
    bool statueUsed = false;
    bool keepWolvesUp = false;   // the wolves' HP made whole every frame
    int32_t hpLostWhileOpen = 0;
};

} // namespace

TEST_F(StatueFightRenderTest, ClicksOnTheWolvesOnTheStatueStrikeThemAndOpenNoPage)
{
    CCursorPicker* picker = area->GetCursorPicker();
    CCombatRole* wolf = Wolf(0);
    ASSERT_NE(wolf, nullptr);
    // The wolves stand where they are put until the fight.
    for (size_t i = 0; i < wolves.size(); ++i) Wolf(i)->SetAIPaused(true);
    // The pointer rests on the wolf where its body stands over the statue's:
    // the wolf, in front, is what it points at.
    const VyLib::IntRect body = *wolf->GetRect();
    const VyLib::IntRect stone = *statue->GetRect();
    ASSERT_TRUE(stone.Contains(VyLib::IntPos((body.left + body.right) / 2, (body.top + body.bottom) / 2)))
        << "the wolf's body over the statue";
    const VyLib::IntPos pointer = BodyOf(*wolf);
    play.Move(pointer);
    ASSERT_TRUE(FramesUntil([&] { return picker->GetHoveredRole() == wolf->GetId(); }, 100)) << "the wolf pointed at";
    // Pressed: the hero goes for the wolf.
    ASSERT_EQ(play.Xdo("mousedown 1"), 0);
    ASSERT_TRUE(FramesUntil(
        [&] { return play.hero->GetAttackTargetId() == wolf->GetId() || play.hero->IsAttacking(GameNow()); }, 100))
        << "the press strikes the wolf";
    // Before the release the wolf steps off the pointer (a hit throws it
    // back): the statue shows beneath the pointer, and the release finds it
    // there.
    CZOLTWalkHelpMap* walk = maps->GetCurrentWalkHelp();
    wolf->SetMapPosition(
        walk->FindStandPosition(*wolf, VyLib::IntPos(statue->GetX() - 90, statue->GetY() + 90), 40, false));
    ASSERT_TRUE(FramesUntil([&] { return picker->GetHoverKind() == CCursorPicker::kMapObject; }, 100))
        << "the statue under the pointer";
    ASSERT_EQ(play.Xdo("mouseup 1"), 0);
    Frames(60);
    EXPECT_EQ(play.hero->GetApproachedMapObject(), -1) << "the release walks to nothing behind the wolf";
    EXPECT_FALSE(statueUsed) << "the statue is not used";
    EXPECT_FALSE(pageOpened);
    play.Shot("statue_fight_release.png");

    // The fight on the statue: the wolves come back to it and bite; clicks
    // as a player's (pressed a moment, then let go) on a wolf wherever it
    // stands, sixty times. The wolves and the hero are kept standing; a
    // press is made once the pointer is on a wolf (a press on the bare
    // statue rightly uses it).
    for (size_t i = 0; i < wolves.size(); ++i) {
        Wolf(i)->SetMapPosition(
            walk->FindStandPosition(*Wolf(i), VyLib::IntPos(statue->GetX() + 50 * int32_t(i), statue->GetY() + 10),
                                    40, false));
        Wolf(i)->SetAIPaused(false);
    }
    keepWolvesUp = true;
    int clicks = 0;
    for (int round = 0; round < 60; ++round) {
        CCombatRole* target = nullptr;
        for (size_t i = 0; i < wolves.size() && !target; ++i)
            if (CCombatRole* w = Wolf(i); w && !w->IsDead()) target = w;
        if (!target) break;
        play.Move(BodyOf(*target));
        if (picker->GetHoverKind() != CCursorPicker::kRole) continue;
        ASSERT_EQ(play.Xdo("mousedown 1"), 0);
        Frames(5);
        ASSERT_EQ(play.Xdo("mouseup 1"), 0);
        ++clicks;
        Frames(6);
        if (round == 10) play.Shot("statue_fight.png");
        if (play.hero->GetHP() < play.hero->GetMaxHP() / 3) play.hero->SetHP(play.hero->GetMaxHP());
    }
    Frames(30);
    EXPECT_GT(clicks, 5);
    EXPECT_FALSE(statueUsed) << "no click of the fight used the statue";
    EXPECT_FALSE(pageOpened) << "no page opened";
    EXPECT_EQ(hpLostWhileOpen, 0);
    EXPECT_EQ(SaveSlots(), savesBefore) << "no slot written";
}

TEST_F(StatueFightRenderTest, TheStatuesPageOpenedAsANoticeCameStopsTheClockOnceTheNoticeIsClickedAway)
{
    // The wolves close in and bite the hero.
    auto packIsClose = [&] {
        for (size_t i = 0; i < wolves.size(); ++i)
            if (village->DistanceSquared(Wolf(i)->GetPosition(), play.hero->GetPosition()) > 90 * 90) return false;
        return true;
    };
    ASSERT_TRUE(FramesUntil(packIsClose, 400)) << "the pack at the hero";
    // A notice comes (a gain of the fight) and holds the game; in the same
    // moment the statue's save function opens the system page, as it does
    // when the statue's use ends in that frame.
    CIconMessageBoxSubWindow* box = play.game->GetIconMessageBox();
    play.game->PushIconMessage("", -1, "The wolf's pelt", -1, -1);
    ASSERT_TRUE(box->IsVisible());
    play.game->ResetMainMenu(false);
    ASSERT_TRUE(page->IsVisible()) << "the save page opens";
    ASSERT_TRUE(GetGameStateController()->IsClockStopped());
    // The player clicks the notice away, once it has shown a moment (a
    // second of real time; a click sooner is not taken).
    const CGraphicsManager* graphics = GetGraphicsManager();
    const uint32_t shownAt = graphics->GetRealTime();
    ASSERT_TRUE(FramesUntil([&] { return graphics->GetRealTime() - shownAt > 1200; }, 100000));
    const VyLib::IntRect r = box->GetAbsRect();
    const VyLib::IntPos onBox((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    for (int i = 0; i < 10 && box->IsVisible() && play.game->GetIconMessageCount() > 0; ++i) {
        play.Move(onBox);
        ASSERT_EQ(play.Xdo("click 1"), 0);
        Frames(30);
    }
    ASSERT_EQ(play.game->GetIconMessageCount(), 0u) << "the notice is closed";
    ASSERT_TRUE(FramesUntil([&] { return !box->IsVisible(); }, 100));
    ASSERT_TRUE(page->IsVisible()) << "the page stays";

    // The page holds the game: the clock stands, the wolves beside the hero
    // bite nothing.
    const uint32_t frozenAt = GameNow();
    const int32_t hp = play.hero->GetHP();
    for (int i = 0; i < 150; ++i) {
        Frames(1);
        ASSERT_TRUE(GetGameStateController()->IsClockStopped()) << "frame " << i;
    }
    EXPECT_EQ(GameNow(), frozenAt);
    EXPECT_EQ(play.hero->GetHP(), hp);
    EXPECT_EQ(hpLostWhileOpen, 0);
    play.Shot("statue_page_frozen.png");

    // Escape closes the page, and the game goes on.
    play.Key("Escape", 0);
    ASSERT_TRUE(FramesUntil([&] { return !page->IsVisible(); }, 200));
    EXPECT_FALSE(GetGameStateController()->IsClockStopped());
    Frames(10);
    EXPECT_GT(GameNow(), frozenAt);
    EXPECT_EQ(SaveSlots(), savesBefore) << "no slot written";
}

namespace {

// The sum of the three channels' differences of two pixels.
int Difference(const Ogre::Image& a, const Ogre::Image& b, int32_t x, int32_t y)
{
    const uint32_t p = RenderTest::Rgb(a, x, y), q = RenderTest::Rgb(b, x, y);
    int sum = 0;
    for (int shift : {0, 8, 16}) sum += std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff));
    return sum;
}

int Brightness(const Ogre::Image& image, int32_t x, int32_t y)
{
    const uint32_t p = RenderTest::Rgb(image, x, y);
    return int(p & 0xff) + int((p >> 8) & 0xff) + int((p >> 16) & 0xff);
}

} // namespace

// A wolf beside the statue, turned to it, its head reaching past its body
// and drawn over the statue's base: the point of the head is found on the
// screen (where the wolf's pixels lie over the statue's), and a click there,
// or a press held there, by X is a blow at the wolf: it is highlighted with
// the attack cursor, the hero strikes it, and the statue behind is not used,
// no page opens and no slot is written.
TEST_F(StatueFightRenderTest, AClickOnAWolfsHeadDrawnOverTheStatuesBaseStrikesTheWolf)
{
    CCursorPicker* picker = area->GetCursorPicker();
    CZOLTWalkHelpMap* walk = maps->GetCurrentWalkHelp();
    for (size_t i = 0; i < wolves.size(); ++i) Wolf(i)->SetAIPaused(true);
    CCombatRole* wolf = Wolf(0);
    const VyLib::IntPos at(statue->GetX(), statue->GetY());
    Wolf(1)->SetMapPosition(walk->FindStandPosition(*Wolf(1), VyLib::IntPos(at.x + 220, at.y + 160), 40, false));
    keepWolvesUp = true;
    const VyLib::IntRect stone = *statue->GetRect();

    // The blows of the hero's attacks that reach the wolf (a blow may miss
    // or be blocked by the formula's roll: it is a blow all the same).
    int blows = 0;
    CCombatRole::SetHitObserver([&](const CCombatRole& target, const CAttack& attack, const HitRecord&) {
        if (attack.attackerId == play.hero->GetId() && target.GetRoleId() == wolf->GetId()) ++blows;
    });
    struct ObserverOff {
        ~ObserverOff() { CCombatRole::SetHitObserver(nullptr); }
    } observerOff;
    struct Press {
        const char* what;
        int heldFrames;
    };
    const Press presses[] = {{"a click", 3}, {"a press held a second", 70}};
    int n = 0;
    for (const Press& press : presses) {
        SCOPED_TRACE(press.what);
        const std::string tag = std::to_string(n++);
        // The hero down the path; the wolf to the right of the statue, a
        // step in front of it, looking at it.
        play.hero->ForceStop(true);
        play.hero->SetMapPosition(
            walk->FindStandPosition(*play.hero, VyLib::IntPos(at.x + 100, at.y + 110), 40, false));
        wolf->SetMapPosition(walk->FindStandPosition(*wolf, VyLib::IntPos(at.x + 46, at.y + 14), 10, false));
        wolf->TurnToward(VyLib::IntPos(at.x - 200, at.y + 8), true, 1200);
        const VyLib::IntPos aside = ScreenOf(play.hero->GetPosition());
        play.Move(aside);
        Frames(30);
        ASSERT_EQ(picker->GetHoverKind(), CCursorPicker::kNothing);

        // The wolf's pixels: the picture with it less the picture without.
        wolf->SetVisible(false);
        Frames(3);
        const Ogre::Image without = play.Shot("statue_head_without_wolf" + tag + ".png");
        wolf->SetVisible(true);
        Frames(3);
        const Ogre::Image with = play.Shot("statue_head_wolf" + tag + ".png");
        // The head: the wolf's pixels over the statue's pale stone, past the
        // wolf's body, with wolf all round (a click lands on it, not on its
        // edge); the one nearest the statue's middle.
        const VyLib::IntRect stoneOnScreen(village->MapXToScreenX(stone.left), village->MapYToScreenY(stone.top),
                                           village->MapXToScreenX(stone.right), village->MapYToScreenY(stone.bottom));
        const VyLib::IntRect* body = wolf->GetRect();
        const VyLib::IntRect bodyOnScreen(village->MapXToScreenX(body->left), village->MapYToScreenY(body->top),
                                          village->MapXToScreenX(body->right), village->MapYToScreenY(body->bottom));
        const int32_t middle = (stoneOnScreen.left + stoneOnScreen.right) / 2;
        VyLib::IntPos head(-1, -1);
        for (int32_t y = stoneOnScreen.top + 2; y < stoneOnScreen.bottom - 2; ++y)
            for (int32_t x = stoneOnScreen.left + 2; x < stoneOnScreen.right - 2; ++x) {
                if (x >= bodyOnScreen.left - 3 || Brightness(without, x, y) < 3 * 150) continue;
                bool solid = true;
                for (int32_t dy = -2; dy <= 2 && solid; ++dy)
                    for (int32_t dx = -2; dx <= 2 && solid; ++dx)
                        solid = Difference(with, without, x + dx, y + dy) > 60;
                if (solid && (head.x == -1 || std::abs(x - middle) < std::abs(head.x - middle)))
                    head = VyLib::IntPos(x, y);
            }
        ASSERT_NE(head.x, -1) << "the wolf's head drawn over the statue";
        const VyLib::IntPos headOnMap = village->ScreenToMap(head.x, head.y);
        ASSERT_FALSE(body->Contains(headOnMap)) << "the head lies past the wolf's body";
        ASSERT_TRUE(stone.Contains(headOnMap)) << "and within the statue's reach";

        // Pointed at: the wolf is hovered and highlighted, under the attack
        // cursor.
        play.Move(head);
        EXPECT_TRUE(FramesUntil([&] { return picker->GetHoveredRole() == wolf->GetId(); }, 60));
        EXPECT_EQ(area->GetCursor(), 12);
        Frames(2);
        const Ogre::Image hovered = play.Shot("statue_head_hovered" + tag + ".png");
        EXPECT_GT(Difference(hovered, with, head.x, head.y), 60) << "the wolf is highlighted";

        // Pressed and let go there: a blow at the wolf, nothing behind it.
        blows = 0;
        statueUsed = pageOpened = false;
        ASSERT_EQ(play.Xdo("mousedown 1"), 0);
        Frames(press.heldFrames);
        ASSERT_EQ(play.Xdo("mouseup 1"), 0);
        EXPECT_TRUE(FramesUntil([&] { return blows > 0; }, 600)) << "the hero strikes the wolf";
        Frames(60);
        EXPECT_FALSE(statueUsed) << "the statue is not used";
        EXPECT_FALSE(pageOpened) << "no page opens";
        EXPECT_EQ(play.hero->GetApproachedMapObject(), -1);
        const Ogre::Image after = play.Shot("statue_head_struck" + tag + ".png");

        // No page on the screen: what it shows, opened on purpose, is not
        // what the screen shows after the blows.
        play.game->ResetMainMenu(false);
        ASSERT_TRUE(FramesUntil([&] { return page->IsVisible(); }, 30));
        Frames(20);
        const Ogre::Image opened = play.Shot("statue_head_page" + tag + ".png");
        const VyLib::IntRect r = play.game->GetSystemWindow()->GetAbsRect();
        const VyLib::IntRect inner(r.left + 8, r.top + 8, r.right - 8, r.bottom - 8);
        const int pixels = inner.Width() * inner.Height();
        ASSERT_GT(pixels, 0);
        EXPECT_GT(SessionTest::ChangedPixels(opened, after, inner), pixels / 2) << "the page is not on the screen";
        play.Key("Escape", 0);
        ASSERT_TRUE(FramesUntil([&] { return !page->IsVisible(); }, 200));
        Frames(10);
    }
    EXPECT_EQ(SaveSlots(), savesBefore) << "no slot written";
}
