/*
 * Keeps the installed host pointer, falling back to a built-in do-nothing host.
 */
#include "script/StoryHost.h"

namespace {
CStoryHost g_defaultHost;
CStoryHost* g_host = nullptr;
} // namespace

CStoryHost& GetStoryHost() { return g_host ? *g_host : g_defaultHost; }

void SetStoryHost(CStoryHost* host) { g_host = host; }
