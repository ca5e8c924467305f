/*
 * Finds out from Linux's /proc whether a debugger traces this process, raises a breakpoint signal
 * only then, and sends debug text to a replaceable sink or to stderr.
 */
#include "platform/Debugger.h"

#include <csignal>
#include <cstdio>
#include <cstring>

namespace Sys {

bool IsDebuggerAttached()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            int pid = 0;
            std::sscanf(line + 10, "%d", &pid);
            // The kernel writes 0 here when nothing traces the process.
            attached = pid != 0;
            break;
        }
    }
    std::fclose(status);
    return attached;
}

void BreakIntoDebugger()
{
    // Without a debugger to catch it, SIGTRAP would by default end the process.
    if (IsDebuggerAttached()) std::raise(SIGTRAP);
}

namespace {

DebugOutputSink g_debugSink = nullptr;

} // namespace

void WriteDebugOutput(const char* text)
{
    if (!text) return;
    if (g_debugSink) {
        g_debugSink(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text);
}

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink)
{
    DebugOutputSink previous = g_debugSink;
    g_debugSink = sink;
    return previous;
}

} // namespace Sys
