/*
 * Keeps controller prototypes by AI code and answers each request with a clone; the global
 * accessor returns the factory built last, until that one is destroyed.
 */
#include "game/roles/RoleAIController.h"

namespace {
CAIFactory* g_aiFactory = nullptr;
} // namespace

CAIFactory::CAIFactory() { g_aiFactory = this; }

CAIFactory::~CAIFactory()
{
    // A newer factory that has taken over stays registered.
    if (g_aiFactory == this)
        g_aiFactory = nullptr;
}

void CAIFactory::RegisterPrototype(int32_t code, std::unique_ptr<CRoleAIController> prototype)
{
    m_prototypes[code] = std::move(prototype);
}

std::unique_ptr<CRoleAIController> CAIFactory::CreateAI(int32_t code) const
{
    const auto found = m_prototypes.find(code);
    if (code == -1 || found == m_prototypes.end() || !found->second)
        return nullptr;
    return found->second->Clone();
}

CAIFactory* GetAIFactory() { return g_aiFactory; }
