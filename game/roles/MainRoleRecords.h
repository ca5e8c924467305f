// The plain records the hero keeps of his belongings and companions: one
// bag slot, one partner's standing while it is out of the field, one
// equipment skill (book) and one prescription. Fixed-width fields: the save
// manager copies them as they are.
#pragma once
#include <cstdint>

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
