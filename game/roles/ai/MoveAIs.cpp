/*
 * Passes move kinds 40 to 42 on to BuildTrackAI; other kinds and BuildAvoidCrashAI yield a null
 * controller.
 */
#include "game/roles/ai/AIFactory.h"

std::unique_ptr<CRoleAIController> AIBuilders::BuildAvoidCrashAI() { return nullptr; }

std::unique_ptr<CRoleAIController> AIBuilders::BuildMoveAI(CAIFactory& factory, int32_t kind,
                                                           const std::vector<int32_t>& params)
{
    if (kind >= 40 && kind <= 42)
        return BuildTrackAI(factory, kind, params);
    return nullptr;
}
