// The names of every command of the script command object
// ("MyEventExecutor"), for the tests and the fuzz target that call them all.
#pragma once
#include <cstddef>

namespace ScriptCommandNames {

// Gives the tests one shared table of command names as plain strings, so that a loop over it can
// call each listed command by name. The array is an inline constant: every source file that
// includes the header sees the same single object, and no source file has to define it. Its length
// comes from the list itself and there is no null entry at the end, so a reader walks it with a
// range-for or std::size. The strings are data that the compiler checks against nothing. Spellings
// such as "MoveCamaraTo" and "RetartMission" are therefore part of the name as it is looked up,
// and a name left out here is simply not exercised by a loop over the table.
inline constexpr const char* kCommands[] = {
    "AddDialogGroup", "ChangeMap", "GoToMapConnect", "LockMap", "AddDialog", "AddEnemy", "AddEnemyGroup",
    "AddBornPos", "AddNPC", "AddAlly", "ClearAllEnemyNPC", "ChangeBattleMode", "AddVideoToStoryPlayer",
    "AddVyAniToStoryPlayer", "AddDialogToStoryPlayer", "GetGlobalVal", "GetMapVal", "SetGlobalVal", "SetMapVal",
    "RegistGlobalVal", "RegistMapVal", "AddEventRectToCurMap", "RemoveEventInvokerInCurMap", "InvokeGlobalEvent",
    "MoveCamaraTo", "SetCamaraMoveSpeed", "SetCamaraMoveTime", "AddLog", "AddAssert", "BindRoleAI", "SetBornPosAI",
    "SetBornPosParam", "SetBornPosStop", "EnterShop", "ReloadShop", "EnterComposeWindow", "BindHotKeySkill",
    "EnableTips", "ChangeRoleDirection", "SetRoleFaceTo", "SetRoleTowards", "GetNPCRoleID", "HideRole", "RemoveRole",
    "AddEffect", "AddRoleText", "AddBindingEffect", "RemoveBindingEffect", "AddDropItem", "CreateItem",
    "CreateItemWithRage", "Buff", "MassBuff", "DefaultBuff", "MassDefaultBuff", "ChangeMusic", "PlaySound",
    "StopSound", "PushMusic", "PopMusic", "StartMission", "RetartMission", "RemoveMission", "GetMission",
    "MissionState", "GetGameRecord", "AddOneToGameRecord", "SetGameRecord", "AddNameTitleRecord",
    "HasNameTitleRecord", "AddMonsterRecord", "HasMonsterRecord", "SaveEternalRecord", "AutoSave", "LoadGame",
    "SetCanSaveGame", "AddSavePoint", "DisableSavePoints", "AddMapObject", "RemoveMapObject", "SetLockMapObject",
    "MassSetLockMapObject", "ActiveMapObject", "AddSceneObj", "RemoveSceneObj", "AddAutoEnemy", "AddAutoMapObj",
    "SetRenderColor", "SetWidthScreen", "SetHideUI", "GetGameMode", "GetCurGameSpeed", "ChangeCurGameSpeed",
    "SetPauseGame", "SetGameSpeed", "GetCurGameTime", "GetTotalGameTime", "GetCurMapId", "SetLockMapDialog",
    "SetRoleMoveOption", "SetZoomInOut", "ResetAutoEnemy", "ResetMapAutoEnemy", "ResetAutoObj", "ResetMapAutoObj",
    "GetAutoMapObjId", "AddAutoNPC", "AddAutoBornPos", "ResetAutoBornPos", "ResetMapAutoBornPos", "GetAutoBornPosId",
    "SetRoleStepEffect", "SetShowRoleStepEffect", "AddRoleEffect", "LoadMusic", "ReleaseLoadedMusic",
    "RefreshAutoEnemy", "RefreshAutoNPC", "RefreshAutoLair", "RefreshAutoMapObj", "SetPauseCombat", "MassHideRole",
    "MassRemoveRole", "EndEffect", "GetGameLevel", "SetGameLevel", "EndGame", "GetRoleCount", "OpenMainMenu",
    "AddDialogEndFunction", "ClearDialogEndFunction", "CheckDialogOver", "CheckTipsOver", "SetTipsOverAutoHideMenu",
    "SetLockDialogPopup", "SkipAutoSave", "CheckMinimapExpanded", "SetMinimapExpanded", "SetMainMenuBtnBlink",
    "CanEnterMapConnect", "RemoveBornPos", "ClearAllBornPos", "AddRoleFollowEffect", "GetRolePos", "MapDistance",
    "AddDamage", "BindHotKeyBackpackSlot",
};

} // namespace ScriptCommandNames
