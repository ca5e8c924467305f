#include "effects/screen/Effect2DManager.h"

void CEffect2DManager::Update() {}

void CEffect2DManager::End(int32_t) {}

void CEffect2DManager::DrawLayer(int32_t, int32_t) {}

CEffect2DManager* GetEffect2DManager() { return CEffect2DManager::GetSingletonPtr(); }
