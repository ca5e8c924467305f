local t = setmetatable({}, { __index = function(t, k) return #k end, __call = function(self, x) return x end })
a = setmetatable({}, { __newindex = function(t, k, v) rawset(t, k, v * 2) end })
function F() return t.abc + t(1) end
setmetatable(_G, { __index = function(_, k) error("no " .. k) end })
