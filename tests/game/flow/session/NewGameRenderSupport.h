// A new game of the sample started in a running program, as the game
// window's load step starts it, for the render tests that play in the
// village.
#pragma once
#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreImage.h>

#include "engine/math/IntGeometry.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MapObj.h"
#include "game/windows/IconMessageBoxSubWindow.h"
#include "gui/VyWindowManager.h"
#include "script/EventFlagManager.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"

namespace SessionTest {

// The story flag that marks the sample's intro story as seen.
constexpr int32_t kIntroSeenFlag = 21;

// The map object of a code on the map (its first), or null.
inline CMapObj* FindMapObject(const CZOLTMap& map, int32_t code)
{
    for (const auto& entry : map.GetMapObjects())
        if (entry.second.first == code) return dynamic_cast<CMapObj*>(entry.second.second.get());
    return nullptr;
}

// A point of the save/load window's slot row (rows of 380 by 26 from
// (226, 48) of the window).
inline VyLib::IntPos RowPoint(const CVyWindow& list, int32_t row)
{
    return VyLib::IntPos(list.GetAbsRect().left + 226 + 200, list.GetAbsRect().top + 48 + row * 26 + 13);
}

// The game window loads the new game and becomes the active screen; `game`
// is set to it. The application has started. The game starts past the intro
// story, as a player who skipped it (SampleAdventureTest plays it).
inline ::testing::AssertionResult EnterNewGame(CZOLTApplication& application, CGameWindow*& game)
{
    CVyWindowManager* manager = application.GetWindowManager();
    if (!manager) return ::testing::AssertionFailure() << "no window manager";
    game = dynamic_cast<CGameWindow*>(manager->GetScreen(CGameWindow::kScreenId));
    if (!game) return ::testing::AssertionFailure() << "no game window";
    game->LoadStep();
    if (CEventFlagManager* flags = GetEventFlagManager()) flags->SetFlagDirect(kIntroSeenFlag, 1);
    manager->SetActiveScreen(CGameWindow::kScreenId);
    return ::testing::AssertionSuccess();
}

// What falls by chance made certain, for a test that counts what the hero
// holds: the combat formulas' drop rate gives each item code named here its
// odds out of 10000 (0: it never drops), from a role's own list and from
// the public lists alike; other items keep the sample's odds. Call it once
// the game has loaded its scripts.
inline ::testing::AssertionResult FixDropOdds(const std::map<int32_t, int32_t>& odds)
{
    CLuaScriptManager* scripts = GetLuaScriptManager();
    lua_State* formulas = scripts ? scripts->GetState(ScriptSlot::kCombatFormula) : nullptr;
    if (!formulas) return ::testing::AssertionFailure() << "no combat formulas";
    std::string chunk = "g_fixedDropOdds = {";
    for (const auto& [code, chance] : odds) chunk += "[" + std::to_string(code) + "] = " + std::to_string(chance) + ", ";
    chunk += "}\n"
             "if g_sampleDropRate == nil then g_sampleDropRate = DropRate end\n"
             "function DropRate(role, odds, itemCode)\n"
             "    local fixed = g_fixedDropOdds[itemCode]\n"
             "    if fixed ~= nil then return fixed end\n"
             "    return g_sampleDropRate(role, odds, itemCode)\n"
             "end\n";
    if (luaL_dostring(formulas, chunk.c_str()) != 0) {
        const char* why = lua_tostring(formulas, -1);
        return ::testing::AssertionFailure() << (why ? why : "the drop rate did not load");
    }
    return ::testing::AssertionSuccess();
}

// The ink of the state badge of the elder's blessing (the village gives it
// to the hero of a new game; the sample's badge of its state has a hue of
// 45 degrees, redder than the hero's yellow hair) within 40 px beside a
// role's head point and from 70 px above it to 10 px below: how many
// pixels, and their bounding box.
struct BadgeInk {
    int pixels = 0;
    VyLib::IntRect box{0, 0, 0, 0};
};
inline BadgeInk FindBadgeInk(const Ogre::Image& shot, int32_t headX, int32_t headY)
{
    BadgeInk ink;
    for (int32_t y = std::max(0, headY - 70); y < std::min<int32_t>(int32_t(shot.getHeight()), headY + 10); ++y)
        for (int32_t x = std::max(0, headX - 40); x < std::min<int32_t>(int32_t(shot.getWidth()), headX + 40); ++x) {
            const Ogre::ColourValue c = shot.getColourAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0);
            if (!(c.r > 0.6f && c.b < 0.2f * c.r && c.g > 0.7f * c.r && c.g < 0.89f * c.r)) continue;
            ink.box = ink.pixels++ == 0 ? VyLib::IntRect(x, y, x + 1, y + 1)
                                        : VyLib::IntRect(std::min(ink.box.left, x), std::min(ink.box.top, y),
                                                         std::max(ink.box.right, x + 1), std::max(ink.box.bottom, y + 1));
        }
    return ink;
}

// The badge stands over the head: centred on the head point's column, and
// above the point by no more than its own height and the gap below it.
inline ::testing::AssertionResult BadgeOverHead(const BadgeInk& ink, int32_t headX, int32_t headY)
{
    const int32_t centre = (ink.box.left + ink.box.right) / 2;
    if (ink.pixels > 40 && std::abs(centre - headX) <= 2 && ink.box.bottom <= headY && ink.box.top >= headY - 24)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ink.pixels << " pixels of the badge in (" << ink.box.left << ","
                                         << ink.box.top << ")-(" << ink.box.right << "," << ink.box.bottom
                                         << ") for the head point " << headX << "," << headY;
}

// `n` frames of the program (update and draw), 10 ms apart.
inline void RunFrames(CZOLTApplication& application, int n)
{
    for (int i = 0; i < n; ++i) {
        application.Tick();
        application.RenderFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Closes the notices that hold the game (a fallen monster's, its spirit's, a
// title's), one frame after each: waits up to `wait` frames for the first,
// then closes while one shows or more are queued, `limit` frames at most.
inline void CloseNotices(CZOLTApplication& application, CGameWindow& game, int wait, int limit = 100)
{
    CIconMessageBoxSubWindow* box = game.GetIconMessageBox();
    if (!box) return;
    for (int i = 0; i < wait && !box->IsVisible(); ++i) RunFrames(application, 1);
    for (int i = 0; i < limit && (box->IsVisible() || game.GetIconMessageCount() > 0); ++i) {
        if (box->IsVisible()) box->FireClose();
        RunFrames(application, 1);
    }
}

} // namespace SessionTest
