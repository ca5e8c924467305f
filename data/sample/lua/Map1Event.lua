-- Events of map 1 of the sample game (script slot 1).

g_arrivedThrough = -2

g_lastEvent = -1

-- The map's event regions (kind 0); their hooks are OnEnterEvent and OnLeaveEvent.
function AddEventRegions()
    if not MyEventExecutor then return end
    MyEventExecutor:AddEventRectToCurMap(1700, 2000, 2200, 2200, 1) -- the village square
    MyEventExecutor:AddEventRectToCurMap(3800, 1400, 3960, 1600, 2) -- the road to the forest
    MyEventExecutor:AddEventRectToCurMap(800, 740, 930, 860, 3) -- around the healing shrine east of the start
    MyEventExecutor:AddEventRectToCurMap(340, 600, 500, 760, 4) -- the elder's yard
end

-- What the score screen counts (story flags the name-title script shows;
-- it counts the skills learned itself).
FLAG_PARTNERS = 211
FLAG_SHOPS_VISITED = 212
FLAG_SHOPS_SEEN = 228   -- which shops were visited: bit 0 the trader's, 1 the smith's
function CountForScore(flag)
    if MyEventFlagManager then MyEventFlagManager:AddOneToEventFlagValue(flag) end
end
-- Each shop counts once, however often the hero comes back to it (the
-- scripts have no bit library: the bit by arithmetic).
function VisitShop(n)
    if not MyEventFlagManager then return end
    local seen = MyEventFlagManager:GetEventFlagValue(FLAG_SHOPS_SEEN)
    local weight = 2 ^ n
    local above = seen / weight
    above = above - above % 1
    if above % 2 == 1 then return end
    MyEventFlagManager:SetEventFlagValue(FLAG_SHOPS_SEEN, seen + weight)
    CountForScore(FLAG_SHOPS_VISITED)
end

g_enteredMap = -1
g_villagers = -1

function InitMap(connection)
    g_arrivedThrough = connection
    g_enteredMap = MyEventExecutor and MyEventExecutor:GetCurMapId() or -1
    -- The characters the spawn tables placed before the script runs.
    g_villagers = MyEventExecutor and MyEventExecutor:GetRoleCount(2, -1) or -1
    if MyEventExecutor then
        MyEventExecutor:AddLog("entered the village")
        -- Wolves roam the village: it is a battle map.
        MyEventExecutor:ChangeBattleMode(1)
        -- The elder blesses the hero (role 0) on his way in: the default set
        -- "Blessing", +12 attack for 8 seconds, with its state icon.
        MyEventExecutor:DefaultBuff(0, 3, 1)
        MyEventExecutor:AddLog("the elder blesses the hero")
        -- The elder teaches the hero the whirlwind (skill 2), on F1.
        MyMainRole:LearnSkill(2)
        MyEventExecutor:BindHotKeySkill(1, 2)
        -- A hero without healing potions (item 2001) is handed three, on
        -- key 1: a new item lies in the bag's first slot.
        if MyMainRole:GetRoleHasItemCount(2001) == 0 then
            for i = 1, 3 do MyMainRole:AddItem(2001) end
            MyEventExecutor:BindHotKeyBackpackSlot(1, 0)
        end
    end
    AddEventRegions()
    LockGateUntilFlag()
    KeepTasksPaid()
    MendPeltsFlag()
    PlayIntroOnce()
end

-- A new game opens with the intro story the first time the hero comes into
-- the village: the story player's movie with its lines over it (Escape skips
-- it). Story flag 21 remembers it, so neither a later visit nor a loaded game
-- (which does not call InitMap) plays it again.
FLAG_INTRO_SEEN = 21
DIALOG_INTRO = 1050
function PlayIntroOnce()
    if not MyEventExecutor or not MyEventFlagManager then return end
    if MyEventFlagManager:GetEventFlagValue(FLAG_INTRO_SEEN) ~= 0 then return end
    MyEventFlagManager:SetEventFlagValue(FLAG_INTRO_SEEN, 1)
    MyEventExecutor:AddLog("the intro story begins")
    MyEventExecutor:AddVideoToStoryPlayer("../Video/intro.ogv", true)
    MyEventExecutor:AddDialogToStoryPlayer(DIALOG_INTRO, 0)
end

-- The gate (map object 4) stays locked until the chest sets story flag 10.
g_gateCode = 4
g_gateFlag = 10
function LockGateUntilFlag()
    if MyEventExecutor and MyEventFlagManager and MyEventFlagManager:GetEventFlagValue(g_gateFlag) == 0 then
        MyEventExecutor:MassSetLockMapObject(g_gateCode, true)
    end
end
-- A saved game comes back into the village: the bag is the saved one.
function LoadGame(connection)
    g_arrivedThrough = connection
    KeepTasksPaid()
    MendPeltsFlag()
    if MyEventExecutor and MyMainRole then
        MyEventExecutor:AddLog("back in the village with " .. MyMainRole:GetRoleHasItemCount(2001) .. " healing potions")
    end
end
function OnEnterEvent(region)
    g_lastEvent = region
    if region == 3 then ShrineHeals() end
    if region == 4 then ElderPaysOnReturn() end
end

-- The elder's tasks (missions 1, the wolves, and 2, the pelts) start once
-- his question is answered; back in his yard with a task done, he pays.
MISSION_WOLVES = 1
MISSION_PELTS = 2
MISSION_SOLVED = 3
DIALOG_PAID_WOLVES = 1040
DIALOG_PAID_PELTS = 1041
-- Once the hero has driven the village's wolves away himself, the elder,
-- paying for it, sends the ranger (partner 6000) with him for the forest:
-- the partners' page calls him into the field.
RANGER = 6000
-- And he teaches the charged thrust (skill 14): the left button held on a
-- foe charges it, its release strikes (X switches charging off and on).
CHARGED_THRUST = 14
-- With it comes an owl-eye tonic (item 2004): drunk, it lets the hero read
-- his foes' openings for two minutes (a sign over a wolf while it bites).
OWL_EYE_TONIC = 2004
function GiveElderTasks()
    MyEventExecutor:StartMission(MISSION_WOLVES)
    CountWolvesSlainBefore()
    MyEventExecutor:StartMission(MISSION_PELTS)
    if MyMainRole and MyMainRole:GetSkillLevel(CHARGED_THRUST) <= 0 then
        MyMainRole:LearnSkill(CHARGED_THRUST)
        MyEventExecutor:AddLog("the elder teaches the charged thrust")
        MyMainRole:AddItem(OWL_EYE_TONIC)
    end
end
function SendRanger()
    if MyMainRole and MyMainRole:GetPartnerState(RANGER) < 0 then
        MyMainRole:AddPartner(RANGER, 1)
        CountForScore(FLAG_PARTNERS)
        MyEventExecutor:AddLog("the ranger joins the hero")
    end
end
-- Which of his tasks the elder has paid for, kept in story flag 14 for his
-- talks (NPCDialogList.txt): 1 the wolves, 2 the pelts, 3 both. It follows
-- flags 13 and 15 (2 once paid) whenever they change, and when the hero
-- comes into the village or a game is loaded there (a game saved before
-- the flag was kept).
FLAG_WOLVES_TASK = 13
FLAG_PELTS_TASK = 15
FLAG_TASKS_PAID = 14
TASK_PAID = 2
function KeepTasksPaid()
    if not MyEventFlagManager then return end
    local paid = 0
    if MyEventFlagManager:GetEventFlagValue(FLAG_WOLVES_TASK) == TASK_PAID then paid = paid + 1 end
    if MyEventFlagManager:GetEventFlagValue(FLAG_PELTS_TASK) == TASK_PAID then paid = paid + 2 end
    MyEventFlagManager:SetEventFlagValue(FLAG_TASKS_PAID, paid)
end
-- A game saved while pelts once gathered were fewer than three again kept
-- flag 15 at 1, where the elder waits to pay: it reads "missing again" (3).
MISSION_ACTIVE = 2
PELTS_MISSING_AGAIN = 3
function MendPeltsFlag()
    if not MyEventExecutor or not MyEventFlagManager then return end
    if MyEventFlagManager:GetEventFlagValue(FLAG_PELTS_TASK) == 1 and
            MyEventExecutor:MissionState(MISSION_PELTS) == MISSION_ACTIVE then
        MyEventFlagManager:SetEventFlagValue(FLAG_PELTS_TASK, PELTS_MISSING_AGAIN)
    end
end
-- A hero may go onto the wolves' ground (the save statue and the shrine
-- stand there) and slay them before the elder gives his task: they count.
-- The village keeps a slain wolf dead (its spawn row counts it down, a saved
-- game keeps the count), so the wolves it lacks are the wolves slain; the
-- kills the task counted itself are among them. Counted when he gives the
-- task, and when he would pay (a game saved with the task open and those
-- wolves uncounted).
VILLAGE_WOLVES = 2   -- MapEnemy.txt row 4
GREY_WOLF = 101
ENEMY_KIND = 1
function CountWolvesSlainBefore()
    if MyEventExecutor:MissionState(MISSION_WOLVES) ~= MISSION_ACTIVE then return end
    local mission = MyEventExecutor:GetMission(MISSION_WOLVES)
    local slain = VILLAGE_WOLVES - MyEventExecutor:GetRoleCount(ENEMY_KIND, GREY_WOLF)
    if mission ~= nil and slain > mission.progress then mission:Advance(slain - mission.progress) end
end
function ElderPaysOnReturn()
    if not MyEventExecutor then return end
    CountWolvesSlainBefore()
    for mission, dialog in pairs({[MISSION_WOLVES] = DIALOG_PAID_WOLVES, [MISSION_PELTS] = DIALOG_PAID_PELTS}) do
        if MyEventExecutor:MissionState(mission) == MISSION_SOLVED then
            MyEventExecutor:GetMission(mission):Pay()
            MyEventExecutor:AddDialog(dialog)
            if mission == MISSION_WOLVES then SendRanger() end
        end
    end
end
function OnLeaveEvent(region) g_lastEvent = -1 end

-- The shrine east of the start heals the hero whole, HP and MP, each time he
-- steps up to it.
g_shrineHeals = 0
function ShrineHeals()
    if not MyEventExecutor or not MyMainRole then return end
    local hero = MyMainRole.data
    hero.HP = hero.maxHP
    hero.MP = hero.maxMP
    g_shrineHeals = g_shrineHeals + 1
    MyEventExecutor:AddLog("the shrine heals the hero")
end
g_talkedTo = -1
-- The trader (302) opens his shop (2); the smith (303) his anvil; the
-- elder (301), talked to with a task done, pays for it as in his yard.
NPC_ELDER = 301
NPC_TRADER = 302
NPC_SMITH = 303
SHOP_TRADER = 2
function OnTalkToNPC(npc)
    g_talkedTo = npc
    if not MyEventExecutor then return end
    MyEventExecutor:AddLog("the hero talks to " .. npc)
    if npc == NPC_TRADER then
        -- The shop's tip shows as the shop opens, the first time.
        MyEventExecutor:EnableTips(TIP_SHOP, true)
        MyEventExecutor:EnterShop(SHOP_TRADER)
        VisitShop(0)
    elseif npc == NPC_SMITH then
        MyEventExecutor:EnterComposeWindow()
        VisitShop(1)
    elseif npc == NPC_ELDER then
        ElderPaysOnReturn()
    end
end
-- The chest's story flag unlocks the gate. The elder's question (dialog
-- selection 1) raises flag 11 (the hero wants to hear the village's story)
-- or 12 (he leaves at once). Either way the system menu's tip may show from
-- now on and the elder's tasks begin; the story plays the village's movie
-- with its first line half a second in.
FLAG_HEAR_STORY = 11
FLAG_LEAVE_ELDER = 12
TIP_SYSTEM_MENU = 1
TIP_SHOP = 2
g_storiesPlayed = 0
function OnFlagChange(flag, value)
    if not MyEventExecutor then return end
    if flag == g_gateFlag and value ~= 0 then
        MyEventExecutor:MassSetLockMapObject(g_gateCode, false)
        MyEventExecutor:AddLog("the gate is unlocked")
    end
    if flag == FLAG_WOLVES_TASK or flag == FLAG_PELTS_TASK then KeepTasksPaid() end
    if value ~= 1 then return end
    if flag == FLAG_HEAR_STORY or flag == FLAG_LEAVE_ELDER then
        MyEventExecutor:EnableTips(TIP_SYSTEM_MENU, true)
        GiveElderTasks()
    end
    if flag == FLAG_HEAR_STORY then
        g_storiesPlayed = g_storiesPlayed + 1
        MyEventExecutor:AddVideoToStoryPlayer("../Video/intro.ogv", true)
        MyEventExecutor:AddDialogToStoryPlayer(1010, 500)
    end
end
function OnScheduleOver() end
-- The village's map objects that run this script: the shrine (a = 1)
-- heals the hero who clicked it.
function MapObjFunc(x, y, a, b, c, d, e)
    if a == 1 then ShrineHeals() end
end
