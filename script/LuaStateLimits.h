// The bounds of one script state: an allocator with a memory cap, and a
// budget for each call from the host, counted by a count hook.
//
// Promises:
// - A state never holds more than its memory cap; an allocation past it
//   fails inside Lua, which raises "not enough memory" to the script: a
//   script error, caught by the host's protected call.
// - A call from the host that runs past its budget raises a script error.
//   The budget counts instructions, and also the work one instruction may
//   hide: memory taken (a copy of a whole string), text read by "load",
//   heaps walked by "collectgarbage" and by Lua after a refused allocation.
//   Such work also reads the clock, and a script cannot make the collector
//   walk the heap at every allocation ("setstepmul" is bounded, the
//   generational mode refused).
//   Since one instruction may also move up to a million values without
//   taking memory, a call also ends after a fixed time.
//   Once the budget is spent, every further instruction of any thread of the
//   state raises the error again, so a script cannot catch it with pcall or
//   a coroutine and run on. A call into another state made while one runs
//   shares what is left of the running call's budget and time.
// - What scripts write to the log is bounded: one line's text and the bytes
//   of all lines of one call.
// - The values are far above what any real script needs.
// - Scripts cannot load precompiled chunks, whose code Lua runs unchecked:
//   "load" (and its older name "loadstring"), "loadfile" and "dofile" take
//   text only, and "loadfile" and "dofile" read only regular files inside
//   the data root.
#pragma once
extern "C" {
#include <lua.h>
}

#include <cstddef>
#include <cstdint>
#include <string>

struct LuaStateLimits {
    static constexpr size_t kMemoryCap = size_t(32) << 20;         // bytes a state may hold
    static constexpr int64_t kInstructionBudget = 100'000'000;     // Lua instructions per host call
    static constexpr int64_t kBytesPerInstruction = 16;            // memory taken, counted as instructions
    static constexpr int64_t kTimeLimitMs = 5000;                  // per host call
    static constexpr int64_t kLogBytesPerCall = 64 * 1024;          // log lines scripts write per host call
    static constexpr size_t kLogTextLength = 1000;                  // text of one log line from a script

    // The calls into a boss AI's script (slots 100 to 355), made every frame.
    static constexpr int64_t kAIInstructionBudget = 2'000'000;
    static constexpr int64_t kAITimeLimitMs = 50;

    size_t memoryCap = kMemoryCap;
    int64_t instructionBudget = kInstructionBudget;
    int64_t timeLimitMs = kTimeLimitMs;
    int64_t aiInstructionBudget = kAIInstructionBudget;
    int64_t aiTimeLimitMs = kAITimeLimitMs;
};

// The bookkeeping of one state: the user data of its allocator.
struct LuaStateBounds {
    size_t used = 0;          // bytes held
    size_t cap = 0;
    int64_t budget = 0;       // instructions of a call
    int64_t left = 0;         // instructions left to the running call
    int64_t timeLimitMs = 0;
    int64_t clockStartMs = -1; // the running call's first hook; -1 before it
    int64_t deadlineMs = -1;   // a call nested in another state's: when that one's time ends; -1 none
    int64_t logLeft = 0;       // log bytes the running call may still write; below 0 once lines were left out
    bool hostWindow = false;  // the host itself allocates, outside protected mode
    bool globalsMeta = false; // a script gave the global table a metatable
    bool ownBudget = false;   // a call into it from another state's call has a whole budget of its own
    int64_t enteredMs = -1;   // such a call: when it began
    lua_State* main = nullptr;
};

namespace ScriptLimits {

// The text of the error raised when a call runs past its budget.
extern const char* const kBudgetMessage;

// A new state with the capped allocator, a panic handler that logs, and the
// count hook set; null when the state cannot be created.
lua_State* NewState(const LuaStateLimits& limits);
inline LuaStateBounds& BoundsOf(lua_State* state)
{
    void* bounds = nullptr;
    lua_getallocf(state, &bounds);
    return *static_cast<LuaStateBounds*>(bounds);
}

// Gives the state a whole budget again; called when the host enters a state
// that is not already running a call. The count hook stays: a thread left
// counting single instructions after a spent budget goes back to the whole
// step at its next instruction.
inline void StartBudget(LuaStateBounds& bounds)
{
    bounds.left = bounds.budget;
    bounds.clockStartMs = -1;  // the clock starts at the first hook: calls that end before it read no clock
    bounds.deadlineMs = -1;
    bounds.logLeft = LuaStateLimits::kLogBytesPerCall;
}

// A call into a state made while another state runs (a script that runs a
// script, a hook called from a command) is part of the outer call: it gets
// what is left of the outer budget and time, never a whole one of its own.
// When it ends, what it spent is spent for the outer call too.
void ShareBudget(LuaStateBounds& inner, LuaStateBounds& outer);
inline void ReturnBudget(const LuaStateBounds& inner, LuaStateBounds& outer)
{
    if (inner.left < outer.left) outer.left = inner.left;
    if (inner.logLeft < outer.logLeft) outer.logLeft = inner.logLeft;
}
// The game's own scripts that other scripts' calls reach (the formulas a
// new role asks for, the name-title hooks) are charged to nobody else: a
// call into such a state gets a whole budget, and the outer call's clock
// stands still while it runs.
void StartOwnBudget(LuaStateBounds& inner);
void EndOwnBudget(LuaStateBounds& inner, LuaStateBounds& outer);

// Writes "LuaLog: " and the text as a log entry, for a script running in
// `state` (null: not inside a script call). The text is cut to
// kLogTextLength bytes (between two characters of the game's code page);
// once the running call has written kLogBytesPerCall, its further lines are
// left out, and one line says so.
void WriteScriptLog(lua_State* state, const char* text, size_t length, int line, const char* sourceFile);
// A command's complaint about a value a script handed it ("Lua script
// error: " and the text), under the same per-call bound as the script's
// own lines. The command then answers its failure value and the script
// goes on.
void WriteScriptError(lua_State* state, const std::string& text, int line, const char* sourceFile);

// While it lives, the host's own allocations in the state pass the cap: the
// host makes them outside protected mode, where a memory error would end the
// program. Only for steps that allocate a few bytes and run no script code.
class HostWindow {
public:
    explicit HostWindow(LuaStateBounds& bounds) : m_bounds(bounds) { m_bounds.hostWindow = true; }
    ~HostWindow() { m_bounds.hostWindow = false; }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

private:
    LuaStateBounds& m_bounds;
};
// Closes a state made by NewState (its finalisers run under a fresh budget)
// and frees its bookkeeping.
void CloseState(lua_State* state);
// Opens the base library (with the coroutines) for scripts: "load" (and
// "loadstring"), "loadfile" and "dofile" take text only and only regular
// files, and "setmetatable" gives tables no finaliser ("__gc"), since
// finalisers run where the instruction budget cannot stop them.
void OpenBaseLibrary(lua_State* state);
// Bytes the state holds now.
inline size_t MemoryInUse(lua_State* state) { return BoundsOf(state).used; }

} // namespace ScriptLimits
