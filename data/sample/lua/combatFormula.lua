-- Combat formulas of the sample game (script slot 2).
-- Only the base library is open: no math, string or table library.
-- Roles arrive as CRoleDataLuaProxy objects, skills as SkillData.

g_gameLevel = 1

local function floor(x) return x - x % 1 end
local function max(a, b) if a > b then return a end return b end
local function min(a, b) if a < b then return a end return b end
-- Harder game levels hit the hero's foes a little softer.
local function levelScale(attackerLevel, targetLevel)
	return 1 + (attackerLevel - targetLevel) * 0.02
end

-- Damage -------------------------------------------------------------------

function PhysicalDamage(attack, defend, skillPower, factor, attackerLevel, targetLevel)
	local base = attack * skillPower / 100 * factor - defend / 2
	return max(1, floor(base * levelScale(attackerLevel, targetLevel)))
end

function InnerDamage(attack, defend, skillPower, factor, attackerLevel, targetLevel)
	local base = attack * skillPower / 100 * factor - defend / 3
	return max(1, floor(base * levelScale(attackerLevel, targetLevel)))
end

function CriticalPhysical(attack, defend, skillPower, factor, attackerLevel, targetLevel)
	return PhysicalDamage(attack, defend, skillPower, factor, attackerLevel, targetLevel) * 2
end

function CriticalInner(attack, defend, skillPower, factor, attackerLevel, targetLevel)
	return InnerDamage(attack, defend, skillPower, factor, attackerLevel, targetLevel) * 2
end

function ConstPhysicalDamage(skillPower) return skillPower end
function ConstInnerDamage(skillPower) return skillPower end

function NonDefendPhysicalDamage(attack, skillPower, factor, attackerLevel)
	return max(1, floor(attack * skillPower / 100 * factor))
end

function NonDefendInnerDamage(attack, skillPower, factor, attackerLevel)
	return max(1, floor(attack * skillPower / 100 * factor))
end

function NonAttackerPhysicalDamage(defend, skillPower, targetLevel)
	return max(1, skillPower - floor(defend / 2))
end

function NonAttackerInnerDamage(defend, skillPower, targetLevel)
	return max(1, skillPower - floor(defend / 3))
end

function TechnicalDamage(attacker, target, p1, p2, p3, p4, p5)
	return max(1, floor((attacker.attack + attacker.innerAttack) * p1 / 100 - target.defend / 2))
end

function PublicModDamage(attacker, target, damage, skillCode)
	return max(1, floor(damage))
end

-- Hit decisions --------------------------------------------------------------

-- The foes that heed only the hero, by role code (the forest's alpha wolf,
-- boss100AI.lua): the last third of their HP is the hero's to take. A blow
-- of another (the hero's partner) misses such a foe once it is down to it,
-- as it lands, so that no blow of his started before can fell it either
-- (the partner's strongest blow takes less than a third of the wolf's HP).
HEEDS_ONLY_HERO = { [105] = true }
local function heroId()
	if MyMainRole ~= nil and MyMainRole.data ~= nil then return MyMainRole.data.id end
	return 0   -- the first role a game makes
end
local function leftToHero(attacker, target)
	return HEEDS_ONLY_HERO[target.code] and attacker.id ~= heroId() and target.HP * 3 <= target.maxHP
end

function HitOrMiss(attacker, target, skill)
	if leftToHero(attacker, target) then return false end
	local chance = 90 + (attacker.hitRate - target.dodge) / 10 + attacker.agility / 20
	return Random(100) < Between(20, chance, 100)
end

function BlockOrNot(attacker, target, skill)
	return Random(100) < Between(0, target.blockRate, 50)
end

function IsCritical(attacker, target, skill)
	return Random(100) < Between(0, attacker.critical, 75)
end

function AutoKillOrNot(attacker, target, skill)
	return false
end

function CheckWeakness(gameTime, weaknessStart, weaknessEnd)
	return gameTime >= weaknessStart and gameTime <= weaknessEnd
end

function CheckAngleTechnical(angle, hero, target)
	return angle >= 120
end

function AngleTechnicalPower(angle, hero, target)
	return angle / 180
end

-- Role attributes --------------------------------------------------------------
-- A role's record arrives as its row of the role table with its modifiers
-- already added (a buff of +12 attack is there as 12); both formulas add to
-- what they find, so the modifiers stay counted.

-- The basic values grow a little with the level.
function RoleBasicParam(role)
	local bonus = floor(role.level / 2)
	role.str = role.str + bonus
	role.inner = role.inner + bonus
	role.vit = role.vit + bonus
	role.speed = role.speed + floor(role.level / 4)
	role.con = role.con + bonus
end

-- The sample game notes the hero's attack in the log whenever it changes,
-- so that a blessing and its end show there.
g_heroAttack = -1
local function NoteHeroAttack(role)
	if role.id == 0 and role.attack ~= g_heroAttack then
		g_heroAttack = role.attack
		AddLog("hero attack " .. role.attack .. " (level " .. role.level .. ")")
	end
end

-- The derived values. Recovery is in thousandths of a point per tick of
-- about 100 ms; the attack speed in per cent of the normal action speed.
function RoleParam(role)
	role.maxHP = role.maxHP + 60 + role.vit * 10 + role.con * 4 + role.level * 8
	role.maxMP = role.maxMP + 20 + role.inner * 6
	role.attack = role.attack + role.str * 2 + role.level
	role.defend = role.defend + role.vit + floor(role.con / 2)
	role.innerAttack = role.innerAttack + role.inner * 2
	role.innerDefend = role.innerDefend + role.inner + floor(role.con / 2)
	role.hitRate = role.hitRate + 80 + role.speed * 2
	role.dodge = role.dodge + role.speed * 2
	role.attackSpeed = role.attackSpeed + 100
	role.critical = role.critical + 5 + floor(role.speed / 3)
	role.HPRecover = role.HPRecover + role.con * 10
	role.MPRecover = role.MPRecover + role.inner * 10
	role.blockRate = role.blockRate + floor(role.con / 2)
	role.agility = role.agility + role.speed
	role.HPHealing = role.HPHealing + 100
	role.MPHealing = role.MPHealing + 100
	NoteHeroAttack(role)
end

function CombatRoleType(role) return 0 end
function RoleNameColor(role) return Color(255, 255, 255, 255) end

-- MOR, combos and rage -----------------------------------------------------------

function DamageMOR(role, damage, hurtTime) return 2 end
function ComboMOR(role, a, b) return 1 end
function CommonAttackMorBonus(role) return 1.0 end
function ComboStoreTime(role, count) return 1500 end
function ComboValidTime(role, count) return 800 + count * 50 end
function RageTime(role) return 1000 end
function RagingGameSpeed() return 60 end
function RageStepPower(a, b, c) return 1.0 end

-- Growth ---------------------------------------------------------------------

function EXP(expValue, killer, killed)
	return max(1, floor(expValue * levelScale(killed.level, killer.level)))
end

function SkillPoint(skillPointValue, killer, killed) return skillPointValue end
function SkillSetValidTime(role) return 10000 end
function LevelUpAbilityPoint(role) return 5 end
function LevelUpSkillPoint(role) return 1 end
function HitCountsExp(hits, exp, heroExp, needed) return exp + min(hits, 10) end

-- Recovery and charging -------------------------------------------------------------

function ModHPChange(role, amount) return amount end
function ModMPChange(role, amount) return amount end
function StoreSkillFadeSpeed(hero, stored, full) return 20 end
function StoreSkillFadeDelay(hero, stored, full) return 1000 end

-- Ranges and AI ----------------------------------------------------------------

function FireDistance(role, minRange, maxRange, skillCase, attackType)
	return maxRange
end

function HoldAttackDistance(hero, skillCode, value) return value end
function StandByActionTimeInterval(elapsed) return 5000 end
function PartnerCoolDownTime(roleCode) return 30000 end
function ScheduleStartingDelay(attacking) if attacking then return 500 end return 0 end
function HateUpdateInterval(role, entries) return 500 end
function HateRefreshInterval(role) return 10000 end

function ChangeTargetOrNot(role, current, mostHated, currentHate, highestHate)
	return highestHate > currentHate * 1.5
end

-- Drops ------------------------------------------------------------------------

function DropLevel(role) return role.level end
function DropValue(role) return role.level end
function DropRandValMin(value) return 0 end
function DropRandValMax(value) return 100 end
function DropRandOddsMin(value) return 0 end
function DropRandOddsMax(value) return 100 end
function DropRate(role, odds, itemCode) return odds end

-- Items --------------------------------------------------------------------------

function ItemColor(itemCode, equipKind, extraEffects)
	if extraEffects >= 2 then return Color(255, 255, 200, 0) end
	if extraEffects == 1 then return Color(255, 80, 160, 255) end
	return Color(255, 255, 255, 255)
end

-- A rolled value at the top of its band adds up to half the base price.
function RandomEquipPriceFactor(value, lower, upper, odds)
	local span = upper - lower
	if span <= 0 then return odds / 100 end
	return (value - lower) / span * odds / 200 + odds / 200
end

function ComponentLevel(maxGrade, weightedGrades, materialCount)
	return maxGrade + floor(weightedGrades / 10)
end

function DecompoundOrNot(a, b, c) return false end
function BonusItem(grade, roll) return floor(grade * roll / 100) end

function MissionColor(missionCode, missionType, missionCase, state)
	if state == 0 then return Color(255, 255, 255, 255) end
	return Color(255, 128, 128, 128)
end
