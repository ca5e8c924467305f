// Writes the starting corpus of fuzz_script_chunk into the folder given:
// each source as text (first byte 0) and compiled, without its header
// (first byte 1).
#include <cstdio>
#include <fstream>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// Called by lua_dump once for each piece of the chunk, so the pieces are appended in order and the
// string must start empty.
int Append(lua_State*, const void* data, size_t size, void* out)
{
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
    // Zero tells lua_dump to go on; any other value would end the dump early.
    return 0;
}

// Adjacent literals without a comma join into one source. Where a source returns a function, the
// fuzz target also calls it with 1. The last table has 52 items because Lua's compiler stores them
// in batches of 50, so it needs a second store.
const char* const kSources[] = {
    "return",
    "local a, b = 1, 'x' return function(n) return a + n, b .. n end",
    "local t = {} for i = 1, 10 do t[#t + 1] = i * 2 end for k, v in pairs(t) do t[k] = v % 3 end return t",
    "local function f(...) return select('#', ...), ... end return function(x) return f(x, f(x)) end",
    "local o = { v = 1 } function o:get(x) if x > 1 and self.v or not x then return self.v end end"
    " return function(x) while x > 0 do x = x - 1 if x == 5 then break end end return o:get(x) end",
    "local up = 0 return function() up = up + 1 local g = function() return up end return g() end",
    "return function(...) local t = { ... } repeat t[1] = (t[1] or 0) + 1 until t[1] > 3 return #t end",
    "local a, b, c = 1, 2 a, b = b, a for i = 1, 3 do if i == 2 then goto skip end c = (c or 0) + i ::skip:: end"
    " return function(...) return { a, b, c, ... }, select('#', ...) == 0 or ... end",
    "local M = {} M.__index = M function M.new(v) return setmetatable({ v = v }, M) end"
    " function M:add(o) return M.new(self.v + o.v) end"
    " return function(x) local s = '' for _, w in ipairs({ 'a', 'b' }) do s = s .. w .. x end"
    " return M.new(x):add(M.new(2)).v, s, x >= 2 and x <= 5, x ~= 3 or x < 1 end",
    "local t = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,"
    " 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52 }"
    " return function(n) local f = function(...) return ... end return f(t[n], #t, -n, n ^ 2, n % 7, n / 2) end",
};

} // namespace

int main(int argc, char** argv)
{
    // The folder must already exist, as ofstream creates files but no directories.
    if (argc != 2) return 2;
    const std::string folder = argv[1];
    int index = 0;
    for (const char* source : kSources) {
        // No libraries are opened: the sources are only compiled here, not run.
        lua_State* state = luaL_newstate();
        std::string chunk;
        if (luaL_loadstring(state, source) == LUA_OK) lua_dump(state, Append, &chunk);
        lua_close(state);
        // Both files of a source share its number, as in seed0_text and seed0_chunk.
        const std::string name = folder + "/seed" + std::to_string(index++);
        std::ofstream(name + "_text", std::ios::binary) << '\0' << source;
        // The header is 18 bytes, the length of the target's kHeader, which the target puts back
        // in front. A source that doesn't compile leaves the chunk empty and gets only its text
        // seed.
        if (chunk.size() > 18) std::ofstream(name + "_chunk", std::ios::binary) << '\1' << chunk.substr(18);
    }
    return 0;
}
