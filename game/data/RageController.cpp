#include "game/data/RageController.h"

#include "script/LuaScriptManager.h"

namespace {
constexpr int32_t kGlobalSlot = 0;
} // namespace

void RageController::Start()
{
    m_state = 1;
    m_timed = false;
    m_endTime = 0;
    m_length = 0;
}

void RageController::End()
{
    if (m_state == 0) return;
    m_state = 0;
    m_timed = false;
    if (CLuaScriptManager* scripts = GetLuaScriptManager()) scripts->CallFunction(kGlobalSlot, "EndRage");
    if (m_onEnd) m_onEnd();
}

void RageController::Update(uint32_t gameTime)
{
    if (m_state != 0 && m_timed && gameTime >= m_endTime) End();
}

void RageController::RestartAfterLoad(uint32_t endTime)
{
    m_state = 1;
    m_timed = true;
    m_endTime = endTime;
    m_length = kLoadedRageLength;
    if (CLuaScriptManager* scripts = GetLuaScriptManager()) scripts->CallFunction(kGlobalSlot, "StartRageInLoad");
}
