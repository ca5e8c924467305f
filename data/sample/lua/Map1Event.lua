-- Events of map 1 of the sample game (script slot 1).

g_arrivedThrough = -2

function InitMap(connection) g_arrivedThrough = connection end
function LoadGame(connection) g_arrivedThrough = connection end
function OnEnterEvent(region) end
function OnLeaveEvent(region) end
function OnTalkToNPC(npc) end
function OnFlagChange(flag, value) end
function OnScheduleOver() end
function MapObjFunc(x, y, a, b, c, d, e) end
