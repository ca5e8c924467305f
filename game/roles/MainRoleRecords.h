// The plain records the hero keeps of his belongings and companions: one
// bag slot, one partner's standing while it is out of the field, one
// equipment skill (book) and one prescription. Fixed-width fields: the save
// manager copies them as they are.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One slot of the hero's bag. A slot with count 0 or less is empty.
struct BagEntry {
    int32_t baseCode = -1;   // -1: the slot never held an item
    int32_t itemId = -1;     // -1: `count` plain items of the base code
    int32_t count = 0;
};

// Where a partner stands with the hero.
enum PartnerState : int32_t {
    kPartnerNotOwned = 0,
    kPartnerFallenLocked = 1,
    kPartnerFallen = 2,        // withdrawn while dead: must be raised
    kPartnerLocked = 3,
    kPartnerAvailable = 4,     // may be called once its cooldown is over
    kPartnerForced = 5,        // in the field and locked there
    kPartnerInField = 6,
};

// The hero's record of one partner: nine 32-bit fields, 36 bytes.
struct PartnerRecord {
    int32_t state = kPartnerNotOwned;
    int32_t code = -1;
    int32_t level = 1;
    int32_t exp = 0;
    int32_t HP = 0;            // 0: full on the next call
    int32_t MP = 0;
    int32_t equip5 = -1;
    int32_t equip6 = -1;
    int32_t cooldownEnd = 0;   // game ms
};
static_assert(sizeof(PartnerRecord) == 36, "the save copies the partner record whole");

struct BookRecord {
    int32_t level = 0;
    int32_t exp = 0;
};

struct PrescriptionRecord {
    int32_t level = 0;
    int32_t progress = 0;
};

// What a saved game keeps of the hero's belongings, skills and partners,
// read and put back whole by CMainRole (MainRoleSaved.cpp).
struct MainRoleSavedState {
    struct Skill {
        int32_t code = -1;
        int32_t level = 0;
        int32_t exp = 0;   // uses counted toward the next level
    };
    struct SkillSet {
        int32_t code = -1;
        std::array<int32_t, 4> slots{{-1, -1, -1, -1}};
    };
    struct Book {
        int32_t code = -1;
        int32_t level = 0;
        int32_t exp = 0;
    };
    struct Prescription {
        int32_t code = -1;
        int32_t level = 0;
        int32_t progress = 0;
    };

    int32_t exp = 0;
    int32_t prescriptionTotal = 0;
    int32_t skillPoints = 0;
    int32_t abilityPoints = 0;
    int32_t money = 0;
    std::array<int32_t, 5> attributePoints{};
    std::vector<Skill> skills;
    std::vector<SkillSet> skillSets;
    std::array<int32_t, 7> equip{{-1, -1, -1, -1, -1, -1, -1}};
    std::vector<BagEntry> bag;
    std::vector<std::pair<int32_t, int32_t>> itemIndex;   // (base code, item id)
    std::vector<Book> books;
    std::array<int32_t, 2> equipSkills{{-1, -1}};
    std::vector<std::pair<int32_t, int32_t>> souls;       // (soul code, count)
    std::vector<Prescription> prescriptions;
    int32_t leftSkill = -1;
    int32_t rightSkill = -1;
    int32_t technicalSkill = -1;
    int32_t rageSkill = -1;
    int32_t initiativeTechnicalSkill = -1;
    bool stepEffectShown = false;
    int32_t stepEffectParam = 0;
    std::string stepEffectName;
    int32_t calledPartner = -1;
    int32_t lockedPartner = -1;
    std::vector<PartnerRecord> partners;
    std::string dyingFunction;
};
