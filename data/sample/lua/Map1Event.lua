-- Events of map 1 of the sample game (script slot 1).

g_arrivedThrough = -2

g_lastEvent = -1

-- The map's event regions (kind 0); their hooks are OnEnterEvent and OnLeaveEvent.
function AddEventRegions()
    if not MyEventExecutor then return end
    MyEventExecutor:AddEventRectToCurMap(1700, 2000, 2200, 2200, 1) -- the village square
    MyEventExecutor:AddEventRectToCurMap(3800, 1400, 3960, 1600, 2) -- the road to the forest
    MyEventExecutor:AddEventRectToCurMap(800, 740, 930, 860, 3) -- around the shrine east of the start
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
        -- The elder blesses the hero (role 0) on his way in: the default set
        -- "Blessing", +12 attack for 8 seconds, with its state icon.
        MyEventExecutor:DefaultBuff(0, 3, 1)
        MyEventExecutor:AddLog("the elder blesses the hero")
    end
    AddEventRegions()
end
function LoadGame(connection) g_arrivedThrough = connection end
function OnEnterEvent(region)
    g_lastEvent = region
    -- Reaching the shrine ends the sample game, won.
    if region == 3 and MyEventExecutor then
        MyEventExecutor:AddLog("the shrine is reached")
        MyEventExecutor:EndGame(1)
    end
end
function OnLeaveEvent(region) g_lastEvent = -1 end
function OnTalkToNPC(npc) end
function OnFlagChange(flag, value) end
function OnScheduleOver() end
function MapObjFunc(x, y, a, b, c, d, e) end
