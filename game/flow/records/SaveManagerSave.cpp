// Saving a running game: the state of every game manager is gathered into a
// fresh block and the save manager's arrays, then written into the slot.
// A save never changes the running game.
#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/app/EngineAdapter.h"
#include "engine/audio/AudioManager.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "game/data/director/CombatDirector.h"
#include "game/flow/commands/LuaEventExecutor.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/records/SaveManager.h"
#include "game/flow/records/SaveSlotFile.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapHost.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "gui/VyWindowManager.h"
#include "script/EventFlagManager.h"
#include "script/LuaScriptManager.h"
#include "script/MissionManager.h"
#include "script/TipsManager.h"

// Copies the live game into two targets that must agree: a fixed-size block, made anew by
// SaveGame, and variable-length arrays that belong to the manager and are reused from save to
// save. SaveGame drives the work. It clears the arrays first, because the Store helpers only
// append, then calls the helpers in numbered steps, brings the block's counts in line with the
// arrays, checks them against the load limits and queues the slot last. The slot's header is
// edited in place along the way, so its old content is kept until the outcome is known. Managers
// other than the hero's may be absent; their part then keeps the block's defaults or is given a
// neutral value.
static_assert(CSaveManager::kTitleScriptSlot == CGameArea::kTitleSlot, "the title's script hears the saves");

namespace {

// The values are matched by position, so the field order of SavedModifier has to stay type first,
// then the four parameters.
SavedModifier ToSaved(const CombatModifier& m) { return SavedModifier{m.type, m.param1, m.param2, m.param3, m.param4}; }

void StoreBuffs(const CCombatRole& role, std::vector<SavedBuff>& out)
{
    // Entries whose modifier pointer is null are passed over, so the saved list can be shorter
    // than the role's own.
    for (const auto& entry : role.GetTimedModifiers())
        if (entry.second) out.push_back(SavedBuff{ToSaved(*entry.second), entry.first});
}

// Step 4: the hero. Tables longer than the block's room keep their first
// entries; texts longer than their field are cut.
void StoreHero(const CMainRole& hero, SaveGameBlock& block, SaveArrays& arrays)
{
    // Two sources are mixed below: s is one copy of the hero's inner state, while level, position,
    // HP, MP and the like are read from the live role. Both are read within the same call and so
    // describe the same moment.
    const MainRoleSavedState s = hero.GetSavedState();
    block.skillCount = 0;
    for (const MainRoleSavedState::Skill& skill : s.skills) {
        // The room is tested before the count grows, so the count never exceeds kSkills and is
        // also the index of the next free entry: with two skills stored, the third goes to index
        // 2.
        if (size_t(block.skillCount) >= SaveFormat::kSkills) break;
        const size_t i = size_t(block.skillCount++);
        block.skillCodes[i] = skill.code;
        block.skillLevels[i] = skill.level;
        block.skillExperience[i] = skill.exp;
    }
    block.leftSkill = s.leftSkill;
    block.rightSkill = s.rightSkill;
    block.skillSetCount = 0;
    for (const MainRoleSavedState::SkillSet& set : s.skillSets) {
        if (size_t(block.skillSetCount) >= SaveFormat::kSkillSetEntries) break;
        const size_t i = size_t(block.skillSetCount++);
        block.skillSetCodes[i] = set.code;
        // Copied whole without a length test: a set may not have more slots than a row of
        // skillSetParams. The same holds for the equipment, book and attribute copies further
        // down.
        std::copy(set.slots.begin(), set.slots.end(), block.skillSetParams[i].begin());
    }
    std::vector<SavedBagEntry> bag;
    bag.reserve(s.bag.size());
    for (const BagEntry& entry : s.bag) bag.push_back(SavedBagEntry{entry.baseCode, entry.itemId, entry.count});
    StoreBag(bag, block, arrays);
    std::copy(s.equip.begin(), s.equip.end(), block.equipment.begin());
    block.equipmentSkillCount = 0;
    for (const MainRoleSavedState::Book& book : s.books) {
        if (size_t(block.equipmentSkillCount) >= SaveFormat::kEquipmentSkills) break;
        const size_t i = size_t(block.equipmentSkillCount++);
        block.equipmentSkillCodes[i] = book.code;
        block.equipmentSkillLevels[i] = book.level;
        block.equipmentSkillValues[i] = book.exp;
    }
    std::copy(s.equipSkills.begin(), s.equipSkills.end(), block.equippedEquipmentSkills.begin());

    block.heroCode = hero.GetCode();
    block.heroId = hero.GetRoleId();
    block.heroLevel = hero.GetLevel();
    block.heroExperience = s.exp;
    block.prescriptionPoints = s.prescriptionTotal;
    block.skillPoints = s.skillPoints;
    block.abilityPoints = s.abilityPoints;
    block.money = s.money;
    block.mapX = hero.x;
    block.mapY = hero.y;
    block.hp = hero.GetHP();
    block.mp = hero.GetMP();
    block.mor = hero.GetMOR();
    block.rage = hero.IsRaging() ? 1 : 0;
    block.combatValue = hero.GetRageTime();
    block.combatTimeStamp = int32_t(hero.GetCombatTimer());
    std::copy(s.attributePoints.begin(), s.attributePoints.end(), block.attributePoints.begin());
    StoreBuffs(hero, arrays.heroBuffs);
    block.technicalSkill = s.technicalSkill;
    block.rageSkill = s.rageSkill;
    block.initiativeTechnicalSkill = s.initiativeTechnicalSkill;
    block.stepEffectParam = s.stepEffectParam;
    block.stepEffectShown = s.stepEffectShown ? 1 : 0;
    SetFieldText(block.stepEffectName, s.stepEffectName);
    block.partnerCode = s.calledPartner;
    block.lockedPartnerCode = s.lockedPartner;

    const CPartnerRole* partner = hero.GetCurrentPartner();
    for (const PartnerRecord& record : s.partners) {
        // The record is the starting point for partners that are not with the hero. The
        // initialiser goes by position, so a new field in SavedPartner must be matched here.
        SavedPartner saved{record.state, record.code, record.level, record.exp, record.HP, record.MP,
                           record.equip5, record.equip6, record.cooldownEnd};
        // The partner now with the hero has its own live role, whose level, experience, HP and MP
        // replace those of the record. Equipment and cooldown still come from the record.
        if (partner && partner->GetCode() == record.code) {
            saved.level = partner->GetLevel();
            saved.experience = partner->GetEXP();
            saved.hp = partner->GetHP();
            saved.mp = partner->GetMP();
        }
        arrays.partners.push_back(saved);
    }
    // SavedPartner is given no buffs, so this array belongs to the current partner alone and stays
    // empty when there is none.
    if (partner) StoreBuffs(*partner, arrays.partnerBuffs);
    // An empty function name is stored as the word "null", so the field is not left blank.
    SetFieldText(block.dyingFunction, s.dyingFunction.empty() ? std::string("null") : s.dyingFunction);

    for (const auto& entry : s.itemIndex) arrays.bagIndex.push_back(SavedBagIndex{entry.first, entry.second});
    for (const auto& soul : s.souls) arrays.souls.push_back(SavedSoul{soul.first, soul.second});
    for (const MainRoleSavedState::Prescription& p : s.prescriptions)
        arrays.prescriptions.push_back(SavedPrescription{p.code, p.level, p.progress});
}

// Step 6. A foe or ally that has died lies on show for a moment before it
// goes: it is not saved, or the load would raise it whole.
void StoreRoles(const CRoleManager& roles, SaveArrays& arrays)
{
    for (const auto& entry : roles.GetRoles()) {
        const CActionRole& role = *entry.second;
        const int32_t kind = role.GetRoleKind();
        // The kind is tested before the cast: IsDead belongs to CCombatRole, and an NPC is not
        // cast to it anywhere in this loop. Dead roles of other kinds are still saved.
        if ((kind == kRoleEnemy || kind == kRoleAlly) && static_cast<const CCombatRole&>(role).IsDead()) continue;
        SavedRole saved;
        saved.id = role.GetId();
        saved.code = role.GetCode();
        saved.x = role.x;
        saved.y = role.y;
        saved.aiCode = role.GetBaseAICode();
        saved.tempAiCode = role.GetTempAICode();
        saved.kind = role.GetRoleKind();
        // An NPC takes its own branch since it has no combat level or type: its level keeps the
        // default of SavedRole and its combat type is -1. Any other kind is cast to CCombatRole
        // unchecked, so a new kind that does not derive from it needs a branch here.
        if (saved.kind == kRoleNPC) {
            saved.directorValue = static_cast<const CNPCRole&>(role).GetAutoNPCId();
            saved.combatType = -1;
        } else {
            const auto& combat = static_cast<const CCombatRole&>(role);
            saved.level = combat.GetLevel();
            saved.combatType = combat.GetType();
            // The same field has two meanings: the automatic NPC id for an NPC, the director's
            // slot for an enemy. Other kinds store -1, so a reader must look at the kind first.
            saved.directorValue = saved.kind == kRoleEnemy ? combat.GetDirectorSlot() : -1;
        }
        saved.visible = role.visible ? 1 : 0;
        saved.facing = role.GetFacing();
        arrays.roles.push_back(saved);
    }
}

// Step 7: the instances something holds. Those that lie on the ground
// alone are not kept: a save keeps no ground, and a load would find them
// held by nothing.
// A hero with thousands of stacked items makes thousands of records: the
// array takes its room once, and each record is made where it stays.
void StoreItems(const CGameDataManager& data, const std::unordered_set<int32_t>& held, SaveArrays& arrays)
{
    // The smaller of the two sizes is an upper bound on what the loop can add: with 3000 held ids
    // and 2500 instances, no more than 2500 records are made. No reallocation then happens while
    // the array fills.
    arrays.items.reserve(arrays.items.size() + std::min(held.size(), data.GetItemInstances().size()));
    for (const auto& entry : data.GetItemInstances()) {
        // Held ids without an instance add nothing, because the loop runs over the instances and
        // not over the held set.
        if (!held.count(entry.first)) continue;
        SavedItem& saved = arrays.items.emplace_back();
        saved.id = entry.first;
        saved.baseCode = entry.second.baseCode;
        saved.boundSoul = entry.second.soulCode;
        for (const ItemEffectRow& row : entry.second.effectRows) {
            if (size_t(saved.effectCount) >= SaveFormat::kItemEffects) break;
            // The row's value, odds and range land in the second, third and fourth parameters of
            // SavedModifier, by position. Rows past kItemEffects are dropped.
            saved.effects[size_t(saved.effectCount++)] = SavedModifier{row.type, row.param1, row.value, row.odds, row.range};
        }
    }
}

// Step 9. A name that does not fit its 40 bytes would come back as another
// variable: it is not saved.
bool MakeVar(const std::string& name, int32_t value, SavedScriptVar& var)
{
    // The limit is inclusive: a name of exactly 40 bytes is kept and one of 41 is refused. A full
    // name leaves no room for a closing zero, so the field's length must bound any read of it.
    if (name.empty() || name.size() > SaveFormat::kScriptVarNameBytes) return false;
    SetFieldText(var.name, name, false);
    var.value = value;
    return true;
}

// Any error while reading (not a number, not a table field) skips the name.
bool ReadIntVariable(CLuaScriptManager& scripts, int32_t slot, const std::string& name, int32_t& value)
{
    // The value counts only when true is returned; on false both callers move on to the next name
    // without using it.
    try {
        value = scripts.GetIntVariable(slot, name);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void StoreScriptGlobals(CLuaScriptManager& scripts, int32_t slot, std::vector<SavedScriptVar>& out)
{
    // In name order: the table's own order differs from state to state.
    // Only the names of numbers: a read of a function or a table would fail
    // by an exception, and the first ones of a run cost the save's frame
    // several milliseconds.
    std::vector<std::string> names = scripts.GetGlobalNames(slot, true);
    // Sorting also settles which names are lost when the limit is reached: the last ones in name
    // order, the same ones for the same set of names.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // A dotted key would be read as a path through tables.
        if (name.find('.') != std::string::npos) continue;
        int32_t value = 0;
        SavedScriptVar var;
        if (!ReadIntVariable(scripts, slot, name, value) || !MakeVar(name, value, var)) continue;
        // Tested only once a further variable has proved fit to save. A slot with exactly
        // kMaxScriptVariables good ones is therefore stored whole and logs nothing, even if
        // unreadable names follow.
        if (out.size() == CSaveManager::kMaxScriptVariables) {
            LogLine("SaveGame: slot %d has more than %zu variables; the rest are not saved", static_cast<int>(slot),
                    CSaveManager::kMaxScriptVariables);
            return;
        }
        out.push_back(var);
    }
}

void StoreRegistered(CLuaScriptManager& scripts, int32_t slot, const std::set<std::string>& names,
                     std::vector<SavedScriptVar>& out)
{
    // No sort is needed here, as a std::set already runs in name order. The limit works as in
    // StoreScriptGlobals but is counted for this array by itself.
    for (const std::string& name : names) {
        int32_t value = 0;
        SavedScriptVar var;
        if (!ReadIntVariable(scripts, slot, name, value) || !MakeVar(name, value, var)) continue;
        if (out.size() == CSaveManager::kMaxScriptVariables) {
            LogLine("SaveGame: slot %d has more than %zu registered variables; the rest are not saved",
                    static_cast<int>(slot), CSaveManager::kMaxScriptVariables);
            return;
        }
        out.push_back(var);
    }
}

// Step 12.
void StoreMap(const CZOLTMap* map, SaveGameBlock& block, SaveArrays& arrays)
{
    // Without a map the two flags keep the block's defaults and no region or object is added.
    if (!map) return;
    block.mapLocked = map->IsLocked() ? 1 : 0;
    block.savePointsDisabled = map->AreSavePointsDisabled() ? 1 : 0;
    for (const auto& entry : map->GetRegions()) {
        const VyLib::IntRect& r = entry.second.rect;
        arrays.regions.push_back(SavedRegion{entry.first, entry.second.kind, r.top, r.bottom, r.left, r.right});
    }
    for (const auto& entry : map->GetMapObjects()) {
        const CMapSceneObject* object = entry.second.second.get();
        // An entry may hold no object; it is skipped, since position and state are read from the
        // object itself.
        if (!object) continue;
        const VyLib::IntPos p = object->GetMapPosition();
        // Only whether the state equals 4 survives, as 1 or 0; the other states cannot be told
        // apart after a load.
        arrays.mapObjects.push_back(SavedMapObject{entry.first, entry.second.first,
                                                   object->GetState() == 4 ? 1 : 0, p.x, p.y,
                                                   object->GetAutoObjId()});
    }
}

// Step 14: the id that plays, or starts after its fade.
int32_t PlayingMusic(const CGameConfig& config)
{
    // A pending start is asked for first, because the track before it may still be current. If 7
    // is fading out and 9 waits to start, 9 is saved; if 7 fades out with nothing waiting, the
    // result is -1.
    if (config.IsMusicStartPending()) return config.GetPendingMusicId();
    const auto& current = config.GetCurrentMusic();
    return current && !current->IsFadingOut() ? current->id : -1;
}

void StoreSpawner(int32_t id, const BornPos& spawner, SaveArrays& arrays)
{
    SavedSpawner saved;
    saved.id = id;
    saved.active = spawner.active ? 1 : 0;
    saved.lairId = spawner.lairId;
    saved.roleCode = spawner.roleCode;
    saved.minLevel = spawner.levelMin;
    saved.maxLevel = spawner.levelMax;
    saved.aiCode = spawner.aiCode;
    saved.centreX = spawner.x;
    saved.centreY = spawner.y;
    saved.radius = spawner.radius;
    saved.totalLimit = spawner.totalLimit;
    saved.aliveLimit = spawner.aliveLimit;
    saved.perRound = spawner.perRound;
    saved.spawned = spawner.deadCount;
    saved.odds = spawner.oddsPercent;
    saved.interval = spawner.intervalMs;
    // The first kSpawnerRoleIds ids are kept and the rest dropped, so roleIdCount can be lower
    // than the number of roles the spawner tracks.
    for (const int32_t roleId : spawner.roleIds) {
        if (size_t(saved.roleIdCount) >= SaveFormat::kSpawnerRoleIds) break;
        saved.roleIds[size_t(saved.roleIdCount++)] = roleId;
    }
    arrays.spawners.push_back(saved);
}

// Step 17: the capture is packed, 100 pixels of 4 bytes a row.
void TakeThumbnail(CSaveManager::Thumbnail& thumbnail)
{
    // Cleared first, so that without a config or an engine the result is a blank picture and not
    // the caller's old one.
    thumbnail.fill(0);
    const CGameConfig* config = GetGameConfig();
    CEngineAdapter* engine = config ? config->GetEngineAdapter() : nullptr;
    if (!engine) return;
    constexpr int32_t side = SaveFormat::kThumbnailSide;
    // The engine writes whole 32-bit pixels, while the thumbnail is addressed in bytes: a side of
    // 100 gives a pitch of 400, so row 2 starts at byte 800 and the picture takes 40000 bytes.
    std::vector<uint32_t> pixels(size_t(side) * size_t(side), 0);
    engine->CaptureImage(pixels.data(), side, side);
    constexpr size_t pitch = size_t(side) * 4;
    for (size_t row = 0; row < size_t(side); ++row)
        std::memcpy(thumbnail.data() + row * pitch, pixels.data() + row * size_t(side), pitch);
}

} // namespace

// Takes the picture that SaveGame later prefers to a fresh capture. The first one wins: further
// calls do nothing while m_gamePicture is set, so a page opened over another cannot replace the
// game's picture with its own. It must be called before the page is drawn.
void CSaveManager::KeepGamePicture()
{
    if (m_gamePicture) return;
    m_gamePicture = std::make_unique<Thumbnail>();
    TakeThumbnail(*m_gamePicture);
}

// Gives the ids that StoreItems may keep. An area answers for itself; without one the set is built
// from the hero's items and those kept by the event executor. A new place that can hold an item
// must be reported through one of these, or its instance is left out of the save.
std::unordered_set<int32_t> CSaveManager::HeldItems(const CGameArea* area, const CMainRole& hero)
{
    if (area) return area->HeldItems();
    std::unordered_set<int32_t> held;
    hero.CollectHeldItems(held);
    if (const CLuaEventExecutor* executor = GetLuaEventExecutor()) executor->CollectKeptItems(held);
    return held;
}

// Returns false for a slot out of range, a missing hero, a game too large to load, or a slot that
// could not be queued. The order matters: header and arrays are filled before SyncCounts, and the
// limits are tested before QueueSlot, so a refused game never reaches the slot.
bool CSaveManager::SaveGame(int32_t slot, SlotWriting writing)
{
    if (slot < 0 || slot >= kSlotCount) return false;
    CRoleManager* roles = GetRoleManager();
    CMainRole* hero = roles ? roles->GetMainRole() : nullptr;
    if (!hero) return false;
    CMapManager* maps = GetMapManager();
    const CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;

    // 1. The header; put back as it was when the slot is not written.
    SaveSlotHeader& header = GetSlotHeader(slot);
    // The header is a reference to the manager's own entry, so the lines below change it at once.
    // This copy has to be taken before the first of them.
    auto previous = std::make_unique<SaveSlotHeader>(header);
    header.gameLevel = GetGameLevel();
    header.heroLevel = hero->GetLevel();
    header.mapId = maps ? maps->GetCurrentMapId() : -1;
    // A slot played for less than a second reads as empty: a game the
    // player saves is never listed as one.
    header.playSeconds = std::max<int32_t>(GetPlaySeconds(), 1);

    // 2.
    auto block = std::make_unique<SaveGameBlock>();
    SaveArrays& arrays = GetArrays();
    // The arrays still hold what the last save or other use left there; without this the new
    // entries would be added behind the old ones.
    arrays.Clear();
    const CGameStateController* play = GetGameStateController();
    block->playState = play ? play->GetState() : 0;
    block->gameTime = int32_t(CurrentGameTime());
    // Only recorded: the save goes on whichever value this has, so a caller that wants to respect
    // it has to ask beforehand.
    block->canSave = play && play->CanSaveGame() ? 1 : 0;
    const CCombatDirector* director = CCombatDirector::GetSingletonPtr();
    block->combatPaused = director && director->IsPaused() ? 1 : 0;
    block->gameLevel = header.gameLevel;
    // The map the block describes, against which a load checks the header.
    block->mapKept = 1;
    block->mapId = header.mapId;

    // 3.
    if (const CEventFlagManager* flags = GetEventFlagManager()) {
        // storyFlags needs room for at least kFlagCount values, as the index is not checked
        // against the block. Writes still pending are kept apart below and are not merged into
        // these values.
        for (int32_t i = 0; i < CEventFlagManager::kFlagCount; ++i) block->storyFlags[size_t(i)] = flags->GetEventFlagValue(i);
        for (const auto& write : flags->GetPendingChanges()) arrays.pendingFlags.push_back(SavedFlagWrite{write.first, write.second});
    }
    // 4.
    StoreHero(*hero, *block, arrays);
    // 5.
    CGameArea* area = GetGameArea();
    if (area) {
        for (int32_t i = 0; i < CGameArea::kShortcutCount; ++i) {
            const CGameArea::ShortcutSlot* shortcut = area->GetShortcutSlot(CGameArea::ShortcutKeyOfSlot(i));
            // An unset shortcut is stored as id -1 with kind 0, whether the area returned no slot
            // or one marked kNoShortcut.
            const bool set = shortcut && shortcut->kind != CGameArea::kNoShortcut;
            block->shortcutIds[size_t(i)] = set ? shortcut->code : -1;
            block->shortcutKinds[size_t(i)] = set ? shortcut->kind : 0;
        }
    }
    // 6, 7, 8.
    StoreRoles(*roles, arrays);
    if (const CGameDataManager* data = CGameDataManager::GetSingletonPtr()) StoreItems(*data, HeldItems(area, *hero), arrays);
    // 9.
    if (CLuaScriptManager* scripts = GetLuaScriptManager()) {
        // The variables of both slots are saved even without an executor; only the registered
        // lists depend on it.
        const CLuaEventExecutor* executor = GetLuaEventExecutor();
        StoreScriptGlobals(*scripts, CGameArea::kMapSlot, arrays.mapVars);
        StoreScriptGlobals(*scripts, CGameArea::kGlobalSlot, arrays.globalVars);
        if (executor) {
            StoreRegistered(*scripts, CGameArea::kMapSlot, executor->GetRegisteredMapVals(), arrays.registeredMapVars);
            StoreRegistered(*scripts, CGameArea::kGlobalSlot, executor->GetRegisteredGlobalVals(),
                            arrays.registeredGlobalVars);
        }
    }
    // 10.
    if (const CMissionManager* missions = GetMissionManager()) {
        for (const auto& entry : missions->GetMissionRange()) {
            // A null entry in the range is skipped, so the saved missions can be fewer than the
            // range.
            if (!entry.second) continue;
            const MissionRecord r = entry.second->GetRecord();
            SavedMission saved;
            saved.code = r.code;
            saved.state = r.state;
            saved.lockedFromState = r.savedState;
            saved.progress = r.progress;
            saved.total = r.total;
            saved.startTime = int32_t(r.startTime);
            saved.updateTime = int32_t(r.updateTime);
            saved.conditionTime = int32_t(r.deadline);
            saved.activatedValue = r.takenOrder;
            saved.paidValue = r.paidOrder;
            arrays.missions.push_back(saved);
        }
    }
    // 11.
    if (const CTipsManager* tips = GetTipsManager()) {
        for (const auto& entry : tips->GetTips()) arrays.tips.push_back(SavedTip{entry.first, entry.second.shows});
        block->tipsEnabled = tips->AreTipsOn() ? 1 : 0;
    }
    // 12, 13.
    StoreMap(map, *block, arrays);
    if (area)
        for (const auto& lock : area->GetLockMapDialogs())
            arrays.dialogLocks.push_back(SavedDialogLock{lock.first.first, lock.first.second, lock.second});
    // 14: top first.
    if (const CGameConfig* config = GetGameConfig()) {
        block->musicId = PlayingMusic(*config);
        const std::vector<MusicEntry>& stack = config->GetMusicStack();
        // The back of the vector is the top of the stack: with 5 pushed before 8, the array holds
        // 8, then 5. A load has to push them in reverse to get the same stack.
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) arrays.music.push_back(SavedMusic{it->soundId});
    } else {
        block->musicId = -1;
    }
    // 15.
    if (const CGameDataManager* data = CGameDataManager::GetSingletonPtr()) {
        for (const auto& row : data->GetMapEnemies()) arrays.enemySpawns.push_back(SavedEnemySpawn{row.first, row.second.remaining});
        for (const auto& row : data->GetMapAutoObjs())
            arrays.autoObjects.push_back(
                SavedAutoObject{row.first, row.second.created, row.second.autoCol7Copy, row.second.autoReserved});
        for (const auto& row : data->GetMapLairs()) arrays.lairs.push_back(SavedLair{row.first, row.second.remaining});
    }
    if (director)
        for (const auto& entry : director->GetBornPositions())
            if (entry.second) StoreSpawner(entry.first, *entry.second, arrays);
    // 16.
    if (const CVyWindowManager* windows = GetWindowManager())
        if (const auto* window = dynamic_cast<const CGameWindow*>(windows->FindScreen(CGameWindow::kScreenId)))
            window->GetBaseColour(block->baseRed, block->baseGreen, block->baseBlue);
    // 17. The game as it stood before a page was drawn over it, when one is.
    const CGameConfig* config = GetGameConfig();
    // Slot 0 gets a picture only when the config asks for a snapshot; the other slots get one on
    // each save that comes this far.
    if (slot != 0 || (config && config->IsAutoSaveSnapShot())) {
        if (m_gamePicture)
            header.thumbnail = *m_gamePicture;
        else
            TakeThumbnail(header.thumbnail);
    } else {
        // The header still carries the picture of the slot's previous save, which would otherwise
        // be shown for the new one.
        header.thumbnail.fill(0);
    }
    // 18. A game holding more than a load takes is not written: its slot
    // keeps the save it holds, which loads.
    arrays.SyncCounts(*block);
    // CountOf reads the counts in the block, so this check is valid only after SyncCounts, and
    // nothing may be added to the arrays after it. A count equal to the limit passes; one more
    // refuses the whole save.
    for (int32_t i = 0; i < int32_t(SaveFormat::kArrayCount); ++i) {
        const SaveArray array = SaveArray(i);
        if (size_t(CountOf(*block, array)) <= MostLoaded(array)) continue;
        LogLine("SaveGame: slot %d was not written: the game holds %d %s, more than a load takes (%zu)",
                static_cast<int>(slot), static_cast<int>(CountOf(*block, array)), SaveArrayName(array),
                MostLoaded(array));
        // Puts back the level, map, play time and picture together, so the slot's listing again
        // matches the file it holds.
        header = *previous;
        return false;
    }
    // 19: once the file is written, the title's script hears of it.
    if (!QueueSlot(slot, *block, writing, std::move(previous), true)) {
        // The old header was moved into the call above, so it can no longer be put back from here.
        LogLine("SaveGame: slot %d was not written", static_cast<int>(slot));
        return false;
    }
    // True means that QueueSlot accepted the slot.
    return true;
}
