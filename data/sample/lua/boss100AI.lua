-- The forest's alpha wolf (AI code 100, script slots 100 to 355).
--
-- Phase 1, while its health is above half: it waits in its clearing until
-- the hero's side comes within SIGHT pixels, stalks its target and bites
-- (its weakest skill) whenever it can reach.
-- Phase 2, once wounded below half: it howls, then hunts at a rush with its
-- strongest bite (the maul), and every REST_EVERY ms it stops for REST ms to
-- catch its breath (a sub-AI that stands still): the moment to strike hard.
-- A role that hits it becomes its target when it has none.
--
-- Its den: it keeps to the clearing round where it was born (DEN pixels),
-- takes only foes that stand in it, lets a foe go once it leaves the den
-- and walks back; at rest in its den it licks its wounds (REGEN per cent
-- of its health a second). It heeds only the hero: another's blow (the
-- partner's) is shaken off unless the hero has struck it within HEED ms,
-- and the last third of its health is the hero's alone (down to it, it
-- heeds no one else, and the combat formulas make another's blow miss it),
-- so the partner joins in only while the hero keeps striking and the last
-- blow is the hero's. Whether it heeds others now it keeps in story flag
-- HEED_FLAG (a flag of the forest's own, cleared when the map changes):
-- the partner's controller leaves it alone while the flag is 0.

SIGHT = 300
DEN = 240
HEED = 3000
LAST_SHARE = 3   -- the hero's alone: the last third of its health
HEED_FLAG = 850
REGEN = 4
HOME_NEAR = 24
REST_EVERY = 4000
REST = 800

g_phase = 0
g_actions = 0
g_hits = 0
g_died = 0
g_rests = 0
g_home = nil
g_heroStruck = nil
g_shaken = 0
g_lastLick = 0
g_heeding = 0

-- The script's own clock, in ms since the wolf woke. The role's timer
-- starts again at the howl (its rests count from there); what must outlast
-- the howl (the hero's last blow, the last lick) is timed on this clock.
g_clockBase = 0
function Clock(me) return g_clockBase + me:Time() end
function RestartTimer(me)
    g_clockBase = g_clockBase + me:Time()
    me:ResetTimer()
end

-- Whether the hero struck it within HEED ms while more than its last
-- third of health is left; the flag follows.
function Heeding(me)
    local heeding = 0
    local data = me.data
    if g_heroStruck ~= nil and Clock(me) - g_heroStruck <= HEED and data.HP * LAST_SHARE > data.maxHP then
        heeding = 1
    end
    if heeding ~= g_heeding and MyEventFlagManager then
        MyEventFlagManager:SetEventFlagValue(HEED_FLAG, heeding)
    end
    g_heeding = heeding
    return heeding == 1
end

function SetPhase(me, phase)
    if g_phase == phase then return end
    g_phase = phase
    AddLog("Alpha wolf: phase " .. phase)
    if phase == 2 then
        me:ForceStop()
        me:PlayAction(4, false)  -- its howl
        RestartTimer(me)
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

-- Where it was born: its den's middle.
function Home(me)
    if g_home == nil then
        local pos = me.data.pos
        g_home = {x = pos.x, y = pos.y}
    end
    return g_home
end

function InDen(me, pos, slack)
    local home = Home(me)
    local dx, dy, r = pos.x - home.x, pos.y - home.y, DEN + (slack or 0)
    return dx * dx + dy * dy <= r * r
end

function Least(a, b)
    if a < b then return a end
    return b
end

function HeroId()
    if MyMainRole ~= nil and MyMainRole.data ~= nil then return MyMainRole.data.id end
    return 0   -- the first role a game makes
end

function FindTarget(me)
    if me.target >= 0 then
        local foe = me.targetData
        if foe ~= nil and InDen(me, foe.pos, 40) then return true end
        me.target = -1
    end
    local home = Home(me)
    local found = me:FindEnemy(home.x, home.y, Least(SIGHT, DEN))
    if found < 0 then return false end
    me.target = found
    return true
end

-- No foe in the den: back to its middle, then rest there and lick its
-- wounds.
function KeepToDen(me)
    local data, home = me.data, Home(me)
    local dx, dy = data.pos.x - home.x, data.pos.y - home.y
    if dx * dx + dy * dy > HOME_NEAR * HOME_NEAR then
        me:WalkTo(home.x, home.y)
        g_lastLick = Clock(me)
        return
    end
    local now = Clock(me)
    if data.HP < data.maxHP and now - g_lastLick >= 1000 then
        local lick = (data.maxHP * REGEN - (data.maxHP * REGEN) % 100) / 100
        if lick < 1 then lick = 1 end
        data.HP = Least(data.maxHP, data.HP + lick)
        g_lastLick = now
    end
    me:Wait(500)
end

function AIAction(me)
    g_actions = g_actions + 1
    Heeding(me)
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
        KeepToDen(me)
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
    if hit == nil or hit.id ~= me.data.id then return end
    g_hits = g_hits + 1
    if attacker == HeroId() then
        g_heroStruck = Clock(me)
        Heeding(me)
    elseif damage > 0 and hit.HP > 0 and not Heeding(me) then
        hit.HP = Least(hit.maxHP, hit.HP + damage)
        g_shaken = g_shaken + 1
        if g_shaken == 1 then AddLog("Alpha wolf: shakes off a blow that is not the hero's") end
    end
    if me.target < 0 then me.target = attacker end
end

function AIDie(me)
    g_died = 1
    AddLog("Alpha wolf: fallen")
end
