// The combat formula bridge: one free function per formula of the combat
// formula script (script slot 2). Each turns its roles into role proxies,
// calls the script function of the same name through the script host's
// typed calls and returns the result in the game's type.
//
// Promises: with no formula script loaded every formula gives 0 (false)
// and calls nothing; a failing formula is reported by the script host and
// gives 0 (false). Where an attacker's attribute is adjusted by a skill
// parameter modifier for the length of a call, the attribute is restored
// afterwards whatever the script did or returned.
#pragma once
#include <cstdint>

class ICombatRole;
struct SkillData;

// Damage flags: bit 0 ignores the defence; bit 1 then makes the damage
// constant, or without bit 0 ignores the attack.
constexpr int32_t kDamageIgnoresDefence = 1;
constexpr int32_t kDamageConstantOrIgnoresAttack = 2;
enum DamageKind : int32_t { kPhysicalDamage = 0, kInnerDamage = 1 };

double FormulaDamage(double attack, double defend, double skillPower, double factor, int32_t kind,
                     int32_t attackerLevel, int32_t targetLevel, int32_t flags, bool critical);

bool FormulaHitOrMiss(ICombatRole* attacker, ICombatRole* target, const SkillData* skill);
bool FormulaBlockOrNot(ICombatRole* attacker, ICombatRole* target, const SkillData* skill);
bool FormulaIsCritical(ICombatRole* attacker, ICombatRole* target, const SkillData* skill);
bool FormulaAutoKillOrNot(ICombatRole* attacker, ICombatRole* target, const SkillData* skill);
double FormulaTechnicalDamage(ICombatRole* attacker, ICombatRole* target, const SkillData* skill);
int32_t FormulaPublicModDamage(ICombatRole* attacker, ICombatRole* target, int32_t damage, int32_t skillCode);

void FormulaRoleBasicParam(ICombatRole* role);
void FormulaRoleParam(ICombatRole* role);
int32_t FormulaDamageMOR(ICombatRole* role, int32_t damage, int32_t hurtTime);
int32_t FormulaComboMOR(ICombatRole* role, int32_t a, int32_t b);
double FormulaCommonAttackMorBonus(ICombatRole* role);
double FormulaRageTime(ICombatRole* role);
int32_t FormulaComboStoreTime(ICombatRole* role, int32_t comboCount);
int32_t FormulaComboValidTime(ICombatRole* role, int32_t comboCount);
int32_t FormulaComponentLevel(int32_t maxGrade, int32_t weightedGrades, int32_t materialCount);
bool FormulaDecompoundOrNot(int32_t a, int32_t b, int32_t c);
int32_t FormulaBonusItem(int32_t grade, int32_t roll);
int32_t FormulaEXP(int32_t expValue, ICombatRole* killer, ICombatRole* killed);
int32_t FormulaSkillPoint(int32_t skillPointValue, ICombatRole* killer, ICombatRole* killed);
int32_t FormulaSkillSetValidTime(ICombatRole* role);
int32_t FormulaLevelUpAbilityPoint(ICombatRole* role);
int32_t FormulaLevelUpSkillPoint(ICombatRole* role);
int32_t FormulaRagingGameSpeed();
double FormulaRageStepPower(int32_t a, int32_t b, int32_t c);
int32_t FormulaFireDistance(ICombatRole* role, int32_t minRange, int32_t maxRange, int32_t skillCase,
                            int32_t attackType);
int32_t FormulaModHPChange(ICombatRole* role, int32_t amount);
int32_t FormulaModMPChange(ICombatRole* role, int32_t amount);
int32_t FormulaStoreSkillFadeSpeed(ICombatRole* hero, int32_t stored, int32_t full);
int32_t FormulaStoreSkillFadeDelay(ICombatRole* hero, int32_t stored, int32_t full);
int32_t FormulaStandByActionTimeInterval(int32_t elapsed);
int32_t FormulaPartnerCoolDownTime(int32_t roleCode);
int32_t FormulaScheduleStartingDelay(bool partyAttacking);
bool FormulaCheckAngleTechnical(double angle, ICombatRole* hero, ICombatRole* target);
double FormulaAngleTechnicalPower(double angle, ICombatRole* hero, ICombatRole* target);
int32_t FormulaItemColor(int32_t itemCode, int32_t equipKind, int32_t extraEffects);
int32_t FormulaHateUpdateInterval(ICombatRole* role, int32_t entries);
int32_t FormulaHateRefreshInterval(ICombatRole* role);
bool FormulaChangeTargetOrNot(ICombatRole* role, ICombatRole* current, ICombatRole* mostHated, int32_t currentHate,
                              int32_t highestHate);
int32_t FormulaHoldAttackDistance(ICombatRole* hero, int32_t skillCode, int32_t attackParam);
int32_t FormulaCombatRoleType(ICombatRole* role);
int32_t FormulaDropLevel(ICombatRole* role);
int32_t FormulaDropValue(ICombatRole* role);
struct DropRandBounds {
    int32_t valMin = 0;
    int32_t valMax = 100;
    int32_t oddsMin = 0;
    int32_t oddsMax = 100;
};
DropRandBounds FormulaDropRandBounds(int32_t dropValue);
int32_t FormulaDropRate(ICombatRole* role, int32_t dropOdds, int32_t itemCode);
int32_t FormulaRoleNameColor(ICombatRole* role);
int32_t FormulaMissionColor(int32_t missionCode, int32_t missionType, int32_t missionCase, int32_t state);
double FormulaRandomEquipPriceFactor(int32_t value, int32_t lower, int32_t upper, int32_t odds);
int32_t FormulaHitCountsExp(int32_t hits, int32_t exp, int32_t heroExp, int32_t neededExp);
bool FormulaCheckWeakness(uint32_t gameTime, uint32_t weaknessStart, uint32_t weaknessEnd);

// The script global "g_gameLevel" of the formula slot; 0 without a script
// or when it is not a number.
int32_t GetGameLevel();
void SetGameLevel(int32_t level);
