#include "effects/screen/Effect2DManager.h"

namespace {
CEffect2DManager* g_effect2DManager = nullptr;
} // namespace

CEffect2DManager::CEffect2DManager() { g_effect2DManager = this; }

CEffect2DManager::~CEffect2DManager()
{
    if (g_effect2DManager == this) g_effect2DManager = nullptr;
}

void CEffect2DManager::Update() {}

void CEffect2DManager::End(int32_t) {}

void CEffect2DManager::DrawLayer(int32_t, int32_t) {}

CEffect2DManager* GetEffect2DManager() { return g_effect2DManager; }
