// The script values: integer variables of the global-events and the map
// slot by dotted name, the names of those a saved game stores, the formula
// script's game level, and the script's log.
#include "game/flow/commands/LuaEventExecutorCommands.h"

extern "C" {
#include <lua.h>
}

#include <exception>
#include <string>
#include <unordered_set>

#include "game/data/FormulaBridge.h"
#include "game/flow/commands/LuaEventExecutorCommandSupport.h"
#include "game/flow/records/SaveManager.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"

using CommandSupport::TextOf;

namespace {

int32_t ReadVariable(const char* command, int32_t slot, const char* name)
{
    CLuaScriptManager* scripts = GetLuaScriptManager();
    if (!scripts) return 0;
    try {
        return scripts->GetIntVariable(slot, TextOf(name));
    } catch (const CScriptValueError& error) {
        CommandSupport::ReportBadArgument(command, error.what());
        return 0;
    }
}

void WriteVariable(int32_t slot, const char* name, int32_t value)
{
    if (CLuaScriptManager* scripts = GetLuaScriptManager()) scripts->SetIntVariable(slot, TextOf(name), value);
}

void AddAssert(CLuaEventExecutor*, const luabind::object&) {}

int32_t GetGameLevelCommand(CLuaEventExecutor*) { return GetGameLevel(); }

void SetGameLevelCommand(CLuaEventExecutor*, int32_t level) { SetGameLevel(level); }

} // namespace

namespace {

// A name a save can keep (at most 40 bytes), while the save keeps room for
// it. True when the name is registered.
bool Register(const char* command, std::set<std::string>& names, const char* name)
{
    const std::string text = TextOf(name);
    if (text.empty() || text.size() > SaveFormat::kScriptVarNameBytes) {
        CommandSupport::ReportBadArgument(command, "a name of 1 to 40 bytes is registered, no other");
        return false;
    }
    // A name registered again takes no room.
    if (!names.count(text) && !CommandSupport::HasRoom(command, names.size() >= CSaveManager::kMaxScriptVariables,
                                                        "a save keeps no more registered names"))
        return false;
    names.insert(text);
    return true;
}

} // namespace

bool CLuaEventExecutor::RegistGlobalVal(const char* name) { return Register("RegistGlobalVal", m_globalVals, name); }

bool CLuaEventExecutor::RegistMapVal(const char* name) { return Register("RegistMapVal", m_mapVals, name); }

int32_t CLuaEventExecutor::GetGlobalVal(const char* name) const
{
    return ReadVariable("GetGlobalVal", ScriptSlot::kGlobalEvents, name);
}

int32_t CLuaEventExecutor::GetMapVal(const char* name) const { return ReadVariable("GetMapVal", ScriptSlot::kMap, name); }

void CLuaEventExecutor::SetGlobalVal(const char* name, int32_t value)
{
    WriteVariable(ScriptSlot::kGlobalEvents, name, value);
}

void CLuaEventExecutor::SetMapVal(const char* name, int32_t value) { WriteVariable(ScriptSlot::kMap, name, value); }

std::unordered_set<int32_t> CLuaEventExecutor::SavedVariableValues() const
{
    std::unordered_set<int32_t> values;
    CLuaScriptManager* scripts = GetLuaScriptManager();
    if (!scripts) return values;
    const auto read = [scripts, &values](int32_t slot, const std::string& name) {
        // As a save reads them: a name it cannot keep is no saved variable,
        // and one that holds no number is passed over.
        if (name.empty() || name.size() > SaveFormat::kScriptVarNameBytes) return;
        try {
            values.insert(scripts->GetIntVariable(slot, name));
        } catch (const std::exception&) {
        }
    };
    for (const int32_t slot : {ScriptSlot::kGlobalEvents, ScriptSlot::kMap}) {
        if (!scripts->HasScript(slot)) continue;
        // A dotted global would be read as a path through tables.
        for (const std::string& name : scripts->GetGlobalNames(slot, true))
            if (name.find('.') == std::string::npos) read(slot, name);
        for (const std::string& name : slot == ScriptSlot::kMap ? m_mapVals : m_globalVals) read(slot, name);
    }
    return values;
}

ExecutorClass& AddValueCommands(ExecutorClass& commands)
{
    return commands.def<&CLuaEventExecutor::GetGlobalVal>("GetGlobalVal")
        .def<&CLuaEventExecutor::GetMapVal>("GetMapVal")
        .def<&CLuaEventExecutor::SetGlobalVal>("SetGlobalVal")
        .def<&CLuaEventExecutor::SetMapVal>("SetMapVal")
        .def<&CLuaEventExecutor::RegistGlobalVal>("RegistGlobalVal")
        .def<&CLuaEventExecutor::RegistMapVal>("RegistMapVal")
        .def<&CLuaEventExecutor::AddLog>("AddLog")
        .def<&AddAssert>("AddAssert")
        .def<&GetGameLevelCommand>("GetGameLevel")
        .def<&SetGameLevelCommand>("SetGameLevel");
}
