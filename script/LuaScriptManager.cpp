#include "script/LuaScriptManager.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

#include <algorithm>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "platform/MessageBox.h"
#include "script/LuaScriptCall.h"
#include "script/PrecompiledChunkCheck.h"
#include "script/ScriptRegistration.h"

namespace {

CLuaScriptManager* g_scriptManager = nullptr;

std::string Format(const char* format, const char* name)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, name);
    return buffer;
}

} // namespace

CLuaScriptManager* GetLuaScriptManager() { return g_scriptManager; }

CLuaScriptManager::CLuaScriptManager(const LuaStateLimits& limits) : m_limits(limits)
{
    for (int32_t slot = ScriptSlot::kFirstOneShot; slot <= ScriptSlot::kLastOneShot; ++slot) m_slots[slot] = nullptr;
    for (int32_t slot = ScriptSlot::kFirstAI; slot <= ScriptSlot::kLastAI; ++slot) m_slots[slot] = nullptr;
    g_scriptManager = this;
}

CLuaScriptManager::~CLuaScriptManager()
{
    UnloadAll();
    for (auto& entry : m_slots)
        if (entry.second) CloseState(entry.second);
    if (g_scriptManager == this) g_scriptManager = nullptr;
}

lua_State* CLuaScriptManager::GetState(int32_t slot) const
{
    auto it = m_slots.find(slot);
    return it == m_slots.end() ? nullptr : it->second;
}

int32_t CLuaScriptManager::LoadScript(int32_t slot, const std::string& path)
{
    if (slot == ScriptSlot::kNone) return ScriptSlot::kNone;

    const int32_t asked = slot;
    auto takeFreeSlot = [this](int32_t first, int32_t last) {
        for (int32_t id = first; id <= last; ++id)
            if (m_slots[id] == nullptr) return id;
        return ScriptSlot::kNone;
    };
    if (ScriptSlot::IsAI(slot)) slot = takeFreeSlot(ScriptSlot::kFirstAI, ScriptSlot::kLastAI);
    else if (ScriptSlot::IsOneShot(slot)) slot = takeFreeSlot(ScriptSlot::kFirstOneShot, ScriptSlot::kLastOneShot);
    else UnloadScript(slot);
    if (slot == ScriptSlot::kNone) {
        // One-shot scripts that run scripts nest at most as deep as there are
        // one-shot slots: each holds its slot while it runs.
        if (ScriptSlot::IsOneShot(asked))
            LogLine("LoadScript: no free one-shot slot for \"%s\" (scripts run inside each other at most %d deep)",
                    path.c_str(), ScriptSlot::kLastOneShot - ScriptSlot::kFirstOneShot + 1);
        else
            LogLine("LoadScript: no free AI slot for \"%s\"", path.c_str());
        return ScriptSlot::kNone;
    }

    // A fixed script loaded anew may have had its faults mended.
    for (auto it = m_reportedFailures.begin(); it != m_reportedFailures.end();)
        it = it->first == slot ? m_reportedFailures.erase(it) : std::next(it);

    lua_State* state = ScriptLimits::NewState(m_limits);
    if (!state) {
        LogLine("LoadScript: cannot create a script state for \"%s\"", path.c_str());
        return ScriptSlot::kNone;
    }
    // A boss script's hooks run every frame: each call gets the smaller
    // budget of the AI slots, so that one that loops holds up a frame only
    // briefly.
    if (ScriptSlot::IsAI(slot)) {
        LuaStateBounds& bounds = ScriptLimits::BoundsOf(state);
        bounds.budget = std::min(bounds.budget, m_limits.aiInstructionBudget);
        bounds.timeLimitMs = std::min(bounds.timeLimitMs, m_limits.aiTimeLimitMs);
    }
    // The formulas and the name-title hooks run for whatever script made a
    // role or gave a title: their calls are charged to none of those.
    if (slot == ScriptSlot::kCombatFormula || slot == ScriptSlot::kNameTitle)
        ScriptLimits::BoundsOf(state).ownBudget = true;
    // Only the base library, which carries the coroutines in this Lua.
    ScriptLimits::OpenBaseLibrary(state);
    RegisterClasses(state, slot);

    const std::string chunkPath = path.size() >= 3 ? path.substr(0, path.size() - 3) + "out" : std::string();
    // A one-shot or AI slot is taken before its chunk runs, so that a script
    // that runs scripts (itself, say) finds it busy.
    const bool sharedSlot = ScriptSlot::IsOneShot(slot) || ScriptSlot::IsAI(slot);
    std::string failure;
    bool alive = true;
    std::string bytes;
    CPackFileSystem* files = GetPackFileSystem();
    if (chunkPath.empty() || !files || !files->ReadWholeFile(chunkPath, bytes)) {
        failure = "script file \"" + chunkPath + "\" is missing";
    } else if (std::string damage; ScriptChunk::IsPrecompiled(bytes) && !ScriptChunk::CheckPrecompiled(bytes, damage)) {
        // Lua runs precompiled code unchecked: a damaged one is refused first.
        failure = "script file \"" + chunkPath + "\" is damaged: " + damage;
    } else {
        const std::string chunkName = "@" + chunkPath;
        int status = luaL_loadbufferx(state, bytes.data(), bytes.size(), chunkName.c_str(), "bt");
        bytes.clear();
        bytes.shrink_to_fit();
        if (sharedSlot) {
            ForgetFoundSlot();
            m_slots[slot] = state;
        }
        if (status == LUA_OK) {
            EnterState(state);
            status = lua_pcall(state, 0, 0, 0);
            // Read while the spent budget still shows.
            if (status != LUA_OK) failure = ErrorText(state, status);
            // The chunk may have unloaded its own slot: then the state is gone.
            alive = LeaveState(state);
        } else {
            failure = ErrorText(state, status);
        }
        if (status != LUA_OK) {
            failure = "script \"" + chunkPath + "\" failed: " + failure;
            // The error goes with its text; the state stays for the slot.
            if (alive) lua_settop(state, 0);
        }
    }
    if (!failure.empty()) LogLine("LoadScript: %s", failure.c_str());
    if (!alive) return ScriptSlot::kNone;
    // A script that did not load or run keeps its slot all the same, with
    // the interface and without the script's functions: a later call into
    // the slot fails and reports itself, naming the function.

    // A fixed slot is free while its chunk runs; whatever the chunk loaded
    // into it meanwhile gives way.
    if (!sharedSlot) UnloadScript(slot);
    ForgetFoundSlot();
    m_slots[slot] = state;
    if (ScriptSlot::IsOneShot(slot)) UnloadScript(slot);
    return slot;
}

void CLuaScriptManager::UnloadScript(int32_t slot)
{
    auto it = m_slots.find(slot);
    if (it == m_slots.end() || it->second == nullptr) return;
    lua_State* state = it->second;
    ForgetFoundSlot();
    if (ScriptSlot::IsOneShot(slot) || ScriptSlot::IsAI(slot)) it->second = nullptr;
    else m_slots.erase(it);

    if (std::find(m_running.begin(), m_running.end(), state) != m_running.end())
        m_closeWhenDone.push_back(state);
    else
        CloseState(state);
}

void CLuaScriptManager::UnloadAll()
{
    for (int32_t slot : {ScriptSlot::kGlobalEvents, ScriptSlot::kMap, ScriptSlot::kCombatFormula,
                         ScriptSlot::kMissionFunctions, ScriptSlot::kNameTitle})
        UnloadScript(slot);
    for (int32_t slot = ScriptSlot::kFirstOneShot; slot <= ScriptSlot::kLastOneShot; ++slot) UnloadScript(slot);
    for (int32_t slot = ScriptSlot::kFirstAI; slot <= ScriptSlot::kLastAI; ++slot) UnloadScript(slot);
}

void CLuaScriptManager::RegisterClasses(lua_State* state, int32_t slot)
{
    ScriptRegistration::RegisterBasicSet(state, *this);
    if (auto registerGameClasses = ScriptRegistration::InstalledGameClasses().registerClasses)
        registerGameClasses(state);
    if (slot == ScriptSlot::kCombatFormula) return;
    if (m_registrar) m_registrar(state, slot);
    if (ScriptSlot::IsAI(slot))
        if (auto registerAIClasses = ScriptRegistration::InstalledGameClasses().registerAIClasses)
            registerAIClasses(state);
}

void CLuaScriptManager::EnterNested(lua_State* state, LuaStateBounds& bounds)
{
    // A state already running keeps its budget; another one joins the call.
    if (std::find(m_running.begin(), m_running.end(), state) != m_running.end()) return;
    if (bounds.ownBudget)
        ScriptLimits::StartOwnBudget(bounds);
    else
        ScriptLimits::ShareBudget(bounds, ScriptLimits::BoundsOf(m_running.back()));
}

bool CLuaScriptManager::LeaveNested(lua_State* state, LuaStateBounds& bounds)
{
    if (std::find(m_running.begin(), m_running.end(), state) != m_running.end()) return true;
    if (!m_running.empty()) {
        if (bounds.ownBudget)
            ScriptLimits::EndOwnBudget(bounds, ScriptLimits::BoundsOf(m_running.back()));
        else
            ScriptLimits::ReturnBudget(bounds, ScriptLimits::BoundsOf(m_running.back()));
    }
    auto pending = std::find(m_closeWhenDone.begin(), m_closeWhenDone.end(), state);
    if (pending == m_closeWhenDone.end()) {
        ScriptLimits::StartBudget(bounds);
        return true;
    }
    m_closeWhenDone.erase(pending);
    CloseState(state);
    return false;
}

void CLuaScriptManager::CloseState(lua_State* state)
{
    ForgetNamesOf(state);
    ScriptLimits::CloseState(state);
}

void CLuaScriptManager::PushGlobalAndIntern(lua_State* state, LuaStateBounds& bounds, const char* name)
{
    // Outside protected mode the host's few bytes pass the state's cap.
    ScriptLimits::HostWindow window(bounds);
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_getfield(state, -1, name);
    InternedName& entry = m_names[m_nextName];
    m_nextName = (m_nextName + 1) % m_names.size();
    if (entry.state) luaL_unref(entry.state, LUA_REGISTRYINDEX, entry.ref);
    lua_pushstring(state, name);
    entry.ref = luaL_ref(state, LUA_REGISTRYINDEX);
    entry.state = state;
    entry.pointer = name;
    entry.text = name;
}

void CLuaScriptManager::ForgetNamesOf(lua_State* state)
{
    for (InternedName& entry : m_names)
        if (entry.state == state) entry = InternedName{};
}

std::string CLuaScriptManager::ErrorText(lua_State* state, int status)
{
    // With the budget spent, memory is refused too.
    if (ScriptLimits::BoundsOf(state).left < 0) {
        // A nested call that spends the budget spends it for the calls round
        // it too: the one entry from the host counts once.
        if (m_budgetHitEntry != m_hostEntries) {
            m_budgetHitEntry = m_hostEntries;
            ++m_budgetHits;
        }
        return ScriptLimits::kBudgetMessage;
    }
    if (status == LUA_ERRMEM)
        return "the script ran out of memory (" + std::to_string(ScriptLimits::MemoryInUse(state)) + " bytes in use)";
    // lua_tostring would turn a number into a string in place, which needs memory.
    if (lua_type(state, -1) == LUA_TSTRING) return lua_tostring(state, -1);
    return "error object is not a string";
}

void CLuaScriptManager::ReportFailure(FailureReport report, int32_t slot, const char* name, const char* what,
                                      const char* detail, bool missing)
{
    ++m_failedCalls;
    if (report == FailureReport::Quiet || (report == FailureReport::BoxUnlessMissing && missing)) return;
    // Once per function of a slot until the slot is loaded again: a hook that
    // fails every frame (a boss whose script is missing) fills neither the
    // log nor the screen.
    if (!m_reportedFailures.insert({slot, name}).second) return;
    LogLine("Script call \"%s\" in slot %d failed: %s", name, static_cast<int>(slot), detail);
    if (report == FailureReport::CannotRunBox)
        Sys::ShowMessageBox(Format("Can't Run Lua Function \"%s\"", name), std::string());
    else
        Sys::ShowMessageBox(what, Format("Function \"%s\"", name));
}

void CLuaScriptManager::CallFunction(int32_t slot, const char* name)
{
    Call<void>(FailureReport::CannotRunBox, slot, name);
}

// The typed calls: each is the one call routine with its argument and result types.
using FR = CLuaScriptManager::FailureReport;

void CLuaScriptManager::CallVoid1A(int32_t s, const char* n, double a) { Call<void>(FR::Box, s, n, a); }
void CLuaScriptManager::CallVoid1Quiet(int32_t s, const char* n, double a) { Call<void>(FR::Quiet, s, n, a); }
void CLuaScriptManager::CallVoid1IfDefined(int32_t s, const char* n, double a)
{
    Call<void>(FR::BoxUnlessMissing, s, n, a);
}
void CLuaScriptManager::CallVoid1B(int32_t s, const char* n, double a) { Call<void>(FR::Box, s, n, a); }
void CLuaScriptManager::CallVoid2A(int32_t s, const char* n, double a, double b) { Call<void>(FR::Box, s, n, a, b); }
void CLuaScriptManager::CallVoid2B(int32_t s, const char* n, double a, double b) { Call<void>(FR::Box, s, n, a, b); }
void CLuaScriptManager::CallVoid2C(int32_t s, const char* n, double a, double b) { Call<void>(FR::Box, s, n, a, b); }
void CLuaScriptManager::CallVoid6(int32_t s, const char* n, double a, double b, double c, double d, double e, double f)
{
    Call<void>(FR::Box, s, n, a, b, c, d, e, f);
}
void CLuaScriptManager::CallVoid7(int32_t s, const char* n, double a, double b, double c, double d, double e, double f,
                                  double g)
{
    Call<void>(FR::Box, s, n, a, b, c, d, e, f, g);
}
bool CLuaScriptManager::CallBool2(int32_t s, const char* n, double a, double b) { return Call<bool>(FR::Box, s, n, a, b); }
double CLuaScriptManager::CallNumber1A(int32_t s, const char* n, double a) { return Call<double>(FR::Box, s, n, a); }
double CLuaScriptManager::CallNumber3A(int32_t s, const char* n, double a, double b, double c)
{
    return Call<double>(FR::Box, s, n, a, b, c);
}
double CLuaScriptManager::CallNumber3B(int32_t s, const char* n, double a, double b, double c)
{
    return Call<double>(FR::Box, s, n, a, b, c);
}
double CLuaScriptManager::CallNumber4A(int32_t s, const char* n, double a, double b, double c, double d)
{
    return Call<double>(FR::Box, s, n, a, b, c, d);
}
double CLuaScriptManager::CallNumber4B(int32_t s, const char* n, double a, double b, double c, double d)
{
    return Call<double>(FR::Box, s, n, a, b, c, d);
}
double CLuaScriptManager::CallNumber6(int32_t s, const char* n, double a, double b, double c, double d, double e,
                                      double f)
{
    return Call<double>(FR::Box, s, n, a, b, c, d, e, f);
}
bool CLuaScriptManager::CallBool3B(int32_t s, const char* n, double a, double b, double c)
{
    return Call<bool>(FR::Box, s, n, a, b, c);
}
bool CLuaScriptManager::CallBool3D(int32_t s, const char* n, double a, double b, double c)
{
    return Call<bool>(FR::Box, s, n, a, b, c);
}
int32_t CLuaScriptManager::CallInt0(int32_t s, const char* n) { return Call<int32_t>(FR::Box, s, n); }
int32_t CLuaScriptManager::CallInt1B(int32_t s, const char* n, double a) { return Call<int32_t>(FR::Box, s, n, a); }
int32_t CLuaScriptManager::CallInt1C(int32_t s, const char* n, bool a) { return Call<int32_t>(FR::Box, s, n, a); }
int32_t CLuaScriptManager::CallInt2B(int32_t s, const char* n, double a, double b)
{
    return Call<int32_t>(FR::Box, s, n, a, b);
}
int32_t CLuaScriptManager::CallInt2C(int32_t s, const char* n, bool a, double b)
{
    return Call<int32_t>(FR::Box, s, n, a, b);
}
int32_t CLuaScriptManager::CallInt3B(int32_t s, const char* n, double a, double b, double c)
{
    return Call<int32_t>(FR::Box, s, n, a, b, c);
}
int32_t CLuaScriptManager::CallInt3D(int32_t s, const char* n, double a, double b, double c)
{
    return Call<int32_t>(FR::Box, s, n, a, b, c);
}
int32_t CLuaScriptManager::CallInt4A(int32_t s, const char* n, double a, double b, double c, double d)
{
    return Call<int32_t>(FR::Box, s, n, a, b, c, d);
}
int32_t CLuaScriptManager::CallInt4C(int32_t s, const char* n, double a, double b, double c, double d)
{
    return Call<int32_t>(FR::Box, s, n, a, b, c, d);
}

// Variables by dotted name.

void ResolveLuaPath(lua_State* state, const std::string& rest)
{
    // Walks without making strings of its own: a metamethod that raises an
    // error unwinds past this frame.
    size_t start = 0;
    for (size_t dot = rest.find('.'); dot != std::string::npos; start = dot + 1, dot = rest.find('.', start)) {
        if (!lua_istable(state, -1)) {
            lua_pop(state, 1);
            lua_pushnil(state);
            return;
        }
        lua_pushlstring(state, rest.data() + start, dot - start);
        lua_gettable(state, -2);
        lua_remove(state, -2);
    }
}

namespace {

// One read or write of a variable, run in protected mode: indexing may run a
// script's metamethods. The strings are made before the call.
struct VariableAccess {
    const char* global;       // the first part of a dotted name; null for a plain global
    const std::string* rest;  // the parts after the first '.'
    const char* field;        // the last part
    bool write;
    lua_Integer value;
    bool walked;
    bool heldOther = false;   // a write found what it may not replace there
    bool onlyNumbers = false; // a write replaces nothing but nil and numbers
};

int AccessVariable(lua_State* state)
{
    auto* access = static_cast<VariableAccess*>(lua_touserdata(state, 1));
    lua_settop(state, 0);
    if (!access->global) {
        lua_pushglobaltable(state);
    } else {
        lua_getglobal(state, access->global);
        ResolveLuaPath(state, *access->rest);
    }
    access->walked = lua_istable(state, -1);
    if (!access->walked) return 0;
    if (access->write) {
        // A function of the script's own is never replaced by a number,
        // nor, for a restored value, anything but a number.
        lua_getfield(state, -1, access->field);
        const int held = lua_type(state, -1);
        access->heldOther =
            held == LUA_TFUNCTION || (access->onlyNumbers && held != LUA_TNIL && held != LUA_TNUMBER);
        lua_pop(state, 1);
        if (access->heldOther) return 0;
        lua_pushinteger(state, access->value);
        lua_setfield(state, -2, access->field);
        return 0;
    }
    lua_getfield(state, -1, access->field);
    return 1;
}

} // namespace

bool CLuaScriptManager::AccessIntVariable(lua_State* state, const std::string& name, bool write, int32_t& value,
                                          std::string& error, bool onlyNumbers)
{
    const size_t dot = name.find('.');
    const std::string global = dot == std::string::npos ? std::string() : name.substr(0, dot);
    const std::string rest = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    const std::string field = dot == std::string::npos ? name : name.substr(name.rfind('.') + 1);
    VariableAccess access{dot == std::string::npos ? nullptr : global.c_str(), &rest, field.c_str(), write, value,
                          false};
    access.onlyNumbers = onlyNumbers;
    const int top = lua_gettop(state);
    lua_pushcfunction(state, AccessVariable);
    lua_pushlightuserdata(state, &access);
    EnterState(state);
    const int status = lua_pcall(state, 1, write ? 0 : 1, 0);
    if (status != LUA_OK) error = ErrorText(state, status);
    if (!LeaveState(state)) {
        error = "the slot was unloaded meanwhile";
        return false;
    }
    bool done = false;
    if (status == LUA_OK) {
        if (!access.walked) error = "it does not name a table field";
        else if (access.heldOther)
            error = onlyNumbers ? "the script holds something else under it" : "it names a function";
        else if (!write && !ScriptCall::ToResult(state, value)) error = "it is not a number";
        else done = true;
    }
    lua_settop(state, top);
    return done;
}

void CLuaScriptManager::SetIntVariable(int32_t slot, const std::string& name, int32_t value)
{
    lua_State* state = GetState(slot);
    if (!state) return;
    std::string error;
    if (!AccessIntVariable(state, name, true, value, error))
        LogLine("SetIntVariable: \"%s\" in slot %d not set: %s", name.c_str(), static_cast<int>(slot), error.c_str());
}

bool CLuaScriptManager::RestoreIntVariable(int32_t slot, const std::string& name, int32_t value)
{
    lua_State* state = GetState(slot);
    if (!state) return false;
    std::string error;
    if (AccessIntVariable(state, name, true, value, error, true)) return true;
    LogLine("RestoreIntVariable: \"%s\" in slot %d not set: %s", name.c_str(), static_cast<int>(slot), error.c_str());
    return false;
}

int32_t CLuaScriptManager::GetIntVariable(int32_t slot, const std::string& name)
{
    lua_State* state = GetState(slot);
    if (!state) return 0;
    int32_t value = 0;
    std::string error;
    if (!AccessIntVariable(state, name, false, value, error))
        throw CScriptValueError("script variable \"" + name + "\": " + error);
    return value;
}

std::vector<std::string> CLuaScriptManager::GetGlobalNames(int32_t slot, bool numbersOnly) const
{
    std::vector<std::string> names;
    lua_State* state = GetState(slot);
    if (!state) return names;
    const int top = lua_gettop(state);
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushnil(state);
    while (lua_next(state, -2) != 0) {
        const bool number = lua_type(state, -1) == LUA_TNUMBER;
        lua_pop(state, 1);
        if (numbersOnly && !number) continue;
        const int type = lua_type(state, -1);
        if (type == LUA_TSTRING) {
            size_t length = 0;
            const char* text = lua_tolstring(state, -1, &length);
            names.emplace_back(text, length);
        } else if (type == LUA_TNUMBER) {
            // lua_tostring would turn the key itself into a string and break lua_next.
            lua_pushvalue(state, -1);
            names.emplace_back(lua_tostring(state, -1));
            lua_pop(state, 1);
        }
    }
    lua_settop(state, top);
    return names;
}

void CLuaScriptManager::CopyGlobal(int32_t slot, const char* from, const char* to)
{
    lua_State* state = GetState(slot);
    if (!state) return;
    const int top = lua_gettop(state);
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushstring(state, to);
    lua_pushstring(state, from);
    lua_rawget(state, -3);
    lua_rawset(state, -3);
    lua_settop(state, top);
}

std::function<void()> BindLuaFunctionCall(CLuaScriptManager* manager, int32_t slot, const std::string& name)
{
    return [manager, slot, name]() { manager->CallFunction(slot, name.c_str()); };
}
