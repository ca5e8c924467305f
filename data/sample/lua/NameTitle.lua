-- Name titles of the sample game (script slot 400).

g_minutesPlayed = 0
g_kills = 0
g_hurtTaken = 0

function InitNameTitleLua() end
function EndNameTitleLua() end
function GameTimePass(minutes) g_minutesPlayed = minutes end
function EnterMap(mapId) end
function LoadGame() end
function SaveGame() end
function EndGame() end
function GameOver() end
function OnFlagChange(flag, value) end
function ChangeEmotion(n) end
function OnScheduleOver() end
function GetTitle(titleId) end
function TalkToNpc(npc) end
function NormalAttack() end
function PowerAttack() end
function FinishHit(hits) end
function AddKnockAwayCount() end
function GetHurt(damage) g_hurtTaken = g_hurtTaken + damage end
function MakeHurt(damage) end
function GetCriticalHurt() end
function GetBadBuffer() end
function GetItem(a, b) end
function LevelUp(a, b) end
function KillEnemy(code, other) g_kills = g_kills + 1 end
function GetSoul(code) end
function GetPrescription(code) end
function ChangeMoney(amount) end
function AddPoint() end
function AddSkillPoint(skill) end
function BookLevelUp(book, level) end
function CompoundGetItem(a, b) end
function AddEquipComposeCount() end
function PartnerDead(code) end
function PartnerLevelUp(code, level) end
function EndFrontTechnical() end
function EndBackTechnical() end
function RageEndShow(a, b) end
