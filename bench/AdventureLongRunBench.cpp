// The long run: the sample adventure played again and again for ten minutes
// of game time, under an X server (run with DISPLAY set and
// ALSOFT_DRIVERS=null, as tools/bench.sh does).
//
// ZOLT_LONG_RUN_MINUTES sets the game minutes to run instead (a positive
// number up to 600, fractions allowed; anything else keeps the ten), for a
// shorter look at the rounds: the benchmark keeps its name.
//
// BM_AdventurePlay_10GameMinutes: the application on the sample data root on
// the fixed frame clock (a sixtieth of a second a frame, so ten game minutes
// are 36,000 frames and every run plays the same), steered through the
// window manager's input as OIS reports it; where roles, items and windows
// stand is read from the game. One round of the play: a new game on the
// easy difficulty with its intro skipped (Escape); in the village the
// elder is talked to (his pages clicked through, the second answer of his
// question chosen), the wolves drawn onto open ground and fought, what they
// dropped picked up, the elder's pay fetched in his yard, a potion bought
// from the trader (the tips his shop raises on a first visit read and put
// away with a click, the shop left by its close button); then the walk
// east round the shrine into the forest, its cut-scene, the archers and
// casters that come near fought (for at most 40
// seconds: the spawn points send more), the boss (turning on any foe that
// closes in) with rage (V once the gauge is full) and the charged skill (the
// button held on him until the charge is full), a potion (key 1) whenever
// the hero's health runs low; the score screen, and back to the title. The
// rounds go on until the run's frames have run, the last one wherever it
// stands then. A round that gets stuck (the hero dead, a window that does
// not come) writes why and where the play stood to the standard error
// stream and the next one starts from the title, through the system menu's
// exit where need be; with ZOLT_LONG_RUN_SHOTS set it also leaves a picture.
// Once the title shows, after each round and at the end a line of what the
// program holds goes to the standard error stream ("title: ...", "round N:
// rss_mb=... materials=... lua_kb=...", "end: ..."): resident and heap
// memory, OGRE's resources and scene objects, the script states' memory and
// the program's caches, so that a count that rises round after round shows
// what a finished game leaves behind. With ZOLT_LONG_RUN_TRIM set the heap
// is also trimmed (malloc_trim) after each round and a second line "round N
// trimmed: ..." follows: memory the allocator merely kept goes back then,
// memory still held does not.
//
// Counters: the frame times' median and 99th percentile ("frame_ms_median",
// "frame_ms_p99"); the resident memory after the first round, once the
// adventure's data has all been loaded once ("rss_start_mb"), at the title
// after the last round that came back to it ("rss_end_mb") and the growth
// between them ("rss_growth_pct", goal: under 5): like with like, since the
// frames mostly run out in the middle of a game, which holds more than the
// title ("rss_stop_mb" is the memory there); "rss_launch_mb" once
// the title first shows; the script calls that ran
// past their budget ("script_budget_hits"); the log lines of the whole run
// that are warnings or errors ("log_warnings", goal: none; each distinct one
// goes to the standard error stream); the rounds that came round to the
// score screen ("plays") and those that got stuck ("stuck_rounds"); and the
// game minutes run ("game_minutes"). A run that gave up (a stuck round
// that found no way back to the title), played no round to the score
// screen, or came back to the title fewer than twice (no growth between
// rounds to measure) ends with an error.
#include <benchmark/benchmark.h>

#include <OGRE/OgreRenderWindow.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/ProgramDriver.h"
#include "bench/ProgramFigures.h"
#include "engine/app/OgreEngineAdapter.h"
#include "engine/files/LogSystem.h"
#include "game/flow/frontend/GameOverVyWindow.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/CombatRole.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/windows/GameMainMenu.h"
#include "platform/HeapPolicy.h"
#include "game/windows/GameSystemWindow.h"
#include "gui/MessageBoxSubWindow.h"
#include "game/flow/session/CursorPicker.h"
#include "game/windows/IconMessageBoxSubWindow.h"
#include "game/windows/trade/GameShopWindow.h"
#include "game/windows/trade/QuantityConfirmSubWindow.h"
#include "gui/ButtonSubWindow.h"
#include "script/DialogBoard.h"
#include "script/LuaScriptManager.h"
#include "script/MissionManager.h"
#include "script/StoryPlayer.h"
#include "script/TipsManager.h"

namespace {

using Program = BenchSupport::ProgramDriver;
using Clock = std::chrono::steady_clock;

constexpr int kFramesPerSecond = 60;
constexpr double kDefaultRunMinutes = 10.0;
constexpr double kMostRunMinutes = 600.0;

// The frames of the run: ZOLT_LONG_RUN_MINUTES game minutes, else ten.
int RunFrames()
{
    double minutes = kDefaultRunMinutes;
    if (const char* text = std::getenv("ZOLT_LONG_RUN_MINUTES")) {
        char* end = nullptr;
        const double asked = std::strtod(text, &end);
        if (end != text && *end == '\0' && asked > 0.0 && asked <= kMostRunMinutes) minutes = asked;
        else std::fprintf(stderr, "ZOLT_LONG_RUN_MINUTES=\"%s\" is no number of minutes in (0, %g]: %g it is\n", text,
                          kMostRunMinutes, kDefaultRunMinutes);
    }
    return std::max(1, static_cast<int>(std::lround(minutes * 60.0 * kFramesPerSecond)));
}

constexpr int32_t kVillage = 1;
constexpr int32_t kForest = 2;
constexpr int32_t kElder = 301;
constexpr int32_t kTrader = 302;
constexpr int32_t kBoss = 105;
constexpr int32_t kElderMission = 1;
constexpr int32_t kTraderShop = 2;

// Where clicks on the map are safe: below the HUD's upper panel, above the
// hot-key bar.
constexpr int32_t kPlayTop = 110, kPlayBottom = 660, kPlayLeft = 20, kPlayRight = 1004;

// Ends the round: the play is stuck, for the reason given.
struct Stuck {
    std::string why;
};
// Ends the run: the frames are all run.
struct RunOver {};
// The game ended as won (the boss fell), wherever the play stood then.
struct Won {};

using BenchSupport::ProgramFigures;

// The log has no levels, and its routine lines are few kinds: the start's
// and the title's steps, the loading bar, the scripts' own lines, the map
// file's open, the pages opened, what the hero gains, buys, reaches and
// hits, and where a question's answers stand.
// Every other line reports something amiss: a warning or an error.
bool IsRoutineLogText(const std::string& text)
{
    static const char* const kRoutine[] = {
        "Main window ", "Display mode ", "Script manager started", "Script manager stopped", "Initialised",
        "First frame drawn", "Application shutting down", "Title: ", "LuaLog: ", "CreateFileSucceed",
        "Read MapFileInfo Succeed", "Main menu: page ", "System menu: ", "Game window: closed", "Game over: ",
        "Save/load: ", "Options: ", "Collection: monster ", "Compose: item ", "Compound: prescription ",
        "Mission reward: ", "the hero gains item ", "the hero equips item ", "the hero uses item ",
        "the hero calls partner ", "the hero reaches level ", "the hero gives item ", "the hero dies",
        "the hero hits role ", "Dialog board: selection "};
    for (const char* routine : kRoutine)
        if (text.rfind(routine, 0) == 0) return true;
    auto digitAfter = [&](const char* prefix) {
        const size_t n = std::strlen(prefix);
        return text.rfind(prefix, 0) == 0 && text.size() > n && std::isdigit(static_cast<unsigned char>(text[n]));
    };
    if (digitAfter("Loading ")) return true;   // the loading bar's steps
    if (digitAfter("Shop ") && (text.find(": bought ") != std::string::npos || text.find(": sold ") != std::string::npos))
        return true;
    if (digitAfter("partner ") && text.find(" hits role ") != std::string::npos) return true;
    // The map file names itself as it opens.
    const std::string mapFile = ".mapData";
    return text.size() > mapFile.size() && text.compare(text.size() - mapFile.size(), mapFile.size(), mapFile) == 0;
}

// A line of the log file: "[Log] : text" or "[Log](File=..., Line=...) : text";
// the first line opens the log.
bool IsWarningLine(const std::string& line)
{
    if (line.empty() || line == "====Start LogSystem====") return false;
    const size_t text = line.find(" : ");
    return !IsRoutineLogText(text == std::string::npos ? line : line.substr(text + 3));
}

class AdventurePlay {
public:
    explicit AdventurePlay(Program& program) : m_program(program) {}

    std::vector<double> frameMs;
    int plays = 0;
    int stuckRounds = 0;
    double rssAfterFirstRound = 0.0;
    // The resident memory back at the title after the last round that came
    // back to it.
    double rssAfterLastRound = 0.0;
    // Why the run ended before its frames did (empty when it ran them all).
    std::string abandoned;
    // The rounds that came back to the title (played or stuck).
    int roundsAtTitle = 0;

    int FramesRun() const { return m_frames; }

    // Rounds until the frames are run.
    void Run()
    {
        frameMs.reserve(static_cast<size_t>(m_runFrames));
        try {
            for (int round = 1;; ++round) {
                try {
                    PlayRound();
                    ++plays;
                } catch (const Stuck& stuck) {
                    ++stuckRounds;
                    std::fprintf(stderr, "round %d stuck after %.1f game minutes: %s (%s)\n", round,
                                 static_cast<double>(m_frames) / (60.0 * kFramesPerSecond), stuck.why.c_str(),
                                 Where().c_str());
                    Screenshot("long_run_stuck_" + std::to_string(round) + ".png");
                    m_shopping = false;
                    try {
                        BackToTitle();
                    } catch (const Stuck& lost) {
                        abandoned = lost.why;
                        return;
                    }
                }
                if (round == 1) rssAfterFirstRound = ProgramFigures::ResidentMb();
                rssAfterLastRound = ProgramFigures::ResidentMb();
                ++roundsAtTitle;
                ReportRound(round);
            }
        } catch (const RunOver&) {
        }
    }

private:
    // The line of what the program holds after the round (and, with
    // ZOLT_LONG_RUN_TRIM set, the line after trimming the heap).
    void ReportRound(int round) const
    {
        const std::string label = "round " + std::to_string(round);
        std::fprintf(stderr, "%s\n", BenchSupport::ProgramFigures::Line(m_program, label + ":").c_str());
        if (!std::getenv("ZOLT_LONG_RUN_TRIM")) return;
        Sys::ReturnFreeHeapPages();
        std::fprintf(stderr, "%s\n", BenchSupport::ProgramFigures::Line(m_program, label + " trimmed:").c_str());
    }

    // With ZOLT_LONG_RUN_SHOTS set, a stuck round leaves a picture of where
    // it stood in the working folder (the data root's bin/).
    void Screenshot(const std::string& name) const
    {
        if (!std::getenv("ZOLT_LONG_RUN_SHOTS")) return;
        if (const auto* ogre = dynamic_cast<const COgreEngineAdapter*>(m_program.Application().GetEngineAdapter()))
            ogre->GetRenderWindow()->writeContentsToFile(name);
    }

    // Where the play stands, for the line of a stuck round.
    std::string Where() const
    {
        char text[400];
        const CMainRole* hero = Hero();
        const CGameStateController* states = GetGameStateController();
        const CGameArea* area = GetGameArea();
        const CDialogBoard* board = GetDialogBoard();
        std::snprintf(text, sizeof text,
                      "screen %d, map %d, hero at %d,%d with HP %d, play state %d%s%s%s%s", ActiveScreen(), MapId(),
                      hero ? hero->GetPosition().x : -1, hero ? hero->GetPosition().y : -1, hero ? hero->GetHP() : -1,
                      states ? states->GetState() : -1, states && states->IsHalted() ? ", halted" : "",
                      states && states->IsClockStopped() ? ", clock stopped" : "",
                      area && area->IsInputBlocked() ? ", input blocked" : "",
                      board && board->IsOpen() ? ", a dialog open" : "");
        return text;
    }

    // ---- Frames and input.

    // One frame of the program, timed; the run ends after the last.
    void Step()
    {
        if (m_frames >= m_runFrames) throw RunOver{};
        const Clock::time_point start = Clock::now();
        m_program.Frame();
        frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        ++m_frames;
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i) Step();
    }
    // Frames until `done` holds, clearing what holds the play up on the way;
    // stuck with `why` after `limit` frames.
    void WaitFor(const std::function<bool()>& done, int limit, const std::string& why, bool inGame = true)
    {
        for (int i = 0; i < limit; ++i) {
            if (done()) return;
            if (inGame && i % 10 == 0) KeepPlayGoing();
            Step();
        }
        if (!done()) throw Stuck{why};
    }
    void Click(const VyLib::IntPos& at) { m_program.Click(at.x, at.y); }
    static VyLib::IntPos Centre(const VyLib::IntRect& r)
    {
        return VyLib::IntPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    // ---- What the game holds.

    CGameWindow* Game() const
    {
        return dynamic_cast<CGameWindow*>(m_program.Windows().FindScreen(CZOLTWindowFactory::kGame));
    }
    int32_t ActiveScreen() const { return m_program.Windows().GetActiveScreenId(); }
    CMainRole* Hero() const { return GetRoleManager() ? GetRoleManager()->GetMainRole() : nullptr; }
    CZOLTMap* Map() const { return GetMapManager() ? GetMapManager()->GetCurrentMap() : nullptr; }
    int32_t MapId() const { return GetMapManager() ? GetMapManager()->GetCurrentMapId() : -1; }
    bool InMap(int32_t id) const
    {
        const CGameArea* area = GetGameArea();
        return ActiveScreen() == CZOLTWindowFactory::kGame && MapId() == id && Map() && area &&
               !area->IsMapChangePending();
    }
    VyLib::IntPos OnScreen(const VyLib::IntPos& mapPoint) const
    {
        const CZOLTMap* map = Map();
        return map ? VyLib::IntPos(map->MapXToScreenX(mapPoint.x), map->MapYToScreenY(mapPoint.y)) : mapPoint;
    }
    static bool Clickable(const VyLib::IntPos& p)
    {
        return p.x >= kPlayLeft && p.x <= kPlayRight && p.y >= kPlayTop && p.y <= kPlayBottom;
    }
    static int64_t Distance2(const VyLib::IntPos& a, const VyLib::IntPos& b)
    {
        const int64_t dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy;
    }
    CActionRole* FindRole(int32_t kind, int32_t code) const
    {
        if (!GetRoleManager()) return nullptr;
        for (const auto& entry : GetRoleManager()->GetRoles())
            if (entry.second->GetRoleKind() == kind && entry.second->GetCode() == code) return entry.second;
        return nullptr;
    }
    // The living enemy nearest the hero (only those of `code` unless it is
    // -1); null when none is left.
    CCombatRole* NearestEnemy(int32_t code = -1) const
    {
        const CMainRole* hero = Hero();
        if (!hero || !GetRoleManager()) return nullptr;
        CCombatRole* nearest = nullptr;
        int64_t best = INT64_MAX;
        for (const auto& entry : GetRoleManager()->GetRoles()) {
            if (entry.second->GetRoleKind() != kRoleEnemy) continue;
            auto* enemy = dynamic_cast<CCombatRole*>(entry.second);
            if (!enemy || enemy->IsDead() || (code != -1 && enemy->GetCode() != code)) continue;
            const int64_t d = Distance2(enemy->GetPosition(), hero->GetPosition());
            if (d < best) {
                best = d;
                nearest = enemy;
            }
        }
        return nearest;
    }

    // Whether the mouse rests on a role that is no enemy.
    bool HoversFriend() const
    {
        const CGameArea* area = GetGameArea();
        const CCursorPicker* picker = area ? area->GetCursorPicker() : nullptr;
        const int32_t hovered = picker ? picker->GetHoveredRole() : -1;
        const CActionRole* role = hovered != -1 && GetRoleManager() ? GetRoleManager()->FindRole(hovered) : nullptr;
        return role && role->GetRoleKind() != kRoleEnemy;
    }

    // ---- What holds the play up.

    // The hero's death or the game's end outside the score screen's step
    // ends the round; notices are clicked shut, dialogs clicked on (the
    // second answer of a question), a story skipped.
    void KeepPlayGoing()
    {
        if (ActiveScreen() == CZOLTWindowFactory::kGameOver && !m_expectGameOver) {
            const auto* over = dynamic_cast<const CGameOverVyWindow*>(m_program.Windows().GetActiveScreen());
            if (over && over->GetMode() == CGameOverVyWindow::kLost) throw Stuck{"the hero died"};
            throw Won{};
        }
        if (ActiveScreen() != CZOLTWindowFactory::kGame) return;
        if (const CMainRole* hero = Hero(); hero && hero->IsDead() && !m_expectGameOver) {
            m_deadFrames += 10;
            if (m_deadFrames > 30 * kFramesPerSecond) throw Stuck{"the hero died and the game did not end"};
        }
        CGameWindow* game = Game();
        if (!game) return;
        if (CIconMessageBoxSubWindow* box = game->GetIconMessageBox(); box && box->IsVisible()) {
            Click(Centre(box->GetAbsRect()));
            return;
        }
        // A dialog (a tip too) stands in front of every window.
        if (CDialogBoard* board = GetDialogBoard(); board && board->IsOpen()) {
            if (!board->IsTextRevealed()) return;
            const VyLib::IntRect& options = board->GetOptionsRect();
            if (board->GetCurrent().selection != -1 && options.bottom > options.top)
                Click(VyLib::IntPos((options.left + options.right) / 2,
                                    options.top + CDialogBoard::kOptionRowHeight * 3 / 2));
            else
                Click(Centre(board->GetBoxRect()));
            return;
        }
        if (CGameShopWindow* shop = game->GetShopWindow(); shop && shop->IsVisible() && !m_shopping) {
            Click(Centre(shop->GetCloseButton()->GetAbsRect()));
            return;
        }
        if (const CGameArea* area = GetGameArea())
            if (const CStoryPlayer* story = area->GetStoryPlayer();
                story && story->GetCurrentKind() != CStoryPlayer::kNone && story->CanSkip())
                m_program.Key(OIS::KC_ESCAPE);
    }

    // ---- Steps of a round.

    void NewGame()
    {
        Program& p = m_program;
        auto title = [&] { return p.Title(); };
        WaitFor([&] { return ActiveScreen() == CZOLTWindowFactory::kTitle && title(); }, 30 * kFramesPerSecond,
                "no title", false);
        for (int i = 0; title()->GetState() != CTitleVyWindow::kMenu; ++i) {
            if (i > 20 * kFramesPerSecond) throw Stuck{"the title's menu did not come"};
            if (i % 10 == 0) p.Click(500, 300);
            Step();
        }
        auto buttonShown = [&](const char* name) {
            const CVyWindow* button = title() ? title()->FindChild(name) : nullptr;
            return button && button->IsVisible() && button->GetAlpha() == 255;
        };
        WaitFor([&] { return buttonShown("StartGame"); }, 10 * kFramesPerSecond, "no start button", false);
        p.ClickButton("StartGame");
        WaitFor([&] { return buttonShown("EasyBtn"); }, 10 * kFramesPerSecond, "no difficulty choice", false);
        p.ClickButton("EasyBtn");
        m_deadFrames = 0;
        WaitFor([&] { return InMap(kVillage) && Hero(); }, 60 * kFramesPerSecond, "the new game never reached the village");
        // The intro story, if any, is skipped; the village settles.
        Steps(30);
        WaitFor([&] { return GetGameArea() && !GetGameArea()->IsInputBlocked(); }, 60 * kFramesPerSecond,
                "the village never took input");
    }

    // Clicks the role (where its body stands) until `done`, walking towards
    // it while it is off the screen.
    void ClickRoleUntil(CActionRole* role, const std::function<bool()>& done, int limit, const std::string& why)
    {
        for (int i = 0; i < limit; i += 20) {
            if (done()) return;
            KeepPlayGoing();
            const VyLib::IntRect* body = role->GetRect();
            const VyLib::IntPos at = OnScreen(body ? Centre(*body) : role->GetPosition());
            if (Clickable(at)) Click(at);
            else WalkStep(role->GetPosition());
            Steps(20);
        }
        if (!done()) throw Stuck{why};
    }

    // One click on the ground towards the map point, at most a screen's
    // half away from the hero.
    void WalkStep(const VyLib::IntPos& target)
    {
        const CMainRole* hero = Hero();
        if (!hero) return;
        const VyLib::IntPos from = hero->GetPosition();
        const VyLib::IntPos step(std::clamp(target.x, from.x - 380, from.x + 380),
                                 std::clamp(target.y, from.y - 230, from.y + 230));
        VyLib::IntPos at = OnScreen(step);
        at.x = std::clamp(at.x, kPlayLeft, kPlayRight);
        at.y = std::clamp(at.y, kPlayTop, kPlayBottom);
        Click(at);
    }

    // Walks to the map point (within 40 pixels), or until `arrived`.
    void WalkTo(const VyLib::IntPos& target, int limit, const std::string& why,
                const std::function<bool()>& arrived = nullptr)
    {
        auto there = [&] {
            if (arrived) return arrived();
            return Hero() && Distance2(Hero()->GetPosition(), target) < 40 * 40;
        };
        for (int i = 0; i < limit; i += 30) {
            if (there()) return;
            KeepPlayGoing();
            if (const CGameArea* area = GetGameArea(); area && !area->IsInputBlocked() && Hero()) WalkStep(target);
            Steps(30);
        }
        if (!there()) throw Stuck{why};
    }

    void TalkToElder()
    {
        CActionRole* elder = FindRole(kRoleNPC, kElder);
        if (!elder) throw Stuck{"no elder in the village"};
        CMissionManager* missions = GetMissionManager();
        auto given = [&] { return missions && missions->GetMissionPtr(kElderMission) != nullptr; };
        if (given()) return;
        auto talking = [&] { return GetDialogBoard() && GetDialogBoard()->IsOpen(); };
        ClickRoleUntil(elder, [&] { return talking() || given(); }, 20 * kFramesPerSecond, "the elder did not talk");
        WaitFor([&] { return given() && !talking(); }, 60 * kFramesPerSecond, "the elder gave no missions");
    }

    // The enemy to fight next: the nearest one within `reach` of the hero,
    // or null when none is left there.
    using Choice = std::function<CCombatRole*()>;
    Choice Nearest(int64_t reach) const
    {
        return [this, reach] {
            CCombatRole* enemy = NearestEnemy();
            return enemy && Distance2(enemy->GetPosition(), Hero()->GetPosition()) <= reach * reach ? enemy : nullptr;
        };
    }

    // Fights the enemies `choose` names until it names none, for at most
    // `limit` frames (then stuck with `why`, if one is given): rage when the gauge is full,
    // the whirlwind (F1) now and then, a potion (key 1) when the hero's
    // health runs low, and on `charge` the charged skill against the boss.
    void Fight(const Choice& choose, int limit, bool charge, const std::string& why)
    {
        for (int i = 0; i < limit; i += 20) {
            KeepPlayGoing();
            CMainRole* hero = Hero();
            if (!hero || hero->IsDead()) {
                Steps(20);
                continue;
            }
            CCombatRole* enemy = choose();
            if (!enemy) return;
            if (hero->GetHP() * 10 < hero->GetMaxHP() * 4 && i % 60 == 0) m_program.Key(OIS::KC_1);
            if (hero->GetMOR() >= 100) m_program.Key(OIS::KC_V);
            const VyLib::IntRect* body = enemy->GetRect();
            const VyLib::IntPos at = OnScreen(body ? Centre(*body) : enemy->GetPosition());
            if (!Clickable(at)) {
                WalkStep(enemy->GetPosition());
                Steps(20);
                continue;
            }
            if (charge && enemy->GetCode() == kBoss && i % 300 == 0 &&
                Distance2(enemy->GetPosition(), hero->GetPosition()) < 200 * 200) {
                ChargeAt(*enemy);
                continue;
            }
            // A click that would take a villager or the partner standing in
            // front waits for the enemy to come clear.
            m_program.MoveMouse(at.x, at.y);
            Step();
            if (!HoversFriend()) Click(at);
            if (i % 120 == 60) m_program.Key(OIS::KC_F1);
            Steps(20);
        }
        // Without a reason, enemies left after the time are no failure.
        if (!why.empty() && choose()) throw Stuck{why};
    }

    // The button held on the enemy until the charge is full (or two
    // seconds), then let go there.
    void ChargeAt(const CCombatRole& enemy)
    {
        auto at = [&] {
            const VyLib::IntRect* body = enemy.GetRect();
            return OnScreen(body ? Centre(*body) : enemy.GetPosition());
        };
        VyLib::IntPos point = at();
        m_program.Press(point.x, point.y);
        for (int i = 0; i < 2 * kFramesPerSecond; ++i) {
            Step();
            const CMainRole* hero = Hero();
            if (!hero || enemy.IsDead() || hero->GetChargePercent() >= 100) break;
        }
        if (!enemy.IsDead()) point = at();
        m_program.Release(point.x, point.y);
        Steps(10);
    }

    // Clicks each item lying within reach until it is picked up.
    void PickUp()
    {
        for (int picked = 0; picked < 12; ++picked) {
            CZOLTMap* map = Map();
            const CMainRole* hero = Hero();
            if (!map || !hero) return;
            int32_t item = -1;
            VyLib::IntPos where;
            for (const auto& entry : map->GetDropItems())
                if (Distance2(entry.second.position, hero->GetPosition()) < 500 * 500 &&
                    Clickable(OnScreen(entry.second.position))) {
                    item = entry.first;
                    where = entry.second.position;
                    break;
                }
            if (item == -1) return;
            for (int i = 0; i < 8 && Map() && Map()->HasDropItem(item); ++i) {
                KeepPlayGoing();
                Click(OnScreen(where));
                Steps(30);
            }
            if (Map() && Map()->HasDropItem(item)) return;   // out of reach: leave it
        }
    }

    void BuyPotion()
    {
        CGameWindow* game = Game();
        CActionRole* trader = FindRole(kRoleNPC, kTrader);
        if (!game || !trader) throw Stuck{"no trader"};
        CGameShopWindow* shop = game->GetShopWindow();
        m_shopping = true;
        ClickRoleUntil(trader, [&] { return shop->IsVisible(); }, 20 * kFramesPerSecond, "the trader's shop did not open");
        Steps(30);
        // The shop's first visit raises its tip in front of it: read and
        // put away first, as a player does.
        PutAwayTips("the shop's tip did not go away");
        if (shop->GetShopCode() != kTraderShop) throw Stuck{"another shop opened"};
        const VyLib::IntRect rect = shop->GetAbsRect();
        const VyLib::IntPos cell = shop->GetGrid().GetCellPos(0);
        Click(VyLib::IntPos(rect.left + cell.x + 16, rect.top + cell.y + 16));
        // Without the money the shop asks nothing.
        CQuantityConfirmSubWindow* dialog = game->GetQuantityDialog();
        for (int i = 0; i < 2 * kFramesPerSecond && !dialog->IsVisible(); ++i) Step();
        if (dialog->IsVisible()) {
            Steps(25);
            PutAwayTips("the quantity question's tip did not go away");
            Click(Centre(dialog->GetOkButton()->GetAbsRect()));
            Steps(25);
        }
        // The shop's close button, clicked until the shop has gone (a tip
        // that came meanwhile put away first).
        for (int attempt = 0; shop->IsVisible(); ++attempt) {
            if (attempt == 3) throw Stuck{"the shop did not close"};
            PutAwayTips("a tip over the shop did not go away");
            Click(Centre(shop->GetCloseButton()->GetAbsRect()));
            for (int i = 0; i < kFramesPerSecond && shop->IsVisible(); ++i) Step();
        }
        m_shopping = false;
    }

    // No tip shows or waits and no dialog stands: frames until then, each
    // tip's pages clicked through once its text stands (KeepPlayGoing).
    bool TipsAway() const
    {
        const CTipsManager* tips = GetTipsManager();
        const CDialogBoard* board = GetDialogBoard();
        return (!tips || tips->IsIdle()) && (!board || !board->IsOpen());
    }
    void PutAwayTips(const std::string& why) { WaitFor([&] { return TipsAway(); }, 30 * kFramesPerSecond, why); }

    void Village()
    {
        TalkToElder();
        // The wolves start by the trader's stall: the hero draws them south
        // onto open ground first.
        WalkTo(VyLib::IntPos(300, 1150), 20 * kFramesPerSecond, "not on the open ground south-west",
               [&] { return Hero() && Distance2(Hero()->GetPosition(), VyLib::IntPos(300, 1150)) < 80 * 80; });
        Fight([this] { return NearestEnemy(); }, 90 * kFramesPerSecond, false, "the village's wolves still live");
        PickUp();
        // The elder pays for the wolves in his yard: money for the shop.
        WalkTo(VyLib::IntPos(420, 720), 30 * kFramesPerSecond, "not back in the elder's yard");
        Steps(30);
        BuyPotion();
        // South of the shrine east of the start, east along the open ground,
        // then down to the road to the forest.
        WalkTo(VyLib::IntPos(420, 950), 20 * kFramesPerSecond, "not south of the elder's yard");
        WalkTo(VyLib::IntPos(3700, 950), 90 * kFramesPerSecond, "not across the village");
        WalkTo(VyLib::IntPos(3700, 1500), 30 * kFramesPerSecond, "not at the road to the forest");
        WalkTo(VyLib::IntPos(4030, 1500), 30 * kFramesPerSecond, "the road did not lead into the forest",
               [&] { return MapId() == kForest; });
    }

    void Forest()
    {
        WaitFor([&] { return InMap(kForest); }, 30 * kFramesPerSecond, "the forest did not come");
        // The cut-scene holds the input; its line is clicked away.
        Steps(30);
        WaitFor([&] { return GetGameArea() && !GetGameArea()->IsInputBlocked() && !GetDialogBoard()->IsOpen(); },
                60 * kFramesPerSecond, "the forest's cut-scene did not end");
        // The spawn points send wolves and bandits again and again: the hero
        // fights those that come near, then makes for the boss, turning on
        // any that close in on the way.
        Fight(Nearest(400), 40 * kFramesPerSecond, false, std::string());
        PickUp();
        Fight(
            [this]() -> CCombatRole* {
                if (CCombatRole* near = Nearest(200)(); near) return near;
                return NearestEnemy(kBoss);
            },
            180 * kFramesPerSecond, true, "the boss still lives");
        m_expectGameOver = true;
        WaitFor([&] { return ActiveScreen() == CZOLTWindowFactory::kGameOver; }, 20 * kFramesPerSecond,
                "the boss's death did not end the game");
    }

    // The score screen, clicked away once its picture shows, back to the title.
    void ScoreToTitle()
    {
        m_expectGameOver = true;
        for (int i = 0; ActiveScreen() != CZOLTWindowFactory::kTitle; ++i) {
            if (i > 30 * kFramesPerSecond) throw Stuck{"the score screen did not lead back to the title"};
            const auto* over = dynamic_cast<const CGameOverVyWindow*>(m_program.Windows().GetActiveScreen());
            if (i % 30 == 29 && over && !over->IsInGameView()) m_program.Click(512, 384);
            Step();
        }
        m_expectGameOver = false;
    }

    void PlayRound()
    {
        m_expectGameOver = false;
        m_shopping = false;
        NewGame();
        try {
            Village();
            Forest();
        } catch (const Won&) {
            // The boss fell to the hero on the way.
        }
        ScoreToTitle();
    }

    // From wherever a stuck round stands back to the title: a score or
    // game-over screen is clicked away; a game is left through the system
    // menu's exit and its confirmation.
    void BackToTitle()
    {
        m_expectGameOver = true;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (ActiveScreen() == CZOLTWindowFactory::kTitle) break;
            try {
                if (ActiveScreen() == CZOLTWindowFactory::kGameOver) {
                    ScoreToTitle();
                    break;
                }
                if (ActiveScreen() == CZOLTWindowFactory::kGame && Game()) {
                    for (int i = 0; i < 60; i += 10) {
                        KeepPlayGoing();
                        Steps(10);
                    }
                    // A tip or a dialog in front takes the clicks: put away first.
                    PutAwayTips("a tip or a dialog stayed in front");
                    // The main menu's system button, or Escape while the bar is hidden.
                    CGameSystemWindow* system = Game()->GetSystemWindow();
                    CButtonSubWindow* button = Game()->GetMainMenu()->GetButton(0);
                    if (!system->IsVisible()) {
                        if (button && button->IsVisible() && Game()->GetMainMenu()->IsVisible())
                            Click(Centre(button->GetAbsRect()));
                        else
                            m_program.Key(OIS::KC_ESCAPE);
                    }
                    WaitFor([&] { return system->IsVisible() && system->GetExitButton()->IsVisible(); },
                            2 * kFramesPerSecond, "no system menu", false);
                    Steps(30);
                    Click(Centre(system->GetExitButton()->GetAbsRect()));
                    WaitFor([&] { return system->GetConfirmBox()->IsVisible(); }, 2 * kFramesPerSecond,
                            "no question to leave", false);
                    Steps(30);
                    Click(Centre(system->GetConfirmBox()->GetOKButton()->GetAbsRect()));
                }
                Steps(60);
            } catch (const Stuck&) {
            }
        }
        WaitFor([&] { return ActiveScreen() == CZOLTWindowFactory::kTitle; }, 30 * kFramesPerSecond,
                "never back at the title", false);
        m_expectGameOver = false;
    }

    Program& m_program;
    const int m_runFrames = RunFrames();
    int m_frames = 0;
    int m_deadFrames = 0;
    bool m_expectGameOver = false;
    bool m_shopping = false;
};

// The lines of the log that are warnings or errors, and each distinct text
// once, without the log's prefix.
int CountLogWarnings(std::map<std::string, int>& distinct)
{
    const CLogSystem* log = GetLogSystem();
    if (!log) return -1;
    std::ifstream in(log->GetFileName());
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        if (!IsWarningLine(line)) continue;
        ++count;
        const size_t text = line.find(" : ");
        ++distinct[text == std::string::npos ? line : line.substr(text + 3)];
    }
    return count;
}

void BM_AdventurePlay_10GameMinutes(benchmark::State& state)
{
    for (auto _ : state) {
        Program program;
        const std::string error = program.Start();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        program.UseFixedFrameClock();
        const CLuaScriptManager* scripts = GetLuaScriptManager();
        const uint64_t budgetHitsBefore = scripts ? scripts->GetBudgetHitCount() : 0;
        AdventurePlay play(program);
        double rssLaunch = 0.0;
        if (program.RunFramesUntil([&] { return program.Title() != nullptr; }) == 0) {
            state.SkipWithError("no title");
            return;
        }
        rssLaunch = ProgramFigures::ResidentMb();
        std::fprintf(stderr, "%s\n", BenchSupport::ProgramFigures::Line(program, "title:").c_str());
        const Clock::time_point start = Clock::now();
        play.Run();
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(wall);
        const double rssEnd = ProgramFigures::ResidentMb();
        std::fprintf(stderr, "%s\n", BenchSupport::ProgramFigures::Line(program, "end:").c_str());

        std::vector<double> frames = play.frameMs;
        std::sort(frames.begin(), frames.end());
        if (!frames.empty()) {
            state.counters["frame_ms_median"] = frames[frames.size() / 2];
            state.counters["frame_ms_p99"] = frames[frames.size() * 99 / 100];
        }
        state.counters["rss_launch_mb"] = rssLaunch;
        state.counters["rss_start_mb"] = play.rssAfterFirstRound;
        state.counters["rss_end_mb"] = play.rssAfterLastRound;
        state.counters["rss_stop_mb"] = rssEnd;
        if (play.roundsAtTitle >= 2 && play.rssAfterFirstRound > 0.0)
            state.counters["rss_growth_pct"] =
                (play.rssAfterLastRound - play.rssAfterFirstRound) * 100.0 / play.rssAfterFirstRound;
        state.counters["script_budget_hits"] =
            scripts ? static_cast<double>(scripts->GetBudgetHitCount() - budgetHitsBefore) : -1.0;
        std::map<std::string, int> distinct;
        state.counters["log_warnings"] = CountLogWarnings(distinct);
        for (const auto& [text, times] : distinct) std::fprintf(stderr, "log warning (%d times): %s\n", times, text.c_str());
        state.counters["plays"] = play.plays;
        state.counters["stuck_rounds"] = play.stuckRounds;
        state.counters["game_minutes"] = static_cast<double>(play.FramesRun()) / (60.0 * kFramesPerSecond);
        // A run that gave up, played no round to its end or never came back
        // to the title twice measured no growth between rounds.
        std::string failed;
        if (!play.abandoned.empty()) failed = "the run was abandoned: " + play.abandoned;
        else if (play.plays == 0) failed = "no round was played to the score screen";
        else if (play.roundsAtTitle < 2)
            failed = "fewer than two rounds came back to the title: no growth between them was measured";
        if (!failed.empty()) {
            state.SkipWithError(failed.c_str());
            break;
        }
    }
}
BENCHMARK(BM_AdventurePlay_10GameMinutes)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
