-- Name titles of the sample game (script slot 400).

g_minutesPlayed = 0
g_kills = 0
g_hurtTaken = 0

-- The story flags the score screen shows at the end of a won game. The
-- counts live in flags, not in script variables, so a saved game keeps them.
FLAG_SCORE = 200          -- 100 a map visited, 10 an enemy defeated
FLAG_PLAY_TIME = 201      -- seconds played
FLAG_LEVEL = 202          -- the hero's level at the end
FLAG_ENEMIES = 203        -- enemies defeated
FLAG_GOLD = 204           -- the hero's money at the end
FLAG_SAVES = 215          -- games saved
FLAG_HITS = 219           -- the hero's swings that did damage ...
FLAG_SWINGS = 220         -- ... of his swings (his cuts and thrusts; a miss or a block is a swing too)
FLAG_MAPS_VISITED = 225   -- maps visited ...
FLAG_MAPS_TOTAL = 226     -- ... of the maps of the game
FLAG_MAPS_SEEN = 227      -- which maps were visited: bit n for map n
SAMPLE_MAP_COUNT = 2
FLAG_ITEMS_FOUND = 120    -- items the hero gained
FLAG_MISSIONS_DONE = 126  -- missions done ...
FLAG_MISSIONS_TOTAL = 216 -- ... of the game's missions
SAMPLE_MISSION_COUNT = 2
FLAG_SOULS = 210          -- souls gained
FLAG_COMPOSITIONS = 214   -- items composed or brewed
FLAG_ITEMS_USED = 121     -- items the hero used (drunk, eaten, read, given to his partner)
FLAG_EQUIPMENT = 123      -- the pieces of equipment the hero has worn ...
FLAG_EQUIPMENT_SEEN = 229 -- ... which ones: bit n for item code 1000 + n
FLAG_KILLING_BLOWS = 217  -- the hero's hits that felled their foe ...
FLAG_KILL_HITS = 218      -- ... of his hits that did damage, a foe a swing reached (the kill rate)
FLAG_BLOCKS = 221         -- blows the hero blocked ...
FLAG_BLOWS_TAKEN = 222    -- ... of the blows that reached him (the block rate)
FLAG_CRITICALS = 223      -- the hero's critical hits ...
FLAG_CRITICAL_HITS = 224  -- ... of his hits that did damage (the critical rate)
HERO = 0                  -- the hero's role code
FLAG_SKILLS_LEARNED = 122 -- skills learned: taught by the elder or bought on the skill tree
-- The skills a new hero knows from the start (the global script's
-- g_firstSkills): learnt before play begins, they are not counted.
FIRST_SKILLS = {[11] = true, [12] = true, [13] = true, [80] = true, [86] = true}
-- Kept by the other scripts, where what they count happens: 211 partners
-- met (the village's), 212 shops visited (the
-- village's, each shop once, 228 remembering which), 213 treasures opened
-- (the global script's), 126 missions done (the missions' script).
-- The forest's alpha wolf: its fall raises story flag 20, on which the global
-- script ends the game won.
ALPHA_WOLF = 105
FLAG_ALPHA_DOWN = 20
-- The name title the hero earns by fighting (NameTitle.txt): "Fighter" once
-- three enemies of one game are defeated. The cross-game records keep it, and
-- the collection offers it from then on.
TITLE_FIGHTER = 1
FIGHTER_KILLS = 3

function SetFlag(flag, value)
	if MyEventFlagManager then MyEventFlagManager:SetEventFlagValue(flag, value) end
end
function GetFlag(flag)
	return MyEventFlagManager and MyEventFlagManager:GetEventFlagValue(flag) or 0
end
function AddOne(flag)
	if MyEventFlagManager then MyEventFlagManager:AddOneToEventFlagValue(flag) end
end
-- Sets bit n of a flag once; true the first time (the scripts have no bit
-- library: the bit by arithmetic).
function MarkOnce(flag, n)
	local seen = GetFlag(flag)
	local weight = 2 ^ n
	local above = seen / weight
	above = above - above % 1
	if above % 2 == 1 then return false end
	SetFlag(flag, seen + weight)
	return true
end
function KeepPlayTime()
	if MyEventExecutor then SetFlag(FLAG_PLAY_TIME, MyEventExecutor:GetTotalGameTime()) end
end

function InitNameTitleLua() end
function EndNameTitleLua() end
function GameTimePass(minutes)
	g_minutesPlayed = minutes
	KeepPlayTime()
end
-- A map change counts its map once per game (flag writes take effect in the
-- next frame; two map changes are never in one frame).
function EnterMap(mapId)
	SetFlag(FLAG_MAPS_TOTAL, SAMPLE_MAP_COUNT)
	SetFlag(FLAG_MISSIONS_TOTAL, SAMPLE_MISSION_COUNT)
	if mapId < 0 or mapId > 30 then return end
	if MarkOnce(FLAG_MAPS_SEEN, mapId) then AddOne(FLAG_MAPS_VISITED) end
end
function LoadGame() end
function SaveGame() AddOne(FLAG_SAVES) end
-- A won game: the score screen's last counts, and one more finished game
-- in the cross-game records, which offers the expert difficulty on the title.
function EndGame()
	KeepPlayTime()
	if MyMainRole then
		SetFlag(FLAG_LEVEL, MyMainRole.data.level)
		SetFlag(FLAG_GOLD, MyMainRole:GetMoney())
	end
	-- (A game saved while the hits were counted a foe at a time may hold
	-- more of them than swings: the rate stays within 100 %.)
	if GetFlag(FLAG_SWINGS) < GetFlag(FLAG_HITS) then SetFlag(FLAG_SWINGS, GetFlag(FLAG_HITS)) end
	-- The critical rate is a share of the hits that did damage, as the kill
	-- rate is.
	SetFlag(FLAG_CRITICAL_HITS, GetFlag(FLAG_KILL_HITS))
	SetFlag(FLAG_SCORE, GetFlag(FLAG_MAPS_VISITED) * 100 + GetFlag(FLAG_ENEMIES) * 10)
	if MyEventExecutor then
		MyEventExecutor:AddOneToGameRecord("gameEndCount")
		MyEventExecutor:SaveEternalRecord()
		MyEventExecutor:AddLog("finished games: " .. MyEventExecutor:GetGameRecord("gameEndCount"))
		MyEventExecutor:AddLog("the score: items found " .. GetFlag(FLAG_ITEMS_FOUND) .. ", skills learned " ..
			GetFlag(FLAG_SKILLS_LEARNED) .. ", partners " .. GetFlag(211) .. ", missions " .. GetFlag(FLAG_MISSIONS_DONE) .. "/" ..
			GetFlag(FLAG_MISSIONS_TOTAL) .. ", treasures " .. GetFlag(213) .. ", shops visited " .. GetFlag(212) ..
			", maps " .. GetFlag(FLAG_MAPS_VISITED) .. "/" .. GetFlag(FLAG_MAPS_TOTAL) .. ", items used " ..
			GetFlag(FLAG_ITEMS_USED) .. ", equipment " .. GetFlag(FLAG_EQUIPMENT) .. ", gold " ..
			(MyMainRole and MyMainRole:GetMoney() or 0) .. ", killing blows " .. GetFlag(FLAG_KILLING_BLOWS) ..
			" of " .. GetFlag(FLAG_KILL_HITS) .. " hits, swings " .. GetFlag(FLAG_SWINGS) .. " (" ..
			GetFlag(FLAG_HITS) .. " did damage), critical " .. GetFlag(FLAG_CRITICALS) .. ", blocked " ..
			GetFlag(FLAG_BLOCKS) .. " of " .. GetFlag(FLAG_BLOWS_TAKEN) .. " blows, composed " ..
			GetFlag(FLAG_COMPOSITIONS))
	end
end
function GameOver() end
function OnFlagChange(flag, value) end
function ChangeEmotion(n) end
function OnScheduleOver() end
function GetTitle(titleId) AddLog("the name title " .. titleId .. " is earned") end
function TalkToNpc(npc) end
-- A swing: a cut or the thrust ("NormalAttack" comes with each, the
-- thrust's too, so "PowerAttack" counts nothing more). It counts as a hit
-- once the first of its blows does damage, however many foes it reaches;
-- the blows of another attack (the whirlwind's) are not its own.
g_swingSkill = -1
g_swingLanded = true
function HeroAttackSkill()
	if MyMainRole == nil or MyMainRole.data == nil then return -1 end
	return MyMainRole.data.curSkill
end
function NormalAttack()
	AddOne(FLAG_SWINGS)
	g_swingSkill = HeroAttackSkill()
	g_swingLanded = false
end
function PowerAttack() end
-- The hits of the last hit combo, and the best one of the game.
g_lastHitCombo = 0
g_bestHitCombo = 0
function FinishHit(hits)
    g_lastHitCombo = hits
    if hits > g_bestHitCombo then g_bestHitCombo = hits end
end
function AddKnockAwayCount() end
function GetHurt(damage)
	g_hurtTaken = g_hurtTaken + damage
	AddOne(FLAG_BLOWS_TAKEN)
end
function BlockAttack(attacker)
	AddOne(FLAG_BLOCKS)
	AddOne(FLAG_BLOWS_TAKEN)
end
function MakeHurt(damage)
	AddOne(FLAG_KILL_HITS)
	if g_swingLanded or g_swingSkill < 0 or HeroAttackSkill() ~= g_swingSkill then return end
	g_swingLanded = true
	AddOne(FLAG_HITS)
end
function MakeCriticalHurt(damage) AddOne(FLAG_CRITICALS) end
function GetCriticalHurt() end
function GetBadBuffer() end
function GetItem(code, count)
	AddOne(FLAG_ITEMS_FOUND)
	for i = 2, count do AddOne(FLAG_ITEMS_FOUND) end
end
function LevelUp(a, b) end
function KillEnemy(code, killer)
	g_kills = g_kills + 1
	-- The flag's count moves on in the next frame: this kill is added here.
	local defeated = GetFlag(FLAG_ENEMIES) + 1
	AddOne(FLAG_ENEMIES)
	if killer == HERO then AddOne(FLAG_KILLING_BLOWS) end
	if MyEventExecutor then
		MyEventExecutor:AddMonsterRecord(code)
		if defeated >= FIGHTER_KILLS then MyEventExecutor:AddNameTitleRecord(TITLE_FIGHTER) end
	end
	if code == ALPHA_WOLF then
		AddLog("the alpha wolf is defeated")
		SetFlag(FLAG_ALPHA_DOWN, 1)
	end
end
function GetSoul(code) AddOne(FLAG_SOULS) end
function UseItem(code) AddOne(FLAG_ITEMS_USED) end
-- Each piece of equipment counts once, however often it is put on.
function EquipItem(code)
	if code > 1000 and code <= 1030 and not MarkOnce(FLAG_EQUIPMENT_SEEN, code - 1000) then return end
	AddOne(FLAG_EQUIPMENT)
end
function GetPrescription(code) end
function ChangeMoney(amount) end
function AddPoint() end
-- Every level a skill gains comes here (a lesson, the skill tree, use):
-- its first level is a skill learned.
function AddSkillPoint(skill)
	if FIRST_SKILLS[skill] or not MyMainRole then return end
	if MyMainRole:GetSkillLevel(skill) == 1 then AddOne(FLAG_SKILLS_LEARNED) end
end
function BookLevelUp(book, level) end
function CompoundGetItem(a, b) AddOne(FLAG_COMPOSITIONS) end
function AddEquipComposeCount() AddOne(FLAG_COMPOSITIONS) end
function PartnerDead(code) end
function PartnerLevelUp(code, level) end
function EndFrontTechnical() end
function EndBackTechnical() end
function RageEndShow(a, b) end
