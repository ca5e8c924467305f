// The command object's script class under construction: each group of
// commands adds its methods in its own file. Included only by the files that
// register commands (luabind takes long to compile).
#pragma once
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <luabind/luabind.hpp>

#include "game/flow/commands/LuaEventExecutor.h"

using ExecutorClass = luabind::class_<CLuaEventExecutor>;

// The combat director's commands (roles, born positions, spawn-table rows,
// buffs and bulk operations).
ExecutorClass& AddDirectorCommands(ExecutorClass& commands);
// The 2-D screen effects' commands (effects by event id, role effects, the
// scene colour and the wide-screen bars).
ExecutorClass& AddEffectCommands(ExecutorClass& commands);
