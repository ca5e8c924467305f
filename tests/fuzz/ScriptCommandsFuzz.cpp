// Runs scripts of command calls chosen by the input against a headless game
// over the sample data: every command of "MyEventExecutor" and every method
// of "MyMainRole", with arguments of the wrong types, huge and negative
// numbers, texts, tables and the ids of removed roles. Each call runs under
// pcall: a script error is the most any of them may give, never a crash, a
// hang or a runaway allocation. The commands that keep what they make also
// run in loops of up to 131,071 calls, with codes that make something: what
// they keep stays within its bound: the item instances, the bag, the map's
// objects, regions and dropped items, the running 2-D effects, the dialog
// locks, the story player's queue and timed dialogs, the registered names
// and the music stack. After each script the game runs a frame
// (and enters a map a command asked for).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "effects/screen/Effect2DManager.h"
#include "game/data/GameDataManager.h"
#include "game/flow/commands/LuaEventExecutor.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/records/SaveManager.h"
#include "game/flow/session/GameArea.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "script/ScriptSlot.h"
#include "script/StoryPlayer.h"
#include "tests/fuzz/FuzzSampleGame.h"
#include "tests/game/flow/commands/ScriptCommandNames.h"

namespace {

using ScriptCommandNames::kCommands;

const char* const kHeroMethods[] = {
    "SetVisible", "AddExp", "AddAbilityPoint", "AddSkillPoint", "ResetAbilityPoint", "ResetSkillPoint", "LearnSkill",
    "AddSkillLevel", "ChangeMoney", "ChangeMoneyByPercent", "ChangeEquip", "ChangeEquipSkill", "PackEquip",
    "AddEquipSkill", "AddItem", "LoseItem", "PushStackItem", "PushStackCalculatedItem", "AddStackItem", "AddSoul",
    "GetSkillPoint", "GetAbilityPoint", "GetEquip", "GetSkillLevel", "GetRoleHasItemCount", "GetEquipSkill",
    "GetEquipSkillLevel", "GetEXP", "GetLevelUpEXP", "GetSkillExp", "MoveTo", "GetPartnerState", "AddPartner",
    "RemovePartner", "CallPartner", "ForceCallPartner", "WithdrawPartner", "HidePartner", "CatchPartner",
    "LockPartner", "UnlockPartner", "RaisePartner", "ClearPartnerCoolDown", "ChangePartnerLevel", "GetPartnerLevel",
    "CheckNameTitleCondition", "SetPartnerHPMP", "ChangeHP", "ChangeMP", "ChangeMOR", "SetTechnicalSkill",
    "SetInitiativeTechnicalSkill", "SetRageSkill", "GetPrescriptionLevel", "SetBindSkill", "ForceStop", "GetMoney",
};

// Besides the calls: the objects the commands hand out, used afterwards.
const char* const kObjectUses[] = {
    "local m = E:GetMission(%d) if m then m:Advance() m:Complete() m:Pay() m:Lock() m.progress = %d end",
    "local p = E:GetRolePos(%d) E:MapDistance(p, p) E:AddEnemy(101, p.x, p.y, %d)",
    "local d = H.data if d then d.HP = %d d.maxHP = d.HP d.MOR = %d end",
    "local d = H.data if d then local s = d:GetSkill(%d) d:DistanceTo(%d) end",
    "H.dyingFunction = string.rep('x', %d %% 4096) E:AddLog(H.dyingFunction .. %d)",
};

// The commands that keep what they make, each run in a loop over i with two
// numbers from the input; the codes are the sample's, so that they make
// something. `names` holds names of 0 to 4,096 bytes.
const char* const kKeepers[] = {
    "E:AddMapObject(({1, 2, 3})[1 + %d %% 3], 900 + %d %% 64, 700)",
    "E:AddSavePoint(1200, 900 + %d %% 64, ({1, 3})[1 + %d %% 2])",
    "E:AddEffect(({1, 50, 55})[1 + %d %% 3], 500, 500 + %d %% 64)",
    "E:AddDropItem(({1001, 2001, 2002})[1 + %d %% 3], 700, 700 + %d %% 64)",
    "H:AddItem(({1001, 2001, 2002})[1 + %d %% 3] + 0 * %d)",
    "E:CreateItem(({1001, 2001, 2002})[1 + %d %% 3] + 0 * %d)",
    "E:CreateItemWithRage(1001, %d, %d, 0, 100)",
    "E:SetLockMapDialog(905, i + %d, %d %% 8)",
    "E:AddEventRectToCurMap(0, 0, 10, 10, i + %d %% 4096 + 0 * %d)",
    "E:AddVideoToStoryPlayer(names[1 + %d %% 4], %d %% 2 == 0)",
    "E:AddVyAniToStoryPlayer(names[1 + %d %% 4] .. %d)",
    "E:AddDialogToStoryPlayer(1010, i + %d %% 100 + 0 * %d)",
    "E:RegistMapVal('v' .. i .. %d .. %d)",
    "E:AddSceneObj(1, 500 + %d %% 64, 500 + %d %% 64)",
    "E:PushMusic(3000 + %d %% 4, 0, %d %% 2)",
};

// What the loops may not pass: every store a command keeps things in.
void CheckBounds(const FuzzSample::Game& game)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    FuzzCheck(!data || data->GetItemInstances().size() <= CGameDataManager::kMostItemInstances);
    FuzzCheck(game.area->GetLockMapDialogs().size() <= CGameArea::kMostLockMapDialogs);
    if (const CStoryPlayer* story = game.area->GetStoryPlayer()) {
        FuzzCheck(story->GetQueue().size() <= CStoryPlayer::kMostQueuedItems);
        FuzzCheck(story->GetTimedDialogs().size() <= CStoryPlayer::kMostTimedDialogs);
    }
    const CRoleManager* roles = GetRoleManager();
    if (const CMainRole* hero = roles ? roles->GetMainRole() : nullptr)
        FuzzCheck(hero->GetBagSize() <= CMainRole::kMostBagSlots);
    const CMapManager* maps = GetMapManager();
    if (const CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr) {
        FuzzCheck(map->GetMapObjects().size() <= CZOLTMap::kMostMapObjects);
        FuzzCheck(map->GetRegions().size() <= CZOLTMap::kMostEventRegions);
        FuzzCheck(map->GetDropItems().size() <= CZOLTMap::kMostDropItems);
    }
    if (const CEffect2DManager* effects = GetEffect2DManager()) {
        // The last event a script may start begins below the bound and
        // starts all of its elements.
        size_t widest = 1;
        for (const auto& event : effects->GetEvents()) widest = std::max(widest, event.second.size());
        FuzzCheck(effects->GetRunningElements().size() < CEffect2DManager::kMostRunningForScripts + widest);
    }
    FuzzCheck(game.executor->GetRegisteredMapVals().size() <= CSaveManager::kMaxScriptVariables);
    FuzzCheck(game.config->GetMusicStack().size() <= CGameConfig::kMaxMusicStack);
}

// Reads the input front to back; past its end every read is 0.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool Done() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    int32_t Int()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = value << 8 | Byte();
        return static_cast<int32_t>(value);
    }
};

std::string Argument(Reader& in)
{
    switch (in.Byte() % 14) {
    case 0: return std::to_string(in.Int());
    case 1: return "1e300";
    case 2: return "-1e300";
    case 3: return "nil";
    case 4: {
        std::string text = "\"";
        for (int n = in.Byte() % 24; n > 0; --n) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03u", in.Byte());
            text += escaped;
        }
        return text + "\"";
    }
    case 5: return in.Byte() & 1 ? "true" : "false";
    case 6: return "gone";
    case 7: return "0";
    case 8: return "{}";
    case 9: return std::to_string(static_cast<int>(in.Byte()) - 128);
    case 10: return "(0/0)";
    case 11: return "Point()";
    case 12: return "2147483648";
    default: return "-2147483649";
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzSample::Game* game = new FuzzSample::Game;
    game->Enter();
    if (++game->runs % 200 == 0) game->StartArea();

    Reader in{data, size};
    std::string script = "local E = MyEventExecutor local H = MyMainRole\n"
                         "local long = 'v' for i = 1, 11 do long = long .. long end\n"
                         "local names = {'../Video/intro.ogv', '', long, long .. long}\n"
                         "gone = E:AddEnemy(101, 600, 600, 1) E:RemoveRole(gone)\n";
    for (int calls = 0; calls < 64 && !in.Done(); ++calls) {
        const uint8_t pick = in.Byte();
        const size_t commands = std::size(kCommands), hero = std::size(kHeroMethods);
        const size_t uses = std::size(kObjectUses);
        const size_t choice = (pick * 256u + in.Byte()) % (commands + hero + uses + std::size(kKeepers));
        if (choice >= commands + hero + uses) {
            char call[256];
            const int32_t times = in.Int() & 0x1ffff, a = in.Int(), b = in.Int();
            std::snprintf(call, sizeof call, kKeepers[choice - commands - hero - uses], a, b);
            script += "pcall(function() for i = 1, " + std::to_string(times) + " do " + call + " end end)\n";
            continue;
        }
        if (choice >= commands + hero) {
            char use[512];
            const int32_t a = in.Int(), b = in.Int();
            std::snprintf(use, sizeof use, kObjectUses[choice - commands - hero], a, b);
            script += std::string("pcall(function() ") + use + " end)\n";
            continue;
        }
        const bool isHero = choice >= commands;
        const char* name = isHero ? kHeroMethods[choice - commands] : kCommands[choice];
        const char* object = isHero ? "H" : "E";
        script += std::string("pcall(") + object + "." + name + ", " + object;
        for (int n = in.Byte() % 9; n > 0; --n) script += ", " + Argument(in);
        script += ")\n";
    }

    const std::string path = game->folder + "/Save/commands";
    std::ofstream(path + ".out", std::ios::binary | std::ios::trunc) << script;
    game->scripts->LoadScript(ScriptSlot::kFirstOneShot, path + ".lua");
    game->Frame();
    CheckBounds(*game);
    game->Leave();
    return 0;
}
