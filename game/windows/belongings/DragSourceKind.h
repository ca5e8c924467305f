// DragSourceKind: the code every window passes to the drag-and-drop manager
// to tell a drop site which window a dragged value comes from. The value's
// meaning and what the source's value query answers depend on the code.
#pragma once
#include <cstdint>

enum DragSourceKind : int32_t {
    kDragNone = 0,             // the manager's "no drag"
    kDragBagSlot = 1,          // inventory cell: bag slot; query: its count (1 for an instance)
    kDragEquipSlot = 2,        // hero equipment slot 0..6; query: the item id there
    kDragPartnerEquip = 3,     // partner ring slot; query: the item id there, -1 when not a ring
    kDragEquipSkillSlot = 4,   // hero equipment-skill slot 0..1; query: the book code there
    kDragReserved5 = 5,        // starts no drag; some drop sites still accept it
    kDragSkill = 6,            // skill tree: skill code; query: the hero's level of it
    kDragSoul = 7,             // soul list: soul code; query: 0 when it may leave the list
    kDragBindingItem = 8,      // soul binding item slot; query: the item id taken out
    kDragBindingSoul = 9,      // soul binding soul slot; query: the soul code taken out
    kDragUpperKey = 10,        // HUD upper hot key; query: the bound code
    kDragLowerKey = 11,        // HUD lower hot key; query: the bound code
    kDragReserved12 = 12,      // starts no drag; some drop sites still accept it
    kDragEquipSkillBook = 13,  // equipment-skill book: book code; query: the hero's level of it
    kDragCompoundResult = 14,  // compound result cell: item id; query: lets the item go (-1 when gone)
    kDragComposeInput = 15,    // compose shop input: item id; query: clears the slots holding it
};

// Refused drops play this sound unless a drop site says otherwise.
constexpr int32_t kDragRefusedSound = 3079;
