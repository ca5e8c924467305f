// Stops in the debugger when one is attached; does nothing otherwise.
// The debug output: texts meant for a developer watching the program (by
// default written to the standard error stream, one line each).
#pragma once

namespace Sys {

bool IsDebuggerAttached();
void BreakIntoDebugger();

using DebugOutputSink = void (*)(const char* text);
void WriteDebugOutput(const char* text);
// Replaces where the debug output goes (null: the standard error stream);
// returns the previous sink.
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

} // namespace Sys
