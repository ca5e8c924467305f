function InitAI(me)
  g = me
  sub = me:AddSubAI(5)
  me:AddSubAI(6)
  me:AddSubAI(100)
  me:AddSubAI(-7)
  me:ResetTimer()
end
function AIAction(me)
  local p = me.data.pos
  me.target = me:FindEnemy(p.x, p.y, 1e9)
  local t = me.targetData
  me:UseSubAI(sub) me:UseSubAI(99) me:UseSubAI(-1)
  me:Tic(0) me:Tic(-3) me:Tic(250) me:Time()
  me:PlayAction(1, true) me:ForceStop()
  me:CanAttack(1) me:CanAttackPos(1, -1e300, 1e300) me:Attack(1) me:AttackPos(1, 0/0, 5) me:AttackRadian(1, 1/0)
  me:UseSkill(1, 12345) me:GetSkillCount() me:GetSkillCode(-1) me:GetSkillCode(1e12)
  me:WalkTo(1e10, -1e10) me:RushTo(100, 100) me:WarpTo(-5, -5) me:TeleportTargetTo(3000, 3000) me:Follow(-1) me:Follow(1)
  me:Wait(-1) me:TurnTo(0/0, -5) me:TurnTo(1, 0)
  me:RadianFromTo(0, 0, 0, 0) me:FindEnemyRadian(1e9, 0) me:FindEnemyRadian(500, 1e-30) me:FindEnemyRadian(500, 1e30)
  me:RadianPos(1e30, 1e12) me:MapRandPos()
end
function AIAttacked(hit, me, attacker, damage, hurt) me.target = attacker; g:Wait(1) end
function AIDie(me) me:AddSubAI(100) me:WalkTo(1, 1) end
