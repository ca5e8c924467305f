// CAIFactory: hands out the controllers by AI code. Codes 0 and 2 are built
// in; every other code is a row of the AI list ("CommonAIListFile") naming a
// kind and its parameters. One prototype is built per listed code on its first
// request and kept; every request gets a clone, so each role owns its own.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "game/roles/ai/RoleAIController.h"

// One instance (GetAIFactory), made by the game area when absent and
// deleted by the application at exit.
class CAIFactory {
public:
    CAIFactory();
    ~CAIFactory();
    CAIFactory(const CAIFactory&) = delete;
    CAIFactory& operator=(const CAIFactory&) = delete;

    // A new controller owned by the caller, unstarted; null for -1, for a code
    // without a row and for a row whose kind builds nothing.
    std::unique_ptr<CRoleAIController> CreateAI(int32_t code);
    // The kind of the code's row; 9999 when the code has none.
    int32_t GetAIKind(int32_t code) const;
    // Every prototype dropped (a game ends or a save is loaded), so the next
    // requests build them again from their rows.
    void Clear() { m_prototypes.clear(); }
    bool HasPrototype(int32_t code) const { return m_prototypes.count(code) != 0; }
    // Stands a prototype in for a code's row (tests, and tools that build
    // controllers by hand).
    void RegisterPrototype(int32_t code, std::unique_ptr<CRoleAIController> prototype);

private:
    std::unique_ptr<CRoleAIController> Build(int32_t code, int32_t kind, const std::vector<int32_t>& params);

    std::map<int32_t, std::unique_ptr<CRoleAIController>> m_prototypes;
    // Codes whose prototype is being built: a row that names itself as a
    // sub-controller, directly or through other rows, builds nothing there
    // instead of recursing for ever.
    std::vector<int32_t> m_building;
};

CAIFactory* GetAIFactory();
CAIFactory* GetAIFactoryInstance();

// The builders of the controller families. Each takes the row's kind and
// parameters (a parameter the row does not give reads as not given: -1 for
// an AI code, 0 for a number) and returns a new, unstarted controller or null.
// Sub-controller codes are built through the factory.
namespace AIBuilders {
// The parameter at `index`, or `missing` when the row is shorter.
inline int32_t Param(const std::vector<int32_t>& params, size_t index, int32_t missing = 0)
{
    return index < params.size() ? params[index] : missing;
}
// Code 0, the built-in controller that steers round other roles.
std::unique_ptr<CRoleAIController> BuildAvoidCrashAI();
// Kinds 1, 2, 10, 11 (40 to 42 are passed on to BuildTrackAI).
std::unique_ptr<CRoleAIController> BuildMoveAI(CAIFactory& factory, int32_t kind, const std::vector<int32_t>& params);
// Kinds 40 to 42.
std::unique_ptr<CRoleAIController> BuildTrackAI(CAIFactory& factory, int32_t kind, const std::vector<int32_t>& params);
// Kinds 50 to 52.
std::unique_ptr<CRoleAIController> BuildAttackAI(CAIFactory& factory, int32_t kind, const std::vector<int32_t>& params);
// Kind 100.
std::unique_ptr<CRoleAIController> BuildTracerAI(CAIFactory& factory, int32_t kind, const std::vector<int32_t>& params);
// Kinds 101 to 105.
std::unique_ptr<CRoleAIController> BuildConditionAI(CAIFactory& factory, int32_t kind,
                                                    const std::vector<int32_t>& params);
// Kind 200: the boss script "../Data/Lua/boss<code>AI.lua".
std::unique_ptr<CRoleAIController> BuildLuaAI(CAIFactory& factory, int32_t code);
} // namespace AIBuilders
