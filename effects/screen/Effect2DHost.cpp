/*
 * Holds the installed host pointer and answers with a static default while it is null.
 */
#include "effects/screen/Effect2DHost.h"

namespace {
CEffect2DHost g_defaultHost;
CEffect2DHost* g_host = nullptr;
} // namespace

CEffect2DHost& GetEffect2DHost() { return g_host ? *g_host : g_defaultHost; }

void SetEffect2DHost(CEffect2DHost* host) { g_host = host; }
