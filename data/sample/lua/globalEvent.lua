-- Global events of the sample game (script slot 0).

g_mapChanges = 0
g_lastMap = -1
g_events = {}

-- Where a new game begins: connection 3, below the elder's house in the
-- village (it has no trigger area, so nothing leads back to it).
g_startConnection = 3

-- What a new hero has learnt: the three cuts (11-13) that his left button's
-- combo (80) chains, and his right button's heavy cut (86). The other skills
-- of his rows he sees in the skill tree until someone teaches them.
g_firstSkills = {11, 12, 13, 80, 86}

function GameStart()
	AddLog("game started")
	if MyMainRole then
		for _, skill in ipairs(g_firstSkills) do MyMainRole:LearnSkill(skill) end
	end
	-- A saved game keeps how often the maps changed.
	MyEventExecutor:RegistGlobalVal("g_mapChanges")
	-- The village, behind a random loading picture.
	MyEventExecutor:GoToMapConnect(g_startConnection, -1)
end
function ExitGame() end
function ExitGameClearUp() end

function ChangeMap(mapId)
	AddLog("ChangeMap " .. mapId)
	g_mapChanges = g_mapChanges + 1
	g_lastMap = mapId
end

function OnChangeState(oldState, newState) end
function OnEvent(eventNumber) g_events[eventNumber] = (g_events[eventNumber] or 0) + 1 end
-- The alpha wolf's fall (story flag 20, raised by the name-title script's
-- kill hook) ends the game won: a moment after its collection notice is
-- closed (a schedule waits for it), the score screen, then the title.
FLAG_ALPHA_DOWN = 20
WIN_DELAY = 1500
g_gameWon = 0
function OnFlagChange(flag, value)
    if flag ~= FLAG_ALPHA_DOWN or value ~= 1 then return end
    if MyScheduleManager then
        MyScheduleManager:Wait(WIN_DELAY)
        MyScheduleManager:RunGlobalLuaScriptFunction("WinGame")
    else
        WinGame()
    end
end
function WinGame()
    g_gameWon = 1
    AddLog("the forest is safe: the game is won")
    if MyEventExecutor then MyEventExecutor:EndGame(1) end
end
-- Save points and map objects. Each hook notes its call in the log.
function MapObjLog(text)
	if MyEventExecutor then MyEventExecutor:AddLog(text) end
end
function OnEnterSavePoint(x, y) MapObjLog("OnEnterSavePoint " .. x .. " " .. y) end
function OnLeaveSavePoint(x, y) MapObjLog("OnLeaveSavePoint " .. x .. " " .. y) end
function CanActiveMapObj(code, functionKind)
	MapObjLog("CanActiveMapObj " .. code .. " " .. functionKind)
	return true
end
function OnActiveMapObj(code, functionKind) MapObjLog("OnActiveMapObj " .. code .. " " .. functionKind) end

-- The chest: items a and b fall out in front of it, item d further down on
-- the right (on the left it would lie in the west gate's way to the
-- forest, and picking it up would leave the village); story flag c is set.
function MapObjCase1(x, y, a, b, c, d, e)
	MapObjLog("MapObjCase1 " .. x .. " " .. y .. " " .. a .. " " .. b .. " " .. c)
	if not MyEventExecutor then return end
	if a > 0 then MyEventExecutor:AddDropItem(a, x - 40, y + 60) end
	if b > 0 then MyEventExecutor:AddDropItem(b, x + 40, y + 60) end
	if d > 0 then MyEventExecutor:AddDropItem(d, x + 100, y + 120) end
	if c > 0 and MyEventFlagManager then MyEventFlagManager:SetEventFlagValue(c, 1) end
	-- The score screen's count of treasures opened.
	if MyEventFlagManager then MyEventFlagManager:AddOneToEventFlagValue(213) end
end
-- A gate or a barrel: it opens or breaks, and goes once it has no use left.
function MapObjCase2(x, y, a, b, c, d, e) MapObjLog("MapObjCase2 " .. x .. " " .. y) end
function StartTechnical(a, b, c, d, e, f) end
function EndTechnical(a, b, c, d, e, f) end
-- Rage. The game runs at the raging speed (per cent, from the combat
-- formulas) from the end of the flash until rage closes or is cut short;
-- the speed before it comes back then. Each step notes itself in g_rageSteps and the log.
g_rageSteps = ""
g_speedBeforeRage = -1
g_ragingSpeed = 60
function RageStep(text)
	g_rageSteps = g_rageSteps .. text .. ";"
	MapObjLog(text)
end
function SlowForRage(speed)
	if not MyEventExecutor then return end
	if g_speedBeforeRage < 0 then g_speedBeforeRage = MyEventExecutor:GetCurGameSpeed() end
	g_ragingSpeed = speed
	MyEventExecutor:ChangeCurGameSpeed(speed)
end
function StartRage(speed)
	RageStep("StartRage " .. speed)
	SlowForRage(speed)
end
function RestoreSpeedAfterRage()
	if MyEventExecutor and g_speedBeforeRage > 0 then MyEventExecutor:SetGameSpeed(g_speedBeforeRage) end
	g_speedBeforeRage = -1
end
-- A rage cut short (the fight is over) ends here.
function EndRage(speed)
	RageStep("EndRage " .. speed)
	RestoreSpeedAfterRage()
end
-- A saved game in rage: the game speed of the save was the normal one.
function StartRageInLoad()
	RageStep("StartRageInLoad")
	SlowForRage(g_ragingSpeed)
end
-- The flash: 1.2 s of real time while the game stands.
function RageStartShow() RageStep("RageStartShow") return 1200 end
-- The count-down: 8 s of game time.
function RageCountDown() RageStep("RageCountDown") return 8000 end
function RageSelectOver(selected) RageStep("RageSelectOver") return 300 end
-- A rage that runs out closes here: the normal speed comes back for its
-- last half second.
function RageEndShow(selected, n)
	RageStep("RageEndShow")
	RestoreSpeedAfterRage()
	return 500
end
function StoreSkillStart(skill) end
function StoreSkillCancel(skill) end
function StoreSkillShowEffect(skill) end
-- The charge bar is full: a release now strikes with the thrust.
function StoreSkillReady(n) AddLog("the charge is full") end
function EquipComposeSucc() end
function BlockTextSprite() end
function KnockAwawTextSprite() end
-- The end of a story of the story player, played out or skipped.
-- A story's lines hide the interface; it comes back when the story ends.
function ShowStoryOver()
	AddLog("the story is over")
	if MyEventExecutor then MyEventExecutor:SetHideUI(true, 200) end
end
