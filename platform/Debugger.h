// Stops in the debugger when one is attached; does nothing otherwise.
#pragma once

namespace Sys {

bool IsDebuggerAttached();
void BreakIntoDebugger();

} // namespace Sys
