-- A one-shot script (RunScripts runs it in a slot of its own, which closes
-- as soon as it has run): the first time the hero reaches the forest, the
-- opening banner crosses the screen before the forest's cut-scene.
if MyEventExecutor then
    MyEventExecutor:AddVyAniToStoryPlayer("../Image/Opening.xml")
    MyEventExecutor:AddLog("the forest's banner unfurls")
end
