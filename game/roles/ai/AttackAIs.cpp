#include "game/roles/ai/AIFactory.h"

std::unique_ptr<CRoleAIController> AIBuilders::BuildAttackAI(CAIFactory& factory, int32_t kind,
                                                             const std::vector<int32_t>& params)
{
    (void)factory, (void)kind, (void)params;
    return nullptr;
}

std::unique_ptr<CRoleAIController> AIBuilders::BuildTracerAI(CAIFactory& factory, int32_t kind,
                                                             const std::vector<int32_t>& params)
{
    (void)factory, (void)kind, (void)params;
    return nullptr;
}
