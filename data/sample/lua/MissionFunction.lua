-- Mission functions of the sample game (script slot 3).

g_lettersDelivered = 0

function DeliverLetter(missionCode) g_lettersDelivered = g_lettersDelivered + 1 end
function LetterDelivered(missionCode, a, b) return g_lettersDelivered > 0 end

-- The elder's tasks. Flag 13: 1 once the wolves are gone (the elder pays
-- when the hero comes back to him), 2 once he paid; flag 15 the same for
-- the pelts. What the elder says when clicked follows them
-- (NPCDialogList.txt).
FLAG_WOLVES_CLEARED = 13
FLAG_PELTS_GATHERED = 15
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
function PeltsGathered(missionCode)
    AddLog("mission " .. missionCode .. ": three pelts gathered")
    if MyEventFlagManager then MyEventFlagManager:SetEventFlagValue(FLAG_PELTS_GATHERED, 1) end
    CountMissionDone()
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
