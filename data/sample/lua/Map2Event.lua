-- Events of map 2 of the sample game (script slot 1).

g_arrivedThrough = -2

g_lastEvent = -1

-- The map's event regions (kind 0); their hooks are OnEnterEvent and OnLeaveEvent.
function AddEventRegions()
    if not MyEventExecutor then return end
    MyEventExecutor:AddEventRectToCurMap(120, 560, 200, 640, 1) -- the edge of the forest
    MyEventExecutor:AddEventRectToCurMap(780, 290, 840, 380, 2) -- the northern ford
    MyEventExecutor:AddEventRectToCurMap(780, 830, 840, 920, 3) -- the southern ford
    MyEventExecutor:AddEventRectToCurMap(1270, 450, 1750, 930, 4) -- the alpha wolf's den (the square round its 240 px)
end
PLACES = {[2] = "the hero wades the northern ford", [3] = "the hero wades the southern ford",
          [4] = "the hero comes to the alpha wolf's den"}

function InitMap(connection)
    g_arrivedThrough = connection
    -- The forest is a battle map, also for a game that comes into it first.
    if MyEventExecutor then MyEventExecutor:ChangeBattleMode(1) end
    AddEventRegions()
    -- The way from the village arrives inside the edge of the forest, which
    -- a region only notices when the hero walks in.
    PlayForestSceneOnce()
end
function LoadGame(connection) g_arrivedThrough = connection end
-- The first time the hero comes to the edge of the forest (region 1, where
-- the way from the village arrives) a banner crosses the screen (a one-shot
-- script queues the story animation), then a short cut-scene plays: the
-- camera looks across the river to the alpha wolf's den in the far east and
-- closes in; the wolf howls under a gold burst and holds its pose; the
-- camera comes back with the hero as he walks in, turns to face the wolf and
-- says his line, glowing with resolve; the wolf is let go, and a moment
-- later the camera is his again.
-- Its own flag: the chest in the village raises flag 10 for the gate.
FLAG_FOREST_SEEN = 22
HERO = 0   -- the hero's run-time id: the first role a game makes
ALPHA_WOLF = 105
ALPHA_HOWL = 4   -- the wolf's howl (its action 4)
EFFECT_HOWL = 55
DIALOG_FOREST = 1020
g_scheduleOver = 0
g_forestScenes = 0
g_alpha = -1
g_sceneRunning = false
function PlayForestScene()
    g_forestScenes = g_forestScenes + 1
    g_sceneRunning = true
    local msm = MyScheduleManager
    -- The fight rests while the scene plays: the wolf stays in its den.
    MyEventExecutor:SetPauseCombat(true)
    g_alpha = MyEventExecutor:GetNPCRoleID(ALPHA_WOLF)
    msm:SetCamaraMoveToPos(1510, 610, 0, -1)
    msm:SetCamaraZoomInOut(600, 125, 0)
    if g_alpha >= 0 then
        local at = MyEventExecutor:GetRolePos(g_alpha)
        msm:SetRolePlayAction(g_alpha, ALPHA_HOWL, 0)
        msm:AddEffect(EFFECT_HOWL, at.x, at.y, -1)
        msm:SetRoleHoldAction(g_alpha, 1, 0)
    end
    msm:SetCamaraMoveToRole(HERO, 0, 0)
    msm:SetCamaraZoomInOut(600, 100, 0)
    msm:SetRoleGoToPos(HERO, 360, 620, 1, -1)
    if g_alpha >= 0 then msm:SetRoleTowards(HERO, g_alpha, -1, 0, -1) end
    msm:AddDialog(DIALOG_FOREST, -1)
    if g_alpha >= 0 then msm:SetRoleHoldAction(g_alpha, 0, 0) end
    msm:Wait(500)
end
-- A flag written now reads as written only from the next frame on: the
-- arrival (InitMap) and the region the hero arrives in, in the same frame,
-- would both find it unset; the scenes played on this visit tell too.
function PlayForestSceneOnce()
    if not MyScheduleManager or not MyEventFlagManager or not MyEventExecutor then return end
    if g_forestScenes > 0 or MyEventFlagManager:GetEventFlagValue(FLAG_FOREST_SEEN) ~= 0 then return end
    MyEventFlagManager:SetEventFlagValue(FLAG_FOREST_SEEN, 1)
    RunScripts("../Data/Lua/ForestBanner.lua")
    PlayForestScene()
end
function OnEnterEvent(region)
    g_lastEvent = region
    if region == 1 then PlayForestSceneOnce() end
    if PLACES[region] and MyEventExecutor then MyEventExecutor:AddLog(PLACES[region]) end
end
function OnLeaveEvent(region) g_lastEvent = -1 end
function OnTalkToNPC(npc) end
function OnFlagChange(flag, value) end
-- Every schedule's end reaches the map's script, the won game's wait among
-- them: only the end of the forest's own cut-scene is told.
function OnScheduleOver()
    if not g_sceneRunning then return end
    g_sceneRunning = false
    g_scheduleOver = g_scheduleOver + 1
    if not MyEventExecutor then return end
    MyEventExecutor:AddLog("the forest's cut-scene is over")
    -- The cut-scene's line hid the interface: the player gets it back. The
    -- fight rested for the scene (and the partner, when the party had to be
    -- stopped for it): both wake.
    MyEventExecutor:SetHideUI(true, 200)
    MyEventExecutor:SetPauseCombat(false)
    if MyMainRole then MyMainRole:HidePartner(false) end
end
function MapObjFunc(x, y, a, b, c, d, e) end
