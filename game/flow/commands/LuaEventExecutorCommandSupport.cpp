/*
 * Checks and complaints shared by the script commands. The range and map checks end in
 * ReportBadArgument, which writes against the script state running at that moment, or null without
 * a script manager. Two function-local sets remember command names between calls to keep repeated
 * complaints out of the log.
 */
#include "game/flow/commands/LuaEventExecutorCommandSupport.h"

#include <set>

#include "script/LuaScriptManager.h"
#include "script/LuaStateLimits.h"

namespace CommandSupport {

namespace {
lua_State* Running()
{
    const CLuaScriptManager* scripts = GetLuaScriptManager();
    return scripts ? scripts->RunningState() : nullptr;
}
} // namespace

void ReportBadArgument(const char* command, const std::string& what)
{
    ScriptLimits::WriteScriptError(Running(), std::string(command) + ": " + what, 0, ".\\LuaEventExecutor");
}

void ReportNotAvailable(const char* command)
{
    // Once per command: a script that calls it every frame must not fill the log.
    static std::set<std::string> reported;
    if (!reported.insert(command).second) return;
    ScriptLimits::WriteScriptError(Running(), std::string(command) + ": not available in this build", 0,
                                   ".\\LuaEventExecutor");
}

bool HasRoom(const char* command, bool full, const std::string& what)
{
    static std::set<std::string> refused;
    if (!full) {
        // Calls of one command that find full, full, free, full log on the first and the last: the
        // free call forgets the name. The empty test spares building a string key on the usual
        // path.
        if (!refused.empty()) refused.erase(command);
        return true;
    }
    if (refused.insert(command).second) ReportBadArgument(command, what);
    return false;
}

bool InRange(const char* command, const char* what, int64_t value, int64_t low, int64_t high)
{
    if (value >= low && value <= high) return true;
    ReportBadArgument(command, std::string(what) + " " + std::to_string(value) + " is outside " + std::to_string(low) +
                                   " to " + std::to_string(high));
    return false;
}

bool OnMap(const char* command, int32_t x, int32_t y)
{
    // The limits themselves pass, and a bad x hides a bad y.
    return InRange(command, "x", x, -kMapCoordinateLimit, kMapCoordinateLimit) &&
           InRange(command, "y", y, -kMapCoordinateLimit, kMapCoordinateLimit);
}

} // namespace CommandSupport
