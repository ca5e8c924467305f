// Script fixtures for the script tests: Lua sources written as raw strings
// are compiled in-process into the precompiled ".out" form the host loads,
// under a scratch data root whose bin/ folder is the working directory.
#pragma once
extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <memory>
#include <string>

#include "engine/files/PackFileSystem.h"
#include "tests/support/TestSupport.h"

namespace ScriptTest {

inline int AppendChunk(lua_State*, const void* data, size_t size, void* out)
{
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
    return 0;
}

// The precompiled chunk of a Lua source; empty when it does not compile.
// Compiled from a `file` (as luac names a chunk), its errors name that file
// and their line; without one, the source itself stands for the name.
inline std::string CompileChunk(const std::string& source, const std::string& file = std::string())
{
    lua_State* state = luaL_newstate();
    std::string bytes;
    const std::string name = file.empty() ? source : "@" + file;
    if (luaL_loadbuffer(state, source.data(), source.size(), name.c_str()) == LUA_OK)
        lua_dump(state, AppendChunk, &bytes);
    lua_close(state);
    return bytes;
}

// The global `name` of the state as text; empty when it is no string or number.
inline std::string GlobalText(lua_State* state, const char* name)
{
    lua_getglobal(state, name);
    const char* text = lua_tostring(state, -1);
    std::string value = text ? text : "";
    lua_pop(state, 1);
    return value;
}

// A data root with bin/ as the working folder and a pack file system that
// finds files on the disk.
class ScriptDataRoot {
public:
    ScriptDataRoot() : m_bin(m_root.Write("bin/.keep", "")), m_cwd(m_root / "bin") {}

    // Writes "Data/Lua/<name>.out" from the source; the game names it
    // "../Data/Lua/<name>.lua".
    std::string AddScript(const std::string& name, const std::string& source) const
    {
        m_root.Write("Data/Lua/" + name + ".out", CompileChunk(source));
        return "../Data/Lua/" + name + ".lua";
    }
    std::string AddRawFile(const std::string& relative, const std::string& bytes) const
    {
        m_root.Write(relative, bytes);
        return "../" + relative;
    }

private:
    TestSupport::ScratchDir m_root;
    std::string m_bin;
    TestSupport::WorkingDir m_cwd;
    CPackFileSystem m_files;
};

} // namespace ScriptTest
