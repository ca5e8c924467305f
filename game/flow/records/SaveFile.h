// The content of a save slot file "../Save/ZOLT%d.sav": the slot header
// (40016 bytes at offset 0), the game block (27404 bytes at 40016) and the
// 24 arrays that follow at 67420, each count × element size bytes, in the
// order of SaveArray. Every number is a 32-bit little-endian integer except
// a role's facing angle (a 32-bit IEEE float); texts are GBK bytes in
// fixed-size fields, NUL-terminated when shorter. -1 means none for every
// id, code and slot field. No padding, no checksum.
//
// These structs are the in-memory form: they are read and written field by
// field by SaveSlotFile.h, never copied as raw memory, so their layout in
// memory does not matter. The counts of the arrays live in the block
// (CountOf); the elements live in SaveArrays.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace SaveFormat {

constexpr int32_t kVersion = 9;
constexpr int32_t kOldestVersion = -1;
// Versions up to these hold the shorter role and mission records.
constexpr int32_t kLastShortRoleVersion = 5;
constexpr int32_t kLastShortMissionVersion = 7;

constexpr size_t kHeaderSize = 40016;
constexpr size_t kBlockSize = 27404;
constexpr size_t kBlockOffset = kHeaderSize;
constexpr size_t kArraysOffset = kHeaderSize + kBlockSize; // 67420

constexpr int32_t kSlotCount = 101; // 0 is the autosave, 1 to 100 the player's
constexpr int32_t kAutoSaveSlot = 0;

constexpr int32_t kThumbnailSide = 100;
constexpr size_t kThumbnailBytes = 100 * 100 * 4;

// Limits of the block's tables and texts.
constexpr size_t kAttributes = 5;
constexpr size_t kEquipmentSlots = 7;
constexpr size_t kSkillSetEntries = 99;
constexpr size_t kSkillSetParams = 4;
constexpr size_t kBlockBagEntries = 999;
constexpr size_t kSkills = 200;
constexpr size_t kEquipmentSkills = 100;
constexpr size_t kEquippedEquipmentSkills = 2;
constexpr size_t kStepEffectNameBytes = 80;    // at most 79 bytes and a NUL
constexpr size_t kDyingFunctionBytes = 116;    // at most 115 bytes and a NUL
constexpr size_t kStoryFlags = 1000;
constexpr size_t kShortcutSlots = 20;
constexpr size_t kArrayCount = 24;

// Limits of the array elements.
constexpr size_t kScriptVarNameBytes = 40; // no terminator when exactly 40 bytes
constexpr size_t kItemEffects = 20;
constexpr size_t kSpawnerRoleIds = 100;

// A buff without end.
constexpr uint32_t kNoEndTime = 0xFFFFFFFFu;

// Element sizes in the file, and of the records older versions wrote.
constexpr size_t kRoleSize = 64;
constexpr size_t kShortRoleSize = 36;
constexpr size_t kMissionSize = 64;
constexpr size_t kShortMissionSize = 32;

} // namespace SaveFormat

// The 24 arrays in file order.
enum class SaveArray : int32_t {
    Music = 0,           // 1 music stack, top first
    Roles,               // 2 roles on the map
    Items,               // 3 item instances
    BagIndex,            // 4 bag code index
    HeroBuffs,           // 5 hero buffs
    Souls,               // 6 souls
    Prescriptions,       // 7 prescriptions
    MapVars,             // 8 numeric globals of the map script (slot 1)
    GlobalVars,          // 9 numeric globals of the global-event script (slot 0)
    RegisteredMapVars,   // 10 names registered as map variables
    RegisteredGlobalVars,// 11 names registered as global variables
    Missions,            // 12 missions
    Tips,                // 13 tips
    Regions,             // 14 event regions of the current map
    MapObjects,          // 15 map objects of the current map
    EnemySpawns,         // 16 enemy spawn entries
    AutoObjects,         // 17 automatic map objects
    Lairs,               // 18 enemy lairs
    Spawners,            // 19 spawners
    BagOverflow,         // 20 bag entries beyond the block's 999
    Partners,            // 21 partner records
    PartnerBuffs,        // 22 buffs of the called partner
    PendingFlags,        // 23 queued story-flag writes
    DialogLocks,         // 24 dialog locks
};

// Bytes of one element of each array in the current version, in file order.
constexpr std::array<size_t, SaveFormat::kArrayCount> kSaveArrayElementSize = {
    4, 64, 416, 8, 24, 8, 12, 44, 44, 44, 44, 64, 8, 24, 24, 8, 16, 8, 468, 12, 36, 24, 8, 12};

// The header of a slot; a slot whose play time is below 1 counts as empty.
struct SaveSlotHeader {
    int32_t gameLevel = 0;   // the script global "g_gameLevel"
    int32_t heroLevel = 0;
    int32_t mapId = 0;       // the map the game loads first
    int32_t playSeconds = 0;
    // 100 × 100 pixels of 4 bytes, row by row; all zero without a picture.
    std::array<uint8_t, SaveFormat::kThumbnailBytes> thumbnail{};

    bool IsEmpty() const { return playSeconds < 1; }
};

// One effect of an item or a buff: a type and four parameters.
struct SavedModifier {
    int32_t type = 0;
    int32_t param1 = 0;
    int32_t param2 = 0;
    int32_t param3 = 0;
    int32_t param4 = 0;
};

// One bag slot, in the block (999 of them) and in the overflow array.
struct SavedBagEntry {
    int32_t baseCode = -1;
    int32_t itemId = -1; // -1: `count` plain items of the base code
    int32_t count = 0;
};

struct SaveGameBlock;
// The defaults of a new block, before anything is gathered into it; a
// block is constructed with them.
void InitGameBlock(SaveGameBlock& block);

struct SaveGameBlock {
    SaveGameBlock() { InitGameBlock(*this); }

    int32_t version = SaveFormat::kVersion;
    int32_t playState = 0;
    int32_t gameTime = 0; // ms, at saving

    // The hero.
    int32_t heroCode = 0;
    int32_t heroId = 0;
    int32_t heroLevel = 0;
    int32_t heroExperience = 0;
    int32_t prescriptionPoints = 0;
    int32_t skillPoints = 0;
    int32_t abilityPoints = 0;
    int32_t money = 0;
    int32_t mapX = 0;
    int32_t mapY = 0;
    int32_t hp = 1;
    int32_t mp = 1;
    int32_t mor = 0;
    int32_t rage = 0;               // written, not read back
    int32_t combatValue = 0;        // restored unchanged
    int32_t combatTimeStamp = 0;    // game time
    std::array<int32_t, SaveFormat::kAttributes> attributePoints{};
    std::array<int32_t, 5> reserved96{};
    std::array<int32_t, SaveFormat::kEquipmentSlots> equipment{};  // item id per slot
    std::array<int32_t, 13> reserved144{};

    int32_t skillSetCount = 0;
    std::array<int32_t, SaveFormat::kSkillSetEntries> skillSetCodes{};
    std::array<std::array<int32_t, SaveFormat::kSkillSetParams>, SaveFormat::kSkillSetEntries> skillSetParams{};

    int32_t bagCount = 0; // entries held here; the rest go to the overflow array
    std::array<SavedBagEntry, SaveFormat::kBlockBagEntries> bag{};

    int32_t skillCount = 0;
    std::array<int32_t, SaveFormat::kSkills> skillCodes{};
    std::array<int32_t, SaveFormat::kSkills> skillLevels{};
    int32_t leftSkill = -1;
    int32_t rightSkill = -1;

    int32_t equipmentSkillCount = 0;
    std::array<int32_t, SaveFormat::kEquipmentSkills> equipmentSkillCodes{};
    std::array<int32_t, SaveFormat::kEquipmentSkills> equipmentSkillLevels{};
    std::array<int32_t, SaveFormat::kEquipmentSkills> equipmentSkillValues{}; // experience toward the next level
    std::array<int32_t, SaveFormat::kEquippedEquipmentSkills> equippedEquipmentSkills{};
    std::array<int32_t, 8> reserved16996{};
    std::array<int32_t, SaveFormat::kSkills> skillExperience{}; // parallel to skillCodes

    int32_t technicalSkill = -1;
    int32_t rageSkill = -1;
    int32_t stepEffectShown = 0;
    int32_t stepEffectParam = 0;
    std::array<char, SaveFormat::kStepEffectNameBytes> stepEffectName{};
    int32_t partnerCode = -1;       // the called partner
    int32_t lockedPartnerCode = -1;
    int32_t initiativeTechnicalSkill = -1;
    std::array<char, SaveFormat::kDyingFunctionBytes> dyingFunction{}; // "null" when empty

    std::array<int32_t, SaveFormat::kStoryFlags> storyFlags{};
    std::array<int32_t, 1048> reserved22052{};

    std::array<int32_t, SaveFormat::kShortcutSlots> shortcutIds{}; // -1 empty
    std::array<int32_t, 80> reserved26324{};
    std::array<int32_t, SaveFormat::kShortcutSlots> shortcutKinds{};
    std::array<int32_t, 80> reserved26724{};

    int32_t canSave = 0;
    int32_t tipsEnabled = 0;
    int32_t mapLocked = 0;
    int32_t savePointsDisabled = 0;
    int32_t combatPaused = 0;
    std::array<int32_t, 25> reserved27064{};

    // Counts of arrays 2 to 24, in this (offset) order.
    int32_t roleCount = 0;
    int32_t itemCount = 0;
    int32_t heroBuffCount = 0;
    int32_t bagIndexCount = 0;
    int32_t soulCount = 0;
    int32_t prescriptionCount = 0;
    int32_t mapVarCount = 0;
    int32_t registeredMapVarCount = 0;
    int32_t globalVarCount = 0;
    int32_t registeredGlobalVarCount = 0;
    int32_t missionCount = 0;
    int32_t tipCount = 0;
    int32_t regionCount = 0;
    int32_t mapObjectCount = 0;
    int32_t enemySpawnCount = 0;
    int32_t autoObjectCount = 0;
    int32_t lairCount = 0;
    int32_t spawnerCount = 0;
    int32_t bagOverflowCount = 0;
    int32_t partnerBuffCount = 0;
    int32_t partnerCount = 0;
    int32_t pendingFlagCount = 0;
    int32_t dialogLockCount = 0;
    std::array<int32_t, 7> reserved27256{};

    int32_t musicCount = 0; // count of array 1
    int32_t musicId = 0;    // the music that plays (-1 none)
    int32_t baseRed = 255;
    int32_t baseGreen = 255;
    int32_t baseBlue = 255;
    int32_t gameLevel = 0;  // the script global "g_gameLevel"
    // The map the block describes (its regions, objects and roles), kept in
    // two of the reserved words: `mapKept` 1 when `mapId` holds it. Files of
    // earlier builds hold 0 in both; the header alone names their map.
    int32_t mapKept = 0;
    int32_t mapId = 0;
    std::array<int32_t, 22> reserved27316{};
};

// The count of an array, as the block holds it.
int32_t& CountOf(SaveGameBlock& block, SaveArray array);
int32_t CountOf(const SaveGameBlock& block, SaveArray array);

// The text of a fixed text field, up to its first NUL or its end.
template <size_t N> std::string FieldText(const std::array<char, N>& field)
{
    size_t length = 0;
    while (length < N && field[length] != '\0') ++length;
    return std::string(field.data(), length);
}
// Stores a text in a fixed field; what does not fit before the last byte
// (kept for the NUL) is cut off, the rest of the field is zeroed. Keeps
// all N bytes when `terminated` is false (script variable names).
template <size_t N> void SetFieldText(std::array<char, N>& field, const std::string& text, bool terminated = true)
{
    field.fill('\0');
    const size_t room = terminated ? N - 1 : N;
    for (size_t i = 0; i < text.size() && i < room; ++i) field[i] = text[i];
}

// 1. One music of the music stack.
struct SavedMusic {
    int32_t musicId = -1;
};

// 2. One role of the role manager.
struct SavedRole {
    int32_t id = -1;
    int32_t code = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t aiCode = 0;
    int32_t tempAiCode = 0;
    int32_t kind = 0;            // 0 hero, 1 enemy, 2 NPC, 3 partner, 4 ally
    int32_t level = 0;           // not for NPCs
    int32_t directorValue = -1;  // enemies: director slot; NPCs: director value
    int32_t visible = 1;
    float facing = 0.0f;         // radians
    int32_t combatType = -1;     // -1 for NPCs
    std::array<int32_t, 4> reserved{};
};

// 3. One item instance.
struct SavedItem {
    int32_t id = 0;
    int32_t baseCode = 0;
    int32_t effectCount = 0; // at most 20
    int32_t boundSoul = -1;
    std::array<SavedModifier, SaveFormat::kItemEffects> effects{};
};

// 4. One item id listed under a base code in the hero's bag index.
struct SavedBagIndex {
    int32_t baseCode = 0;
    int32_t itemId = 0;
};

// 5 and 22. One buff of the hero or of the called partner.
struct SavedBuff {
    SavedModifier modifier;
    uint32_t endTime = 0; // game time; kNoEndTime for a buff without end
};

// 6. One kind of soul the hero owns.
struct SavedSoul {
    int32_t code = 0;
    int32_t count = 0;
};

// 7. One prescription.
struct SavedPrescription {
    int32_t code = 0;
    int32_t level = 0;
    int32_t uses = 0; // toward the next level
};

// 8 to 11. One script variable: its global name and integer value.
struct SavedScriptVar {
    std::array<char, SaveFormat::kScriptVarNameBytes> name{};
    int32_t value = 0;
};

// 12. One taken mission.
struct SavedMission {
    int32_t code = -1;
    int32_t state = 0;
    int32_t lockedFromState = 0; // the state before the mission was locked
    int32_t progress = 0;
    int32_t total = 1;
    int32_t startTime = 0;       // game times
    int32_t updateTime = 0;
    int32_t conditionTime = 0;
    int32_t activatedValue = 0;
    int32_t paidValue = 0;
    std::array<int32_t, 6> reserved{};
};

// 13. How often a tip was shown.
struct SavedTip {
    int32_t tipId = 0;
    int32_t shownCount = 0;
};

// 14. One event region of the current map (map pixels).
struct SavedRegion {
    int32_t id = 0;
    int32_t kind = 0; // 0 event, 1 save point
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t left = 0;
    int32_t right = 0;
};

// 15. One map object of the current map.
struct SavedMapObject {
    int32_t id = 0;
    int32_t dataCode = 0;
    int32_t locked = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t autoObjectId = -1; // the automatic-map-object record that made it
};

// 16. One row of the enemy spawn table.
struct SavedEnemySpawn {
    int32_t id = 0;
    int32_t remaining = 0;
};

// 17. One row of the automatic-map-object table.
struct SavedAutoObject {
    int32_t id = 0;
    int32_t created = 0;
    int32_t value2 = 0;
    int32_t timeStamp = 0; // game time
};

// 18. One row of the lair table.
struct SavedLair {
    int32_t id = 0;
    int32_t remaining = 0;
};

// 19. One spawner of the combat director. Its last round's time is not saved.
struct SavedSpawner {
    int32_t id = 0;
    int32_t active = 0;
    int32_t lairId = -1;
    int32_t roleCode = 0;
    int32_t minLevel = 0;
    int32_t maxLevel = 0;
    int32_t aiCode = 0;
    int32_t centreX = 0;
    int32_t centreY = 0;
    int32_t radius = -1; // -1: anywhere on the map
    int32_t totalLimit = 0;
    int32_t aliveLimit = 0;
    int32_t perRound = 0;
    int32_t spawned = 0;
    int32_t odds = 0;      // percent
    int32_t interval = 0;  // ms
    int32_t roleIdCount = 0; // at most 100
    std::array<int32_t, SaveFormat::kSpawnerRoleIds> roleIds{};
};

// 21. One partner the hero owns.
struct SavedPartner {
    int32_t state = 0; // what "GetPartnerState" returns
    int32_t code = -1;
    int32_t level = 1;
    int32_t experience = 0;
    int32_t hp = 0;
    int32_t mp = 0;
    int32_t equipment5 = -1;
    int32_t equipment6 = -1;
    int32_t coolDownEnd = 0; // game time; 0 none
};

// 23. One queued story-flag write.
struct SavedFlagWrite {
    int32_t flagId = 0;
    int32_t value = 0;
};

// 24. One dialog lock set through "SetLockMapDialog".
struct SavedDialogLock {
    int32_t connectionId = 0;
    int32_t destinationId = 0;
    int32_t dialogId = 0;
};

// The 24 arrays of a slot. Their counts are kept in the block; a writer
// writes count elements of each (SyncCounts sets the counts to the sizes).
struct SaveArrays {
    std::vector<SavedMusic> music;
    std::vector<SavedRole> roles;
    std::vector<SavedItem> items;
    std::vector<SavedBagIndex> bagIndex;
    std::vector<SavedBuff> heroBuffs;
    std::vector<SavedSoul> souls;
    std::vector<SavedPrescription> prescriptions;
    std::vector<SavedScriptVar> mapVars;
    std::vector<SavedScriptVar> globalVars;
    std::vector<SavedScriptVar> registeredMapVars;
    std::vector<SavedScriptVar> registeredGlobalVars;
    std::vector<SavedMission> missions;
    std::vector<SavedTip> tips;
    std::vector<SavedRegion> regions;
    std::vector<SavedMapObject> mapObjects;
    std::vector<SavedEnemySpawn> enemySpawns;
    std::vector<SavedAutoObject> autoObjects;
    std::vector<SavedLair> lairs;
    std::vector<SavedSpawner> spawners;
    std::vector<SavedBagEntry> bagOverflow;
    std::vector<SavedPartner> partners;
    std::vector<SavedBuff> partnerBuffs;
    std::vector<SavedFlagWrite> pendingFlags;
    std::vector<SavedDialogLock> dialogLocks;

    // Number of elements of an array.
    size_t SizeOf(SaveArray array) const;
    // The array made `count` elements long (new ones with their defaults).
    void Resize(SaveArray array, size_t count);
    // Every count of the block set to the size of its array.
    void SyncCounts(SaveGameBlock& block) const;
    void Clear();
};

// Splits a whole bag between the block (its first 999 entries, count in
// bagCount) and the overflow array (the rest, in bag order).
void StoreBag(const std::vector<SavedBagEntry>& bag, SaveGameBlock& block, SaveArrays& arrays);
// The whole bag back: the block's entries, then the overflow.
std::vector<SavedBagEntry> GatherBag(const SaveGameBlock& block, const SaveArrays& arrays);
