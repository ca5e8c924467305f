// The hero's battlefield with what the AI-driven role kinds need: an AI
// factory whose code 900 is a controller that notes every call it gets,
// hate and stand-by formulas the test steers through globals, and an action
// table with a stand-by action (6).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/roles/RoleKinds.h"
#include "game/roles/ai/AIFactory.h"
#include "tests/game/roles/HeroBelongingsSupport.h"

namespace RoleKindsTest {

// Notes its starts, stops and hits in a shared log, counts its updates and
// keeps the target it is given.
class NotingAI : public CRoleAIController {
public:
    explicit NotingAI(std::vector<std::string>* log) : m_log(log) {}
    std::unique_ptr<CRoleAIController> Clone() const override { return std::make_unique<NotingAI>(m_log); }
    void DoUpdate(CActionRole&, int32_t) override { ++updates; }
    void OnStart(CActionRole& role) override { m_log->push_back("start " + std::to_string(role.GetId())); }
    void OnStop(CActionRole& role) override { m_log->push_back("stop " + std::to_string(role.GetId())); }
    void OnAttacked(CActionRole& role, int32_t attacker, int32_t damage, int32_t) override
    {
        m_log->push_back(std::to_string(role.GetId()) + " hit by " + std::to_string(attacker) + " for " +
                         std::to_string(damage));
    }
    void SetTarget(CActionRole* target) override { m_target = target; }
    CActionRole* GetTarget() const override { return m_target; }

    int32_t updates = 0;

private:
    std::vector<std::string>* m_log;
    CActionRole* m_target = nullptr;
};

// A fighting controller: it works through Update alone.
class NotingCombatAI : public CCombatAI {
public:
    explicit NotingCombatAI(std::vector<std::string>* log) : m_log(log) {}
    std::unique_ptr<CRoleAIController> Clone() const override { return std::make_unique<NotingCombatAI>(m_log); }
    void Update(CActionRole& role, int32_t) override { m_log->push_back("fight " + std::to_string(role.GetId())); }

private:
    std::vector<std::string>* m_log;
};

inline const char* const kKindFormulas = R"(
g_change = false
g_hateInterval = 500
g_refresh = 3000
function HateUpdateInterval(role, entries) return g_hateInterval end
function HateRefreshInterval(role) return g_refresh end
function ChangeTargetOrNot(role, current, mostHated, currentHate, highestHate) return g_change end
function StandByActionTimeInterval(elapsed) return 4000 end
)";

class KindsField : public HeroTest::HeroField {
protected:
    static constexpr int32_t kNoting = 900;
    static constexpr int32_t kFighting = 901;

    KindsField()
    {
        RunLua(ScriptSlot::kCombatFormula, kKindFormulas);
        root.AddRawFile("Data/Action/test.txt", std::string(FightTest::kActions) + "6 idle 1.0 -1\n");
        factory.RegisterPrototype(kNoting, std::make_unique<NotingAI>(&log));
        factory.RegisterPrototype(kFighting, std::make_unique<NotingCombatAI>(&log));
    }

    void RunLua(int32_t slot, const char* code)
    {
        lua_State* lua = scripts.GetState(slot);
        ASSERT_NE(lua, nullptr);
        ASSERT_EQ(luaL_dostring(lua, code), 0) << lua_tostring(lua, -1);
    }
    void SetNumber(const char* name, double value)
    {
        lua_State* lua = scripts.GetState(ScriptSlot::kCombatFormula);
        lua_pushnumber(lua, value);
        lua_setglobal(lua, name);
    }
    static NotingAI* Noting(const CActionRole* role) { return dynamic_cast<NotingAI*>(role->GetAI()); }

    std::vector<std::string> log;
    CAIFactory factory;
};

} // namespace RoleKindsTest
