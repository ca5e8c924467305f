// The sample adventure played from the first frame to the last as a player
// plays it: the real executable on an X server of the test's own, on a copy
// of the sample data root, driven by pointer moves, clicks and keys through
// xdotool only. What it finds on the screen it finds by colour, as a player
// tells the roles apart (the elder purple, the trader gold, the wolves grey,
// the hero blue); where a map point stands on the screen it reckons from the
// elder, who stands still on his map point.
//
// The play: the title, a new game past the intro story, the elder's talk
// and his question, the missions' page; the wolves fought (the whirlwind
// from F1, a potion from key 1) and their four pelts picked up; on the way
// to the chest the elder pays for both tasks; the chest opened and the
// sword picked up, the bag and equipment opened and the sword dragged onto
// the weapon slot; potions, a spark and a knife bought from the trader and
// a pelt sold to him; the smith's anvil makes a new sword of the knife,
// the sword and the spark, which the hero wears; the Ranger called from
// the partners' page; a save, out to the title and the save loaded; through the west gate
// into the forest, its cut-scene, across the southern ford past the archers
// and the caster to the alpha wolf's den, the wolf fought with the charged
// thrust and rage; the score screen, the title's collection, the exit.
// Each step checks a screenshot and the log; a failed step keeps its
// screenshot beside the test ("adventure_<step>.png").
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <OGRE/OgreImage.h>
#include <OGRE/OgreLogManager.h>
#include <OGRE/OgreRoot.h>

#include "tests/game/flow/ProgramProcess.h"
#include "tests/game/flow/ProgramScreens.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

using RenderTest::Near;
using RenderTest::OwnXServer;
using RenderTest::Rgb;
using namespace FrontEndTest;

namespace {

// ---- What the screen shows.

struct Rgb8 {
    int r, g, b;
};
Rgb8 Split(uint32_t c) { return {static_cast<int>(c >> 16), static_cast<int>((c >> 8) & 0xff), static_cast<int>(c & 0xff)}; }

// The middle of the pixels of a colour within the rectangle (the play area,
// between the HUD's upper panel and the hot-key bar, unless given); no
// pixels below `least` count as none (x is -1 then).
struct Spot {
    int x = -1, y = -1, pixels = 0;
    explicit operator bool() const { return x >= 0; }
};
Spot Middle(const Ogre::Image& shot, const std::function<bool(Rgb8)>& colour, int least, int left = 0,
            int top = 130, int right = 1024, int bottom = 690)
{
    long sx = 0, sy = 0, n = 0;
    for (int y = std::max(0, top); y < std::min(768, bottom); ++y)
        for (int x = std::max(0, left); x < std::min(1024, right); ++x)
            if (colour(Split(Rgb(shot, x, y)))) sx += x, sy += y, ++n;
    Spot spot;
    spot.pixels = static_cast<int>(n);
    if (n >= least) spot.x = static_cast<int>(sx / n), spot.y = static_cast<int>(sy / n);
    return spot;
}

// The elder's robe (0x9070b0, lit): more red than green, more blue than red;
// the hero's blue has less red than green.
bool ElderPurple(Rgb8 c) { return c.b > c.g + 25 && c.r > c.g + 12 && c.b >= c.r && c.r > 60; }
// The dialogs' parchment (0xe8e0c1).
bool Parchment(Rgb8 c) { return Near((c.r << 16) | (c.g << 8) | c.b, 0xe8e0c1, 14); }
// The trader's gold (0xe0b020, green four fifths of red), not the chest's
// wood (0xb07828, green two thirds of red).
bool TraderGold(Rgb8 c) { return c.r > 120 && c.r > c.g + 15 && c.g * 100 > c.r * 74 && c.g > c.b + 70; }
// The sword lying on the ground, near white (0xe8e8f0); the wolves' pelts
// (0xf0ecd8) look alike.
bool NearWhite(Rgb8 c) { return c.r > 200 && c.g > 200 && c.b > 190 && std::abs(c.r - c.b) < 40; }
// The forest's archers' teal (0x1f9a94) and the caster's near-black robe
// (0x2a2030, more red and blue than green).
// The alpha wolf's pale coat (0xe8e4dc, lit).
bool AlphaPale(int r, int g, int b) { return r > 200 && g > 200 && b > 190 && std::abs(r - b) < 30; }
bool ArcherTeal(int r, int g, int b) { return g > r + 60 && b > r + 50 && std::abs(g - b) < 40 && g > 90; }
bool CasterRobe(int r, int g, int b) { return r < 80 && b < 90 && r > g + 4 && b > g + 8; }
// The bandits' brown (0x805030: green three fifths of red, blue three
// fifths of green), not the forest's sunlit ground (green four fifths of
// red) nor the chests' wood (blue a third of green).
bool BanditBrown(int r, int g, int b)
{
    return r > 60 && r < 200 && g * 100 < r * 70 && g * 100 > r * 50 && b * 100 < g * 72 && b * 100 > g * 45;
}
// The HUD's MP bar (below the HP bar, on row 31): its blue pixels (208
// when full).
int HeroMpPixels(const Ogre::Image& shot)
{
    int blue = 0;
    for (int x = 72; x < 280; ++x) {
        const Rgb8 c = Split(Rgb(shot, x, 31));
        blue += c.b > 150 && c.b > c.r + 60;
    }
    return blue;
}
// Pixels of the colour in the rectangle.
int Pixels(const Ogre::Image& shot, uint32_t colour, int left, int top, int right, int bottom, int tolerance = 24)
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += Near(Rgb(shot, x, y), colour, tolerance);
    return n;
}
// A dark board across the middle of the screen (a notice).
int DarkAcrossTheMiddle(const Ogre::Image& shot)
{
    int dark = 0;
    for (int x = 330; x < 700; x += 10) {
        const Rgb8 c = Split(Rgb(shot, x, 350));
        dark += c.r + c.g + c.b < 180;
    }
    return dark;
}

// Map points of the village the tables place.
struct Point {
    int x, y;
};
constexpr Point kElder{420, 680}, kChest{300, 640}, kWestGate{210, 780}, kWolfDen{900, 640};
// A new game's view: the hero at 540,780, the view against the map's west
// edge.
constexpr Point kStartCamera{28, 396};
// The hero's use of an item, as the log says it.
const char* const kPotionUsed = "the hero uses item ";
// The sample's script logs this when the thrust's charge is full.
const char* const kChargeFull = "LuaLog: the charge is full";

// The windows' places on the screen: the bag's first row of cells, the
// equipment's weapon slot, the trader's first goods, the quantity dialog's
// OK, a point of the shop for the right click that closes it, the partners'
// fight button.
constexpr int kBagCellX = 564 + 24, kBagCellY = 184 + 24, kBagCellStep = 48;
constexpr int kWeaponSlotX = 68, kWeaponSlotY = 194;
// The equipment page's "+" buttons of strength and vitality, and where it
// shows the points left.
constexpr int kAddStrX = 180, kAddStrY = 475, kAddVitY = 497, kPointsX = 399, kPointsY = 450;
// The quantity dialog opens beside the pointer (42 right, 12 down), its OK
// at (40..110, 106..128) in it.
constexpr int kShopCellX = 426 + 16, kShopCellY = 540 + 16;
constexpr int kQuantityOkX = kShopCellX + 42 + 75, kQuantityOkY = kShopCellY + 12 + 117;
constexpr int kShopCloseX = 404 + 40, kShopCloseY = 758 - 10;
// The bag beside the shop and the smithy: its first cell's middle, the
// cells 48 apart, eight to a row, seven rows shown.
constexpr int kTradeBagX = 404 + 12 + 24, kTradeBagY = 84 + 50 + 24, kTradeBagCells = 8 * 7;
// The smithy (dark red, at 404,488): its three slots (the two pieces and
// the spark) and its Compose button; the worn weapon on the equipment
// beside it. The compose dialog (at 72,104): the first piece's first row
// and the result's first row, and its OK.
constexpr int kSmithySlotX[3] = {462, 581, 700}, kSmithySlotY = 566, kComposeX = 654, kComposeY = 693;
constexpr int kWornWeaponX = 36, kWornWeaponY = 184, kSmithyCloseX = 668, kSmithyCloseY = 507;
constexpr int kPieceRowX = 72 + 158 + 80, kSecondPieceRowX = 72 + 379 + 80, kResultRowX = 72 + 686 + 80,
              kFirstRowY = 104 + 138 + 18, kRowStep = 37;
constexpr int kComposeOkX = 732, kComposeOkY = 637;
// The icons' colours: the equipment's slate face, the ember spark's orange.
constexpr uint32_t kEquipmentFace = 0x607080, kSparkOrange = 0xff6010;

// The smith's red (0xc03828, lit), not the roofs' brick (0x913c28).
bool SmithRed(Rgb8 c) { return c.r > 160 && c.g * 100 < c.r * 35 && c.b * 100 < c.r * 30; }
// The bag's cell `i` beside the shop or the smithy (on the equipment page
// the bag stands elsewhere: kBagCellX, kBagCellY).
std::pair<int, int> TradeBagCell(int i) { return {kTradeBagX + 48 * (i % 8), kTradeBagY + 48 * (i / 8)}; }
// The bag's first cell holding enough of an icon's colour (the spark's
// orange, the equipment's slate face); -1 when none does. The bag lists
// what it holds in an order of its own, so items are found by their looks.
int IconCell(const Ogre::Image& shot, uint32_t colour, int least)
{
    if (shot.getWidth() != 1024u) return -1;
    for (int i = 0; i < kTradeBagCells; ++i) {
        const auto [x, y] = TradeBagCell(i);
        if (Pixels(shot, colour, x - 18, y - 18, x + 18, y + 18, 20) >= least) return i;
    }
    return -1;
}
// The bag's first cell showing a wolf pelt's icon (grey with a pale
// middle); -1 when none does.
int PeltCell(const Ogre::Image& shot)
{
    for (int i = 0; i < kTradeBagCells; ++i) {
        const auto [x, y] = TradeBagCell(i);
        if (Pixels(shot, 0x909498, x - 16, y - 16, x + 16, y + 16, 14) > 150 &&
            Pixels(shot, 0xd8d8d0, x - 16, y - 16, x + 16, y + 16, 14) > 15)
            return i;
    }
    return -1;
}
// What lies on the ground nearest the hero, near white (a pelt, the
// sword): the middle of the nearest 20-pixel square holding enough of it
// with little more round it (the save statue is white and big); x -1 when
// none lies within `within`.
std::pair<int, int> NearestWhite(const Ogre::Image& shot, const std::pair<int, int>& hero, int within)
{
    constexpr int kCell = 20, kTop = 140, kBottom = 690;
    std::pair<int, int> best{-1, -1};
    int bestAway = within;
    for (int cy = kTop; cy < kBottom; cy += kCell)
        for (int cx = 0; cx < 1024; cx += kCell) {
            long sx = 0, sy = 0, n = 0;
            for (int y = cy; y < cy + kCell && y < kBottom; ++y)
                for (int x = cx; x < std::min(1024, cx + kCell); ++x)
                    if (NearWhite(Split(Rgb(shot, x, y)))) sx += x, sy += y, ++n;
            if (n < 8) continue;
            const std::pair<int, int> spot{static_cast<int>(sx / n), static_cast<int>(sy / n)};
            int round = 0;
            for (int y = std::max(kTop, spot.second - 20); y < std::min(kBottom, spot.second + 20); ++y)
                for (int x = std::max(0, spot.first - 20); x < std::min(1024, spot.first + 20); ++x)
                    round += NearWhite(Split(Rgb(shot, x, y)));
            if (round > 400) continue;
            const int away = std::abs(spot.first - hero.first) + std::abs(spot.second - hero.second);
            if (away < bestAway) bestAway = away, best = spot;
        }
    return best;
}
constexpr int kFightX = 512, kFightY = 282;

} // namespace

// One play through the real program; the fixture keeps its X server, the
// picture codec the shots are read with and a data root of its own.
class AdventurePlayRenderTest : public ProgramRunTest {
protected:
    AdventurePlayRenderTest() : ProgramRunTest("adventure_ogre.log") {}
    Ogre::Image Shot(Program& program, const std::string& step) { return program.Shot(step + ".png", "adventure_"); }
    // A main-menu page opened by its key: the page's shot once it has faded
    // in.
    Ogre::Image OpenPage(Program& program, const std::string& key, int page, const std::string& step)
    {
        program.Key(key);
        EXPECT_TRUE(program.WaitForLog("Main menu: page " + std::to_string(page))) << program.Log();
        program.Pause(500);
        return Shot(program, step);
    }
    // A drag with the left button, by way of the middle (as a hand moves).
    static void Drag(Program& program, int fromX, int fromY, int toX, int toY)
    {
        program.MoveTo(fromX, fromY);
        program.Xdotool("mousedown 1");
        program.Pause(200);
        program.MoveTo((fromX + toX) / 2, (fromY + toY) / 2);
        program.MoveTo(toX, toY);
        program.Xdotool("mouseup 1");
    }
    // The hero's attack after the log's position less the attack before it,
    // as the formulas log it at each change ("hero attack N").
    static int AttackGainAt(const std::string& text, size_t at)
    {
        const size_t before = text.rfind("hero attack ", at), after = text.find("hero attack ", at);
        if (before == std::string::npos || after == std::string::npos) return -1000;
        constexpr size_t kSkip = sizeof("hero attack ") - 1;
        return std::atoi(text.c_str() + after + kSkip) - std::atoi(text.c_str() + before + kSkip);
    }
    bool InLog(const Program& program, const std::string& text) const
    {
        return program.Log().find(text) != std::string::npos;
    }
    // The charged thrust's hits on the alpha wolf (skill 14 on role code
    // 105) as the log tells them: all, and those that took HP.
    static size_t RangerBlowsOnTheAlpha(const std::string& log)
    {
        size_t blows = 0;
        for (size_t at = log.find("partner 6000 hits role"); at != std::string::npos;
             at = log.find("partner 6000 hits role", at + 1))
            if (log.substr(at, log.find('\n', at) - at).find("(code 105) ") != std::string::npos) ++blows;
        return blows;
    }
    static std::pair<int, int> ThrustsOnTheAlpha(const std::string& log)
    {
        int thrusts = 0, hurting = 0;
        for (size_t at = log.find("(code 105) with skill 14: hit code "); at != std::string::npos;
             at = log.find("(code 105) with skill 14: hit code ", at + 1)) {
            ++thrusts;
            const size_t hp = log.find(", HP ", at);
            if (hp != std::string::npos && std::atoi(log.c_str() + hp + 5) < 0) ++hurting;
        }
        return {thrusts, hurting};
    }
    // Waits for the text in the log, with `act` done at the start and then
    // every `every` tenths of a second (its count given); false after the
    // time.
    bool Until(const Program& program, const std::string& text, int seconds, const std::function<void(int)>& act,
               int every = 10, size_t seenBefore = 0)
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
        Clock::time_point next = Clock::now();
        const auto seen = [&] { return Count(program.Log(), text) > seenBefore; };
        for (int n = 0; Clock::now() < end;) {
            if (seen()) return true;
            if (act && Clock::now() >= next) {
                act(n++);
                next = Clock::now() + std::chrono::milliseconds(100 * every);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return seen();
    }

    // Until the text is logged once more than now (a talk a stray click
    // started earlier does not count).
    bool UntilAgain(const Program& program, const std::string& text, int seconds,
                    const std::function<void(int)>& act, int every = 10)
    {
        return Until(program, text, seconds, act, every, Count(program.Log(), text));
    }

    // Where the view stands on the village's map, reckoned from the elder
    // in the shot; false when he is out of sight.
    bool Camera(const Ogre::Image& shot, Point& camera) const
    {
        const Spot elder = Middle(shot, ElderPurple, 150);
        if (!elder) return false;
        camera = {kElder.x - (elder.x - elderOffset.x), kElder.y - (elder.y - elderOffset.y)};
        return true;
    }
    static Point OnScreen(const Point& map, const Point& camera) { return {map.x - camera.x, map.y - camera.y}; }
    static bool Clickable(const Point& p) { return p.x > 20 && p.x < 1004 && p.y > 130 && p.y < 660; }

    // A spot where a foe may stand, with its kind: 0 grey, 1 teal, 2 black
    // robe, 3 brown.
    using Foe = std::pair<std::pair<int, int>, int>;
    enum class Aimed { kDone, kFoe, kNone };
    // The pointer on the spot: a potion drunk when its shot shows the HP
    // low (blows land while the pointer looks); a foe when it shows a foe's
    // bar; done when the game was done meanwhile (no key more then: the
    // score screen takes any as leave).
    Aimed Aim(Program& program, const std::string& stepName, const std::pair<int, int>& spot,
              const std::function<bool()>& done)
    {
        program.MoveTo(spot.first, spot.second);
        const Ogre::Image aim = Shot(program, stepName + "_aim");
        if (done()) return Aimed::kDone;
        if (aim.getWidth() != 1024u) return Aimed::kNone;
        if (HeroHpPixels(aim) < drinkBelow) Drink(program);
        return EnemyBarShown(aim) ? Aimed::kFoe : Aimed::kNone;
    }
    // On the forest's way, as a player fights: the nearest foe within reach
    // of the hero is clicked (a click beside it walks him up to it); none
    // near, he walks on. The archers' and caster's colours are theirs
    // alone; grey may be a sword's blade and the bandits' brown a barrel's
    // wood, so a grey or brown spot counts once the pointer on it brings up
    // a foe's bar. Unseen when the hero is not in the shot.
    enum class Step { kUnseen, kActed, kDone };
    Step StrikeNearest(Program& program, const std::string& stepName, const Ogre::Image& look, std::vector<Foe> foes,
                       const std::function<bool()>& done, const std::function<void(const Ogre::Image&)>& onward)
    {
        const std::pair<int, int> hero = HeroOnScreen(look);
        if (hero.first < 0) return Step::kUnseen;
        const auto away = [&hero](const std::pair<int, int>& spot) {
            return std::abs(spot.first - hero.first) + std::abs(spot.second - hero.second);
        };
        std::sort(foes.begin(), foes.end(), [&](const Foe& a, const Foe& b) { return away(a.first) < away(b.first); });
        for (size_t i = 0; i < foes.size() && i < 3 && away(foes[i].first) < reach; ++i) {
            const auto& [spot, kind] = foes[i];
            if (kind == 0 || kind == 3) {
                const Aimed aimed = Aim(program, stepName, spot, done);
                if (aimed == Aimed::kDone) return Step::kDone;
                if (aimed == Aimed::kNone) continue;
            }
            ++struckByKind[kind];
            program.Click(spot.first, spot.second);
            program.Pause(300);
            return Step::kActed;
        }
        if (onward) onward(look);
        return Step::kActed;
    }

    // A fight: the grey (a wolf), teal (an archer) or black robe (a caster)
    // the pointer finds that brings up an enemy's health bar is clicked, a
    // potion drunk when the HP bar runs low and the whirlwind (F1) cast now
    // and then, until `done` holds; with no foe in view `onward` is done
    // (a walk on). In the forest the bandits' brown counts too, and the
    // foe nearest the hero is fought (StrikeNearest).
    bool Fight(Program& program, const std::string& stepName, const std::function<bool()>& done, int rounds,
               bool charge = false, const std::function<void(const Ogre::Image&)>& onward = nullptr,
               bool forest = false)
    {
        for (int round = 0; round < rounds; ++round) {
            if (done()) return true;
            // A fallen hero fights no more (the game is over).
            if (InLog(program, "the hero dies")) return false;
            const Ogre::Image look = Shot(program, stepName);
            if (look.getWidth() != 1024u) continue;
            // Done while the shot was taken: no key or click more (the
            // score screen takes any as leave).
            if (done()) return true;
            if (CloseStrayWindow(program, look)) continue;
            // A talk a click started in the village: its pages are turned.
            if (!forest && Middle(look, Parchment, 5000, 0, 0, 1024, 768)) {
                program.Key("Return");
                program.Pause(400);
                continue;
            }
            // A notice (a collected monster) holds the game until clicked.
            if (InLog(program, "Collection: monster") && DarkAcrossTheMiddle(look) >= 30) {
                program.Click(512, 384);
                continue;
            }
            // A potion (key 1) once two fifths of the HP are gone.
            if (HeroHpPixels(look) < drinkBelow) Drink(program);
            lowestMp = std::min(lowestMp, HeroMpPixels(look));
            // At the den every aim at the wolf holds the thrust until one has
            // taken its HP (a strong hero may fell it in a few blows), then
            // every third. (Not the whirlwind in a round that holds: let go
            // while it turns, the thrust waits for the next release.)
            const bool thrustFirst = charge && ThrustsOnTheAlpha(program.Log()).second == 0;
            if (round % 6 == (charge ? 4 : 3) && !thrustFirst) program.Key("F1");
            // Rage is kept for the boss: V once its gauge is full (the HUD's
            // Rage button lit red).
            if (charge && Pixels(look, 0xc02010, 292, 12, 348, 44) > 600) {
                program.Key("v");
                ++rageAsks;
            }
            std::vector<Foe> foes;
            // At the den the alpha wolf's pale coat is aimed at first: the
            // thrust is held on it.
            if (charge)
                for (const auto& spot : ColourOnScreen(look, AlphaPale)) foes.push_back({spot, 0});
            if (!skipGrey)
                for (const auto& spot : GreyOnScreen(look)) foes.push_back({spot, 0});
            if (forest) {
                for (const auto& spot : ColourOnScreen(look, ArcherTeal)) foes.push_back({spot, 1});
                for (const auto& spot : ColourOnScreen(look, CasterRobe)) foes.push_back({spot, 2});
                for (const auto& spot : ColourOnScreen(look, BanditBrown)) foes.push_back({spot, 3});
                const Step step = StrikeNearest(program, stepName, look, foes, done, onward);
                if (step == Step::kDone) return true;
                if (step == Step::kActed) continue;
            }
            bool struck = false;
            int aims = 0;
            for (const auto& [spot, kind] : foes) {
                if (++aims > 6) break;
                const Aimed aimed = Aim(program, stepName, spot, done);
                if (aimed == Aimed::kDone) return true;
                if (aimed == Aimed::kNone) continue;
                struck = true;
                ++struckByKind[kind];
                if (charge && (thrustFirst || round % 3 == 0)) {
                    // Held on the foe, the button charges the thrust; let go
                    // once the charge is full (the sample's script says so
                    // as the bar fills), it strikes. The game's clock runs
                    // slower than the wall's on a loaded machine, so the
                    // hold waits for the word rather than a fixed time.
                    const size_t charged = Count(program.Log(), kChargeFull);
                    program.Xdotool("mousedown 1");
                    program.Pause(1100);
                    for (int waited = 0; waited < 3000 && Count(program.Log(), kChargeFull) == charged; waited += 100)
                        program.Pause(100);
                    program.Xdotool("mouseup 1");
                } else {
                    program.Xdotool("click 1");
                }
                program.Pause();
                break;
            }
            if (!struck && onward) onward(look);
        }
        return done();
    }

    // Key 1: a potion of the HUD's first slot.
    void Drink(Program& program)
    {
        program.Key("1");
        ++drinkKeys;
    }

    // The HUD's HP bar is some 208 px long full: a potion once two fifths
    // are gone (in the forest, where several foes bite at once, a quarter).
    int drinkBelow = 125;
    // The presses of key 1 in the running program.
    int drinkKeys = 0;
    // On the way to the den the grey foes are let be: the alpha wolf, struck
    // from outside its den, would come out to fight there.
    bool skipGrey = false;
    // How far from the hero (in screen pixels, across plus down) a foe is
    // gone after in the forest: on the way to the ford only what comes near
    // (the northern ford's archer would lead him into the wolf pack).
    int reach = 360;
    static bool ShopShown(const Ogre::Image& shot)
    {
        return Pixels(shot, 0x402818, kShopCloseX, kShopCloseY - 4, kShopCloseX + 240, kShopCloseY + 6) > 500;
    }

    // The elder's question, when its rows stand framed on his parchment
    // (the board logs where) with the second row's ink on it: "No thanks"
    // is clicked.
    // A click that came while the question was still typed only finishes
    // it, so the rows on screen, not an earlier click, tell whether it is
    // still to answer. True when it clicked.
    bool AnswerElder(Program& program, const Ogre::Image& question)
    {
        const std::string text = program.Log();
        const size_t at = text.rfind("Dialog board: selection ");
        int selection = 0, count = 0, row = 0, left = 0, top = 0, right = 0, bottom = 0;
        if (at == std::string::npos ||
            std::sscanf(text.c_str() + at, "Dialog board: selection %d, %d options in rows of %d px from %d,%d to %d,%d",
                        &selection, &count, &row, &left, &top, &right, &bottom) != 7 ||
            count < 2)
            return false;
        if (question.getWidth() != 1024u) return false;
        int ink = 0;
        for (int y = std::max(0, top + row); y < std::min({bottom, top + 2 * row, 768}); ++y)
            for (int x = std::max(0, left); x < std::min(right, 1024); ++x) {
                const Rgb8 c = Split(Rgb(question, x, y));
                ink += c.r + c.g + c.b < 300;
            }
        // The options' own frame (its dark border a margin above the rows)
        // tells the question from a later page of the elder's in the same
        // place.
        const int frame = Pixels(question, 0x6a4424, left, top - 16, right, top - 6, 12);
        if (ink <= 40 || frame < (right - left) / 2 ||
            !Middle(question, Parchment, (right - left) * row / 3, left, top, right, bottom))
            return false;
        program.Click((left + right) / 2, top + row + row / 2);
        program.Pause(600);
        return true;
    }

    // What a stray click opened on the way is put away as a player would:
    // the elder's question by its answer; the system page the save statue
    // opened (the main menu's last page logged is not 0) and the shop of
    // the trader or the smith (its walnut board stands at the bottom) by
    // Escape, once the first-visit tip over them (which holds the keys) is
    // read. True when it acted.
    bool CloseStrayWindow(Program& program, const Ogre::Image& look)
    {
        if (AnswerElder(program, look)) return true;
        const std::string log = program.Log();
        const size_t page = log.rfind("Main menu: page ");
        const bool pageOpen = page != std::string::npos && log.compare(page, 17, "Main menu: page 0") != 0;
        if (!pageOpen && !ShopShown(look)) return false;
        program.Key(Middle(look, Parchment, 5000, 0, 0, 1024, 768) ? "Return" : "Escape");
        program.Pause(600);
        return true;
    }

    // In the village, what holds the game is put away first: a stray
    // window, a talk's page (Return) or a notice darkening the middle (a
    // click). True when it acted.
    bool PutAwayWhatHoldsTheGame(Program& program, const Ogre::Image& look)
    {
        if (CloseStrayWindow(program, look)) return true;
        if (Middle(look, Parchment, 5000, 0, 0, 1024, 768)) {
            program.Key("Return");
            program.Pause(400);
            return true;
        }
        if (DarkAcrossTheMiddle(look) >= 30) {
            program.Click(512, 384);
            program.Pause(500);
            return true;
        }
        return false;
    }

    // The fewest MP the HUD showed in a fight.
    int lowestMp = 208;
    // The Vs pressed at the den with the rage gauge shown full.
    int rageAsks = 0;
    // The foes clicked by their colour: grey, teal, black robe, brown.
    int struckByKind[4] = {0, 0, 0, 0};
    // The elder's purple middle less his foot point on the screen.
    Point elderOffset{0, -36};
};

TEST_F(AdventurePlayRenderTest, TheSampleAdventurePlayedThroughByPointerAndKeys)
{
    {
        Program program(root / "bin", server.display);

        // ---- The title and a new game, past the intro story.
        ASSERT_TRUE(ReachVillage(program));
        Ogre::Image village = Shot(program, "village");
        ASSERT_EQ(village.getWidth(), 1024u) << "no screenshot";
        EXPECT_GT(HeroHpPixels(village), 150) << "the HUD's full HP bar after the intro story";
        const Spot elderAtStart = Middle(village, ElderPurple, 150);
        ASSERT_TRUE(elderAtStart) << "the elder in view at the start: " << elderAtStart.pixels << " pixels";
        elderOffset = {elderAtStart.x - (kElder.x - kStartCamera.x), elderAtStart.y - (kElder.y - kStartCamera.y)};

        bool sawQuestion = false, answersOnTheBoard = false;
        size_t answered = std::string::npos;
        int questionLooks = 0;
        // ---- The elder: a click walks the hero up and talks; Return turns
        // his pages; his question's rows stand on his parchment bubble under
        // its text (the board logs where): "No thanks" (the second row) is
        // clicked there.
        ASSERT_TRUE(Until(program, "LuaLog: the elder teaches the charged thrust", 60, [&](int) {
            const Ogre::Image look = Shot(program, "elder");
            const std::string text = program.Log();
            const size_t at = text.rfind("Dialog board: selection ");
            int selection = 0, count = 0, row = 0, left = 0, top = 0, right = 0, bottom = 0;
            if (at != std::string::npos && at != answered &&
                std::sscanf(text.c_str() + at, "Dialog board: selection %d, %d options in rows of %d px from %d,%d to %d,%d",
                            &selection, &count, &row, &left, &top, &right, &bottom) == 7 &&
                count >= 2) {
                // Once the question is typed out its rows show on the grown
                // parchment.
                sawQuestion = true;
                const Ogre::Image question = Shot(program, "elder_question");
                const size_t end = text.find('\n', at);
                // The second row's ink ("No thanks") on the parchment.
                int ink = 0;
                for (int y = top + row; y < std::min(bottom, top + 2 * row); ++y)
                    for (int x = left; x < right; ++x) {
                        const Rgb8 c = Split(Rgb(question, x, y));
                        ink += c.r + c.g + c.b < 300;
                    }
                answersOnTheBoard = text.substr(at, end - at).find("on the question's box") != std::string::npos &&
                                    Middle(question, Parchment, (right - left) * row / 3, left, top, right, bottom) &&
                                    ink > 40;
                if (!answersOnTheBoard && ++questionLooks < 15) return;
                answered = at;
                program.Click((left + right) / 2, top + row + row / 2);
                return;
            }
            if (Middle(look, Parchment, 5000, 0, 0, 1024, 768)) {
                program.Key("Return");
                return;
            }
            const Spot elder = Middle(look, ElderPurple, 150);
            if (elder) program.Click(elder.x, elder.y);
        }, 8)) << program.Log();
        // "Tell me" plays the village's story: Escape skips it.
        program.Pause(1000);
        if (Count(program.Log(), "LuaLog: the story is over") < 2 && InLog(program, "story begins")) {
            ASSERT_TRUE(SkipIntroStory(program));
        }
        std::string log = program.Log();
        EXPECT_NE(log.find("LuaLog: mission 1: the elder asks to clear the wolves"), std::string::npos);
        EXPECT_EQ(log.find("LuaLog: the ranger joins the hero"), std::string::npos)
            << "the Ranger comes after the wolves, with their pay";
        program.Pause(800);
        const Ogre::Image missions = OpenPage(program, "q", 6, "missions");
        ASSERT_EQ(missions.getWidth(), 1024u) << "no screenshot";
        EXPECT_TRUE(sawQuestion) << "the elder's question";
        EXPECT_TRUE(answersOnTheBoard) << "its rows on the parchment where the question is read";
        // The page lists both tasks, each behind its gold marker.
        EXPECT_GT(Pixels(missions, 0xf0d060, 284, 140, 300, 330), 40) << "the missions' markers";
        EXPECT_GT(Pixels(missions, 0xf0d060, 284, 140, 300, 200), 15) << "the first mission's marker";
        EXPECT_GT(Pixels(missions, 0xf0d060, 284, 220, 300, 260), 15) << "the second mission's marker";
        program.Key("q");
        program.Pause(400);

        // ---- The wolves: fought until the elder's first task is done.
        const Ogre::Image beforeFight = Shot(program, "before_fight");
        const int mpBefore = HeroMpPixels(beforeFight);
        EXPECT_GT(mpBefore, 190) << "the MP bar full before the fight";
        EXPECT_GT(HeroHpPixels(beforeFight), 200) << "no wolf bit the hero while he read the elder's pages";
        // They keep to their den east of the trader: the hero walks there.
        EXPECT_TRUE(Fight(program, "wolves", [&] { return InLog(program, "LuaLog: mission 1: the wolves are cleared"); },
                          150, false, [&](const Ogre::Image& look) {
                              Point camera{};
                              if (!Camera(look, camera)) {
                                  // Back west until the elder is in view.
                                  const std::pair<int, int> hero = HeroOnScreen(look);
                                  if (hero.first >= 0) program.Click(std::max(30, hero.first - 250), hero.second);
                                  else program.Click(300, 400);
                                  return;
                              }
                              const Point den = OnScreen(kWolfDen, camera);
                              program.Click(std::clamp(den.x, 30, 1000), std::clamp(den.y, 140, 650));
                          }))
            << program.Log();
        // A potion from key 1, if the fight needed none (a potion a wolf
        // dropped and the hero picked up is no potion drunk: the use's own
        // line counts). A key first closes a notice still up (a fallen
        // wolf's).
        const auto potionDrunk = [&] {
            const std::string text = program.Log();
            for (size_t at = text.find(kPotionUsed); at != std::string::npos; at = text.find(kPotionUsed, at + 1)) {
                const size_t code = text.find(" (code ", at);
                if (code != std::string::npos && text.compare(code, 12, " (code 2001,") == 0) return true;
            }
            return false;
        };
        for (int i = 0; i < 4 && !potionDrunk(); ++i) {
            program.Key("1");
            program.WaitForLog(kPotionUsed, 3);
        }
        EXPECT_TRUE(potionDrunk()) << "a potion from key 1";

        // ---- The pelts: each wolf left two where it fell; a click on the
        // one nearest the hero walks him over to pick it up. The third
        // gathered solves the elder's second task.
        program.Pause(1500);
        // A pelt that lies at the trader's feet or on the save statue takes
        // a click on him or on the statue: the hero then walks over the
        // ground beside it instead (walking over an item picks it up).
        const auto strayClicks = [&program] {
            const std::string text = program.Log();
            return Count(text, "LuaLog: the hero talks to 30") + Count(text, "LuaLog: OnActiveMapObj 3 ");
        };
        size_t talks = strayClicks();
        int besides = 0;
        for (int i = 0; i < 40 && Count(program.Log(), "(code 4002") < 4; ++i) {
            if (const size_t now = strayClicks(); now > talks) {
                talks = now;
                ++besides;
            }
            const Ogre::Image look = Shot(program, "pelts");
            if (look.getWidth() != 1024u || PutAwayWhatHoldsTheGame(program, look)) continue;
            const std::pair<int, int> hero = HeroOnScreen(look);
            const std::pair<int, int> pelt = hero.first < 0 ? hero : NearestWhite(look, hero, 600);
            Point view{};
            if (pelt.first >= 0) {
                static constexpr int kBeside[4][2] = {{0, 0}, {0, 34}, {34, 0}, {-34, 0}};
                program.Click(pelt.first + kBeside[besides % 4][0], pelt.second + kBeside[besides % 4][1]);
            } else if (Camera(look, view)) {
                // None in sight: one fell further east, in the den.
                const Point den = OnScreen(kWolfDen, view);
                program.Click(std::clamp(den.x, 30, 1000), std::clamp(den.y, 140, 650));
            }
            program.Pause(1200);
        }
        EXPECT_GE(Count(program.Log(), "(code 4002"), 4u) << "the wolves' four pelts picked up";
        EXPECT_TRUE(InLog(program, "LuaLog: mission 2: three pelts gathered")) << program.Log();
        log = program.Log();
        EXPECT_NE(log.find("Collection: monster 101 collected"), std::string::npos);
        EXPECT_LT(lowestMp, mpBefore - 10) << "the whirlwind (F1) spends MP";

        // ---- Back with the elder he pays for both tasks: a click on him
        // walks the hero up to him (into his yard, 340..500, 600..760, which
        // pays too) and talks; his words are turned.
        program.Pause(600);
        Point camera{};
        ASSERT_TRUE(Until(program, "LuaLog: mission 2: the elder pays for the pelts", 60, [&](int) {
            const Ogre::Image look = Shot(program, "yard");
            if (PutAwayWhatHoldsTheGame(program, look)) return;
            if (!Camera(look, camera)) {
                program.Click(300, 300);   // toward the elder's yard, up and left
                return;
            }
            const Point elder = OnScreen(kElder, camera);
            if (Clickable(elder)) program.Click(elder.x, elder.y - 30);
            else program.Click(std::clamp(elder.x, 40, 990), std::clamp(elder.y, 150, 640));
        }, 20)) << program.Log();

        // ---- The chest: clicked, it drops a potion and the sword below it;
        // a click on the sword picks it up. On the way the hero may meet
        // the elder, who shows him the way on.
        std::pair<int, int> lastHero{-1, -1};
        ASSERT_TRUE(Until(program, "LuaLog: MapObjCase1", 90, [&](int) {
            const Ogre::Image look = Shot(program, "chest");
            if (CloseStrayWindow(program, look)) return;
            if (InLog(program, "Collection: monster") && DarkAcrossTheMiddle(look) >= 30) program.Click(512, 384);
            // The elder, passed on the way, may talk again: his words are
            // turned.
            if (Middle(look, Parchment, 5000, 0, 0, 1024, 768)) {
                program.Key("Return");
                return;
            }
            if (!Camera(look, camera)) {
                program.Click(300, 300);   // toward the elder's yard, up and left
                return;
            }
            // A hero who stood still since the last look has someone in
            // his way (the elder between him and the chest): he steps
            // down first, as a player walks round.
            const std::pair<int, int> hero = HeroOnScreen(look);
            const bool stuck = hero.first >= 0 && lastHero.first >= 0 &&
                               std::abs(hero.first - lastHero.first) + std::abs(hero.second - lastHero.second) < 12;
            lastHero = hero;
            if (stuck) {
                program.Click(std::clamp(hero.first - 40, 40, 990), std::clamp(hero.second + 140, 150, 640));
                lastHero = {-1, -1};
                return;
            }
            const Point chest = OnScreen(kChest, camera);
            // Out of reach of a click, the hero walks toward it first.
            if (Clickable(chest)) program.Click(chest.x, chest.y - 10);
            else program.Click(std::clamp(chest.x, 40, 990), std::clamp(chest.y, 150, 640));
        }, 20)) << program.Log();
        ASSERT_TRUE(Until(program, "(code 1001", 40, [&](int) {
            const Ogre::Image look = Shot(program, "sword");
            if (!Camera(look, camera)) return;
            const Point below = OnScreen({kChest.x + 40, kChest.y + 60}, camera);
            const Spot sword = Middle(look, NearWhite, 20, below.x - 60, below.y - 50, below.x + 60, below.y + 40);
            if (sword) program.Click(sword.x, sword.y);
            else program.Click(below.x, below.y);
        }, 15)) << program.Log();

        // Both tasks were paid in the yard; with the wolves' pay came the
        // Ranger.
        EXPECT_TRUE(InLog(program, "LuaLog: mission 1: the elder pays for the wolves"));
        EXPECT_TRUE(InLog(program, "LuaLog: the ranger joins the hero"));

        // ---- The bag beside the equipment: the sword dragged onto the
        // weapon slot.
        const Ogre::Image bag = OpenPage(program, "e", 2, "bag");
        ASSERT_EQ(bag.getWidth(), 1024u) << "no screenshot";
        ASSERT_TRUE(Until(program, "the hero equips item", 20, [&](int n) {
            Drag(program, kBagCellX + (n % 4) * kBagCellStep, kBagCellY, kWeaponSlotX, kWeaponSlotY);
        }, 15)) << program.Log();
        program.Pause(300);
        const Ogre::Image equipped = Shot(program, "equipped");
        ASSERT_EQ(equipped.getWidth(), 1024u) << "no screenshot";
        // The weapon slot, empty and black before, holds the sword's grey
        // icon.
        EXPECT_GT(Pixels(bag, 0x0c0a08, kWeaponSlotX - 15, kWeaponSlotY - 15, kWeaponSlotX + 15, kWeaponSlotY + 15), 600);
        EXPECT_LT(Pixels(equipped, 0x0c0a08, kWeaponSlotX - 15, kWeaponSlotY - 15, kWeaponSlotX + 15,
                         kWeaponSlotY + 15),
                  100)
            << "the sword's icon on the weapon slot";
        // The points of the level gained go to vitality and strength.
        for (int i = 0; i < 3; ++i) program.Click(kAddStrX, kAddVitY);
        for (int i = 0; i < 2; ++i) program.Click(kAddStrX, kAddStrY);
        program.Pause(300);
        const Ogre::Image spent = Shot(program, "points_spent");
        ASSERT_EQ(spent.getWidth(), 1024u) << "no screenshot";
        int changed = 0;
        for (int y = kPointsY - 8; y < kPointsY + 8; ++y)
            for (int x = kPointsX - 8; x < kPointsX + 8; ++x) changed += Rgb(spent, x, y) != Rgb(equipped, x, y);
        EXPECT_GT(changed, 10) << "the points left";
        program.Key("e");
        program.Pause(400);

        // ---- The trader's shop: a potion bought.
        // A hero who already stands against the trader steps back first
        // (every third try), as a player does when a click on him does not
        // start a talk.
        ASSERT_TRUE(UntilAgain(program, "LuaLog: the hero talks to 302", 40, [&](int n) {
            const Ogre::Image look = Shot(program, "trader_find");
            const Spot trader = Middle(look, TraderGold, 150);
            const std::pair<int, int> hero = HeroOnScreen(look);
            if (n % 3 == 2 && hero.first >= 0) program.Click(hero.first, std::min(hero.second + 130, 650));
            else if (trader) program.Click(trader.x, trader.y);
            else if (Camera(look, camera)) program.Click(OnScreen({620, 600}, camera).x, OnScreen({620, 600}, camera).y);
        }, 15)) << program.Log();
        program.Pause(800);
        ASSERT_TRUE(Until(program, "Shop 2: bought", 20, [&](int) {
            // The shop's first-visit tip is read first.
            if (Middle(Shot(program, "shop_tip"), Parchment, 5000, 0, 0, 1024, 768)) {
                program.Key("Return");
                program.Pause(500);
            }
            program.Click(kShopCellX, kShopCellY);
            program.Pause(500);
            Shot(program, "shop_quantity");
            program.Click(kQuantityOkX, kQuantityOkY);
        }, 20)) << program.Log();
        // Four more for the forest, where archers, casters and bandits
        // come at the hero together.
        for (int i = 0; i < 10 && Count(program.Log(), "Shop 2: bought") < 5; ++i) {
            program.Pause(400);
            program.Click(kShopCellX, kShopCellY);
            program.Pause(500);
            program.Click(kQuantityOkX, kQuantityOkY);
            program.Pause(300);
        }
        EXPECT_GE(Count(program.Log(), "Shop 2: bought"), 5u) << "five potions bought";
        // The fourth pelt sold: Ctrl held, a click on it in the bag.
        for (int i = 0; i < 3 && !InLog(program, "Shop 2: sold 1 of 4002"); ++i) {
            const Ogre::Image bagShot = Shot(program, "shop_pelt");
            const int pelt = bagShot.getWidth() == 1024u ? PeltCell(bagShot) : -1;
            if (pelt < 0) break;
            program.MoveTo(TradeBagCell(pelt).first, TradeBagCell(pelt).second);
            program.Xdotool("keydown ctrl");
            program.Pause(300);
            program.Xdotool("click 1");
            program.Pause(300);
            program.Xdotool("keyup ctrl");
            program.WaitForLog("Shop 2: sold 1 of 4002", 3);
        }
        EXPECT_TRUE(InLog(program, "Shop 2: sold 1 of 4002")) << "a pelt sold";
        // For the smith: an ember spark (goods 5) and a hunting knife (goods
        // 6).
        for (const auto& [code, goods] : {std::pair<int, int>{3005, 4}, {1006, 5}}) {
            const std::string bought = "Shop 2: bought 1 of " + std::to_string(code);
            const int x = 426 + 30 * goods + 16;
            // The quantity dialog stands beside the pointer, kept within the
            // shop: its green OK is looked for.
            for (int i = 0; i < 3 && !InLog(program, bought); ++i) {
                program.Click(x, kShopCellY);
                program.Pause(600);
                const Ogre::Image asked = Shot(program, "shop_quantity_" + std::to_string(code));
                const Spot ok = asked.getWidth() != 1024u ? Spot{}
                                                          : Middle(asked, [](Rgb8 c) { return Near((c.r << 16) | (c.g << 8) | c.b, 0x208040, 20); },
                                                                   200, 404, 488, 1024, 768);
                if (ok) program.Click(ok.x, ok.y);
                program.WaitForLog(bought, 3);
            }
            ASSERT_TRUE(InLog(program, bought)) << program.Log();
            program.Pause(400);
        }
        const Ogre::Image shop = Shot(program, "shop");
        ASSERT_EQ(shop.getWidth(), 1024u) << "no screenshot";
        EXPECT_GT(Pixels(shop, 0x402818, kShopCloseX, kShopCloseY - 4, kShopCloseX + 300, kShopCloseY + 6), 500)
            << "the walnut shop board";
        program.Click(kShopCloseX, kShopCloseY, 3);
        program.Pause(500);

        // ---- The smith: the worn sword, the knife and the spark on his
        // anvil make a new weapon (the knife with a row of the sword's),
        // which the hero then wears.
        ASSERT_TRUE(UntilAgain(program, "LuaLog: the hero talks to 303", 40, [&](int n) {
            const Ogre::Image look = Shot(program, "smith_find");
            const Spot smith = Middle(look, SmithRed, 150, 0, 130, 1024, 725);
            const std::pair<int, int> hero = HeroOnScreen(look);
            if (n % 3 == 2 && hero.first >= 0) program.Click(hero.first, std::max(hero.second - 130, 150));
            else if (smith) program.Click(smith.x, smith.y);
            else if (Camera(look, camera)) program.Click(std::clamp(OnScreen({620, 930}, camera).x, 30, 1000),
                                                         std::clamp(OnScreen({620, 930}, camera).y, 140, 650));
            else program.Click(512, 600);
        }, 15)) << program.Log();
        program.Pause(1000);
        for (int i = 0; i < 5 && Middle(Shot(program, "smithy_tip"), Parchment, 5000, 0, 0, 1024, 768); ++i) {
            program.Key("Return");
            program.Pause(600);
        }
        const Ogre::Image smithy = Shot(program, "smithy");
        ASSERT_GT(Pixels(smithy, 0x401418, 404, 488, 774, 728), 5000) << "the dark red smithy";
        const auto drag = [&program](int fromX, int fromY, int toX, int toY) {
            Drag(program, fromX, fromY, toX, toY);
            program.Pause(300);
        };
        // The knife (the bag's one slate equipment face) and the spark
        // (orange) found in the bag beside the anvil.
        const int knifeCell = IconCell(smithy, kEquipmentFace, 300), sparkCell = IconCell(smithy, kSparkOrange, 100);
        ASSERT_GE(knifeCell, 0) << "the knife in the bag";
        ASSERT_GE(sparkCell, 0) << "the spark in the bag";
        // The knife first, the worn sword second (what comes out is built
        // on it), the spark last.
        drag(TradeBagCell(knifeCell).first, TradeBagCell(knifeCell).second, kSmithySlotX[0], kSmithySlotY);
        drag(kWornWeaponX, kWornWeaponY, kSmithySlotX[1], kSmithySlotY);
        drag(TradeBagCell(sparkCell).first, TradeBagCell(sparkCell).second, kSmithySlotX[2], kSmithySlotY);
        Shot(program, "smithy_anvil");
        program.Click(kComposeX, kComposeY);
        program.Pause(800);
        Shot(program, "compose");
        // The knife's first row (its attack) and the sword's own first row
        // into the new sword.
        drag(kPieceRowX, kFirstRowY, kResultRowX, kFirstRowY);
        drag(kSecondPieceRowX, kFirstRowY, kResultRowX, kFirstRowY + kRowStep);
        Shot(program, "compose_row");
        program.Click(kComposeOkX, kComposeOkY);
        ASSERT_TRUE(program.WaitForLog("Compose: item", 5)) << program.Log();
        program.Pause(600);
        // The made weapon (the knife with the sword's row): now the bag's
        // one slate equipment face.
        const int madeCell = IconCell(Shot(program, "composed"), kEquipmentFace, 300);
        // The smithy's X closes it; a notice of what was made holds the
        // game until clicked.
        for (int i = 0; i < 10; ++i) {
            const Ogre::Image look = Shot(program, "smithy_left");
            if (look.getWidth() != 1024u) continue;
            if (Pixels(look, 0x401418, 404, 488, 774, 728) > 5000) program.Click(kSmithyCloseX, kSmithyCloseY);
            else if (DarkAcrossTheMiddle(look) >= 30) program.Click(512, 384);
            else break;
            program.Pause(600);
        }
        ASSERT_GE(madeCell, 0) << "the made weapon in the bag";
        OpenPage(program, "e", 2, "bag_composed");
        const size_t equips = Count(program.Log(), "the hero equips item");
        for (int i = 0; i < 3 && Count(program.Log(), "the hero equips item") == equips; ++i) {
            drag(kBagCellX + (madeCell % 8) * kBagCellStep, kBagCellY + (madeCell / 8) * kBagCellStep, kWeaponSlotX,
                 kWeaponSlotY);
            program.Pause(300);
        }
        EXPECT_GT(Count(program.Log(), "the hero equips item"), equips) << "the made weapon worn";
        {
            // What each weapon adds to the hero's attack (the formulas log
            // it at every change): the made sword more than the iron sword.
            const std::string text = program.Log();
            const size_t sword = text.find("the hero equips item"), made = text.rfind("the hero equips item");
            ASSERT_NE(sword, made) << "two weapons worn";
            EXPECT_GT(AttackGainAt(text, made), AttackGainAt(text, sword)) << text.substr(sword);
        }
        program.Key("e");
        program.Pause(400);

        // ---- The partners' page: the Ranger called into the field.
        const Ogre::Image partners = OpenPage(program, "p", 5, "partners");
        ASSERT_EQ(partners.getWidth(), 1024u) << "no screenshot";
        program.Click(kFightX, kFightY);
        ASSERT_TRUE(program.WaitForLog("the hero calls partner 6000")) << program.Log();
        program.Key("p");
        program.Pause(500);

        // ---- A save from the system page, and out to the title.
        const size_t systemPages = Count(program.Log(), "Main menu: page 7");
        for (int i = 0; i < 40 && Count(program.Log(), "Main menu: page 7") == systemPages; ++i) {
            if (i % 10 == 0) program.Key("Escape");
            program.Pause(100);
        }
        program.Pause(400);
        // The page's first-visit tip takes the first Save click (it is read,
        // the page stays); the next opens the save window.
        for (int click = 0; click < 3 && !InLog(program, "Save/load: save into slot 1"); ++click) {
            program.Click(kSystemExitX, kSystemExitY + 3 * kSystemButtonStep);
            program.Pause(600);
            program.Click(kSlotRowX, SlotRowY(kGameSlotsTop, 1));
            program.WaitForLog("Save/load: save into slot 1", 3);
        }
        ASSERT_TRUE(InLog(program, "Save/load: save into slot 1")) << program.Log();
        // For the run's record: the four pelts gathered, he paid once.
        std::printf("play report: the elder paid for the pelts %zu time(s)\n",
                    Count(program.Log(), "LuaLog: mission 2: the elder pays for the pelts"));
        program.Pause(600);
        EXPECT_TRUE(fs::exists(root / "Save" / "ZOLT1.sav"));
        EXPECT_EQ(program.Log().find("is not in the sound list"), std::string::npos) << "every sound heard";
        program.Click(512, 384);
        ASSERT_TRUE(QuitThroughTheTitle(program));
    }

    // ---- The title of a new run: the save loaded.
    Program program(root / "bin", server.display);
    drinkKeys = 0;
    ASSERT_TRUE(OpenLoadAtTheTitle(program));
    program.Pause(500);
    program.Click(kSlotRowX, SlotRowY(kTitleSlotsTop, 1));
    program.Pause(500);
    program.Click(kSlotsLeft + 120 + 100, kTitleSlotsTop + 140 + 132 + 16);   // yes
    ASSERT_TRUE(program.WaitForLog("LuaLog: back in the village with", 30)) << program.Log();
    program.Pause(800);
    const Ogre::Image loaded = Shot(program, "loaded");
    ASSERT_EQ(loaded.getWidth(), 1024u) << "no screenshot";
    // The hero in view, the HUD back.
    EXPECT_GE(HeroOnScreen(loaded).first, 0) << "the hero in view";
    EXPECT_GT(HeroHpPixels(loaded), 100) << "the HUD's HP bar";

    // ---- Through the west gate into the forest.
    Point camera{};
    ASSERT_TRUE(Until(program, "LuaLog: ChangeMap 2", 60, [&](int) {
        const Ogre::Image look = Shot(program, "to_gate");
        if (!Camera(look, camera)) {
            program.Click(200, 400);
            return;
        }
        const Point gate = OnScreen(kWestGate, camera);
        program.Click(std::clamp(gate.x, 30, 1000), std::clamp(gate.y, 140, 650));
    }, 25)) << program.Log();
    bool sawLine = false;
    // Its line is turned once it was read: a Return pressed before the
    // parchment stands (a slow frame) would not show it.
    ASSERT_TRUE(Until(program, "LuaLog: the forest's cut-scene is over", 40, [&](int n) {
        const bool shown = static_cast<bool>(Middle(Shot(program, "cut_scene"), Parchment, 5000, 0, 0, 1024, 768));
        sawLine = sawLine || shown;
        if (shown || n >= 15) program.Key("Return");
    }, 10)) << program.Log();
    EXPECT_TRUE(sawLine) << "the cut-scene's line on its parchment";

    // ---- Across the southern ford (down and to the right of the hero),
    // then east past the archer, the bandits and the caster to the alpha
    // wolf's den; whatever stands in the way is fought.
    // A hero who did not move since the last step walks another way first
    // (as a player does when a click leads nowhere): down, back, up.
    std::pair<int, int> lastWalk{-1, -1};
    int detour = 0;
    const auto walk = [&](int dx, int dy) {
        return [&program, &lastWalk, &detour, dx, dy](const Ogre::Image& look) {
            const std::pair<int, int> hero = HeroOnScreen(look);
            if (hero.first < 0) {
                // Unseen: above the HUD's upper panel, where the view is
                // held at the map's top edge; he walks down and on.
                program.Click(std::clamp(512 + dx, 30, 1000), 420);
                lastWalk = {-1, -1};
                return;
            }
            const bool still = lastWalk.first >= 0 &&
                               std::abs(hero.first - lastWalk.first) + std::abs(hero.second - lastWalk.second) < 12;
            lastWalk = hero;
            static constexpr int kDetours[3][2] = {{60, 200}, {-200, 0}, {60, -200}};
            int x = dx, y = dy;
            // High on the screen, the hero stands where the view is held at
            // the map's top edge: north of the fords and the den (a fight
            // led him there), so he walks down first.
            if (hero.second < 300) y = std::max(y, 200);
            if (still) {
                x = kDetours[detour % 3][0];
                y = kDetours[detour % 3][1];
                ++detour;
            }
            program.Click(std::clamp(hero.first + x, 30, 1000), std::clamp(hero.second + y, 140, 650));
        };
    };
    drinkBelow = 155;
    reach = 220;
    ASSERT_TRUE(Fight(program, "to_ford", [&] { return InLog(program, "LuaLog: the hero wades the southern ford"); },
                      200, false, walk(240, 140), true))
        << program.Log();
    skipGrey = true;
    reach = 360;
    ASSERT_TRUE(Fight(program, "to_den", [&] { return InLog(program, "LuaLog: the hero comes to the alpha wolf's den"); },
                      250, false, walk(260, -60), true))
        << program.Log();
    std::string log = program.Log();
    // The potions the save kept are drunk in the loaded game.
    if (drinkKeys > 0) {
        EXPECT_NE(log.find(kPotionUsed), std::string::npos) << "key 1 drank no potion: " << log;
    }
    EXPECT_EQ(log.find("LuaLog: Alpha wolf: phase 2"), std::string::npos) << "the alpha wolf was not met before its den";
    EXPECT_EQ(log.find("Game over: mode"), std::string::npos) << "nor won without the hero";

    // ---- The alpha wolf, with the charged thrust and rage.
    skipGrey = false;
    EXPECT_TRUE(Fight(program, "boss", [&] { return InLog(program, "Game over: mode"); }, 300, true)) << program.Log();
    log = program.Log();
    // A strong hero may fell the wolf before the gauge fills; once full,
    // V starts rage (a V as the wolf falls may come too late).
    if (rageAsks >= 2) {
        EXPECT_NE(log.find("LuaLog: StartRage"), std::string::npos) << "rage (V): " << log;
    }
    {
        // The charged thrust (skill 14), held on the wolf and let go, struck
        // it and took HP.
        const auto [thrusts, hurting] = ThrustsOnTheAlpha(log);
        std::string thrustLines;
        for (size_t at = log.find("with skill 14: "); at != std::string::npos; at = log.find("with skill 14: ", at + 1))
            thrustLines += log.substr(log.rfind('\n', at) + 1, log.find('\n', at) - log.rfind('\n', at)) ;
        EXPECT_GT(thrusts, 0) << "a thrust struck the alpha wolf; the thrusts:\n" << thrustLines;
        EXPECT_GT(hurting, 0) << "and took HP";
    }
    EXPECT_NE(log.find("LuaLog: the forest is safe: the game is won"), std::string::npos);
    // For the run's record: what the Ranger did at the alpha wolf.
    std::printf("play report: the Ranger fell %zu time(s); at the alpha wolf his blows %zu, left it to the hero %zu "
                "time(s), blows it shook off %zu\n",
                Count(log, "LuaLog: Ranger: fallen"), RangerBlowsOnTheAlpha(log),
                Count(log, "LuaLog: Ranger: leaves the foe to the hero"),
                Count(log, "LuaLog: Alpha wolf: shakes off a blow that is not the hero's"));
    // What the score screen counts of the play (the first run's part came
    // with the save): the thrust and the whirlwind learnt, the Ranger, both
    // of the elder's tasks, the chest, the trader and the smith, both maps,
    // a potion drunk, the iron sword worn, the composing, the hero's own
    // kills.
    {
        const size_t at = log.find("LuaLog: the score: ");
        ASSERT_NE(at, std::string::npos) << log;
        int found = 0, skills = 0, partners = 0, missionsDone = 0, missions = 0, treasures = 0, shops = 0, maps = 0,
            mapsTotal = 0, used = 0, equipment = 0, gold = 0, kills = 0, hits = 0;
        ASSERT_EQ(std::sscanf(log.c_str() + at,
                              "LuaLog: the score: items found %d, skills learned %d, partners %d, missions %d/%d, "
                              "treasures %d, shops visited %d, maps %d/%d, items used %d, equipment %d, gold %d, "
                              "killing blows %d of %d hits",
                              &found, &skills, &partners, &missionsDone, &missions, &treasures, &shops, &maps,
                              &mapsTotal, &used, &equipment, &gold, &kills, &hits),
                  14)
            << log.substr(at, 400);
        EXPECT_EQ(skills, 2) << "the whirlwind and the thrust";
        EXPECT_EQ(partners, 1);
        EXPECT_EQ(missionsDone, 2) << "the wolves and the pelts";
        EXPECT_EQ(missions, 2);
        EXPECT_EQ(treasures, 1);
        EXPECT_EQ(shops, 2) << "the trader and the smith";
        const size_t composedAt = log.find(", composed ", at);
        ASSERT_NE(composedAt, std::string::npos);
        EXPECT_EQ(std::atoi(log.c_str() + composedAt + 11), 1) << "the knife composed";
        EXPECT_EQ(maps, 2);
        EXPECT_EQ(mapsTotal, 2);
        EXPECT_GE(used, 1) << "a potion drunk";
        EXPECT_EQ(equipment, 1) << "the iron sword worn (the made one is an iron sword too)";
        EXPECT_GT(kills, 0) << "the hero's killing blows";
        EXPECT_GE(hits, kills);
    }

    // ---- The score screen, back to the title, the collection, the exit.
    // The game fades to black, then the score comes.
    Ogre::Image score;
    for (int i = 0; i < 30; ++i) {
        program.Pause(400);
        score = Shot(program, "score");
        if (score.getWidth() == 1024u && Pixels(score, 0xf0c040, 412, 40, 612, 240, 30) > 8000) break;
    }
    ASSERT_EQ(score.getWidth(), 1024u) << "no screenshot";
    // The won game's gold ring over "THE END", the score's gold digits.
    EXPECT_GT(Pixels(score, 0xf0c040, 412, 40, 612, 240, 30), 8000) << "the score screen's ring";
    EXPECT_GT(Pixels(score, 0xf0c040, 340, 305, 440, 350, 40), 300) << "the score";
    ASSERT_TRUE(Until(program, "Game over: back to the title", 30, [&](int) { program.Click(512, 600); }, 20))
        << program.Log();
    for (int i = 0; i < 100 && Count(program.Log(), "Title: main menu") < 2; ++i) program.Pause(100);
    program.Pause(800);
    program.Click(kButtonX, kCollectionY);
    ASSERT_TRUE(program.WaitForLog("Title: collection opened")) << program.Log();
    program.Pause(400);
    program.Click(kFirstMonsterX, kFirstMonsterY);
    ASSERT_TRUE(program.WaitForLog("Collection: monster 101 shown")) << program.Log();
    program.Pause(500);
    const Ogre::Image collection = Shot(program, "collection");
    ASSERT_EQ(collection.getWidth(), 1024u) << "no screenshot";
    // The wolf's model on the preview's dark board.
    const uint32_t board = Rgb(collection, 380, 130);
    int model = 0;
    for (int y = 330; y < 580; ++y)
        for (int x = 440; x < 840; ++x) model += !Near(Rgb(collection, x, y), board, 30);
    EXPECT_GT(model, 1500) << "the wolf's model on the board";
    program.Key("Escape");
    program.Pause(800);
    program.Click(kButtonX, kExitY);
    EXPECT_TRUE(program.WaitForExit(20));
    log = program.Log();
    EXPECT_EQ(log.find("Script call"), std::string::npos) << "every hook of the play ran";
    EXPECT_EQ(log.find("is not in the sound list"), std::string::npos) << "every sound heard";
}
