-- Mission functions of the sample game (script slot 3).

g_lettersDelivered = 0

function DeliverLetter(missionCode) g_lettersDelivered = g_lettersDelivered + 1 end
function LetterDelivered(missionCode, a, b) return g_lettersDelivered > 0 end
