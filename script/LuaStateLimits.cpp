#include "script/LuaStateLimits.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "engine/files/LogSystem.h"
#include "platform/Path.h"

namespace {

// Instructions between two calls of the count hook while the budget lasts.
constexpr int kHookStep = 1000;

using ScriptLimits::BoundsOf;

void CountHook(lua_State* state, lua_Debug*);

// After a refusal Lua collects the whole heap and raises "not enough
// memory", which pcall catches: each refusal costs the budget like memory of
// the heap's size, and once the budget is spent the main thread stops at its
// next instruction rather than at the next step of the hook.
void Refused(LuaStateBounds& bounds, bool pastCap)
{
    if (pastCap) bounds.left -= static_cast<int64_t>(bounds.used / LuaStateLimits::kBytesPerInstruction);
    if (bounds.left < 0 && bounds.main && lua_gethookcount(bounds.main) != 1)
        lua_sethook(bounds.main, CountHook, LUA_MASKCOUNT, 1);
}

// Lua puts a full userdata's payload right after a 40-byte header, and the
// script binding builds its objects there, which need 16-byte alignment. So
// every block starts 8 bytes past a 16-byte boundary and the payload lands
// on one. (Plain malloc gives 16-aligned blocks, which put every bound
// object 8 bytes off.)
constexpr size_t kBlockOffset = 8;

void* NewBlock(size_t size)
{
    void* raw = nullptr;
    if (posix_memalign(&raw, 16, size + kBlockOffset) != 0) return nullptr;
    return static_cast<char*>(raw) + kBlockOffset;
}

void FreeBlock(void* block)
{
    if (block) std::free(static_cast<char*>(block) - kBlockOffset);
}

// realloc would not keep the offset: the block moves to a new one of the
// same alignment.
void* ResizeBlock(void* block, size_t held, size_t newSize)
{
    void* moved = NewBlock(newSize);
    if (!moved) return nullptr;
    if (block) {
        std::memcpy(moved, block, held < newSize ? held : newSize);
        FreeBlock(block);
    }
    return moved;
}

void* CappedAlloc(void* ud, void* block, size_t oldSize, size_t newSize)
{
    auto* bounds = static_cast<LuaStateBounds*>(ud);
    // Without a block, oldSize only tells the kind of object.
    const size_t held = block ? oldSize : 0;
    if (newSize == 0) {
        FreeBlock(block);
        bounds->used -= held;
        return nullptr;
    }
    // Past the cap, or with the budget spent (a copy of a big string is one
    // instruction), memory is refused.
    const bool pastCap = bounds->used > bounds->cap || newSize - held > bounds->cap - bounds->used;
    if (newSize > held && (pastCap || bounds->left < 0) && !bounds->hostWindow) {
        Refused(*bounds, pastCap);
        return nullptr;
    }
    void* moved = ResizeBlock(block, held, newSize);
    if (!moved) {
        // Lua needs shrinking to succeed; the old block is big enough.
        if (newSize <= held) return block;
        return nullptr;
    }
    // In a host window the state may pass its cap a little; "used" counts it.
    bounds->used = bounds->used - held + newSize;
    if (newSize > held) bounds->left -= static_cast<int64_t>((newSize - held) / LuaStateLimits::kBytesPerInstruction);
    return moved;
}

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Raises the error of a spent budget. From now on every instruction of this
// thread fails, so neither pcall nor a coroutine can swallow the error and
// keep running. The message was made with the state: no memory is needed.
int RaiseSpent(lua_State* state)
{
    if (lua_gethookcount(state) != 1) lua_sethook(state, CountHook, LUA_MASKCOUNT, 1);
    lua_rawgetp(state, LUA_REGISTRYINDEX, ScriptLimits::kBudgetMessage);
    return lua_error(state);
}

// Spends the whole budget once the call's time is up.
void CheckTime(LuaStateBounds& bounds)
{
    const int64_t now = NowMs();
    if (bounds.clockStartMs < 0) bounds.clockStartMs = now;
    else if (now - bounds.clockStartMs > bounds.timeLimitMs) bounds.left = -1;
    if (bounds.deadlineMs >= 0 && now > bounds.deadlineMs) bounds.left = -1;
}

// Work a base function does in one instruction, counted as instructions.
// Such work (a walk over the heap) may take long for its count: the clock
// is read too.
void Charge(lua_State* state, uint64_t instructions)
{
    LuaStateBounds& bounds = BoundsOf(state);
    bounds.left -= static_cast<int64_t>(instructions);
    CheckTime(bounds);
    if (bounds.left < 0) RaiseSpent(state);
}

void CountHook(lua_State* state, lua_Debug*)
{
    LuaStateBounds& bounds = BoundsOf(state);
    bounds.left -= lua_gethookcount(state);
    CheckTime(bounds);
    if (bounds.left < 0) {
        RaiseSpent(state);
        return;
    }
    // A thread left at the step of an earlier, spent budget.
    if (lua_gethookcount(state) != kHookStep) lua_sethook(state, CountHook, LUA_MASKCOUNT, kHookStep);
}

// Calls the base function a wrapper replaced (its upvalue) with the
// wrapper's arguments and returns all its results.
int CallOriginal(lua_State* state)
{
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

// Makes argument `index`, the mode of a load, text only.
void ForceTextMode(lua_State* state, int index)
{
    if (lua_gettop(state) < index) lua_settop(state, index);
    lua_pushliteral(state, "t");
    lua_replace(state, index);
}

// The reader function of "load", which may hand over the same big text
// again and again: each byte read costs an instruction.
int ChargedReader(lua_State* state)
{
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_call(state, 0, 1);
    if (lua_type(state, -1) == LUA_TSTRING) Charge(state, lua_rawlen(state, -1));
    return 1;
}

// "load" with the mode forced to text: (chunk, name, mode, env). Each byte
// read costs an instruction.
int LoadText(lua_State* state)
{
    if (lua_type(state, 1) == LUA_TSTRING) {
        Charge(state, lua_rawlen(state, 1));
    } else if (lua_type(state, 1) == LUA_TFUNCTION) {
        lua_pushvalue(state, 1);
        lua_pushcclosure(state, ChargedReader, 1);
        lua_replace(state, 1);
    }
    ForceTextMode(state, 3);
    return CallOriginal(state);
}

// Checks a file a script names: it must lie inside the data root (no ".."
// or link may lead out of it) and be a regular file (a pipe or a device
// would block, standard input is not the script's to read). Fills `out`
// with the resolved path, or with the reason it is refused. Holds no C++
// object when the caller raises the error.
bool CheckFileName(const char* name, char* out, size_t size)
{
    std::string real;
    std::string why;
    bool ok = Sys::ConfinePath(name, Sys::DataRoot(), real, &why);
    struct stat info;
    if (ok && (stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode))) {
        why = "not a regular file";
        ok = false;
    }
    if (ok && real.size() >= size) {
        why = "the path is too long";
        ok = false;
    }
    if (!ok) LogLine("Script: the file \"%s\" is refused: %s", name, why.c_str());
    std::snprintf(out, size, "%s", ok ? real.c_str() : why.c_str());
    return ok;
}

// Replaces argument 1, the name of a file to load, by its resolved path.
// A refused file leaves the reason on the stack and gives null.
const char* CheckedFileName(lua_State* state)
{
    const char* name = luaL_checkstring(state, 1);
    char checked[4096];
    if (!CheckFileName(name, checked, sizeof checked)) {
        lua_pushfstring(state, "cannot open %s: %s", name, checked);
        return nullptr;
    }
    lua_pushstring(state, checked);
    lua_replace(state, 1);
    return lua_tostring(state, 1);
}

// "loadfile" with the mode forced to text: (file, mode, env). A refused
// file gives nil and the reason, as a file that does not open does.
int LoadFileText(lua_State* state)
{
    if (!CheckedFileName(state)) {
        lua_pushnil(state);
        lua_insert(state, -2);
        return 2;
    }
    ForceTextMode(state, 2);
    return CallOriginal(state);
}

int DoFileDone(lua_State* state) { return lua_gettop(state) - 1; }

// "dofile" that loads text only.
int DoFileText(lua_State* state)
{
    const char* name = CheckedFileName(state);
    if (!name) return lua_error(state);
    lua_settop(state, 1);
    if (luaL_loadfilex(state, name, "t") != LUA_OK) return lua_error(state);
    lua_callk(state, 0, LUA_MULTRET, 0, DoFileDone);
    return DoFileDone(state);
}

// Finalisers run with hooks switched off, out of the budget's reach: tables
// get no "__gc" from scripts. Notes when the global table gets a metatable,
// whose metamethods reading a global may run.
int SetMetatableNoFinaliser(lua_State* state)
{
    if (lua_type(state, 2) == LUA_TTABLE) {
        lua_pushliteral(state, "__gc");
        lua_rawget(state, 2);
        const bool finaliser = !lua_isnil(state, -1);
        lua_pop(state, 1);
        if (finaliser) return luaL_error(state, "setmetatable: scripts cannot give a table a finaliser (__gc)");
        lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
        if (lua_rawequal(state, 1, -1)) BoundsOf(state).globalsMeta = true;
        lua_pop(state, 1);
    }
    return CallOriginal(state);
}

// "collectgarbage": a full collection or a big step walks the whole heap in
// one instruction, and costs the budget like memory of the heap's size. The
// collector's step stays within kMostStepMultiplier (a larger one makes
// every allocation walk the whole heap, between two looks at the clock),
// and it stays incremental: the generational mode is not taken.
constexpr int kMostStepMultiplier = 1000;

int CollectGarbageCharged(lua_State* state)
{
    const char* option = luaL_optstring(state, 1, "collect");
    if (std::strcmp(option, "collect") == 0 || std::strcmp(option, "step") == 0)
        Charge(state, BoundsOf(state).used / LuaStateLimits::kBytesPerInstruction);
    if (std::strcmp(option, "setstepmul") == 0) {
        const lua_Number asked = luaL_optnumber(state, 2, 0);
        lua_settop(state, 1);
        lua_pushinteger(state, !(asked >= 0) ? 0 : asked > kMostStepMultiplier ? kMostStepMultiplier : lua_Integer(asked));
    }
    if (std::strcmp(option, "generational") == 0) {
        lua_pushinteger(state, 0);
        return 1;
    }
    return CallOriginal(state);
}

// Replaces the base function `name` by `wrapper`, which gets the original
// as its upvalue.
void Wrap(lua_State* state, const char* name, lua_CFunction wrapper)
{
    lua_getglobal(state, name);
    lua_pushcclosure(state, wrapper, 1);
    lua_setglobal(state, name);
}

int Panic(lua_State* state)
{
    const char* message = lua_type(state, -1) == LUA_TSTRING ? lua_tostring(state, -1) : "(no message)";
    LogLine("Script error outside a protected call: %s", message);
    return 0;
}

} // namespace

namespace ScriptLimits {

const char* const kBudgetMessage = "the script ran past its budget of instructions and time";

lua_State* NewState(const LuaStateLimits& limits)
{
    auto* bounds = new LuaStateBounds;
    bounds->cap = limits.memoryCap;
    bounds->budget = limits.instructionBudget;
    bounds->left = limits.instructionBudget;
    bounds->timeLimitMs = limits.timeLimitMs;
    lua_State* state = lua_newstate(CappedAlloc, bounds);
    if (!state) {
        delete bounds;
        return nullptr;
    }
    bounds->main = state;
    lua_atpanic(state, Panic);
    lua_pushstring(state, ScriptLimits::kBudgetMessage);
    lua_rawsetp(state, LUA_REGISTRYINDEX, ScriptLimits::kBudgetMessage);
    lua_sethook(state, CountHook, LUA_MASKCOUNT, kHookStep);
    return state;
}

void ShareBudget(LuaStateBounds& inner, LuaStateBounds& outer)
{
    StartBudget(inner);
    if (outer.left < inner.left) inner.left = outer.left;
    if (outer.logLeft < inner.logLeft) inner.logLeft = outer.logLeft;
    const int64_t now = NowMs();
    if (outer.clockStartMs < 0) outer.clockStartMs = now;
    int64_t deadline = outer.clockStartMs + outer.timeLimitMs;
    if (outer.deadlineMs >= 0 && outer.deadlineMs < deadline) deadline = outer.deadlineMs;
    inner.deadlineMs = deadline;
}

void StartOwnBudget(LuaStateBounds& inner)
{
    StartBudget(inner);
    inner.enteredMs = NowMs();
}

void EndOwnBudget(LuaStateBounds& inner, LuaStateBounds& outer)
{
    const int64_t spent = inner.enteredMs >= 0 ? NowMs() - inner.enteredMs : 0;
    inner.enteredMs = -1;
    if (outer.clockStartMs >= 0) outer.clockStartMs += spent;
    if (outer.deadlineMs >= 0) outer.deadlineMs += spent;
}

namespace {

void WriteBoundedLine(lua_State* state, const std::string& entry, int line, const char* sourceFile)
{
    CLogSystem* log = GetLogSystem();
    if (!log) return;
    if (state) {
        LuaStateBounds& bounds = BoundsOf(state);
        if (bounds.logLeft < 0) return;
        // The whole line as the log writes it: "[Log](File=..., Line=...) : " before the entry.
        bounds.logLeft -= static_cast<int64_t>(entry.size() + std::strlen(sourceFile ? sourceFile : "") + 32);
        if (bounds.logLeft < 0) {
            log->LogFileLine("LuaLog: (the script logged too much in one call: its further lines are left out)", line,
                             sourceFile);
            return;
        }
    }
    log->LogFileLine(entry.c_str(), line, sourceFile);
}

} // namespace

void WriteScriptLog(lua_State* state, const char* text, size_t length, int line, const char* sourceFile)
{
    if (!text) length = 0;
    // Cut between two characters: a lead byte of the code page (0x81 and
    // above) takes the next byte with it.
    size_t kept = 0;
    while (kept < length && kept < LuaStateLimits::kLogTextLength) {
        const size_t step = static_cast<unsigned char>(text[kept]) >= 0x81 && kept + 1 < length ? 2 : 1;
        if (kept + step > LuaStateLimits::kLogTextLength) break;
        kept += step;
    }
    std::string entry = "LuaLog: ";
    entry.append(text ? text : "", kept);
    if (kept < length) entry += " ...";
    WriteBoundedLine(state, entry, line, sourceFile);
}

void WriteScriptError(lua_State* state, const std::string& text, int line, const char* sourceFile)
{
    WriteBoundedLine(state, "Lua script error: " + text.substr(0, LuaStateLimits::kLogTextLength), line, sourceFile);
}

void CloseState(lua_State* state)
{
    LuaStateBounds* bounds = &BoundsOf(state);
    StartBudget(*bounds);
    lua_close(state);
    delete bounds;
}

void OpenBaseLibrary(lua_State* state)
{
    luaL_requiref(state, "_G", luaopen_base, 1);
    luaL_requiref(state, LUA_COLIBNAME, luaopen_coroutine, 1);
    lua_pop(state, 2);
    Wrap(state, "load", LoadText);
    Wrap(state, "loadstring", LoadText);  // the older name of "load"
    Wrap(state, "loadfile", LoadFileText);
    lua_register(state, "dofile", DoFileText);
    Wrap(state, "setmetatable", SetMetatableNoFinaliser);
    Wrap(state, "collectgarbage", CollectGarbageCharged);
}


} // namespace ScriptLimits
