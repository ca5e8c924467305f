// Loading a saved game: the game area's map change rebuilds the running game
// from the load slot, every saved game time moved onto the running clock.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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
#include "game/flow/records/SaveTimeShift.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapHost.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/ai/AIFactory.h"
#include "gui/VyWindowManager.h"
#include "script/EventFlagManager.h"
#include "script/LuaScriptManager.h"
#include "script/MissionManager.h"
#include "script/TipsManager.h"

namespace {

constexpr int32_t kLoadTurnSpeed = 1200;
constexpr uint32_t kLoadedRageTime = 10000;

bool IsRageBuff(const SavedModifier& m) { return m.type == 9 && m.param1 == 12 && m.param2 == 59; }

std::shared_ptr<CombatModifier> ToModifier(const SavedModifier& m)
{
    return std::make_shared<CombatModifier>(CombatModifier{m.type, m.param1, m.param2, m.param3, m.param4});
}

// The first array of a slot longer than the game holds; false when none is.
bool Overfull(const SaveGameBlock& block, std::string& why)
{
    for (int32_t i = 0; i < int32_t(SaveFormat::kArrayCount); ++i) {
        const SaveArray array = SaveArray(i);
        const int32_t count = CountOf(block, array);
        const size_t most = CSaveManager::MostLoaded(array);
        if (count >= 0 && size_t(count) <= most) continue;
        why = "the slot holds " + std::to_string(count) + " " + SaveArrayName(array) + ", more than the game holds (" +
              std::to_string(most) + ")";
        return true;
    }
    return false;
}

// What no game the program saves holds, though every count and size is
// right (a block of zeros, a block of another layout read as this one):
// the hero at a level his role's data does not give him (the game only
// ever sets him to a level of its rows), or wearing an item instance the
// slot does not hold (a save keeps every instance the hero wears; an empty
// slot is -1). False with the first such thing in `why`.
bool HoldsAPossibleGame(const SaveGameBlock& block, const SaveArrays& arrays, const CGameDataManager& data,
                        std::string& why)
{
    int32_t level = block.heroLevel;
    if (data.FindRoleData(block.heroCode, level) && level != block.heroLevel) {
        why = "its hero is at level " + std::to_string(block.heroLevel) + ", which his role's data does not have";
        return false;
    }
    for (size_t slot = 0; slot < block.equipment.size(); ++slot) {
        const int32_t item = block.equipment[slot];
        if (item == -1) continue;
        const bool held = std::any_of(arrays.items.begin(), arrays.items.end(),
                                      [item](const SavedItem& saved) { return saved.id == item; });
        if (held) continue;
        why = "its hero wears item " + std::to_string(item) + " in equipment slot " + std::to_string(slot) +
              ", which the slot does not hold";
        return false;
    }
    return true;
}

// Whether the bag stacks items of the code (a stack above 1), as it places them.
bool Stacks(const CGameDataManager& data, int32_t baseCode)
{
    const ItemData* base = data.FindItemBase(baseCode);
    return base && !data.IsEquipment(base);
}

// The hero's bag and index as the load gives them back; `remade` are the
// rows of `index` whose stacked item is made anew, `plain` the slots of
// `bag` of a stacking code that name an item they cannot hold: they become
// plain slots of their code.
struct BagRestore {
    std::vector<SavedBagEntry> bag;
    std::vector<SavedBagIndex> index;
    std::vector<size_t> remade;
    std::vector<size_t> plain;
};

// The plain slots of each stacking code show as many items as the index
// lists of it, none above the stack limit: the index is what the hero
// holds (what the scripts count, and what a use or a sale takes), so a
// slot's count of 0 or less over listed items would hide them and a count
// above them would show items no use could take. Slots keep their counts
// in bag order while listed items are left; what no slot shows yet fills
// the code's slots with room, then the empty slots, then new slots at the
// end, as a bought stack does.
void ShowListedStacks(std::vector<SavedBagEntry>& bag, const std::vector<SavedBagIndex>& index,
                      const CGameDataManager& data)
{
    struct Listed {
        int64_t listed = 0, shown = 0, kept = 0;
        std::vector<size_t> slots;   // its plain slots
    };
    std::vector<int32_t> codes;   // in the order the index first lists them
    std::unordered_map<int32_t, Listed> byCode;
    for (const SavedBagIndex& row : index)
        if (Stacks(data, row.baseCode) && byCode[row.baseCode].listed++ == 0) codes.push_back(row.baseCode);
    for (size_t i = 0; i < bag.size(); ++i) {
        SavedBagEntry& entry = bag[i];
        if (entry.count <= 0 || entry.itemId != -1 || !Stacks(data, entry.baseCode)) continue;
        Listed& code = byCode[entry.baseCode];
        if (code.slots.empty() && code.listed == 0) codes.push_back(entry.baseCode);
        code.slots.push_back(i);
        code.shown += entry.count;
        entry.count = int32_t(std::min<int64_t>({entry.count, CMainRole::kStackLimit, code.listed - code.kept}));
        code.kept += entry.count;
    }
    // Empty slots are only ever filled: one pass over the bag finds them
    // for every code.
    size_t empty = 0;
    for (const int32_t baseCode : codes) {
        const Listed& code = byCode[baseCode];
        if (code.shown != code.listed)
            LogLine("LoadGame: the bag showed %lld items of code %d and its index lists %lld; it shows those",
                    static_cast<long long>(code.shown), static_cast<int>(baseCode),
                    static_cast<long long>(code.listed));
        int64_t unshown = code.listed - code.kept;
        for (size_t i = 0; i < code.slots.size() && unshown > 0; ++i) {
            SavedBagEntry& entry = bag[code.slots[i]];
            const int64_t put = std::min<int64_t>(CMainRole::kStackLimit - entry.count, unshown);
            entry.count += int32_t(put);
            unshown -= put;
        }
        for (; empty < bag.size() && unshown > 0; ++empty) {
            SavedBagEntry& entry = bag[empty];
            if (entry.count > 0) continue;
            entry = SavedBagEntry{baseCode, -1, int32_t(std::min<int64_t>(CMainRole::kStackLimit, unshown))};
            unshown -= entry.count;
        }
        for (; unshown > 0; unshown -= CMainRole::kStackLimit)
            bag.push_back(SavedBagEntry{baseCode, -1, int32_t(std::min<int64_t>(CMainRole::kStackLimit, unshown))});
    }
}

// Whether the hero's bag names only items the load can give him, with what
// the load gives him in `restore`. A row of the index of a stacking code
// holds the instance of its id only when the slot saved that instance under
// the row's code, and no other row, bag slot or equipment slot holds it:
// one instance standing for two things would have the sale of a potion free
// the knife it also is. A slot written while saves kept only the instances
// a bag slot or an equipment slot named lacks its stacks' instances, and
// one written after a load of such a slot lists ids that new items took
// since (a knife made with the id a potion row still named). The items of
// such rows are made anew from their codes, as bought ones are: stacked
// items are all alike, so nothing of the player's is lost, where a refusal
// would lose his game. An item that does not stack carries rolls of its own
// that nothing could make again, and no save the program wrote lacks one or
// lists it under another code: false, with it in `why`.
// A bag slot naming an item of its own shows that item, and a sale or a
// use takes it: the program only ever puts there an item that does not
// stack, of the slot's code and held by nothing else. A slot of such a code
// holding another code's item or one that something else holds as well
// would sell or use the wrong thing, and no load can tell which is meant:
// false. A slot of a stacking code needs no item of its own (the index
// holds its potions), so one naming such an item becomes a plain slot of
// its code and shows what the index lists of it, as every plain slot does.
bool BagItemsCanBeHeld(const SaveGameBlock& block, const SaveArrays& arrays, const CGameDataManager& data,
                       BagRestore& restore, std::string& why)
{
    // The code of each saved instance, the last of an id as the load
    // restores it (an id below 0 is none).
    std::unordered_map<int32_t, int32_t> saved;
    saved.reserve(arrays.items.size());
    for (const SavedItem& item : arrays.items)
        if (item.id >= 0) saved[item.id] = item.baseCode;
    restore.bag = GatherBag(block, arrays);
    restore.plain.clear();
    // What holds an instance as an item of its own: the hero's and his
    // partners' equipment and the bag slots that name an item of their
    // code, each told as a refusal names it.
    struct Holder {
        size_t bagSlot;   // kWorn for equipment
        std::string what;
    };
    constexpr size_t kWorn = size_t(-1);
    std::unordered_map<int32_t, std::vector<Holder>> holders;
    const auto hold = [&holders](int32_t item, size_t bagSlot, std::string what) {
        if (item != -1) holders[item].push_back(Holder{bagSlot, std::move(what)});
    };
    for (size_t slot = 0; slot < block.equipment.size(); ++slot)
        hold(block.equipment[slot], kWorn, "its hero wears in equipment slot " + std::to_string(slot));
    for (const SavedPartner& partner : arrays.partners) {
        const std::string wears = "its partner " + std::to_string(partner.code) + " wears in equipment slot ";
        hold(partner.equipment5, kWorn, wears + "5");
        hold(partner.equipment6, kWorn, wears + "6");
    }
    for (size_t slot = 0; slot < restore.bag.size(); ++slot) {
        const SavedBagEntry& entry = restore.bag[slot];
        if (entry.count <= 0 || entry.itemId == -1) continue;
        const auto instance = saved.find(entry.itemId);
        if (instance == saved.end()) {
            why = "its bag holds item " + std::to_string(entry.itemId) + ", which the slot does not hold";
            return false;
        }
        if (instance->second == entry.baseCode) {
            hold(entry.itemId, slot, "its bag slot " + std::to_string(slot) + " holds");
        } else if (Stacks(data, entry.baseCode)) {
            restore.plain.push_back(slot);
        } else {
            why = "its bag slot " + std::to_string(slot) + " shows code " + std::to_string(entry.baseCode) +
                  " but the slot holds item " + std::to_string(entry.itemId) + " as code " +
                  std::to_string(instance->second);
            return false;
        }
    }
    // In bag order, so that a refusal names the first such slot.
    for (size_t slot = 0; slot < restore.bag.size(); ++slot) {
        const SavedBagEntry& entry = restore.bag[slot];
        if (entry.count <= 0 || entry.itemId == -1 || saved[entry.itemId] != entry.baseCode) continue;
        const std::vector<Holder>& others = holders[entry.itemId];
        if (others.size() < 2) continue;
        if (Stacks(data, entry.baseCode)) {
            restore.plain.push_back(slot);
            continue;
        }
        const Holder& other = others[0].bagSlot == slot ? others[1] : others[0];
        why = "its bag slot " + std::to_string(slot) + " holds item " + std::to_string(entry.itemId) + ", which " +
              other.what + " as well";
        return false;
    }
    std::sort(restore.plain.begin(), restore.plain.end());
    std::unordered_set<int32_t> taken;
    for (const auto& held : holders)
        for (const Holder& holder : held.second)
            if (holder.bagSlot == kWorn ||
                !std::binary_search(restore.plain.begin(), restore.plain.end(), holder.bagSlot))
                taken.insert(held.first);
    restore.index = arrays.bagIndex;
    restore.remade.clear();
    std::unordered_set<int32_t> stacked;
    for (size_t i = 0; i < restore.index.size(); ++i) {
        const SavedBagIndex& row = restore.index[i];
        const auto instance = saved.find(row.itemId);
        if (Stacks(data, row.baseCode)) {
            const bool held = instance != saved.end() && instance->second == row.baseCode &&
                              !taken.count(row.itemId) && stacked.insert(row.itemId).second;
            if (!held) restore.remade.push_back(i);
            continue;
        }
        if (instance != saved.end() && instance->second == row.baseCode) continue;
        why = "its bag lists item " + std::to_string(row.itemId) + " of code " + std::to_string(row.baseCode);
        if (instance != saved.end())
            why += ", which the slot holds as an item of code " + std::to_string(instance->second);
        else
            why += std::string(", which the slot does not hold and which ") +
                   (data.FindItemBase(row.baseCode) ? "does not stack" : "the data does not know");
        return false;
    }
    if (saved.size() + restore.remade.size() > CGameDataManager::kMostItemInstances) {
        why = "its bag lists " + std::to_string(restore.remade.size()) + " stacked items beside its " +
              std::to_string(saved.size()) + " saved ones, more than the item table holds";
        return false;
    }
    return true;
}

// What the rebuild cannot do without: no array longer than the game holds,
// a map of the map list, the one the block was saved on, a game the
// program could have saved (else Unreadable: the slot is damaged), the
// hero's role, the base of every item instance and the data of every map
// object. Checked before anything of the running game changes; the cause
// of a refusal goes to `why`, for the caller to tell; what the hero's bag
// becomes to `bag`.
LoadRefusal CheckRebuildWith(const SaveSlotHeader& header, const SaveGameBlock& block, const SaveArrays& arrays,
                             const CGameDataManager& data, BagRestore& bag, std::string& why)
{
    const CGameConfig* config = GetGameConfig();
    if (!config) {
        why = "the game has no configuration";
        return LoadRefusal::Unreadable;
    }
    if (Overfull(block, why)) return LoadRefusal::TooMuch;
    if (!config->GetMaps().count(header.mapId)) {
        why = "the slot's map " + std::to_string(header.mapId) + " is not in the map list";
        return LoadRefusal::UnknownMap;
    }
    if (block.mapKept == 1 && block.mapId != header.mapId) {
        why = "the slot's header names map " + std::to_string(header.mapId) + ", its game was saved on map " +
              std::to_string(block.mapId);
        return LoadRefusal::MapMismatch;
    }
    if (!config->GetRoleParam(block.heroCode)) {
        why = "the hero's role " + std::to_string(block.heroCode) + " is unknown";
        return LoadRefusal::UnknownHero;
    }
    if (!HoldsAPossibleGame(block, arrays, data, why) || !BagItemsCanBeHeld(block, arrays, data, bag, why))
        return LoadRefusal::Unreadable;
    for (const SavedItem& item : arrays.items)
        if (!data.FindItemBase(item.baseCode)) {
            why = "item " + std::to_string(item.id) + " has the unknown base " + std::to_string(item.baseCode);
            return LoadRefusal::UnknownItem;
        }
    for (const SavedMapObject& object : arrays.mapObjects)
        if (!data.FindMapObjectData(object.dataCode)) {
            why = "map object " + std::to_string(object.id) + " has the unknown data " +
                  std::to_string(object.dataCode);
            return LoadRefusal::UnknownMapObject;
        }
    return LoadRefusal::None;
}

// Steps 9 to 16 in the hero's own order; the partners' cool-downs moved.
MainRoleSavedState HeroState(const SaveGameBlock& block, const SaveArrays& arrays, const BagRestore& bag,
                             const SaveTimeShift& shift)
{
    MainRoleSavedState s;
    s.exp = block.heroExperience;
    s.prescriptionTotal = block.prescriptionPoints;
    s.skillPoints = block.skillPoints;
    s.abilityPoints = block.abilityPoints;
    s.money = block.money;
    std::copy(block.attributePoints.begin(), block.attributePoints.end(), s.attributePoints.begin());
    for (size_t i = 0; i < size_t(block.skillCount) && i < SaveFormat::kSkills; ++i)
        s.skills.push_back({block.skillCodes[i], block.skillLevels[i], block.skillExperience[i]});
    for (size_t i = 0; i < size_t(block.skillSetCount) && i < SaveFormat::kSkillSetEntries; ++i) {
        MainRoleSavedState::SkillSet set;
        set.code = block.skillSetCodes[i];
        std::copy(block.skillSetParams[i].begin(), block.skillSetParams[i].end(), set.slots.begin());
        s.skillSets.push_back(set);
    }
    std::copy(block.equipment.begin(), block.equipment.end(), s.equip.begin());
    for (const SavedBagEntry& entry : bag.bag) s.bag.push_back(BagEntry{entry.baseCode, entry.itemId, entry.count});
    for (const SavedBagIndex& entry : bag.index) s.itemIndex.emplace_back(entry.baseCode, entry.itemId);
    for (size_t i = 0; i < size_t(block.equipmentSkillCount) && i < SaveFormat::kEquipmentSkills; ++i)
        s.books.push_back({block.equipmentSkillCodes[i], block.equipmentSkillLevels[i], block.equipmentSkillValues[i]});
    std::copy(block.equippedEquipmentSkills.begin(), block.equippedEquipmentSkills.end(), s.equipSkills.begin());
    for (const SavedSoul& soul : arrays.souls) s.souls.emplace_back(soul.code, soul.count);
    for (const SavedPrescription& p : arrays.prescriptions) s.prescriptions.push_back({p.code, p.level, p.uses});
    s.leftSkill = block.leftSkill;
    s.rightSkill = block.rightSkill;
    s.technicalSkill = block.technicalSkill;
    s.rageSkill = block.rageSkill;
    s.initiativeTechnicalSkill = block.initiativeTechnicalSkill;
    s.stepEffectShown = block.stepEffectShown == 1;
    s.stepEffectParam = block.stepEffectParam;
    s.stepEffectName = FieldText(block.stepEffectName);
    s.calledPartner = block.partnerCode;
    s.lockedPartner = block.lockedPartnerCode;
    for (const SavedPartner& p : arrays.partners) {
        PartnerRecord record;
        record.state = p.state;
        record.code = p.code;
        record.level = p.level;
        record.exp = p.experience;
        record.HP = p.hp;
        record.MP = p.mp;
        record.equip5 = p.equipment5;
        record.equip6 = p.equipment6;
        record.cooldownEnd = int32_t(shift.Apply(uint32_t(p.coolDownEnd)));
        s.partners.push_back(record);
    }
    s.dyingFunction = FieldText(block.dyingFunction);
    return s;
}

// Step 17: one role of array 2; null when it is not re-created.
CActionRole* CreateRole(CRoleManager& roles, const SavedRole& saved, int32_t calledPartner)
{
    switch (saved.kind) {
    case kRoleEnemy: return roles.CreateEnemy(saved.code, saved.level, saved.id);
    case kRoleNPC: return roles.CreateNPC(saved.code, saved.id);
    case kRolePartner:
        return saved.code == calledPartner ? roles.CreatePartner(saved.code, saved.level, saved.id) : nullptr;
    case kRoleAlly: return roles.CreateAlly(saved.code, saved.level, saved.id);
    default: return nullptr;
    }
}

CPartnerRole* RestoreRoles(CRoleManager& roles, const SaveArrays& arrays, int32_t calledPartner)
{
    CPartnerRole* partner = nullptr;
    for (const SavedRole& saved : arrays.roles) {
        CActionRole* role = CreateRole(roles, saved, calledPartner);
        if (!role) continue;
        role->SetMapPosition(VyLib::IntPos(saved.x, saved.y));
        if (saved.kind != kRoleNPC) {
            auto* combat = static_cast<CCombatRole*>(role);
            if (saved.combatType != -1 && saved.combatType != combat->GetType()) {
                combat->SetCombatType(saved.combatType);
                combat->RecalcAttributes(false);
            }
        }
        role->SetAI(saved.aiCode);
        if (saved.tempAiCode != -1) role->PushTempAI(saved.tempAiCode);
        if (std::isfinite(saved.facing)) {
            role->TurnTo(saved.facing, true, kLoadTurnSpeed);
        } else {
            LogLine("LoadGame: role %d faces no number; it keeps its facing", static_cast<int>(saved.id));
        }
        if (saved.kind == kRoleEnemy) static_cast<CCombatRole*>(role)->SetDirectorSlot(saved.directorValue);
        if (saved.kind == kRoleNPC) static_cast<CNPCRole*>(role)->SetAutoNPCId(saved.directorValue);
        if (saved.visible != 1) role->SetVisible(false);
        if (saved.kind == kRolePartner) partner = static_cast<CPartnerRole*>(role);
    }
    return partner;
}

// Step 21. The objects come before the regions: an object that brings a
// save point of its own would otherwise add it a second time beside the
// saved one.
void RestoreMap(CZOLTMap& map, const SaveGameBlock& block, const SaveArrays& arrays)
{
    map.SetLocked(block.mapLocked == 1);
    map.UpdateConnectionUnderRole();
    map.ClearMapObjects();
    // A map entered again keeps what lay on its ground, by the ids of the
    // item table the load has just replaced: those ids now name the saved
    // game's items, so the ground is cleared (a save keeps no ground).
    map.TakeDropItems();
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    for (const SavedMapObject& saved : arrays.mapObjects) {
        if (map.AddMapObject(saved.dataCode, VyLib::IntPos(saved.x, saved.y), saved.id) == -1) {
            LogLine("LoadGame: map object %d could not be made", static_cast<int>(saved.id));
            continue;
        }
        if (saved.locked) map.SetMapObjectLocked(saved.id, true);
        CMapSceneObject* object = map.GetMapObject(saved.id);
        if (!object) continue;
        object->SetAutoObjId(saved.autoObjectId);
        if (const MapAutoObjData* row = data ? data->FindMapAutoObjData(saved.autoObjectId) : nullptr)
            object->TurnToDirection(row->objectParam);
    }
    map.RemoveEventRegionsOfKind(-1);
    for (const SavedRegion& r : arrays.regions)
        map.AddEventRegion(VyLib::IntRect(r.left, r.top, r.right, r.bottom), r.id, r.kind);
    map.SetSavePointsDisabled(block.savePointsDisabled == 1);
}

void RestoreSpawners(CCombatDirector& director, const SaveArrays& arrays)
{
    // The director's start on the map may have set up spawners already; the
    // saved ones replace them.
    director.ClearAllBornPos();
    for (const SavedSpawner& s : arrays.spawners) {
        const int32_t id = director.AddBornPos(s.roleCode, s.minLevel, s.maxLevel, s.radius, s.centreX, s.centreY, s.id);
        if (id == -1) continue;
        director.SetBornPosParam(id, s.totalLimit, s.aliveLimit, s.interval, s.odds, s.perRound);
        director.SetBornPosAI(id, s.aiCode);
        director.SetBornPosStop(id, s.active == 0);
        BornPos* spawner = director.GetBornPos(id);
        if (!spawner) continue;
        spawner->lairId = s.lairId;
        spawner->deadCount = s.spawned;
        spawner->roleIds.clear();
        for (size_t i = 0; i < size_t(s.roleIdCount) && i < SaveFormat::kSpawnerRoleIds; ++i)
            spawner->roleIds.push_back(s.roleIds[i]);
    }
}

void RestoreMusic(CGameConfig& config, const SaveGameBlock& block, const SaveArrays& arrays)
{
    config.ClearMusicStack();
    VyLib::CVyAudioManager* audio = GetAudioManager();
    for (auto it = arrays.music.rbegin(); it != arrays.music.rend(); ++it) {
        if (audio) audio->GetSound(it->musicId);
        config.PushMusic(MusicEntry{it->musicId, 0, 0});
    }
    config.ChangeMusic(block.musicId, 300, 300);
}

void RestoreScripts(CLuaScriptManager& scripts, int32_t mapId, const SaveArrays& arrays)
{
    scripts.LoadScript(CGameArea::kGlobalSlot, "../Data/Lua/globalEvent.lua");
    scripts.LoadScript(CGameArea::kMissionSlot, "../Data/Lua/MissionFunction.lua");
    scripts.LoadScript(CGameArea::kTitleSlot, "../Data/Lua/NameTitle.lua");
    scripts.CallFunction(CGameArea::kTitleSlot, "InitNameTitleLua");
    scripts.LoadScript(CGameArea::kMapSlot, "../Data/Lua/Map" + std::to_string(mapId) + "Event.lua");
    // A saved name replaces nothing the fresh scripts made of their own
    // (their functions, tables and objects such as "MyEventExecutor"): only
    // what is unset or a number takes the saved number.
    for (const SavedScriptVar& v : arrays.mapVars)
        scripts.RestoreIntVariable(CGameArea::kMapSlot, FieldText(v.name), v.value);
    for (const SavedScriptVar& v : arrays.globalVars)
        scripts.RestoreIntVariable(CGameArea::kGlobalSlot, FieldText(v.name), v.value);
    CLuaEventExecutor* executor = GetLuaEventExecutor();
    for (const SavedScriptVar& v : arrays.registeredMapVars) {
        const std::string name = FieldText(v.name);
        if (executor) executor->RegistMapVal(name.c_str());
        scripts.RestoreIntVariable(CGameArea::kMapSlot, name, v.value);
    }
    for (const SavedScriptVar& v : arrays.registeredGlobalVars) {
        const std::string name = FieldText(v.name);
        if (executor) executor->RegistGlobalVal(name.c_str());
        scripts.RestoreIntVariable(CGameArea::kGlobalSlot, name, v.value);
    }
    scripts.CopyGlobal(CGameArea::kMapSlot, "MyEventExecutor", "MEE");
    scripts.CopyGlobal(CGameArea::kMapSlot, "MyScheduleManager", "MSM");
    scripts.CopyGlobal(CGameArea::kMapSlot, "MyEventFlagManager", "MEFM");
}

// Step 31: the hero's buffs. A rage with time left resumes for at most 10 s.
void RestoreHeroBuffs(CMainRole& hero, const SaveArrays& arrays, const SaveTimeShift& shift, uint32_t now)
{
    bool raging = false;
    for (const SavedBuff& buff : arrays.heroBuffs) {
        uint32_t end = shift.ApplyToEnd(buff.endTime);
        if (IsRageBuff(buff.modifier) && end != SaveTimeShift::kNoEnd && end > now) {
            if (end - now > kLoadedRageTime) end = now + kLoadedRageTime;
            if (CGameArea* area = GetGameArea()) area->RestoreRage(end);
            raging = true;
        }
        hero.ApplyTimedModifier(end, ToModifier(buff.modifier));
    }
    hero.SetRagingFlag(raging);
}

void FreeUnheldItems(CGameDataManager& data, const std::unordered_set<int32_t>& held)
{
    std::vector<int32_t> unheld;
    for (const auto& entry : data.GetItemInstances())
        if (!held.count(entry.first)) unheld.push_back(entry.first);
    for (const int32_t item : unheld) data.RemoveItem(item);
    if (!unheld.empty()) LogLine("LoadGame: %zu saved items nothing holds were freed", unheld.size());
}

// The rows whose stacked item the slot lacks get theirs, made anew from
// their codes after the saved instances are restored (so that a new id
// never stands for a saved one); the bag's plain slots, those that named an
// item they cannot hold among them, then show what the index lists. The
// check before the load made room in the item table.
void RemakeStacks(CGameDataManager& data, BagRestore& bag)
{
    for (const size_t slot : bag.plain) {
        SavedBagEntry& entry = bag.bag[slot];
        LogLine("LoadGame: bag slot %zu of code %d named item %d as its own, which it cannot hold; it shows the "
                "items its code's index rows hold",
                slot, static_cast<int>(entry.baseCode), static_cast<int>(entry.itemId));
        entry.itemId = -1;
    }
    for (const size_t row : bag.remade)
        bag.index[row].itemId = data.CreateItem(bag.index[row].baseCode, UniformRoll(), UniformRoll());
    if (!bag.remade.empty())
        LogLine("LoadGame: %zu stacked items the slot lacked were made anew", bag.remade.size());
    ShowListedStacks(bag.bag, bag.index, data);
}

} // namespace

bool CSaveManager::LoadGame()
{
    const int32_t slot = m_loadSlot;
    m_loadSlot = -1;
    if (slot < 0 || slot >= kSlotCount) return false;
    const SaveGameBlock* read = TakeCheckedOrReadSlot(slot);
    if (!read) return false;
    const SaveGameBlock& block = *read;
    const SaveArrays& arrays = GetArrays();
    CGameDataManager* known = CGameDataManager::GetSingletonPtr();
    if (!known || !GetRoleManager()) return false;
    std::string why;
    BagRestore bag;
    const LoadRefusal refusal = CheckRebuildWith(GetSlotHeader(slot), block, arrays, *known, bag, why);
    if (refusal != LoadRefusal::None) {
        TellRefusal(slot, refusal, why);
        return false;
    }

    CRoleManager& roles = *GetRoleManager();
    CGameDataManager& data = *known;
    CGameStateController* play = GetGameStateController();
    CMissionManager* missions = GetMissionManager();
    CLuaScriptManager* scripts = GetLuaScriptManager();
    CCombatDirector* director = CCombatDirector::GetSingletonPtr();
    CGameConfig* config = GetGameConfig();
    CGameArea* area = GetGameArea();
    CMapManager* maps = GetMapManager();
    // The map change that loads enters the slot's map first: on any other,
    // the saved hero and roles would stand on ground not theirs.
    if (maps && maps->GetCurrentMapId() != GetSlotHeader(slot).mapId) {
        LogLine("LoadGame: slot %d was saved on map %d and the game stands on map %d; nothing is loaded",
                static_cast<int>(slot), static_cast<int>(GetSlotHeader(slot).mapId),
                static_cast<int>(maps->GetCurrentMapId()));
        return false;
    }
    // The game clock stands still during the load: one shift for every time.
    const uint32_t now = CurrentGameTime();
    const SaveTimeShift shift = SaveTimeShift::Between(uint32_t(block.gameTime), now);

    // 2, 3.
    if (play) play->SetGameLoading(true);
    if (CAIFactory* ai = GetAIFactory()) ai->Clear();
    if (missions) missions->Reset();
    if (play) {
        // A game is saved only while it plays: a halting or unknown state
        // would leave the loaded game waiting for a story that never runs.
        int32_t state = block.playState;
        if (state != CGameStateController::kFreePlay && state != CGameStateController::kBattle) {
            LogLine("LoadGame: the saved play state %d is none the game saves in; free play is taken",
                    static_cast<int>(state));
            state = CGameStateController::kFreePlay;
        }
        play->SetState(state);
        play->SetCanSaveGame(block.canSave == 1);
    }
    // 4.
    if (CEventFlagManager* flags = GetEventFlagManager()) {
        for (int32_t i = 0; i < CEventFlagManager::kFlagCount; ++i) flags->SetFlagDirect(i, block.storyFlags[size_t(i)]);
        for (const SavedFlagWrite& write : arrays.pendingFlags) flags->SetEventFlagValue(write.flagId, write.value);
    }
    // 5.
    SetGameLevel(block.gameLevel);
    if (config) config->SetDifficulty(block.gameLevel);
    // 6.
    data.ClearItemInstances();
    for (const SavedItem& item : arrays.items) {
        std::vector<ItemEffectRow> effects;
        for (size_t i = 0; i < size_t(item.effectCount) && i < SaveFormat::kItemEffects; ++i) {
            const SavedModifier& e = item.effects[i];
            effects.push_back(ItemEffectRow{e.type, e.param1, e.param2, e.param3, e.param4});
        }
        data.RestoreItemInstance(item.id, item.baseCode, effects, item.boundSoul);
    }
    // 7, 8.
    roles.RemoveAllRoles();
    CMainRole* hero = roles.CreateMainRole(block.heroCode, block.heroLevel, block.heroId);
    if (!hero) {
        LogLine("LoadGame: the hero of slot %d could not be made", static_cast<int>(slot));
        if (play) play->SetGameLoading(false);
        return false;
    }
    hero->SetMapPosition(VyLib::IntPos(block.mapX, block.mapY));
    // 9 to 16.
    RemakeStacks(data, bag);
    hero->RestoreSavedState(HeroState(block, arrays, bag, shift));
    // 17, 18.
    CPartnerRole* partner = RestoreRoles(roles, arrays, block.partnerCode);
    hero->SetCalledPartner(partner);
    // 19.
    if (area) {
        for (int32_t i = 0; i < CGameArea::kShortcutCount; ++i) {
            area->InitShortcutSlot(i);
            if (block.shortcutIds[size_t(i)] > -1)
                area->BindShortcut(CGameArea::ShortcutKeyOfSlot(i), block.shortcutIds[size_t(i)],
                                   block.shortcutKinds[size_t(i)]);
        }
    }
    // 20.
    if (CTipsManager* tips = GetTipsManager()) {
        for (const SavedTip& tip : arrays.tips)
            if (tips->GetTips().count(tip.tipId)) tips->SetTipShows(tip.tipId, tip.shownCount);
        tips->SetTipEnabled(block.tipsEnabled == 1, -1);
    }
    // 21.
    if (CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr) RestoreMap(*map, block, arrays);
    // 22.
    if (config) RestoreMusic(*config, block, arrays);
    // 23, 24.
    for (const SavedEnemySpawn& row : arrays.enemySpawns)
        if (MapEnemyData* record = data.FindMapEnemyData(row.id)) record->remaining = row.remaining;
    for (const SavedLair& row : arrays.lairs)
        if (MapEnemyLairData* record = data.FindMapEnemyLairData(row.id)) record->remaining = row.remaining;
    if (director) RestoreSpawners(*director, arrays);
    // 25.
    if (CVyWindowManager* windows = GetWindowManager())
        if (auto* window = dynamic_cast<CGameWindow*>(windows->FindScreen(CGameWindow::kScreenId)))
            window->SetBaseColour(block.baseRed, block.baseGreen, block.baseBlue);
    // 26, 27, 28.
    if (scripts) RestoreScripts(*scripts, GetSlotHeader(slot).mapId, arrays);
    // 29. The loaded game has the saved locks alone, as it has the saved
    // flags: those the running game set before go. The array is within the
    // game's bound, so every saved lock finds room.
    if (area) {
        area->ClearLockMapDialogs();
        for (const SavedDialogLock& lock : arrays.dialogLocks)
            area->SetLockMapDialog(lock.connectionId, lock.destinationId, lock.dialogId);
    }
    // 30.
    for (const SavedAutoObject& row : arrays.autoObjects)
        if (MapAutoObjData* record = data.FindMapAutoObjData(row.id)) {
            record->created = row.created;
            record->autoCol7Copy = row.value2;
            record->autoReserved = int32_t(shift.Apply(uint32_t(row.timeStamp)));
        }
    if (missions)
        for (const SavedMission& m : arrays.missions) {
            MissionRecord record;
            record.code = m.code;
            record.state = m.state;
            record.savedState = m.lockedFromState;
            record.progress = m.progress;
            record.total = m.total;
            record.startTime = shift.Apply(uint32_t(m.startTime));
            record.updateTime = shift.Apply(uint32_t(m.updateTime));
            record.deadline = shift.Apply(uint32_t(m.conditionTime));
            record.takenOrder = m.activatedValue;
            record.paidOrder = m.paidValue;
            missions->RestoreMission(record);
        }
    // 31, 32.
    RestoreHeroBuffs(*hero, arrays, shift, now);
    hero->RecalcAttributes(false);
    // A hero saved without life would die at once: he comes back with 1.
    if (block.hp < 1) LogLine("LoadGame: the hero was saved with %d HP; he has 1", static_cast<int>(block.hp));
    hero->SetHP(std::max<int32_t>(block.hp, 1));
    hero->SetMP(block.mp);
    hero->SetMOR(block.mor);
    hero->SetCombatValues(block.combatValue, shift.Apply(uint32_t(block.combatTimeStamp)));
    // 33 (34 moved the cool-downs with the partner table).
    if (partner && hero->GetCurrentPartner() == partner) {
        if (const PartnerRecord* record = hero->FindPartnerRecord(partner->GetCode())) {
            partner->SetEquip(5, record->equip5);
            partner->SetEquip(6, record->equip6);
            for (const SavedBuff& buff : arrays.partnerBuffs)
                partner->ApplyTimedModifier(shift.ApplyToEnd(buff.endTime), ToModifier(buff.modifier));
            partner->RecalcAttributes(false);
            partner->SetHP(record->HP);
            partner->SetMP(record->MP);
            partner->SetEXP(record->exp);
        }
    }
    // The instances that nothing of the rebuilt game holds (those that lay
    // on the ground at saving, in slots of earlier builds) go: the load
    // keeps no ground, and nothing would ever free them. The slot does not
    // tell which instances a script made: one that a restored variable names
    // and nothing else holds was stored for the script that kept it, and is
    // its script's again.
    std::unordered_set<int32_t> held = HeldItems(area, *hero);
    if (const CLuaEventExecutor* executor = GetLuaEventExecutor()) {
        const std::unordered_set<int32_t> named = executor->SavedVariableValues();
        for (const SavedItem& item : arrays.items)
            if (!held.count(item.id) && named.count(item.id)) {
                data.MarkMadeForScript(item.id);
                held.insert(item.id);
            }
    }
    FreeUnheldItems(data, held);
    // 35.
    if (missions) missions->ResumeAfterLoad();
    if (director) {
        // A refresh of every automatic object would make the saved ones
        // anew, unlocked and under new ids: only those whose conditions
        // fail go and the missing ones come.
        director->RefreshAutoMapObj(false);
        if (block.combatPaused != -1) director->SetPauseCombat(block.combatPaused == 1);
    }
    // 36.
    StartPlayClock(CurrentRealTime());
    SetPlayedSecondsBefore(GetSlotHeader(slot).playSeconds);
    if (play) play->SetGameLoading(false);
    return true;
}

bool CSaveManager::IsLoadable(int32_t slot)
{
    return CheckLoad(slot, &CSaveManager::CheckRebuild) == LoadRefusal::None;
}

LoadRefusal CSaveManager::CheckRebuild(const SaveSlotHeader& header, const SaveGameBlock& block,
                                       const SaveArrays& arrays, std::string* why)
{
    // On the title no game has read its data yet: it is read for the check.
    std::unique_ptr<CGameDataManager> scratch;
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!data) {
        scratch = std::make_unique<CGameDataManager>();
        scratch->LoadAll();
        data = scratch.get();
    }
    std::string cause;
    BagRestore bag;
    const LoadRefusal refusal = CheckRebuildWith(header, block, arrays, *data, bag, cause);
    if (why) *why = cause;
    return refusal;
}

size_t CSaveManager::MostLoaded(SaveArray array)
{
    switch (array) {
    case SaveArray::Music: return CGameConfig::kMaxMusicStack;
    case SaveArray::Roles: return CRoleManager::kMaxRoles;
    case SaveArray::MapVars:
    case SaveArray::GlobalVars:
    case SaveArray::RegisteredMapVars:
    case SaveArray::RegisteredGlobalVars: return kMaxScriptVariables;
    case SaveArray::HeroBuffs:
    case SaveArray::PartnerBuffs:
    case SaveArray::Partners:
    case SaveArray::Spawners: return kMostHeavyElements;
    case SaveArray::DialogLocks: return CGameArea::kMostLockMapDialogs;
    case SaveArray::Regions:
    case SaveArray::MapObjects:
    case SaveArray::Missions:
    case SaveArray::Souls:
    case SaveArray::Prescriptions: return kMostMadeElements;
    default: return kMostListedElements;
    }
}

int32_t CSaveManager::GetLoadSlotMap()
{
    if (CheckLoad(m_loadSlot, &CSaveManager::CheckRebuild, true) != LoadRefusal::None) return -1;
    return GetSlotHeader(m_loadSlot).mapId;
}

int32_t CSaveManager::PrepareLoad(int32_t slot)
{
    if (!IsLoadable(slot)) return -1;
    m_loadSlot = slot;
    return GetSlotHeader(slot).mapId;
}
