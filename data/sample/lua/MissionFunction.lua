-- Mission functions of the sample game (script slot 3).

g_lettersDelivered = 0

function DeliverLetter(missionCode) g_lettersDelivered = g_lettersDelivered + 1 end
function LetterDelivered(missionCode, a, b) return g_lettersDelivered > 0 end

-- The elder's tasks. Flag 13: 1 once the wolves are gone (the elder pays
-- when the hero comes back to him), 2 once he paid; flag 15 the same for
-- the pelts, and 3 while pelts once gathered are fewer than three again
-- (sold, dropped): the task is open again and the elder asks for them.
-- What the elder says when clicked follows them (NPCDialogList.txt, with
-- flag 14, which the village's script keeps).
FLAG_WOLVES_CLEARED = 13
FLAG_PELTS_GATHERED = 15
PELTS_MISSING_AGAIN = 3
MISSION_SOLVED = 3
-- The score screen's count of missions done.
FLAG_MISSIONS_DONE = 126
function CountMissionDone()
    if MyEventFlagManager then MyEventFlagManager:AddOneToEventFlagValue(FLAG_MISSIONS_DONE) end
end

function WolvesTaken(missionCode) AddLog("mission " .. missionCode .. ": the elder asks to clear the wolves") end
function WolvesCleared(missionCode)
    AddLog("mission " .. missionCode .. ": the wolves are cleared")
    if MyEventFlagManager then MyEventFlagManager:SetEventFlagValue(FLAG_WOLVES_CLEARED, 1) end
    CountMissionDone()
end
function ElderPaysForWolves(missionCode)
    if MyEventFlagManager then MyEventFlagManager:SetEventFlagValue(FLAG_WOLVES_CLEARED, 2) end
    AddLog("mission " .. missionCode .. ": the elder pays for the wolves")
end
-- Three pelts held again after some were sold count the task done once.
function PeltsGathered(missionCode)
    AddLog("mission " .. missionCode .. ": three pelts gathered")
    if not MyEventFlagManager then return end
    if MyEventFlagManager:GetEventFlagValue(FLAG_PELTS_GATHERED) == 0 then CountMissionDone() end
    MyEventFlagManager:SetEventFlagValue(FLAG_PELTS_GATHERED, 1)
end
-- The pelts task's count moves with every pelt gained or lost; one that
-- takes a solved task below three pelts opens it again (its progress
-- falls back), and flag 15 follows.
function PeltsCounted(missionCode, item, delta)
    if not MyEventExecutor or not MyEventFlagManager then return true end
    local mission = MyEventExecutor:GetMission(missionCode)
    if mission ~= nil and MyEventExecutor:MissionState(missionCode) == MISSION_SOLVED and
            mission.progress + delta < mission.total then
        AddLog("mission " .. missionCode .. ": fewer than three pelts again")
        MyEventFlagManager:SetEventFlagValue(FLAG_PELTS_GATHERED, PELTS_MISSING_AGAIN)
    end
    return true
end
-- The elder takes the three pelts he pays for; a fourth stays the hero's
-- to sell.
PELT = 4002
PELTS_ASKED = 3
function ElderPaysForPelts(missionCode)
    if MyMainRole then
        for i = 1, PELTS_ASKED do MyMainRole:LoseItem(PELT) end
    end
    if MyEventFlagManager then MyEventFlagManager:SetEventFlagValue(FLAG_PELTS_GATHERED, 2) end
    AddLog("mission " .. missionCode .. ": the elder pays for the pelts")
end
