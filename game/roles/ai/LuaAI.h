// CLuaAI: the boss controller that hands its role's decisions to a script,
// and CLuaRole, the script's view of that role (the script class "CLuaRole").
//
// Starting the controller loads "../Data/Lua/boss<code>AI.lua" into a free AI
// slot (100 to 355) with a new CLuaRole and calls the script's "InitAI"; each
// update calls "AIAction" unless the script waits; hits on the role (or on a
// role of its side that reports to this controller) call "AIAttacked", and
// stopping a dead role calls "AIDie". Through CLuaRole the script moves,
// turns, attacks, waits, keeps timers and runs sub-controllers it builds by
// AI code.
//
// Lifetime: the script state holds its CLuaRole too (shared), and the
// CLuaRole finds its role by run-time id on every use. A script that keeps
// the object past the controller, or whose own command removes the role or
// rebinds its AI in the middle of a call, reaches an object whose calls do
// nothing, never a deleted one. The controller frees its slot when it is
// deleted or started again.
//
// A hook call that fails (a script error, or a script that runs past the AI
// slots' budget) makes the controller wait a second before its next
// "AIAction", so a broken or looping boss script costs a bounded share of
// the frames and play goes on.
//
// Main thread only; times are game ms.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"
#include "game/roles/ai/RoleAIController.h"

struct lua_State;
class CCombatRole;
class CRoleDataLuaProxy;

class CLuaRole {
public:
    // `role` must be alive now; the object keeps only its id.
    CLuaRole(CCombatRole& role, int32_t scriptSlot);
    ~CLuaRole();
    CLuaRole(const CLuaRole&) = delete;
    CLuaRole& operator=(const CLuaRole&) = delete;

    // Installs the class into the script host (the AI slots' states) and the
    // way the typed calls pass the object.
    static void InstallScriptClass();
    // Puts the object into its slot's state, where the typed calls find it.
    static void BindIntoState(const std::shared_ptr<CLuaRole>& self, lua_State* state);

    // The role, or null when it is gone or the controller let go of it.
    CCombatRole* Role() const;
    int32_t GetRoleId() const { return m_roleId; }
    int32_t GetScriptSlot() const { return m_scriptSlot; }
    // The controller is gone: every further call does nothing.
    void Detach();
    bool IsDetached() const { return m_detached; }
    // Called by the controller before each hook: the time, a target that is
    // gone or dead dropped, an ended wait cleared.
    void Tick(uint32_t now);
    uint32_t GetWaitUntil() const { return m_waitUntil; }
    void WaitUntil(uint32_t until) { m_waitUntil = until; }
    CRoleAIController* GetCurrentSubAI() const { return m_currentSubAI; }
    // The target as a role, null when none.
    CCombatRole* TargetRole() const;

    // Script properties.
    CRoleDataLuaProxy* GetData() const;
    int32_t GetTargetId() const { return m_targetId; }
    void SetTargetId(int32_t id);
    CRoleDataLuaProxy* GetTargetData() const;

    // Script methods.
    int32_t FindEnemy(int32_t x, int32_t y, int32_t range) const;
    void ResetTimer();
    int32_t Time() const { return static_cast<int32_t>(m_now - m_timerStart); }
    bool Tic(int32_t period);
    int32_t AddSubAI(int32_t code);
    void UseSubAI(int32_t index);
    void PlayAction(int32_t action, bool loop);
    void ForceStop();
    bool CanAttack(int32_t skill) const;
    bool CanAttackPos(int32_t skill, int32_t x, int32_t y) const;
    void Attack(int32_t skill);
    void AttackPos(int32_t skill, int32_t x, int32_t y);
    void AttackRadian(int32_t skill, float radian);
    void UseSkill(int32_t skill, int32_t targetId);
    int32_t GetSkillCount() const { return static_cast<int32_t>(m_skills.size()); }
    int32_t GetSkillCode(int32_t index) const;
    void WalkTo(int32_t x, int32_t y);
    void RushTo(int32_t x, int32_t y);
    void WarpTo(int32_t x, int32_t y);
    void TeleportTargetTo(int32_t x, int32_t y);
    void Follow(int32_t roleId);
    void Wait(int32_t ms);
    void TurnTo(float radian, int32_t speed);
    float RadianFromTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // The direction of the arc of `arc` degrees that covers the most enemies
    // within `range`: -101 for none; above 50 when it covers one enemy (its
    // direction is the result minus 100).
    float FindEnemyRadian(int32_t range, float arc) const;
    VyLib::IntPos RadianPos(float radian, int32_t distance) const;
    VyLib::IntPos MapRandPos() const;

private:
    // Places `who` at a free standing point near (x, y) at once.
    void WarpRole(CCombatRole& who, int32_t x, int32_t y);
    bool IsEnemyOf(const CActionRole& other, const CCombatRole& self) const;

    int32_t m_roleId = -1;
    uint32_t m_timerStart = 0;
    uint32_t m_now = 0;
    std::map<int32_t, int32_t> m_tics;
    std::vector<std::unique_ptr<CRoleAIController>> m_subAIs;
    CRoleAIController* m_currentSubAI = nullptr;
    int32_t m_scriptSlot = -1;
    int32_t m_targetId = -1;
    uint32_t m_waitUntil = 0;
    std::vector<int32_t> m_skills;
    bool m_detached = false;
    bool m_settingTarget = false;
};

class CLuaAI : public CCombatAI {
public:
    explicit CLuaAI(std::string scriptPath) : m_scriptPath(std::move(scriptPath)) {}
    ~CLuaAI() override;

    std::unique_ptr<CRoleAIController> Clone() const override { return std::make_unique<CLuaAI>(m_scriptPath); }
    void Start(CActionRole& role) override;
    void Update(CActionRole& role, int32_t now) override;
    void Stop(CActionRole& role) override;
    void Attacked(CActionRole& role, int32_t attackerId, int32_t damage, int32_t hurtTime) override;
    void SetTarget(CActionRole* target) override;
    CActionRole* GetTarget() const override;

    const std::string& GetScriptPath() const { return m_scriptPath; }
    int32_t GetScriptSlot() const { return m_scriptSlot; }
    CLuaRole* GetContext() const { return m_context.get(); }

private:
    // After a hook call: when it failed, the script waits a second.
    void BackOffIfFailed(uint64_t failedBefore, uint32_t now);
    void Release();

    std::shared_ptr<CLuaRole> m_context;
    std::string m_scriptPath;
    int32_t m_scriptSlot = -1;
};
