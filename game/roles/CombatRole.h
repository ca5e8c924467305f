// CCombatRole: a role that fights; the base of the hero, enemies, partners
// and allies.
//
// Vital values: level, HP (0..maxHP), MP (0..maxMP) and MOR, the rage gauge
// (the MOR floor..100); every setter clamps. The attribute record is the
// role table's row for the role's code and level, completed at every
// rebuild (RecalcAttributes) by the role's modifiers and the formula
// script's "RoleBasicParam" (basic values) and "RoleParam" (derived values).
//
// Modifiers: the role never reads a modifier itself; it hands each, with a
// reason (ModifierMode), to ApplyCombatModifier and keeps it: buffs and
// debuffs with their end on the game clock, delayed effects, periodic
// effects, immunities, the sets applied by default-set modifiers, and the
// standing modifiers its kind collects (equipment, passives) at each
// rebuild. A rebuild derives everything else again from these, so what a
// buff brought goes with it when it ends or is dispelled.
//
// The per-frame update runs the action role's frame, then, while the role
// lives, expiry, delayed and periodic effects, the rebuild they ask for,
// and regeneration. A living role left without HP (by an effect of its own
// or by a script) dies then (or revives, while a revival is on it).
//
// Rage: a full MOR gauge lets the role start raging (the caller passes the
// start on to the game); its end refills the rage time from the formula
// "RageTime".
//
// Skills: the role's skill table holds a level for each skill it has seen
// (level 0: seen, not learned); a skill acts with the row of its own level
// (bonus levels included), never the role's. UseSkill checks the
// costs, the cooldown and the attack window and performs the skill: an
// attack the attack manager runs (the role holds it as its current attack
// while its window lasts), or an action with an optional attack for the
// support skills. The window's length is the action's length over the
// attack speed.
//
// Hits: the attack manager and the bullets hand each hit to TakeAttack,
// which resolves it through the formula script ("BlockOrNot", "HitOrMiss",
// "AutoKillOrNot", "IsCritical", the damage formulas, "PublicModDamage")
// and applies it: HP and MP (the MP shield), reflected damage, MOR, the
// hooks of the name-title script, the hurt window and action, and death.
// A dying role plays its death, drops its items on the ground near it and
// is swept by the role manager 2000 ms later.
//
// Owned by the role manager. Main thread only; times are game ms.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/data/CombatModifier.h"
#include "game/data/CombatModifierStores.h"
#include "game/data/GameDataRecords.h"
#include "game/data/ICombatRole.h"
#include "game/roles/ActionRole.h"

class CAttack;
class CRoleDataLuaProxy;
class CSpriteAnim;

// The codes of one resolved hit (the HitResult): below kHitCodeHit nothing
// landed.
enum HitCode : int32_t {
    kHitCodeDead = 0,       // the target was already dead
    kHitCodeVoid = 1,       // a skill that does no damage, or no attacker
    kHitCodeRefused = 2,    // the target is invulnerable
    kHitCodeBlocked = 3,
    kHitCodeMissed = 4,
    kHitCodeHit = 5,
    kHitCodeCritical = 6,
    kHitCodeInstantKill = 7,
    kHitCodeNoDamage = 8,   // a hit of a skill that only touches
};

// One resolved hit: its code and the HP change (negative for damage).
struct HitRecord {
    int32_t code = kHitCodeVoid;
    int32_t delta = 0;
};

class CCombatRole : public CActionRole, public ICombatRole {
public:
    // Skill 815 at level 1 is what raging applies to the role.
    static constexpr int32_t kRageSkill = 815;

    CCombatRole();
    ~CCombatRole() override;

    void Update(int32_t now) override;
    // The model, and above a living role's head the icon of one of its
    // timed default sets that shows a state.
    void Draw(int32_t drawX, int32_t drawY, uint32_t colour) override;
    // The state shown at that real time: the states of the role's timed
    // default sets (at most 16) take turns once a second; -1 for none.
    int32_t GetStateIcon(uint32_t realTime) const;
    // The attribute "moveSpeed" once the attributes are built.
    int32_t GetMoveSpeed() const override;

    // Stores the level, rebuilds the attributes from the table row (a
    // missing level takes the nearest defined one) at full HP and MP, asks
    // the formulas for the combat type (rebuilding again when it changed)
    // and the rage time.
    void SetLevel(int32_t level, bool forced);
    // Forced: the table's combat type is taken and HP and MP end full;
    // otherwise the missing HP and MP stay missing. While an update of the
    // role runs, an unforced rebuild waits for its end.
    void RecalcAttributes(bool forced);
    bool HasAttributes() const { return m_attributesBuilt; }
    // The role table's row the last rebuild started from.
    const RoleData& GetTableRecord() const { return m_tableRecord; }

    // Only a living role dies: with a revival on it, it revives instead;
    // else it stops, its AI pauses, it plays action 20 and stops blocking
    // and being hit.
    void Die(int32_t now, int32_t killerId);
    bool IsDead() const { return m_dead; }
    int32_t GetDeathTime() const { return m_deathTime; }
    // Called by Die once the role is marked dead: the role's drops.
    virtual void OnDeath(int32_t killerId);
    // HP and MP come back by the revival's amounts, the revival is used up.
    void Revive();

    // A modifier for a time: applied as received (immunities may refuse
    // it), then held under start + duration (below 1: for good; -1 with a
    // default set takes the set's own duration); the set's effect is bound
    // to the role meanwhile. Every buff, debuff, skill and item effect with
    // a duration comes through here; an empty one does nothing.
    void ApplyBadBuffer(uint32_t start, int32_t duration, const std::shared_ptr<CombatModifier>& modifier);
    // A timed modifier given back by a loaded game, held until `end`.
    void ApplyTimedModifier(uint32_t end, const std::shared_ptr<CombatModifier>& modifier);
    // Applied through ApplyBadBuffer once the game time reaches `start`.
    void AddDelayedEffect(uint32_t start, int32_t duration, const std::shared_ptr<CombatModifier>& modifier);
    // One of the role's immunities refuses the modifier (each matching one
    // rolls its chance in turn).
    bool IsImmune(const CombatModifier& modifier) const;
    // The kind-2 and kind-3 effects of a skill on a living target: their
    // number, -1 without a target, a living one or a skill.
    int32_t ApplySkillEffects(CCombatRole* target, const SkillData* skill);
    // The on-attack modifiers for every skill case, then those for the
    // skill's own, each fired once as the attack starts.
    void ApplyAttackStartModifiers(const SkillData* skill);
    // A skill's modifier applied at each rebuild while its condition holds
    // (0 always, 1 moving, 2 attacking, 3 raging).
    void AddConditionalPassive(int32_t skillCode, int32_t condition, const std::shared_ptr<CombatModifier>& modifier);

    // ==== Skill passives: what the effect lists of the known skills give
    // while they are known: conditional modifiers (kind 5), pairs for one
    // skill's use values and parameters (kinds 6, 7) and pairs for every
    // skill a filter matches (kinds 8, 9). Rebuilt, from the known skills in
    // code order, whenever the skills or their levels change.
    void RebuildSkillPassives();
    void RegisterSkillPassives(const SkillData* skill);
    // A passive depends on moving (condition 1) or attacking (2): the
    // attributes are rebuilt when that state changes.
    bool HasMoveStatePassives() const { return m_moveStatePassives; }
    bool HasAttackStatePassives() const { return m_attackStatePassives; }

    const std::multimap<uint32_t, std::shared_ptr<CombatModifier>>& GetTimedModifiers() const
    {
        return m_timedModifiers;
    }
    const std::multimap<uint32_t, std::pair<int32_t, std::shared_ptr<CombatModifier>>>& GetDelayedEffects() const
    {
        return m_delayedEffects;
    }
    // The bound effects of the named modifiers on the role, by bound-effect id.
    const std::vector<std::pair<int32_t, std::shared_ptr<CombatModifier>>>& GetNamedStates() const
    {
        return m_namedStates;
    }
    const CombatModifierStores& GetModifierStores() const { return m_stores; }

    // Rage. True when rage started (the caller tells the game).
    bool TryStartRage();
    void EndRage();
    int32_t GetRageTime() const { return m_rageTime; }
    // MOR won in combat: none while raging; a gain passes the MOR-gain
    // adjustment first.
    void GainMOR(int32_t amount);

    // Windows and states.
    bool IsStunned() const { return m_stores.stunState == 0 || m_stores.stunState == 1; }
    bool IsInHurtWindow(uint32_t now) const;
    void SetAttackWindow(uint32_t start, int32_t length);
    void SetHurtWindow(uint32_t start, int32_t length);
    bool CanAct(uint32_t now) const;
    bool IsReadyToAttack(uint32_t now) const;
    // When the attack and hurt windows that hold at `now` are over; `now`
    // when neither holds.
    uint32_t GetBusyUntil(uint32_t now) const;
    void MarkSkillUsed(int32_t skillCode, uint32_t now) { m_lastUse[skillCode] = now; }
    // A skill's use value (index 0-5) adjusted by the role's buffs; (0, 0)
    // outside that range or without a skill.
    ModifierPair GetSkillUseModifier(const SkillData* skill, int32_t index) const;
    // The damage factor of the role's gauge ramps (1.0 when none is active).
    float GetConditionDamageFactor() const;
    int32_t GetProjectileCode() const { return m_projectileCode; }
    // The override an attack controller sets (0 turns at once); a negative
    // one, or none, is the record's turn speed.
    int32_t GetTurnSpeed() const { return m_turnSpeedOverride < 0 ? m_attributes.roleCol15 : m_turnSpeedOverride; }
    void SetTurnSpeed(int32_t speed) { m_turnSpeedOverride = speed; }
    bool IsInvulnerable() const { return m_invulnerable; }

    // What a resolved hit shows over the role; the attack code calls it
    // once per hit with the hit's code (3 block, 4 miss, 5 hit, 6 critical,
    // 7 instant kill), the HP change and the skill's case. The texts stand
    // at the head; a hit that took HP shows its damage at a random point
    // about the head, in the colours of a technical skill (case 5), else of
    // the hero's side, else of a critical. The shown group's id, -1 when
    // nothing shows.
    int32_t ShowHitResult(int32_t code, int32_t delta, int32_t skillCase) const;

    // The role's proxy for scripts, made on first use.
    CRoleDataLuaProxy* GetLuaProxy();

    // The map enemy row the combat director made the role from; -1 none.
    int32_t GetDirectorSlot() const { return m_directorSlot; }
    void SetDirectorSlot(int32_t rowId) { m_directorSlot = rowId; }

    // ICombatRole.
    int32_t GetRoleId() const override { return m_roleId; }
    int32_t GetCode() const override { return m_roleCode; }
    int32_t GetLevel() const override { return m_level; }
    int32_t GetType() const override { return m_combatType; }
    float GetFacing() const override { return m_facing; }
    VyLib::IntPos GetPosition() const override { return CSceneObj::GetPosition(); }
    RoleData& GetAttributes() override { return m_attributes; }
    const RoleData& GetAttributes() const { return m_attributes; }
    int32_t GetHP() const override { return m_hp; }
    int32_t GetMP() const override { return m_mp; }
    int32_t GetMOR() const override { return m_mor; }
    int32_t GetMaxHP() const override { return m_attributes.maxHP; }
    int32_t GetMaxMP() const override { return m_attributes.maxMP; }
    void SetHP(int32_t value) override;
    void SetMP(int32_t value) override;
    void SetMOR(int32_t value) override;
    int32_t GetDefaultSkill() const override { return m_defaultSkill; }
    // Only a skill the role knows becomes its default.
    void SetDefaultSkill(int32_t skillCode) override;
    const SkillData* GetSkill(int32_t skillCode) const override;
    ModifierPair GetSkillParamModifier(const SkillData* skill, int32_t index, bool critical) const override;
    int32_t GetCurrentSkill() const override;
    bool IsRaging() const override { return m_raging; }
    // A saved game keeps the rage flag, the rage time and the time stamp the
    // skill attacks set, and puts them back as they were.
    void SetRagingFlag(bool raging) { m_raging = raging; }
    // A loaded game gives back the combat type the formulas had computed.
    void SetCombatType(int32_t type) { m_combatType = type; }
    uint32_t GetCombatTimer() const { return m_combatTimer; }
    void SetCombatValues(int32_t rageTime, uint32_t combatTimer)
    {
        m_rageTime = rageTime;
        m_combatTimer = combatTimer;
    }
    bool IsAttacking(uint32_t now) const override;
    double DistanceTo(int32_t roleId) const override;
    double GetHeroDistance() const override;
    bool CanUseSkill(int32_t skillCode, uint32_t now) const override;
    int32_t GetSkillRange(int32_t skillCode) const override;
    int32_t GetAttackRange(uint32_t now) const override;
    CombatModifierStores& GetModifierStores() override { return m_stores; }
    ModifierResult ApplyModifier(const std::shared_ptr<CombatModifier>& modifier, ModifierMode mode) override;
    void AddTimedModifier(int32_t type, int32_t duration, const std::shared_ptr<CombatModifier>& modifier) override;
    bool DispelModifiers(const CombatModifier& dispel) override;
    // Nothing for 0; the change really made, shown as a number over the
    // role (a gain and a loss each in their own colours).
    int32_t ChangeHP(int32_t delta) override;
    int32_t ChangeMP(int32_t delta) override;
    // Nothing for 0 or while the MOR is locked.
    void ChangeMOR(int32_t delta) override;
    // Only a role running an attack is frozen by a block.
    void StartBlockFreeze(int32_t duration) override;
    // For the modifier rules, while a rebuild applies the role's modifiers:
    // of the modifiers offered under a key pair only one of each kind is
    // kept, and the rebuild applies what the pairs hold after the timed and
    // skill modifiers; each rebuild starts with no pair. The kind is the
    // entry whose parameter at `identityIndex` (0-3: param1-param4) matches
    // the new one's (-1: the pair's first entry); a new kind joins the pair.
    // An offer of a kind the pair holds replaces it when its parameter at
    // `compareIndex` is larger (key2 above 0) or smaller (key2 below 0);
    // with key2 0 the first stays.
    void AddKeyedModifier(int32_t key1, int32_t key2, const std::shared_ptr<CombatModifier>& modifier,
                          int32_t compareIndex, int32_t identityIndex) override;
    const std::multimap<std::pair<int32_t, int32_t>, std::shared_ptr<CombatModifier>>& GetKeyedModifiers() const
    {
        return m_keyedModifiers;
    }
    bool IsFrozen(uint32_t now) const { return now < m_freezeEnd; }

    // ---- Hits
    // Told of every resolved hit (the target, the attack, code and HP
    // change): for the logs of tests and tools; null for none.
    using HitObserver = std::function<void(const CCombatRole& target, const CAttack& attack, const HitRecord& hit)>;
    static void SetHitObserver(HitObserver observer);
    // The hits of one attack area on the role: the best HitRecord code
    // (kHitCodeVoid when the attacker is gone or the attack has no skill).
    int32_t TakeAttack(CAttack& attack, int32_t hitPower, int32_t hurtTime);
    HitRecord ResolveHit(const CAttack& attack, int32_t hitPower);
    int32_t ComputeDamage(const CAttack& attack, int32_t hitPower, bool critical);
    void ApplyHitResult(CAttack& attack, int32_t code, int32_t delta, int32_t hurtTime);
    // Damage of no skill (reflected, or a script's); kind 0 physical, 1 inner.
    void TakeDirectDamage(int32_t amount, int32_t kind, int32_t hurtTime, CCombatRole* source, int32_t skillCase);
    void ReflectDamage(int32_t damage, CCombatRole* attacker, const SkillData* skill, int32_t hurtTime);
    // A push of `distance` (negative: toward) away from the point over
    // `duration` ms; the walk help stops it at obstacles.
    void KnockBack(int32_t distance, int32_t duration, const VyLib::IntPos& from);
    bool IsKnockedBack() const { return m_knockEnd != 0; }
    void ExtendHurtWindow(uint32_t now, int32_t length);
    bool ShouldPlayHurtAction(uint32_t now) const;
    // The attacker's side of a landed hit (stealing, status effects).
    void OnHitLanded(CCombatRole* target, const SkillData* skill, int32_t damage, bool critical, bool killed,
                     int32_t hurtTime);
    int32_t GetHitCount(const SkillData* skill) const;
    int32_t GetAttackFlags(const SkillData* skill) const;
    ModifierPair GetDamageTakenModifier(int32_t skillCase, int32_t kind) const;
    // While the game time is before the end, the role's single-target hits
    // land nothing (a block freeze holds them back for its length).
    bool IsHitBlocked() const;
    void BlockHitsUntil(uint32_t end) { m_hitBlockEnd = end; }
    // The role a catching (support) skill's area seizes as it fires: its
    // receiver, who takes the skill's effects scaled by `power`; -1 for none.
    virtual int32_t CatchTarget(int32_t targetId, const VyLib::IntPos& centre, const SkillData* skill, float power);
    // A click at the screen point knocks the frozen role away: only in the
    // last 30% of its freeze and within 30 px of its screen centre on both
    // axes. A hit ends the freeze.
    bool HitTestKnockAway(int32_t px, int32_t py) override;
    // The block freeze paused the role's animation; the first draw after
    // the freeze lets it run again.
    bool IsFreezePaused() const { return m_freezePaused; }
    const std::shared_ptr<CSpriteAnim>& GetBlockSprite() const { return m_blockSprite; }
    // Modifiers a skill (its kind-4 effects) brought with its attack: they
    // last while that attack does.
    struct SkillAttackModifier {
        std::shared_ptr<CombatModifier> modifier;
        std::weak_ptr<CAttack> attack;
    };
    const std::vector<SkillAttackModifier>& GetSkillAttackModifiers() const { return m_skillAttackModifiers; }
    // A role left standing in others after its attack walks them (or
    // itself, for roles not of the hero's side) out by a temporary AI.
    void ResolveAttackOverlap();
    void StartSwordTrail(int32_t boneId, int32_t duration, int32_t fade, const std::string& material,
                         float minLength, bool second);

    // ---- Skills
    // The level of a skill in the table, 0 for one the role has not learned.
    virtual int32_t GetSkillLevel(int32_t skillCode) const;
    // A skill the role has not learned (absent or at level 0) gets level 1,
    // never used.
    void AddSkill(int32_t skillCode);
    // The skill table: code -> level, by code.
    const std::map<int32_t, int32_t>& GetSkills() const { return m_skills; }
    // (ready time, length); (0, 0) for a skill the role lacks.
    std::pair<uint32_t, int32_t> GetSkillCooldown(int32_t skillCode) const;
    // A skill of case 1, 6, 50 or 99 floats its name (unless "null") over
    // the role once it is used.
    bool UseSkill(int32_t skillCode, int32_t targetId, int32_t x, int32_t y, float damageFactor, bool chained);
    static constexpr int32_t kSkillNamePosition = 850;   // the name's rise above the head
    static constexpr int32_t kSkillNameTime = 1200;
    virtual bool PerformSkill(int32_t targetId, int32_t x, int32_t y, const SkillData* skill, float damageFactor,
                              bool chained);
    bool PerformAttack(int32_t targetId, int32_t x, int32_t y, const SkillData* skill, float damageFactor,
                       bool chained);
    // The receiving role's id, or -1.
    int32_t CastSupportSkill(int32_t targetId, int32_t x, int32_t y, const SkillData* skill, float scale);
    virtual CCombatRole* ApplySupportSkill(int32_t targetId, int32_t x, int32_t y, const SkillData* skill,
                                           float scale);
    bool CanChainAttack(uint32_t now) const;
    bool IsSkillAttackActive(uint32_t now) const;
    // With a time: refused inside the attack's protected phase.
    bool CancelAttack(int64_t now);
    bool CanAttackRole(const CCombatRole* role, int32_t skillCode) const;
    // The role's area skill reaches the map point (the scripts' "CanAttackPos").
    bool CanAttackPoint(int32_t skillCode, const VyLib::IntPos& point) const;
    const std::shared_ptr<CAttack>& GetCurrentAttack() const { return m_attack; }
    uint32_t GetAttackStart() const { return m_attackStart; }
    int32_t GetAttackLength() const { return m_attackLength; }

    // Movement gates: a dead role neither walks, stops (its death action
    // stays) nor counts as moving; a walk by direction, and a walk along a
    // path, wait while the role cannot act (attacking, hurt, stunned). A
    // move that starts or stops rebuilds the attributes when a passive holds
    // only while moving.
    bool WalkDirection(int32_t direction) override;
    bool PlanMoveTo(int32_t px, int32_t py, bool findPath) override;
    void StopMove() override;
    bool IsMoving() const override;

protected:
    void OnMoveStarted() override;
    // Hooks of the kinds.
    virtual void OnRevived() {}
    virtual void OnDamageDealt(CCombatRole* target, const SkillData* skill, int32_t damage, bool critical,
                               bool killed, int32_t hurtTime)
    {
        (void)target, (void)skill, (void)damage, (void)critical, (void)killed, (void)hurtTime;
    }
    // A resolved hit on the role: its running AI controller hears of it
    // (Attacked); the kinds add their own.
    virtual void NotifyAttacked(int32_t attackerId, int32_t damage, int32_t hurtTime);
    // A random bonus to the damage of a skill: the sum of the role's random
    // damage bonuses of key 0 that pass their chance (first: unused).
    virtual std::pair<bool, int32_t> RollRandomBonuses(const SkillData* skill);
    // The role's rules for one modifier (the hero and partners keep more).
    virtual void DoApplyModifier(const std::shared_ptr<CombatModifier>& modifier, ModifierMode mode,
                                 ModifierResult& result);
    // The kind's standing modifiers, each through ApplyStandingModifier.
    virtual void CollectModifiers(bool forced) { (void)forced; }
    // The projectile the role's weapon shoots; -1 for none.
    void SetProjectileCode(int32_t code) { m_projectileCode = code; }
    virtual void OnAttributesRecalculated() {}
    // The hero's skill points and scripts set levels of their own (0: seen).
    void SetSkillLevel(int32_t skillCode, int32_t level) { m_skills[skillCode] = level; }
    void ClearSkills() { m_skills.clear(); }
    // For CollectModifiers: applies the modifier and holds it until the
    // next rebuild.
    ModifierResult ApplyStandingModifier(const std::shared_ptr<CombatModifier>& modifier, ModifierMode mode);

private:
    void ShowSkillName(const SkillData& skill) const;
    bool ConditionHolds(int32_t condition) const;
    // Drops what came from modifiers the role no longer holds (sets'
    // modifiers, immunities, periodic effects, bound effects).
    void PruneDerived();
    // Expiry, delayed and periodic effects; true when a rebuild is asked for.
    bool RunTimedEffects(uint32_t now);
    bool TickPeriodicModifiers(uint32_t now);
    void Regenerate(uint32_t now);
    static uint32_t ExpiryOf(uint32_t start, int32_t duration);
    // A change of HP or MP as a number at the head; -1 when none shows.
    int32_t ShowChangeNumber(int32_t change, int32_t gainEvent, int32_t gainStyle, int32_t lossEvent,
                             int32_t lossStyle) const;

    int32_t m_level = 1;
    int32_t m_combatType = 0;
    RoleData m_attributes;
    RoleData m_tableRecord;
    bool m_attributesBuilt = false;
    int32_t m_builtMaxHP = 0;
    int32_t m_builtMaxMP = 0;
    int32_t m_builtMorFloor = 0;
    int32_t m_hp = 0;
    int32_t m_mp = 0;
    int32_t m_mor = 0;
    int32_t m_defaultSkill = -1;
    std::map<int32_t, int32_t> m_skills;
    std::map<int32_t, uint32_t> m_lastUse;
    bool m_dead = false;
    int32_t m_deathTime = 0;
    uint32_t m_hurtStart = 0;
    int32_t m_hurtLength = 0;
    uint32_t m_attackStart = 0;
    int32_t m_attackLength = 0;
    int32_t m_rageTime = 100;
    bool m_raging = false;
    bool m_invulnerable = false;
    uint32_t m_lastRegeneration = 0;
    int32_t m_hpRemainder = 0;
    int32_t m_mpRemainder = 0;
    int32_t m_projectileCode = -1;
    int32_t m_turnSpeedOverride = -1;
    bool m_recalcSuppressed = false;
    bool m_recalcPending = false;
    std::multimap<int32_t, std::pair<int32_t, std::shared_ptr<CombatModifier>>> m_conditionalPassives;
    bool m_moveStatePassives = false;
    bool m_attackStatePassives = false;
    std::map<int32_t, std::array<ModifierPair, 6>> m_skillUsePassives;      // by skill code
    std::map<int32_t, std::array<ModifierPair, 13>> m_skillParamPassives;   // by skill code
    std::multimap<int32_t, FilteredModifierPair> m_filteredUsePassives;    // by use index
    std::multimap<int32_t, FilteredModifierPair> m_filteredParamPassives;  // by parameter index
    std::vector<std::shared_ptr<CombatModifier>> m_appliedConditional;
    std::multimap<std::pair<int32_t, int32_t>, std::shared_ptr<CombatModifier>> m_keyedModifiers;
    std::multimap<uint32_t, std::shared_ptr<CombatModifier>> m_timedModifiers;
    std::vector<std::shared_ptr<CombatModifier>> m_standing;
    std::vector<std::shared_ptr<CombatModifier>> m_rebuildPass;
    std::multimap<uint32_t, std::pair<int32_t, std::shared_ptr<CombatModifier>>> m_delayedEffects;
    std::vector<std::pair<int32_t, std::shared_ptr<CombatModifier>>> m_namedStates;
    CombatModifierStores m_stores;
    std::unique_ptr<CRoleDataLuaProxy> m_proxy;
    int32_t m_directorSlot = -1;

    // Hits and skills.
    void UpdateKnockBack(uint32_t now);
    void UpdateAttackMove(uint32_t now);
    void DropItems();
    std::shared_ptr<CAttack> m_attack;
    VyLib::IntPos m_dashReturn{-1, -1};
    uint32_t m_combatTimer = 0;
    uint32_t m_knockStart = 0;
    uint32_t m_knockEnd = 0;
    float m_knockVX = 0.0f;
    float m_knockVY = 0.0f;
    VyLib::IntPos m_knockOrigin;
    uint32_t m_freezeEnd = 0;
    int32_t m_freezeDuration = 0;
    bool m_freezePaused = false;
    std::shared_ptr<CSpriteAnim> m_blockSprite;
    uint32_t m_hitBlockEnd = 0;
    std::vector<SkillAttackModifier> m_skillAttackModifiers;
    // The skill-attack modifiers of attacks that have ended dropped.
    void DropEndedSkillBuffs();
    void DrawBlockSprite(int32_t drawX, int32_t drawY);
};
