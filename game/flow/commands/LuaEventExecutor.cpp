/*
 * Carries out script commands by passing them on to the game area, the game window or the map
 * manager, which are looked up again on each call. A lookup that gives null turns the command into
 * a no-op or a failure value. Commands that fill a bounded collection first see whether the key is
 * already stored, then ask HasRoom, and only then store. One file-level pointer, set by the
 * constructor, is how other code reaches the command object.
 */
#include "game/flow/commands/LuaEventExecutor.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/files/LogSystem.h"
#include "game/flow/commands/LuaEventExecutorCommandSupport.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "script/LuaScriptManager.h"
#include "script/LuaStateLimits.h"

namespace {
CLuaEventExecutor* g_eventExecutor = nullptr;
} // namespace

CLuaEventExecutor* GetLuaEventExecutor() { return g_eventExecutor; }

CLuaEventExecutor::CLuaEventExecutor() { g_eventExecutor = this; }

CLuaEventExecutor::~CLuaEventExecutor()
{
    // Only the registered object clears the pointer. Had a second one been constructed meanwhile,
    // destroying the first would leave the second reachable.
    if (g_eventExecutor == this) g_eventExecutor = nullptr;
}

namespace {

void ChooseLoadingImage(int32_t loadingImage)
{
    const CGameConfig* config = GetGameConfig();
    // The cast gives null for a null pointer as well as for another window type, so both cases
    // simply skip the picture.
    if (auto* window = dynamic_cast<CGameWindow*>(config ? config->GetGameWindow() : nullptr))
        window->LoadLoadingImage(loadingImage);
}

} // namespace

bool CLuaEventExecutor::ChangeMap(int32_t mapId, int32_t loadingImage)
{
    // The picture is chosen before the request is made, so it stays chosen even when the map
    // change is then refused.
    ChooseLoadingImage(loadingImage);
    // Outside a running game there is no area to change.
    CGameArea* area = GetGameArea();
    return area && area->RequestMapChange(mapId);
}

bool CLuaEventExecutor::GoToMapConnect(int32_t connection, int32_t loadingImage)
{
    ChooseLoadingImage(loadingImage);
    CGameArea* area = GetGameArea();
    return area && area->GoToMapConnect(connection, -1);
}

void CLuaEventExecutor::AddLog(const char* text)
{
    // Bounded like the basic "AddLog": a line's length and what one call writes.
    const CLuaScriptManager* scripts = GetLuaScriptManager();
    ScriptLimits::WriteScriptLog(scripts ? scripts->RunningState() : nullptr, text, text ? std::strlen(text) : 0, 234,
                                 ".\\LuaEventExecutor");
}

int32_t CLuaEventExecutor::GetCurMapId() const
{
    const CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMapId() : -1;
}

bool CLuaEventExecutor::AddEventRectToCurMap(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t id)
{
    // Both corners must pass. The first bad coordinate ends the check, so one call reports one
    // value at most.
    if (!CommandSupport::OnMap("AddEventRectToCurMap", left, top) ||
        !CommandSupport::OnMap("AddEventRectToCurMap", right, bottom))
        return false;
    const CMapManager* maps = GetMapManager();
    CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
    if (!map) return false;
    // Replacing a region takes no room.
    if (!map->GetRegions().count(id) &&
        !CommandSupport::HasRoom("AddEventRectToCurMap", map->GetRegions().size() >= CZOLTMap::kMostEventRegions,
                                 "a map holds at most " + std::to_string(CZOLTMap::kMostEventRegions) + " regions"))
        return false;
    map->AddEventRegion(VyLib::IntRect(left, top, right, bottom), id, 0);
    return true;
}

void CLuaEventExecutor::AutoSave()
{
    if (CGameArea* area = GetGameArea()) area->RequestAutoSave();
}

void CLuaEventExecutor::SkipAutoSave()
{
    if (CGameArea* area = GetGameArea()) area->SkipAutoSave();
}

// The script names the dialog first, while the area's entries are keyed by connection and
// destination, so the arguments change order on the way.
bool CLuaEventExecutor::SetLockMapDialog(int32_t dialog, int32_t connection, int32_t destination)
{
    CGameArea* area = GetGameArea();
    if (!area) return false;
    // Changing a lock's dialog takes no room.
    if (area->GetLockMapDialogs().count({connection, destination}) ||
        CommandSupport::HasRoom("SetLockMapDialog", area->GetLockMapDialogs().size() >= CGameArea::kMostLockMapDialogs,
                                "at most " + std::to_string(CGameArea::kMostLockMapDialogs) + " locks have dialogs"))
        return area->SetLockMapDialog(connection, destination, dialog);
    // Reached only by a new lock without room.
    return false;
}

void CLuaEventExecutor::BindHotKeySkill(int32_t position, int32_t skill)
{
    if (CGameArea* area = GetGameArea()) area->BindHotKeySkill(position, skill);
}

void CLuaEventExecutor::BindHotKeyBackpackSlot(int32_t position, int32_t bagSlot)
{
    if (CGameArea* area = GetGameArea()) area->BindHotKeyBackpackSlot(position, bagSlot);
}
