function F() while true do pcall(function() local s = "x" while true do s = s .. s end end) end end
function G() local t = {} for i = 1, 1e9 do t[i] = {} end end
function GameStart() while true do coroutine.resume(coroutine.create(function() while true do end end)) end end
