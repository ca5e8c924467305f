#include "game/roles/ai/AIFactory.h"

std::unique_ptr<CRoleAIController> AIBuilders::BuildLuaAI(CAIFactory& factory, int32_t code)
{
    (void)factory, (void)code;
    return nullptr;
}
