-- The forest's alpha wolf (AI code 100, script slots 100 to 355).
--
-- Phase 1, while its health is above half: it waits in its clearing until
-- the hero's side comes within SIGHT pixels, stalks its target and bites
-- (its weakest skill) whenever it can reach.
-- Phase 2, once wounded below half: it howls, then hunts at a rush with its
-- strongest bite (the maul), and every REST_EVERY ms it stops for REST ms to
-- catch its breath (a sub-AI that stands still): the moment to strike hard.
-- A role that hits it becomes its target when it has none.

SIGHT = 300
REST_EVERY = 4000
REST = 800

g_phase = 0
g_actions = 0
g_hits = 0
g_died = 0
g_rests = 0

function SetPhase(me, phase)
    if g_phase == phase then return end
    g_phase = phase
    AddLog("Alpha wolf: phase " .. phase)
    if phase == 2 then
        me:ForceStop()
        me:PlayAction(4, false)  -- its howl
        me:ResetTimer()
        me:Wait(1000)
    end
end

-- The skill with the highest code the wolf knows is its strongest bite, the
-- lowest its plain one.
function StrongestSkill(me)
    local best = -1
    for i = 0, me:GetSkillCount() - 1 do
        local code = me:GetSkillCode(i)
        if code > best then best = code end
    end
    return best
end
function WeakestSkill(me)
    local least = -1
    for i = 0, me:GetSkillCount() - 1 do
        local code = me:GetSkillCode(i)
        if least < 0 or code < least then least = code end
    end
    return least
end

function InitAI(me)
    me:ResetTimer()
    g_rest = me:AddSubAI(2)
    SetPhase(me, 1)
end

function FindTarget(me)
    if me.target >= 0 then return true end
    local pos = me.data.pos
    local found = me:FindEnemy(pos.x, pos.y, SIGHT)
    if found < 0 then return false end
    me.target = found
    return true
end

function AIAction(me)
    g_actions = g_actions + 1
    local data = me.data
    if g_phase == 1 and data.maxHP > 0 and data.HP * 2 < data.maxHP then
        SetPhase(me, 2)
        return
    end
    if g_phase == 2 and me:Tic(REST_EVERY) then
        me:UseSubAI(g_rest)
        me:Wait(REST)
        g_rests = g_rests + 1
        if g_rests == 1 then AddLog("Alpha wolf: catches its breath") end
        return
    end
    if not FindTarget(me) then
        me:Wait(500)
        return
    end
    local skill = WeakestSkill(me)
    if g_phase == 2 and me:CanAttack(StrongestSkill(me)) then skill = StrongestSkill(me) end
    if me:CanAttack(skill) then
        me:Attack(skill)
        return
    end
    local goal = me.targetData.pos
    if g_phase == 2 then
        me:RushTo(goal.x, goal.y)
    else
        me:WalkTo(goal.x, goal.y)
    end
end

function AIAttacked(hit, me, attacker, damage, hurtTime)
    g_hits = g_hits + 1
    if me.target < 0 then me.target = attacker end
end

function AIDie(me)
    g_died = 1
    AddLog("Alpha wolf: fallen")
end
