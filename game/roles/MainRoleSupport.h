// Small lookups shared by the hero's sources (MainRole*.cpp, and the
// fighters' hits for the hero's counts): the game clock, the game data,
// sounds, sums held within 32 bits, and the name-title script's counting
// hooks.
#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/audio/AudioManager.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/GameDataManager.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"

namespace MainRoleSupport {

// The game clock in ms; 0 without the graphics facade.
inline int32_t GameTime()
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? graphics->GetGameTime() : 0;
}

inline CGameDataManager* GameData() { return CGameDataManager::GetSingletonPtr(); }

inline int32_t Saturate(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

inline void PlaySound(int32_t id)
{
    if (VyLib::CVyAudioManager* audio = GetAudioManager()) audio->PlaySound(id);
}

// Tells the name-title script (the score's counts) what the hero did: an
// item used ("UseItem") or a piece of equipment put on ("EquipItem") with
// the item's code, a blow blocked ("BlockAttack") with the attacker's code,
// a critical hit ("MakeCriticalHurt") with its damage. A script without
// the hook is left alone, quietly.
inline void CountForScore(const char* hook, double value)
{
    if (CLuaScriptManager* scripts = GetLuaScriptManager())
        scripts->CallVoid1Quiet(ScriptSlot::kNameTitle, hook, value);
}

} // namespace MainRoleSupport
