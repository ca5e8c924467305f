local f = load("return ...", "chunk", "t", { x = 1 })
local g = load(function() return nil end)
local ok, e = pcall(error, { code = 1 })
function F() local s = "" for i = 1, 10 do s = s .. tostring(i) end return #s + select('#', f(1, 2, 3)) end
function G(...) return select(2, ...) end
p = Point() p.x = 3 r = Rect() r.left = 1
function H() return Between(0, Random(5), 4) >= 0 end
