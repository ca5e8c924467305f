-- Events of map 2 of the sample game (script slot 1).

g_arrivedThrough = -2

g_lastEvent = -1

-- The map's event regions (kind 0); their hooks are OnEnterEvent and OnLeaveEvent.
function AddEventRegions()
    if not MyEventExecutor then return end
    MyEventExecutor:AddEventRectToCurMap(120, 560, 200, 640, 1) -- the edge of the forest
end

function InitMap(connection)
    g_arrivedThrough = connection
    AddEventRegions()
end
function LoadGame(connection) g_arrivedThrough = connection end
function OnEnterEvent(region) g_lastEvent = region end
function OnLeaveEvent(region) g_lastEvent = -1 end
function OnTalkToNPC(npc) end
function OnFlagChange(flag, value) end
function OnScheduleOver() end
function MapObjFunc(x, y, a, b, c, d, e) end
