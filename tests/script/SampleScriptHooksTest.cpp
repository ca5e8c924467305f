// The sample game's compiled scripts define every function the program calls
// by name in their slots, so that a whole play raises no script error box.
// Each list names the hooks the program calls for that slot; the mission
// functions are those the sample's mission table names.
extern "C" {
#include <lua.h>
}

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"
#include "tests/script/ScriptTestSupport.h"

using ScriptTest::ScriptDataRoot;
using TestSupport::RecordedMessageBoxes;

namespace {

// Names are looked up exactly as spelled here, so an odd one such as KnockAwawTextSprite must keep
// its spelling in both list and script.
const std::vector<std::string> kGlobalHooks = {
    "GameStart", "ExitGame", "ExitGameClearUp", "ChangeMap", "OnChangeState", "OnEvent", "OnFlagChange",
    "OnEnterSavePoint", "OnLeaveSavePoint", "CanActiveMapObj", "OnActiveMapObj", "MapObjCase1", "MapObjCase2",
    "StartTechnical", "EndTechnical", "StartRage", "EndRage", "StartRageInLoad", "RageStartShow", "RageCountDown",
    "RageSelectOver", "RageEndShow", "StoreSkillStart", "StoreSkillCancel", "StoreSkillShowEffect", "StoreSkillReady",
    "EquipComposeSucc", "BlockTextSprite", "KnockAwawTextSprite", "ShowStoryOver"};

// Both map scripts are checked against this list, so a hook added here has to be defined in each
// of them.
const std::vector<std::string> kMapHooks = {"InitMap",     "LoadGame",       "OnEnterEvent", "OnLeaveEvent",
                                            "OnTalkToNPC", "OnFlagChange",   "OnScheduleOver", "MapObjFunc"};

// The test looks only for the functions. It calls none of them, so their arguments and results are
// not covered.
const std::vector<std::string> kFormulaHooks = {
    "PhysicalDamage", "InnerDamage", "CriticalPhysical", "CriticalInner", "ConstPhysicalDamage", "ConstInnerDamage",
    "NonDefendPhysicalDamage", "NonDefendInnerDamage", "NonAttackerPhysicalDamage", "NonAttackerInnerDamage",
    "TechnicalDamage", "PublicModDamage", "HitOrMiss", "BlockOrNot", "IsCritical", "AutoKillOrNot", "CheckWeakness",
    "CheckAngleTechnical", "AngleTechnicalPower", "RoleBasicParam", "RoleParam", "CombatRoleType", "RoleNameColor",
    "DamageMOR", "ComboMOR", "CommonAttackMorBonus", "ComboStoreTime", "ComboValidTime", "RageTime",
    "RagingGameSpeed", "RageStepPower", "EXP", "SkillPoint", "SkillSetValidTime", "LevelUpAbilityPoint",
    "LevelUpSkillPoint", "HitCountsExp", "ModHPChange", "ModMPChange", "StoreSkillFadeSpeed", "StoreSkillFadeDelay",
    "FireDistance", "HoldAttackDistance", "StandByActionTimeInterval", "PartnerCoolDownTime",
    "ScheduleStartingDelay", "HateUpdateInterval", "HateRefreshInterval", "ChangeTargetOrNot", "DropLevel",
    "DropValue", "DropRandValMin", "DropRandValMax", "DropRandOddsMin", "DropRandOddsMax", "DropRate", "ItemColor",
    "RandomEquipPriceFactor", "ComponentLevel", "DecompoundOrNot", "BonusItem", "MissionColor"};

const std::vector<std::string> kMissionHooks = {"WolvesTaken", "WolvesCleared", "ElderPaysForWolves", "PeltsGathered",
                                                "PeltsCounted", "ElderPaysForPelts"};

// Some names, such as OnFlagChange and LoadGame, are in the map list as well. Scripts are checked
// apart, so this one needs its own definitions.
const std::vector<std::string> kNameTitleHooks = {
    "InitNameTitleLua", "EndNameTitleLua", "GameTimePass", "EnterMap", "LoadGame", "SaveGame", "EndGame",
    "GameOver", "OnFlagChange", "ChangeEmotion", "OnScheduleOver", "GetTitle", "TalkToNpc", "NormalAttack",
    "PowerAttack", "FinishHit", "AddKnockAwayCount", "GetHurt", "MakeHurt", "GetCriticalHurt", "GetBadBuffer",
    "GetItem", "LevelUp", "KillEnemy", "GetSoul", "GetPrescription", "ChangeMoney", "AddPoint", "AddSkillPoint",
    "BookLevelUp", "CompoundGetItem", "AddEquipComposeCount", "PartnerDead", "PartnerLevelUp", "EndFrontTechnical",
    "EndBackTechnical", "RageEndShow",
    // The score's counts: items used, equipment worn, the hero's blocks and
    // critical hits.
    "UseItem", "EquipItem", "BlockAttack", "MakeCriticalHurt"};

// Shared by the two boss scripts, which are loaded in turn into the first AI slot.
const std::vector<std::string> kAIHooks = {"InitAI", "AIAction", "AIAttacked", "AIDie"};

// One row for each script file. The hooks are held by pointer so that rows can share a list; the
// lists live as long as the program, so the pointers stay valid.
struct SampleScript {
    // File name under Data/Lua, without the extension.
    const char* name;
    int32_t slot;
    const std::vector<std::string>* hooks;
};

const SampleScript kScripts[] = {
    {"globalEvent", ScriptSlot::kGlobalEvents, &kGlobalHooks},
    {"Map1Event", ScriptSlot::kMap, &kMapHooks},
    {"Map2Event", ScriptSlot::kMap, &kMapHooks},
    {"combatFormula", ScriptSlot::kCombatFormula, &kFormulaHooks},
    {"MissionFunction", ScriptSlot::kMissionFunctions, &kMissionHooks},
    {"NameTitle", ScriptSlot::kNameTitle, &kNameTitleHooks},
    {"boss100AI", ScriptSlot::kFirstAI, &kAIHooks},
    {"boss110AI", ScriptSlot::kFirstAI, &kAIHooks},
};

// A global that was never defined reads as nil and gives false, and so does one that holds a plain
// value or a table.
bool IsFunction(lua_State* state, const std::string& name)
{
    lua_getglobal(state, name.c_str());
    const bool function = lua_isfunction(state, -1);
    // Leaves the stack as it was. Lua promises room for only 20 values by default, and the formula
    // list alone would push more than that onto one state.
    lua_pop(state, 1);
    return function;
}

} // namespace

TEST(SampleScriptHooks, EverySampleScriptDefinesEachHookTheProgramCallsInItsSlot)
{
    ScriptDataRoot root;
    // Lives outside the loop, so the check at the end covers the loading of all the scripts.
    RecordedMessageBoxes boxes;
    for (const SampleScript& script : kScripts) {
        // A new manager for each row: rows may share a slot, and a function left by Map1Event must
        // not hide one that Map2Event lacks.
        CLuaScriptManager scripts;
        const std::string file = std::string("Data/Lua/") + script.name + ".out";
        // The sample file is copied into the test's own data root, under the same relative path.
        const std::string path =
            root.AddRawFile(file, TestSupport::ReadFileBytes(TestSupport::SampleDataRoot() + "/" + file));
        // The last four characters, ".out", give way to ".lua", though this test adds only the
        // compiled file: the script is asked for by its source name. A failed load ends the test,
        // as there would be no state to look into.
        ASSERT_EQ(script.slot, scripts.LoadScript(script.slot, path.substr(0, path.size() - 4) + ".lua"))
            << script.name;
        lua_State* state = scripts.GetState(script.slot);
        ASSERT_NE(state, nullptr) << script.name;
        // Missing hooks do not stop the loop, so one run reports them all.
        for (const std::string& hook : *script.hooks)
            EXPECT_TRUE(IsFunction(state, hook)) << script.name << " lacks " << hook;
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}
