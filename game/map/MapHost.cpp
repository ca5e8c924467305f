/*
 * Keeps the current game host, falling back to a built-in default.
 */
#include "game/map/MapHost.h"

namespace {
CMapHost g_defaultHost;
CMapHost* g_host = nullptr;
}

CMapHost& GetMapHost() { return g_host ? *g_host : g_defaultHost; }

void SetMapHost(CMapHost* host) { g_host = host; }
