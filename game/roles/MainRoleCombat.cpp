// CMainRole: the hero's side of the fights: the hit combo (the run of
// landed hits the HUD and the name-title script follow) and the drops that
// come straight to him.
#include <algorithm>
#include <limits>

#include "game/data/FormulaBridge.h"
#include "game/roles/MainRole.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"

void CMainRole::AddHits(int32_t count, uint32_t now)
{
    const int64_t total = int64_t(m_comboHits) + count;
    m_comboHits = static_cast<int32_t>(std::clamp<int64_t>(total, 0, std::numeric_limits<int32_t>::max()));
    m_lastHitTime = now;
    m_hitComboValidTime = FormulaComboValidTime(this, m_comboHits);
}

void CMainRole::UpdateHitCombo(uint32_t now)
{
    if (m_comboHits <= 0 || int64_t(m_lastHitTime) + m_hitComboValidTime >= int64_t(now)) return;
    const int32_t hits = m_comboHits;
    m_lastHitTime = 0;
    m_comboHits = 0;
    if (CLuaScriptManager* scripts = GetLuaScriptManager())
        scripts->CallVoid1A(ScriptSlot::kNameTitle, "FinishHit", static_cast<double>(hits));
}

void CMainRole::AddGatheredItems(bool showSummary)
{
    std::vector<int32_t> items;
    items.swap(m_gatheredDrops);
    for (int32_t id : items) PushStackCalculatedItem(id);
    AddStackItem(showSummary);
}
