-- The host's functions with large arguments.
local s = "%.2000000000d"
AddLog(IntString("%05d", 7))
pcall(IntString, s, 1)
pcall(IntString, "%2147483647d", 1)
local long = "x"
for i = 1, 16 do long = long .. long end
AddLog(long)
for i = 1, 5000 do AddLog("line " .. i) end
Random(2147483647, -2147483648)
Color(1e300, -1e300, 0/0, 1/0)
Between(0/0, 1, 2)
RunScripts("../../../../../../../../etc/passwd.lua")
RunScripts(long .. ".lua")
function GameStart() RunScripts("fuzz.lua") end
