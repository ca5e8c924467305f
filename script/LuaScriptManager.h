// CLuaScriptManager: the one script host of the game.
//
// It owns one Lua state per script slot (see ScriptSlot.h), loads a script
// file into a slot as a precompiled chunk (a path ending in ".lua" is loaded
// from the same name ending in ".out"), registers the script interface into
// every new state, and calls named global functions of a slot with typed
// arguments and a typed result.
//
// Promises:
// - A call into a slot that does not exist or holds no script does nothing
//   and returns 0, 0.0 or false.
// - A call whose function is missing, raises an error or returns a value of
//   the wrong type shows one message box captioned "Function \"name\"" the
//   first time that function of that slot fails; later failures of the same
//   function are only logged, so a broken hook called every frame cannot
//   stall play. The call then returns 0, 0.0 or false.
// - A script file that is missing or fails to load or run is logged and
//   reported by LoadScript's result; the slot is left without a script.
// - Every state is bounded (LuaStateLimits.h): a call that runs past its
//   instruction budget or a state that runs out of memory is a failed call
//   (or a failed load), never a hang or the end of the program.
// - Scripts load only text through the base library's "load", "loadfile"
//   and "dofile", and files only from inside the data root; precompiled
//   chunks come only from LoadScript.
// - A one-shot or AI slot is taken while its script's chunk runs, so
//   scripts that run scripts ("RunScripts") nest at most ten deep.
// - Integer variables are read and written by dotted name (a.b.c is field c
//   of the table a.b).
//
// Main thread only. Scripts may call back into the game, and the game may
// call a hook from inside such a callback; states are never shared.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "script/LuaStateLimits.h"
#include "script/ScriptSlot.h"

extern "C" {
#include <lua.h>
}

struct SkillData;
class CRoleDataLuaProxy;
class CLuaRole;

// Raised by GetIntVariable when the variable is not a number.
class CScriptValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CLuaScriptManager {
public:
    // Registers extra script interface into a new state of a slot other than
    // the formula slot (the command objects of the running game).
    using InterfaceRegistrar = std::function<void(lua_State* state, int32_t slot)>;

    explicit CLuaScriptManager(const LuaStateLimits& limits = LuaStateLimits());
    ~CLuaScriptManager();
    CLuaScriptManager(const CLuaScriptManager&) = delete;
    CLuaScriptManager& operator=(const CLuaScriptManager&) = delete;

    // The slot actually used, or ScriptSlot::kNone when no one-shot or AI
    // slot is free (or no state can be made). A file that is missing,
    // damaged, or fails to load or run is logged and still takes the slot,
    // with the interface but none of its functions: later calls into the
    // slot report their failure as calls of a missing function do.
    int32_t LoadScript(int32_t slot, const std::string& path);
    void UnloadScript(int32_t slot);
    void UnloadAll();
    void RegisterClasses(lua_State* state, int32_t slot);
    void SetInterfaceRegistrar(InterfaceRegistrar registrar) { m_registrar = std::move(registrar); }

    bool SlotExists(int32_t slot) const { return m_slots.count(slot) != 0; }
    bool HasScript(int32_t slot) const { return GetState(slot) != nullptr; }
    lua_State* GetState(int32_t slot) const;
    // The state whose call runs now (the innermost), or null between calls.
    lua_State* RunningState() const { return m_running.empty() ? nullptr : m_running.back(); }

    // Calls a global function with no arguments; its failure box reads
    // "Can't Run Lua Function \"name\"" with no caption.
    void CallFunction(int32_t slot, const char* name);

    // The typed calls. N arguments are numbers, B booleans, P role proxies
    // (null becomes nil), S skill records (null becomes nil).
    void CallVoid1A(int32_t slot, const char* name, double a);
    void CallVoid1Quiet(int32_t slot, const char* name, double a);
    // A hook a script may leave out: a function the slot does not define is
    // passed over without a report, and an error inside it is reported as
    // CallVoid1A reports it.
    void CallVoid1IfDefined(int32_t slot, const char* name, double a);
    void CallVoid1B(int32_t slot, const char* name, double a);
    void CallVoid1D(int32_t slot, const char* name, const CRoleDataLuaProxy* p);
    // R: the boss AI's script object (null becomes nil).
    void CallVoid1C(int32_t slot, const char* name, const CLuaRole* r);
    void CallVoid5(int32_t slot, const char* name, const CRoleDataLuaProxy* p, const CLuaRole* r, double a,
                   double b, double c);
    void CallVoid2A(int32_t slot, const char* name, double a, double b);
    void CallVoid2B(int32_t slot, const char* name, double a, double b);
    void CallVoid2C(int32_t slot, const char* name, double a, double b);
    void CallVoid6(int32_t slot, const char* name, double a, double b, double c, double d, double e, double f);
    void CallVoid7(int32_t slot, const char* name, double a, double b, double c, double d, double e, double f,
                   double g);
    double CallNumber1A(int32_t slot, const char* name, double a);
    double CallNumber1B(int32_t slot, const char* name, const CRoleDataLuaProxy* p);
    double CallNumber3A(int32_t slot, const char* name, double a, double b, double c);
    double CallNumber3B(int32_t slot, const char* name, double a, double b, double c);
    double CallNumber3C(int32_t slot, const char* name, double a, const CRoleDataLuaProxy* p,
                        const CRoleDataLuaProxy* q);
    double CallNumber4A(int32_t slot, const char* name, double a, double b, double c, double d);
    double CallNumber4B(int32_t slot, const char* name, double a, double b, double c, double d);
    double CallNumber6(int32_t slot, const char* name, double a, double b, double c, double d, double e,
                       double f);
    double CallNumber7(int32_t slot, const char* name, const CRoleDataLuaProxy* p, const CRoleDataLuaProxy* q,
                       double a, double b, double c, double d, double e);
    bool CallBool2(int32_t slot, const char* name, double a, double b);
    bool CallBool3A(int32_t slot, const char* name, const CRoleDataLuaProxy* p, const CRoleDataLuaProxy* q,
                    const SkillData* skill);
    bool CallBool3B(int32_t slot, const char* name, double a, double b, double c);
    bool CallBool3C(int32_t slot, const char* name, double a, const CRoleDataLuaProxy* p,
                    const CRoleDataLuaProxy* q);
    bool CallBool3D(int32_t slot, const char* name, double a, double b, double c);
    bool CallBool5(int32_t slot, const char* name, const CRoleDataLuaProxy* p, const CRoleDataLuaProxy* q,
                   const CRoleDataLuaProxy* r, double a, double b);
    int32_t CallInt0(int32_t slot, const char* name);
    int32_t CallInt1A(int32_t slot, const char* name, const CRoleDataLuaProxy* p);
    int32_t CallInt1B(int32_t slot, const char* name, double a);
    int32_t CallInt1C(int32_t slot, const char* name, bool a);
    int32_t CallInt1D(int32_t slot, const char* name, const CRoleDataLuaProxy* p);
    int32_t CallInt2A(int32_t slot, const char* name, const CRoleDataLuaProxy* p, double a);
    int32_t CallInt2B(int32_t slot, const char* name, double a, double b);
    int32_t CallInt2C(int32_t slot, const char* name, bool a, double b);
    int32_t CallInt3A(int32_t slot, const char* name, const CRoleDataLuaProxy* p, double a, double b);
    int32_t CallInt3B(int32_t slot, const char* name, double a, double b, double c);
    int32_t CallInt3C(int32_t slot, const char* name, double a, const CRoleDataLuaProxy* p,
                      const CRoleDataLuaProxy* q);
    int32_t CallInt3D(int32_t slot, const char* name, double a, double b, double c);
    int32_t CallInt4A(int32_t slot, const char* name, double a, double b, double c, double d);
    int32_t CallInt4B(int32_t slot, const char* name, const CRoleDataLuaProxy* p, const CRoleDataLuaProxy* q,
                      double a, double b);
    int32_t CallInt4C(int32_t slot, const char* name, double a, double b, double c, double d);
    int32_t CallInt5(int32_t slot, const char* name, const CRoleDataLuaProxy* p, double a, double b, double c,
                     double d);

    // Does nothing when the slot holds no script, or when a dotted name
    // walks through a value that is not a table.
    void SetIntVariable(int32_t slot, const std::string& name, int32_t value);
    // 0 when the slot holds no script; throws CScriptValueError when the
    // value is not a number or a dotted name walks through a non-table.
    int32_t GetIntVariable(int32_t slot, const std::string& name);
    // A saved value put back: as SetIntVariable, but the name is set only
    // where it holds nil or a number, never over anything else the script
    // made (its functions, tables, objects, texts). False (logged) when not
    // set.
    bool RestoreIntVariable(int32_t slot, const std::string& name, int32_t value);
    // The keys of the slot's global table as text (string and number keys;
    // none for a slot without a script), with numbersOnly only those whose
    // value is a number. Read raw: no script code runs.
    std::vector<std::string> GetGlobalNames(int32_t slot, bool numbersOnly = false) const;
    // The slot's global `to` becomes the value of its global `from`.
    void CopyGlobal(int32_t slot, const char* from, const char* to);

    // How many calls have failed so far (every failure, reported or quiet):
    // a caller that calls a hook every frame compares it before and after.
    uint64_t GetFailedCallCount() const { return m_failedCalls; }
    // How many loads and calls have ended on a spent instruction budget or
    // time limit so far: a long run reads it to tell a script that is near
    // its bounds from one that fails for another reason.
    uint64_t GetBudgetHitCount() const { return m_budgetHits; }

    // How a failing call is reported; public so the call template in the
    // source can name it.
    enum class FailureReport { Box, Quiet, CannotRunBox, BoxUnlessMissing };

private:
    template <typename Result, typename... Args>
    Result Call(FailureReport report, int32_t slot, const char* name, const Args&... args);
    // The failed call's report and clean-up, out of the call's hot path.
    template <typename Result>
    Result CallFailed(FailureReport report, int32_t slot, const char* name, lua_State* state, LuaStateBounds& bounds,
                      int status, bool fetchedRaw);
    // `missing`: the slot defines no function of the name.
    void ReportFailure(FailureReport report, int32_t slot, const char* name, const char* what,
                       const char* detail, bool missing = false);
    // Writes or reads an integer variable in protected mode; false, with
    // the cause, when the walk, the conversion or the script fails.
    bool AccessIntVariable(lua_State* state, const std::string& name, bool write, int32_t& value,
                           std::string& error, bool onlyNumbers = false);
    // Marks a state as running a call; LeaveState closes it when it was
    // unloaded meanwhile and then returns false.
    // Entering a state from the host starts a whole instruction budget; a
    // call nested in a running one (of the same state or another) shares
    // what is left of the outer budget and time.
    void EnterState(lua_State* state, LuaStateBounds& bounds)
    {
        if (m_running.empty()) {
            ScriptLimits::StartBudget(bounds);
            ++m_hostEntries;
        } else {
            EnterNested(state, bounds);
        }
        m_running.push_back(state);
    }
    void EnterState(lua_State* state) { EnterState(state, ScriptLimits::BoundsOf(state)); }
    bool LeaveState(lua_State* state, LuaStateBounds& bounds)
    {
        if (!m_running.empty() && m_running.back() == state) m_running.pop_back();
        if (m_running.empty() && m_closeWhenDone.empty()) {
            // Between calls the budget is whole, so that the host's own steps
            // never meet memory refused for a spent one.
            ScriptLimits::StartBudget(bounds);
            return true;
        }
        return LeaveNested(state, bounds);
    }
    bool LeaveState(lua_State* state) { return LeaveState(state, ScriptLimits::BoundsOf(state)); }
    void EnterNested(lua_State* state, LuaStateBounds& bounds);
    bool LeaveNested(lua_State* state, LuaStateBounds& bounds);
    void CloseState(lua_State* state);
    // The text of a failed protected call's error (left on the stack); a
    // spent budget is counted.
    std::string ErrorText(lua_State* state, int status);

    // The state of a slot, null when there is none; the last slots found
    // are remembered, since formulas call one or two slots many times in a
    // row.
    struct FoundSlot {
        int32_t slot = ScriptSlot::kNone;
        lua_State* state = nullptr;
        LuaStateBounds* bounds = nullptr;
    };
    const FoundSlot* FindScript(int32_t slot)
    {
        // An empty entry names the failure slot: it never matches.
        for (const FoundSlot& found : m_found)
            if (found.slot == slot && found.state) return &found;
        auto it = m_slots.find(slot);
        if (it == m_slots.end() || it->second == nullptr) return nullptr;
        FoundSlot& found = m_found[m_nextFound];
        m_nextFound = (m_nextFound + 1) % m_found.size();
        found = FoundSlot{slot, it->second, &ScriptLimits::BoundsOf(it->second)};
        return &found;
    }
    void ForgetFoundSlot() { m_found.fill(FoundSlot{}); }

    // Pushes the global table and above it its field `name`, in a state
    // whose globals have no metatable (a raw read is then the same as a
    // read). The names called last are kept interned in the state's
    // registry, so a call fetches its function without hashing the name's
    // text again. The table stays below the function, so that a call does
    // not spend a step on taking it out.
    void PushGlobal(lua_State* state, LuaStateBounds& bounds, const char* name)
    {
        for (const InternedName& interned : m_names) {
            if (interned.state == state && interned.pointer == name && std::strcmp(interned.text.c_str(), name) == 0) {
                lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
                lua_rawgeti(state, LUA_REGISTRYINDEX, interned.ref);
                lua_rawget(state, -2);
                return;
            }
        }
        PushGlobalAndIntern(state, bounds, name);
    }
    void PushGlobalAndIntern(lua_State* state, LuaStateBounds& bounds, const char* name);
    void ForgetNamesOf(lua_State* state);

    struct InternedName {
        lua_State* state = nullptr;
        const char* pointer = nullptr;  // the caller's text, checked against `text` too
        std::string text;
        int ref = 0;                    // the interned name in the state's registry
    };

    std::map<int32_t, lua_State*> m_slots;
    std::array<FoundSlot, 4> m_found{};
    size_t m_nextFound = 0;
    std::array<InternedName, 16> m_names{};
    size_t m_nextName = 0;
    std::set<std::pair<int32_t, std::string>> m_reportedFailures;
    std::vector<lua_State*> m_running;        // states inside a call, innermost last
    std::vector<lua_State*> m_closeWhenDone;  // unloaded while running
    InterfaceRegistrar m_registrar;
    LuaStateLimits m_limits;
    uint64_t m_failedCalls = 0;
    uint64_t m_budgetHits = 0;
    // Entries from the host so far, and the one whose spent budget was
    // counted last.
    uint64_t m_hostEntries = 0;
    uint64_t m_budgetHitEntry = 0;
};

// The one instance; null outside its life.
CLuaScriptManager* GetLuaScriptManager();

// The part of a dotted path that remains for the last table: ResolveLuaPath
// on (table a, "b.c") steps into a.b and returns it; with no '.' left the
// table itself is returned. Works on the table at the top of the stack and
// leaves the result there (nil when a step is not a table).
void ResolveLuaPath(lua_State* state, const std::string& rest);

// A callable that runs CallFunction(slot, name) on the manager later.
std::function<void()> BindLuaFunctionCall(CLuaScriptManager* manager, int32_t slot, const std::string& name);
