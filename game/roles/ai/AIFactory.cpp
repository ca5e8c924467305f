/*
 * Turns an AI code into a fresh controller. CreateAI answers the built-in codes first, then looks
 * for a stored prototype, and otherwise builds one from the code's config row, stores it and
 * returns a clone. Build picks the builder by the row's kind; a builder may call CreateAI again
 * for its parts, so these calls nest. The accessors return the factory constructed last, until it
 * is destroyed.
 */
#include "game/roles/ai/AIFactory.h"

#include <algorithm>

#include "game/flow/config/GameConfig.h"

namespace {
CAIFactory* g_aiFactory = nullptr;
constexpr int32_t kNoRowKind = 9999;
} // namespace

CAIFactory::CAIFactory() { g_aiFactory = this; }

CAIFactory::~CAIFactory()
{
    m_prototypes.clear();
    // Guarded so that destroying an older factory does not unregister a newer one.
    if (g_aiFactory == this)
        g_aiFactory = nullptr;
}

void CAIFactory::RegisterPrototype(int32_t code, std::unique_ptr<CRoleAIController> prototype)
{
    m_prototypes[code] = std::move(prototype);
}

int32_t CAIFactory::GetAIKind(int32_t code) const
{
    const CGameConfig* config = GetGameConfig();
    const AIParam* row = config ? config->GetAIParam(code) : nullptr;
    return row ? row->kind : kNoRowKind;
}

std::unique_ptr<CRoleAIController> CAIFactory::CreateAI(int32_t code)
{
    if (code == -1)
        return nullptr;
    if (code == 0)
        return AIBuilders::BuildAvoidCrashAI();
    if (code == 2)
        return std::make_unique<CNullAI>();
    // Looked up before the row, so a registered prototype wins over the table; one registered as
    // null yields null and never falls back to the row.
    const auto found = m_prototypes.find(code);
    if (found != m_prototypes.end())
        return found->second ? found->second->Clone() : nullptr;

    const CGameConfig* config = GetGameConfig();
    const AIParam* row = config ? config->GetAIParam(code) : nullptr;
    // If row 7 names 8 and row 8 names 7, the inner request for 7 finds it in m_building and gets
    // null, which ends the recursion.
    if (!row || std::find(m_building.begin(), m_building.end(), code) != m_building.end())
        return nullptr;
    m_building.push_back(code);
    // The row is copied: building sub-controllers must not depend on the
    // table's storage staying put.
    const int32_t kind = row->kind;
    const std::vector<int32_t> params = row->params;
    std::unique_ptr<CRoleAIController> prototype = Build(code, kind, params);
    // Popped before the null test, so a failed build, which is not stored, can be tried again
    // later.
    m_building.pop_back();
    if (!prototype)
        return nullptr;
    // Cloned before the move, which leaves `prototype` empty.
    std::unique_ptr<CRoleAIController> clone = prototype->Clone();
    m_prototypes[code] = std::move(prototype);
    return clone;
}

std::unique_ptr<CRoleAIController> CAIFactory::Build(int32_t code, int32_t kind, const std::vector<int32_t>& params)
{
    switch (kind) {
    case 1:
    case 2:
    case 10:
    case 11:
        return AIBuilders::BuildMoveAI(*this, kind, params);
    case 40:
    case 41:
    case 42:
        return AIBuilders::BuildTrackAI(*this, kind, params);
    case 50:
    case 51:
    case 52:
        return AIBuilders::BuildAttackAI(*this, kind, params);
    case 100:
        return AIBuilders::BuildTracerAI(*this, kind, params);
    case 101:
    case 102:
    case 103:
    case 104:
    case 105:
        return AIBuilders::BuildConditionAI(*this, kind, params);
    case 200:
        return AIBuilders::BuildLuaAI(*this, code);
    default:
        return nullptr;
    }
}

CAIFactory* GetAIFactory() { return g_aiFactory; }
CAIFactory* GetAIFactoryInstance() { return g_aiFactory; }
