// What the soul window tests share: game data with a sword, a charm, a
// release stone and souls, a hero in memory (bag, equipment, souls) and the
// one drag-and-drop manager.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "game/data/GameDataManager.h"
#include "game/data/ItemData.h"
#include "game/windows/souls/SoulWindowHost.h"
#include "gui/DragDropManager.h"
#include "tests/game/data/GameDataTestSupport.h"
#include "tests/game/windows/WindowsTestSupport.h"

namespace SoulTest {

// itemCode name mapMesh mapMeshScale partMesh itemClass classParams equipKind iconId price textId grade effect...
inline const char* const kItems =
    "1001 Sword drop_sword 1.0 sword 1 0,2,0,0,0 1 11 120 101 1 1,2,12,100,0\n"
    "1005 Charm drop_charm 0.5 charm 1 0,0,0,0,0 11 15 300 105 3 1,9,2,100,0\n"
    "4001 Release_Stone drop_stone 0.5 null 9 0,0,0,1,0 0 31 50 301 1 1,9,0,100,0\n"
    "4002 Plain_Stone drop_stone 0.5 null 9 0,0,0,0,0 0 32 50 302 1 1,9,0,100,0\n";

// soulCode name roleCode soulCol3 textId soulType soulCol6 soulParams slot slotText effect...
// The wolf's spirit fits a weapon (slot 5); the bandit's shade does not.
inline const char* const kSouls =
    "1 Wolf_Spirit 101 51 601 0 1 40,0,0,0,0 5 Fang_Edge 1,6,5,0,0\n"
    "2 Bandit_Shade 102 52 602 1 0 0,0,0,0,0 6 Thick_Skin 1,7,6,0,0\n";

// Keeps souls as counts and items as ids, while the items themselves live in the game data
// manager. An id is moved by taking it out of one place and putting it in another, and nothing
// here checks that it is in only one. The calls log covers using a soul, equipping from the bag
// and gaining an item.
class MemoryHero : public CSoulWindowHost {
public:
    std::map<int32_t, int32_t> souls;
    std::map<int32_t, int32_t> bag;   // slot -> item id
    int32_t equip[7] = {-1, -1, -1, -1, -1, -1, -1};
    std::vector<std::string> calls;

    // The default of -100 means there is no second number, which leaves -1 free to be logged as a
    // real value.
    void Note(const std::string& what, int32_t a, int32_t b = -100)
    {
        calls.push_back(what + " " + std::to_string(a) + (b == -100 ? "" : " " + std::to_string(b)));
    }
    std::map<int32_t, int32_t> GetSouls() const override { return souls; }
    bool RemoveOneSoul(int32_t soul) override
    {
        auto found = souls.find(soul);
        if (found == souls.end()) return false;
        // The entry goes with the last soul, so a kind taken down to nothing is absent and not
        // listed with a count of 0.
        if (--found->second < 1) souls.erase(found);
        return true;
    }
    bool ChangeSoulCount(int32_t soul, int32_t count) override
    {
        // An unknown soul starts from 0. The sum is not checked, so a count of 0 or less would
        // stay in the map, unlike in RemoveOneSoul.
        souls[soul] += count;
        return true;
    }
    bool UseConsumable(int32_t soul) override
    {
        // Noted before the soul is looked for, so an attempt with none left is logged as well and
        // then returns false.
        Note("use", soul);
        return RemoveOneSoul(soul);
    }
    int32_t GetEquip(int32_t slot) const override { return slot >= 0 && slot < 7 ? equip[slot] : -1; }
    bool ChangeEquip(int32_t slot, int32_t itemId) override
    {
        if (slot < 0 || slot >= 7) return false;
        // The id that was there is overwritten, so a caller that wants to keep it has to read
        // GetEquip first. An id of -1 empties the slot.
        equip[slot] = itemId;
        return true;
    }
    bool EquipFromBag(int32_t bagSlot, int32_t slot) override
    {
        Note("equip from bag", bagSlot, slot);
        // Equipping straight from the bag is refused every time; the attempt is only noted.
        return false;
    }
    const ItemData* GetBagItem(int32_t bagSlot) const override
    {
        const auto found = bag.find(bagSlot);
        return found == bag.end() ? nullptr : CGameDataManager::GetSingletonPtr()->FindItem(found->second);
    }
    int32_t RemoveBagItem(int32_t bagSlot) override
    {
        const auto found = bag.find(bagSlot);
        if (found == bag.end()) return -1;
        // The id is copied before the entry is erased, since erasing makes the iterator unusable.
        // The item stays in the data manager and the caller now has to place it.
        const int32_t id = found->second;
        bag.erase(found);
        return id;
    }
    bool PutItemInBag(int32_t bagSlot, int32_t itemId) override
    {
        int32_t slot = bagSlot;
        // A slot of -1 asks for the lowest free one: with 0, 1 and 3 taken the item goes to 2. The
        // bag has no upper limit here, so only a named slot that is already taken can refuse.
        if (slot == -1)
            for (slot = 0; bag.count(slot); ++slot) {}
        if (bag.count(slot)) return false;
        bag[slot] = itemId;
        return true;
    }
    bool GainItem(int32_t itemId) override
    {
        Note("gain", itemId);
        return PutItemInBag(-1, itemId);
    }
    bool HasInBag(int32_t itemId) const
    {
        for (const auto& entry : bag)
            if (entry.second == itemId) return true;
        return false;
    }
};

class Fixture : public WindowsTest::Fixture {
protected:
    void SetUp() override
    {
        WindowsTest::Fixture::SetUp();
        // The tables must be read before the items below are created, since CreateItem looks up
        // their base codes.
        data.Read(&CGameDataTableLoader::ReadItemTable, kItems).Read(&CGameDataTableLoader::ReadSoulTable, kSouls);
        sword = data.manager.CreateItem(1001, UniformRoll(), UniformRoll());
        charm = data.manager.CreateItem(1005, UniformRoll(), UniformRoll());
        stone = data.manager.CreateItem(4001, UniformRoll(), UniformRoll());
        plainStone = data.manager.CreateItem(4002, UniformRoll(), UniformRoll());
    }
    const ItemData* Item(int32_t id) const { return data.manager.FindItem(id); }

    GameDataFromText data;
    CDragDropManager drag{0};
    MemoryHero hero;
    int32_t sword = -1, charm = -1, stone = -1, plainStone = -1;
};

} // namespace SoulTest
