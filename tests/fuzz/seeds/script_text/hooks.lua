a = { b = 1 }
function F() return 42 end
function G(x, y, z, u, v, w) return x + y * z - u / v + w end
function H(p, q, skill) return skill ~= nil and skill.code == 0 end
function GameStart() co = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i) end end) co() end
