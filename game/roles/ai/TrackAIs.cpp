/*
 * Answers every request for a chasing controller with null, whatever the kind or parameters.
 */
#include "game/roles/ai/AIFactory.h"

std::unique_ptr<CRoleAIController> AIBuilders::BuildTrackAI(CAIFactory& factory, int32_t kind,
                                                            const std::vector<int32_t>& params)
{
    (void)factory, (void)kind, (void)params;
    return nullptr;
}
