// The plain static records of the game-data tables (skills, roles, attack
// sets, shops, prescriptions, components, default modifier sets, drop
// lists, map objects and equipment skills). Fields keep the order the
// tables are documented in; the game-data manager holds them by value and
// hands out pointers that stay valid until the next load. Integer fields
// whose meaning belongs to the code that reads them keep their column name.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/data/CombatModifier.h"

// One entry of a skill's entry list: seven integers, read by the attack code.
struct SkillEntry {
    int32_t values[7] = {0, 0, 0, 0, 0, 0, 0};
};

// Keyed by (skill code, level); the level itself is not stored. The script
// class "SkillData" exposes code, case, type, attackType, MP, requireMOR
// and cooldown; `skillCase` is bound as "case".
struct SkillData {
    int32_t code = -1;
    int32_t skillCase = 0;
    int32_t skillParams[5] = {0, 0, 0, 0, 0};
    int32_t type = 0;
    int32_t MP = 0;
    int32_t skillCol19 = 0;
    int32_t requireMOR = 0;
    int32_t cooldown = 0;   // milliseconds
    std::string name;
    int32_t skillCol8 = 0;
    int32_t skillCol9 = 0;
    int32_t skillCol10 = 0; // attack code the skill performs
    int32_t skillCol11 = 0; // action the skill plays
    int32_t iconId = 0;
    int32_t skillCol13[5] = {-1, -1, -1, -1, -1};
    int32_t skillCol14[5] = {0, 0, 0, 0, 0};
    int32_t skillCol15 = 0;
    int32_t attackType = 0;
    int32_t skillCol17 = -1; // sword-trail kind
    int32_t skillCol20 = 0;
    bool attackTypeFlag = false; // bit 8 of the attack type column: turn toward the target
    std::vector<SkillEntry> skillEntries;
};

// Keyed by (role code, level). The roles keep a copy as their attribute
// record, so the first 24 fields carry the script role property names; the
// derived attributes are 0 in the table and computed by the roles.
struct RoleData {
    int32_t str = 0;
    int32_t inner = 0;
    int32_t vit = 0;
    int32_t speed = 0;
    int32_t con = 0;
    int32_t maxHP = 0;
    int32_t maxMP = 0;
    int32_t attack = 0;
    int32_t defend = 0;
    int32_t innerAttack = 0;
    int32_t innerDefend = 0;
    int32_t hitRate = 0;
    int32_t dodge = 0;
    int32_t attackSpeed = 0;
    int32_t critical = 0;
    int32_t HPRecover = 0;
    int32_t MPRecover = 0;
    int32_t blockRate = 0;
    int32_t moveSpeed = 0;
    int32_t stealHP = 0;
    int32_t attribute20 = 0;
    int32_t agility = 0;
    int32_t HPHealing = 0;
    int32_t MPHealing = 0;
    int32_t nextLevelExp = 0; // below 0: no next level
    int32_t expValue = 0;
    int32_t skillPointValue = 0;
    int32_t moneyRange[2] = {0, 0};
    int32_t dropItems[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int32_t dropOdds[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int32_t roleCol13[3] = {0, 0, 0};
    int32_t roleCol14[3] = {0, 0, 0};
    int32_t roleCol15 = 1200;
    int32_t dropMode = 0;    // 0: drops are placed on the map
    int32_t roleCol17 = 0;
    int32_t blockTime = 300; // milliseconds
    std::vector<int32_t> skills; // the first is the default skill
};

struct AttackSetData {
    std::vector<int32_t> attackCodes;
    std::vector<int32_t> attackParams;
};

struct ShopItem {
    int32_t itemCode = 0;
    int32_t stock = 0;
    int32_t itemCount = 0; // the stock after a restock
};

struct ShopShelf {
    // A shelf of this type sells equipment skills, handed out unchanged.
    static constexpr int32_t kEquipSkillType = 4;
    int32_t itemType = 0; // 4: entries are handed out unchanged
    int32_t randValMin = 0;
    int32_t randValMax = 100;
    int32_t randOddsMin = 0;
    int32_t randOddsMax = 0;
    std::vector<ShopItem> items;
};

struct ShopData {
    float buyFactor = 1.0f;
    float sellFactor = 0.5f;
    std::vector<ShopShelf> shelves;

    // Every entry's stock back to its count.
    void Restock();
    // What buying the entry hands out: the entry's code on a shelf of type
    // 4, else a new item instance (through the game-data manager); -1 for
    // an index out of range (or an unknown item).
    int32_t CreateShelfItem(int32_t shelf, int32_t entry) const;
};

struct PrescriptionData {
    int32_t prescCol8 = -1;
    int32_t prescCol9 = 0;
    int32_t valueRange[2] = {0, 0}; // per cents of the value roll
    int32_t oddsRange[2] = {0, 0};  // per cents of the odds roll
    std::string name;
    int32_t prescCol3 = 0;
    int32_t prescCol4 = 0;
    bool refine = false;
};

// Keyed by the component code, which is also the code a prescription composes.
struct ItemComponentData {
    int32_t productCode = 0;
    // (item code, count), kept sorted by item code, then count.
    std::vector<std::pair<int32_t, int32_t>> materials;
};

struct ItemComponentGroup {
    int32_t groupCode = 0;
    int32_t odds = 0; // per cent
    std::vector<int32_t> itemCodes;
};

// A named, predefined set of modifiers, keyed by (code, level).
struct DefaultModData {
    std::string name;
    std::string effectName; // "null" marks none
    float effectValue = 0.0f;
    int32_t strength = 0;    // its sign tells a helpful set from a harmful one
    int32_t modFlag = 0;
    int32_t stateSprite = 0; // role-state sprite 0-23 shown while on, -1 none
    int32_t duration = 0;    // milliseconds, when the buff gives none
    std::vector<CombatModifier> modifiers;
};

struct PublicDropItemData {
    std::vector<int32_t> itemCodes;
    std::vector<int32_t> odds; // as long as itemCodes after loading
};

struct MapObjectData {
    int32_t objKind = 0;
    int32_t objParams[4] = {0, 0, 0, 0};
    float objScale = 1.0f;
    int32_t objCol5 = -1;
    int32_t objCol6 = 0;
    int32_t objCol7[5] = {0, 0, 0, 0, 0};
    int32_t objFlags = 0; // bits 0 and 1
    std::string resourceName;
    std::string objCol10;
    std::string objCol11;
    std::string objCol12;
};

struct EquipSkillData {
    int32_t eqCol3 = 0;
    int32_t eqCol4 = 0;
    int32_t eqCol5[5] = {0, 0, 0, 0, 0};
    int32_t eqCol6 = -1;
    int32_t eqCol7 = 0;
    int32_t eqCol8 = 0;
    int32_t eqCol9 = 0;
    int32_t eqCol10 = 0;
    std::string name;
    std::vector<CombatModifier> modifiers;
};
