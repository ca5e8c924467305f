// CAttackManager: the attack definitions and the running attacks (a skill's
// hits resolved over time). Made by the game area when a game starts,
// cleared at every map change and deleted when the game ends (the
// application deletes one still there at exit); GetSingletonPtr returns it
// or null. While it exists
// it is the roles' attack system (AttackSystem.h).
//
// The definitions come from the attack data file (AttackDataFile.h), read
// once when the manager is made. A role performing a skill gets a running
// attack (CreateAttack) that both hold; once per game step Update fires
// each attack's areas at their times, scaled by the attacker's speed:
// single targets in a cone, areas by their sample points against the
// roles' rectangles, catches; every hit goes to the target's TakeAttack.
// An area also starts its 3-D effects, sword trails, sounds and barrages,
// and may slow the game: an area's speed lasts while its attack lasts, a
// landed slow hit for its real time (the strongest of those running). An
// attack the role has let go, or whose role is gone, is dropped with its
// speed change undone; Clear undoes every change it drops, so the game
// speed always returns.
// Main thread only; times are game ms, slow hits real ms.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "engine/app/Singleton.h"
#include "game/data/Attack.h"
#include "game/data/AttackDataFile.h"
#include "game/data/AttackSystem.h"

class CCombatRole;
class CActionRole;

class CAttackManager : public Singleton<CAttackManager>, public IAttackSystem {
public:
    // The cone of a single-target hit: half its opening, radians.
    static constexpr float kConeHalfAngle = 1.04718f;
    // The most one attack starts, whatever its data asks for: bullets, 3-D
    // effects (its effect points and the effects on the roles it hits),
    // sword trails and 2-D screen effects. What goes beyond is left out,
    // and the log names the attack.
    static constexpr int32_t kMostBulletsPerAttack = 500;
    static constexpr int32_t kMostEffectsPerAttack = 64;
    static constexpr int32_t kMostTrailsPerAttack = 16;
    static constexpr int32_t kMostScreenEffectsPerAttack = 32;

    // Reads the attack data file.
    CAttackManager();
    ~CAttackManager() override;

    // Advances and resolves the running attacks, once per game step.
    void Update();
    // Every running attack and slow hit removed, the game speed they
    // changed given back.
    void Clear();

    // The file the registry names under "AttackDataXML" into the table (a
    // record replaces one of its code). False, logged, when the key is
    // missing or the file cannot be read or parsed: the table stays as it was.
    bool LoadAttackData();
    // The table to `file` (the "AttackDataXML" file when empty), written
    // safely; false, logged, when it cannot be written.
    bool SaveAttackData(const std::string& file = std::string());
    const AttackData* FindAttackData(int32_t attackCode) const override
    {
        const auto found = m_attacks.find(attackCode);
        return found == m_attacks.end() ? nullptr : &found->second;
    }
    const AttackTable& GetAttackTable() const { return m_attacks; }
    AttackTable& GetAttackTable() { return m_attacks; }

    std::shared_ptr<CAttack> CreateAttack(int32_t attackerId, int32_t targetId, const VyLib::IntPos& targetPoint,
                                          float direction, const SkillData* skill, float damageFactor,
                                          float attackSpeed, float actionSpeed, bool fast) override;
    bool InAttackRange(int32_t skillCode, int32_t attackerId, int32_t targetId) const override;
    bool InAttackRangeOfPoint(int32_t skillCode, int32_t roleId, const VyLib::IntPos& point) const override;
    int32_t GetSkillReach(int32_t skillCode, int32_t roleId) const override;
    // The attack's centre offset turned by the role's facing; (0, 0) for an
    // unknown code or role.
    VyLib::IntPos GetAttackCenter(int32_t attackCode, int32_t roleId) const;

    // 100 when the target lies within [minRange, maxRange] of the attacker
    // and less than the cone's half angle off the direction; else 0.
    static int32_t ConeHitOdds(int32_t minRange, int32_t maxRange, const CActionRole& attacker,
                               const CActionRole& target, float direction);
    // The power an area's placed sample points give a role: the highest of
    // those inside its rectangle, scaled by the area's power; -1 for a
    // counter area (negative power); 0 when none is inside.
    static int32_t AreaHitPower(const AttackArea& area, const CActionRole& role);

    void PreloadAttackEffects(int32_t attackCode) override;
    void ReleaseAttackEffects(int32_t attackCode) override;

    const std::list<std::shared_ptr<CAttack>>& GetRunningAttacks() const { return m_running; }
    int32_t GetSlowSpeedInEffect() const { return m_slowSpeedInEffect; }

private:
    // One area of an attack at the game time `now`; the best hit result.
    void FireArea(CAttack& attack, const std::shared_ptr<CAttack>& shared, size_t areaIndex, CCombatRole* attacker,
                  uint32_t now, uint32_t realNow);
    void Track(CAttack& attack, CCombatRole& attacker);
    // A hit's target effects, and for a landed one its push and the
    // target-role effects.
    void LandHit(CCombatRole& target, const AttackArea& area, CAttack& attack, int32_t result,
                 const VyLib::IntPos& base, const CCombatRole* attacker);
    // A landed hit of the hero counts toward his hit combo.
    static void CountHeroHit(int32_t attackerId, int32_t result, uint32_t now);
    void UpdateSlowHits(uint32_t realNow);

    int32_t m_slowSpeedInEffect = -1;
    std::multimap<uint32_t, int32_t> m_slowHits;
    AttackTable m_attacks;
    std::list<std::shared_ptr<CAttack>> m_running;
};

// A game-speed change of `change` (a fraction: -0.5 halves the speed)
// applied, or undone. Changes too small to be a whole per cent do nothing,
// so that none of them stops the clock.
void ApplyAttackSpeedChange(float change, bool undo);
