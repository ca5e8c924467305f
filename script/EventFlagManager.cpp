/*
 * Keeps the event flags and delays most writes: setters queue values in m_pending, and
 * ApplyPendingChanges later stores them and tells the scripts and the notifier. Until then
 * GetEventFlagValue returns the old value. The constructor also registers the manager as the
 * source for flag lookups from table values.
 */
#include "script/EventFlagManager.h"

#include "engine/math/GameMath.h"
#include "script/LuaScriptManager.h"
#include "script/MissionManager.h"
#include "script/ScriptSlot.h"

namespace {

CEventFlagManager* g_flagManager = nullptr;

int ReadFlag(int flag) { return g_flagManager ? g_flagManager->GetEventFlagValue(flag) : 0; }

} // namespace

CEventFlagManager* GetEventFlagManager() { return g_flagManager; }

// The flags are what the tables' flag-or-constant values read (the
// characters' talks choose by them).
CEventFlagManager::CEventFlagManager()
{
    g_flagManager = this;
    SetFlagValueReader(&ReadFlag);
}

CEventFlagManager::~CEventFlagManager()
{
    // An older manager destroyed after a newer one was built must not unregister the newer one.
    if (g_flagManager != this) return;
    g_flagManager = nullptr;
    SetFlagValueReader(nullptr);
}

int32_t CEventFlagManager::GetEventFlagValue(int32_t index) const
{
    return IsValid(index) ? m_values[static_cast<size_t>(index)] : 0;
}

void CEventFlagManager::SetEventFlagValue(int32_t index, int32_t value)
{
    if (IsValid(index)) m_pending[index] = value;
}

void CEventFlagManager::AddOneToEventFlagValue(int32_t index)
{
    if (!IsValid(index)) return;
    const auto found = m_pending.find(index);
    // Counts on from a queued value, so two calls on a stored 3 queue 5, not 4.
    if (found != m_pending.end())
        ++found->second;
    else
        m_pending[index] = m_values[static_cast<size_t>(index)] + 1;
}

void CEventFlagManager::SetFlagDirect(int32_t index, int32_t value)
{
    // Skips the queue and all notifications. A change already queued for this flag still
    // overwrites the value later.
    if (IsValid(index)) m_values[static_cast<size_t>(index)] = value;
}

void CEventFlagManager::ClearTemporaryFlags()
{
    for (int32_t index = kFirstTemporary; index < kFlagCount; ++index) m_values[static_cast<size_t>(index)] = 0;
    m_pending.erase(m_pending.lower_bound(kFirstTemporary), m_pending.end());
}

void CEventFlagManager::ApplyPendingChanges()
{
    for (int32_t applied = 0; !m_pending.empty() && applied < kMaxChangesPerFrame; ++applied) {
        const auto first = m_pending.begin();
        const int32_t index = first->first;
        const int32_t value = first->second;
        // The entry is copied and removed before any callback, so a change queued by a script is
        // kept and may be handled in this same loop. The limit ends the loop if scripts keep
        // queuing changes.
        m_pending.erase(first);
        int32_t& stored = m_values[static_cast<size_t>(index)];
        if (stored == value) continue;
        // Stored before the calls, so scripts reading the flag see the new value.
        stored = value;
        if (CLuaScriptManager* scripts = GetLuaScriptManager()) {
            for (const int32_t slot : {ScriptSlot::kGlobalEvents, ScriptSlot::kMap, ScriptSlot::kNameTitle})
                if (scripts->HasScript(slot)) scripts->CallVoid2A(slot, "OnFlagChange", index, value);
        }
        if (m_notifier) m_notifier(CMissionManager::kFlagChanged, index);
        if (index >= kFirstEmotion && index <= kLastEmotion) {
            CLuaScriptManager* scripts = GetLuaScriptManager();
            if (scripts && scripts->HasScript(ScriptSlot::kNameTitle))
                scripts->CallVoid1A(ScriptSlot::kNameTitle, "ChangeEmotion", value);
        }
    }
}
