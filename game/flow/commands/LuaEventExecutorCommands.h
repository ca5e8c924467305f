// The command object's script class under construction: each group of
// commands adds its methods in its own file. Included only by the files that
// register commands (luabind takes long to compile).
#pragma once
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <luabind/luabind.hpp>

#include "game/flow/commands/LuaEventExecutor.h"
#include "game/flow/commands/ScriptCommandTable.h"

// Bound to the Lua C API, not through luabind: commands are called often
// (a map script's frame hook may call several), and luabind's dispatch
// costs three times a bare call.
using ExecutorClass = ScriptCommandTable<CLuaEventExecutor, &GetLuaEventExecutor>;

// The combat director's commands (roles, born positions, spawn-table rows,
// buffs and bulk operations).
ExecutorClass& AddDirectorCommands(ExecutorClass& commands);
// The current map's objects: map objects, save points and dropped items.
ExecutorClass& AddMapObjectCommands(ExecutorClass& commands);
// The 2-D screen effects' commands (effects by event id, role effects, the
// scene colour and the wide-screen bars).
ExecutorClass& AddEffectCommands(ExecutorClass& commands);
// The commands of dialogs, tips and the story player.
ExecutorClass& AddStoryCommands(ExecutorClass& commands);
// The mission commands.
ExecutorClass& AddMissionCommands(ExecutorClass& commands);
// The script values (slot variables, the names a save stores, the game
// level) and the script's log.
ExecutorClass& AddValueCommands(ExecutorClass& commands);
// The play state: battle mode, game speed, pause, clock, saving, loading.
ExecutorClass& AddPlayStateCommands(ExecutorClass& commands);
// Music and sounds.
ExecutorClass& AddSoundCommands(ExecutorClass& commands);
// Single roles by run-time id.
ExecutorClass& AddRoleCommands(ExecutorClass& commands);
// The current map, its scene objects and the camera.
ExecutorClass& AddMapCommands(ExecutorClass& commands);
// Item instances and shops.
ExecutorClass& AddItemCommands(ExecutorClass& commands);
// The game window and its windows.
ExecutorClass& AddWindowCommands(ExecutorClass& commands);
// The play clock and the cross-game records.
ExecutorClass& AddRecordCommands(ExecutorClass& commands);
