-- The healer's controller (AI code 110, script slots 100 to 355): the hero's
-- partner in the field.
--
-- It keeps to the hero: farther than FOLLOW px from him it walks back to his
-- side. A foe within GUARD px of the hero becomes its target, the nearest
-- first (to within RING px), and a foe that hits the hero takes the target's
-- place at once. It walks up to its target and strikes with its strongest
-- damaging skill that reaches; when the hero is badly hurt it mends him
-- first. A target that strays farther than LEASH px from the hero is let go,
-- and the healer goes back to him. A foe that heeds only the hero (the
-- forest's alpha wolf) is left to him: it is struck only while its own
-- script's flag says the hero has struck it lately (and it is not yet
-- down to the last of its health, which is the hero's to take).
-- The hero is "MyMainRole" (its "data" is his role proxy).

FOLLOW = 150
GUARD = 300
RING = 50
LEASH = 450
MEND_BELOW = 40   -- per cent of the hero's HP
STEP = 300        -- ms between two walking goals

-- The foes that heed only the hero, by role code: the story flag in which
-- each one's script says whether it heeds others now (the alpha wolf's,
-- boss100AI.lua).
HEEDS_ONLY_HERO = { [105] = 850 }

-- The partners this controller drives, by role code, named as their role
-- parameters name them: the log says which one acts.
NAMES = { [201] = "Healer", [6000] = "Ranger" }

g_name = "Partner"
g_actions = 0
g_strikes = 0
g_switches = 0
g_mends = 0
g_leftAlone = 0
g_strike = {}
g_mend = -1
g_nextStep = 0

function Hero()
    if MyMainRole == nil then return nil end
    return MyMainRole.data
end

function InitAI(me)
    me:ResetTimer()
    g_name = NAMES[me.data.code] or "Partner"
    g_nextStep = 0
    g_strike = {}
    g_mend = -1
    local data = me.data
    for i = 0, me:GetSkillCount() - 1 do
        local code = me:GetSkillCode(i)
        local skill = data:GetSkill(code)
        if skill ~= nil then
            if skill.type == 0 then
                -- The strongest (highest code) first.
                local at = #g_strike + 1
                while at > 1 and g_strike[at - 1] < code do
                    g_strike[at] = g_strike[at - 1]
                    at = at - 1
                end
                g_strike[at] = code
            elseif skill.case == 50 then
                g_mend = code
            end
        end
    end
end

-- A walking goal at most every STEP ms, so that it does not plan a new
-- route every frame.
function WalkStep(me, x, y)
    local now = me:Time()
    if now < g_nextStep then return end
    g_nextStep = now + STEP
    me:WalkTo(x, y)
end

-- The foe nearest the hero within GUARD, to within RING px: -1 for none.
function FoeNear(me, hero)
    local at = hero.pos
    for range = RING, GUARD, RING do
        local found = me:FindEnemy(at.x, at.y, range)
        if found >= 0 then return found end
    end
    return -1
end

function Mend(me, hero)
    if g_mend < 0 or hero.maxHP <= 0 or hero.HP * 100 >= hero.maxHP * MEND_BELOW then return false end
    if not me.data:CanUseSkill(g_mend) then return false end
    me:UseSkill(g_mend, hero.id)
    g_mends = g_mends + 1
    AddLog(g_name .. ": mends the hero")
    return true
end

function Strikable(foe)
    local flag = HEEDS_ONLY_HERO[foe.code]
    if flag == nil then return true end
    return MyEventFlagManager ~= nil and MyEventFlagManager:GetEventFlagValue(flag) ~= 0
end

function Fight(me)
    local data = me.data
    for _, code in ipairs(g_strike) do
        if me:CanAttack(code) then
            if not data.attacking and data:CanUseSkill(code) then
                me:Attack(code)
                g_strikes = g_strikes + 1
            end
            return
        end
    end
    local foe = me.targetData.pos
    WalkStep(me, foe.x, foe.y)
end

function AIAction(me)
    g_actions = g_actions + 1
    local hero = Hero()
    if hero == nil then
        me:Wait(500)
        return
    end
    if Mend(me, hero) then return end
    if me.target >= 0 then
        local foe = me.targetData
        if foe == nil or foe:DistanceTo(hero.id) > LEASH then
            me.target = -1
            g_nextStep = 0
        end
    end
    if me.target < 0 then
        local found = FoeNear(me, hero)
        if found >= 0 then me.target = found end
    end
    if me.target >= 0 and me.targetData ~= nil and not Strikable(me.targetData) then
        if g_leftAlone == 0 then AddLog(g_name .. ": leaves the foe to the hero") end
        g_leftAlone = g_leftAlone + 1
        me.target = -1
        g_nextStep = 0
    end
    if me.target >= 0 then
        Fight(me)
        return
    end
    if me.data:DistanceTo(hero.id) > FOLLOW then
        local at = hero.pos
        local side = 60
        if me.data.pos.x < at.x then side = -60 end
        WalkStep(me, at.x + side, at.y)
    end
end

function AIAttacked(hit, me, attacker, damage, hurtTime)
    if attacker < 0 or attacker == me.data.id then return end
    local hero = Hero()
    if hero ~= nil and hit.id == hero.id then
        -- Whoever hits the hero is the foe now.
        if me.target ~= attacker then
            me.target = attacker
            g_switches = g_switches + 1
            g_nextStep = 0
        end
    elseif me.target < 0 then
        me.target = attacker
    end
end

function AIDie(me)
    AddLog(g_name .. ": fallen")
end
