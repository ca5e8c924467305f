// Loads arbitrary bytes as a text script into a bounded script state, the
// way the script host loads a slot, and calls the hooks a game would call.
// Whatever the script does (loops, grows, loads, raises errors from
// metamethods), every load and call must end, within the state's bounds,
// without reading or writing out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/files/PackFileSystem.h"
#include "game/data/GameDataRecords.h"
#include "platform/MessageBox.h"
#include "script/LuaScriptManager.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// Small bounds, so that a runaway input ends fast.
LuaStateLimits FuzzLimits()
{
    LuaStateLimits limits;
    limits.memoryCap = size_t(8) << 20;
    limits.instructionBudget = 300'000;
    limits.timeLimitMs = 2000;
    return limits;
}

struct Host {
    Host()
    {
        char pattern[] = "/tmp/zolt_script_fuzz_XXXXXX";
        FuzzCheck(mkdtemp(pattern) != nullptr);
        folder = pattern;
        Sys::SetMessageBoxSink([](const Sys::MessageBoxRequest&) { return Sys::MessageBoxResult::Ok; });
    }
    ~Host()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
    CPackFileSystem files;
    CLuaScriptManager scripts{FuzzLimits()};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Host host;
    // Text only: a precompiled chunk runs unchecked in this Lua, and scripts
    // cannot make one.
    if (size > 0 && data[0] == 0x1b) return 0;
    {
        std::ofstream out(host.folder + "/fuzz.out", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CLuaScriptManager& scripts = host.scripts;
    const size_t cap = FuzzLimits().memoryCap;
    if (scripts.LoadScript(0, host.folder + "/fuzz.lua") != 0) {
        FuzzCheck(!scripts.HasScript(0));
        return 0;
    }
    SkillData skill{};
    scripts.CallFunction(0, "GameStart");
    scripts.CallInt0(0, "F");
    scripts.CallNumber6(0, "G", 1, 2, 3, 4, 5, 6);
    scripts.CallBool3A(0, "H", nullptr, nullptr, &skill);
    scripts.CallInt2C(0, "F", true, -1);
    try {
        scripts.SetIntVariable(0, "a.b", 7);
        scripts.GetIntVariable(0, "a.b");
    } catch (const CScriptValueError&) {
    }
    // The host's own names may take the state a little past its cap.
    if (scripts.HasScript(0)) FuzzCheck(ScriptLimits::MemoryInUse(scripts.GetState(0)) <= cap + (size_t(1) << 20));
    scripts.UnloadScript(0);
    return 0;
}
