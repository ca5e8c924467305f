// The check a precompiled script chunk passes before the script host hands
// it to Lua.
//
// This Lua runs the code of a precompiled chunk without verifying it, and
// even reading one trusts its counts, so a damaged ".out" file could make the
// program read or write out of bounds. The check reads the whole chunk the
// way Lua will and refuses it unless:
// - the header is this Lua's (version 5.2, format, byte order and sizes);
// - every count fits in the bytes that remain, the chunk ends exactly where
//   its last function ends, and functions nest no deeper than Lua's parser
//   allows;
// - every instruction is a known one whose registers lie inside its
//   function's frame, whose constants, upvalues and nested functions exist,
//   whose jumps land inside the code, and whose companion instruction
//   (the jump after a test, the extra argument, the loop after a generic
//   for call) follows it; instructions that take the stack top set by the
//   one before follow such an instruction and are no jump's target; the
//   code ends with a return;
// - constants are nil, booleans, numbers or strings, and the debug
//   information has the sizes Lua's error messages assume.
// Chunks written by the Lua 5.2 compiler pass. The check makes damaged files
// safe to refuse; it is not a proof that a chunk built to attack this Lua
// is harmless, which is why only the game's own files are loaded this way.
#pragma once
#include <cstddef>
#include <string>

namespace ScriptChunk {

// True when the bytes start like a precompiled chunk (not text).
bool IsPrecompiled(const std::string& bytes);
// False, with the cause, when the chunk must not be loaded.
bool CheckPrecompiled(const std::string& bytes, std::string& error);

} // namespace ScriptChunk
