// What the command sources share: the script that runs the command now and
// the complaint about a value it handed over.
#pragma once
#include <cstdint>
#include <string>

namespace CommandSupport {

// Logs "Lua script error: command: what" for the running script (bounded
// per call like its own log lines). The command then answers its failure
// value and the script goes on.
void ReportBadArgument(const char* command, const std::string& what);

// A command that stands for a part of the game this build does not have
// yet: it logs that once per command and name and answers its failure
// value.
void ReportNotAvailable(const char* command);

// For a command that keeps what it makes, up to a bound: true when there
// is room. Without room the call is refused with a script error, logged
// once for the command until one of its calls finds room again (a loop
// that runs into the bound logs one line).
bool HasRoom(const char* command, bool full, const std::string& what);

// A text argument: nil arrives as the empty text.
inline const char* TextOf(const char* text) { return text ? text : ""; }

// True when low <= value <= high; otherwise reports the value as out of
// range for the command.
bool InRange(const char* command, const char* what, int64_t value, int64_t low, int64_t high);

// Map coordinates and distances from a script: far beyond any map, yet
// small enough that the sums and differences the game makes of positions,
// sizes and spreads stay within 32-bit integers.
constexpr int32_t kMapCoordinateLimit = 1 << 24;
// True when both coordinates lie within the limit; otherwise reports them.
bool OnMap(const char* command, int32_t x, int32_t y);

} // namespace CommandSupport
