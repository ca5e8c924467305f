// The hero's belongings as the trade windows see them: the hero's field
// with herbs, potions, a fang, a sword and a blade of several effect rows,
// rings, a catalyst, prescriptions and their components, a shop, and the
// formula and name-title hooks the windows call. The windows are made
// without a screen: they are driven through their operations.
#pragma once
#include <string>
#include <vector>

#include "game/data/GameDataTableLoader.h"
#include "game/windows/WindowSound.h"
#include "tests/game/roles/HeroBelongingsSupport.h"

namespace TradeTest {

// itemCode name mapMesh mapMeshScale partMesh itemClass classParams equipKind iconId price textId grade effect...
inline const char* const kItems =
    "4001 Herb drop_herb 0.5 null 0 0,0,0,0,0 0 40 8 401 1\n"
    "4002 Pelt drop_pelt 0.5 null 0 0,0,0,0,0 0 41 30 402 1\n"
    "4003 Pebble drop_pebble 0.5 null 0 0,0,0,0,0 0 42 0 403 1\n"
    "4004 Stone drop_stone 0.5 null 0 0,0,0,0,0 0 43 2 404 1\n"
    "1101 Blade drop_sword 1.0 sword 1 0,9,0,0,0 1 12 200 111 1 1,2,12,100,0\n"
    "1102 Axe drop_axe 1.0 axe 1 0,9,0,0,0 4 13 200 112 1 1,2,15,100,0\n"
    "1201 Ring drop_ring 0.5 ring 1 0,0,0,0,0 11 16 90 121 1 1,9,2,100,0\n"
    "5001 Spark drop_gem 0.5 null 9 2,0,0,0,0 6 50 30 501 1\n"
    "5002 Big_Spark drop_gem 0.5 null 9 20,0,0,0,0 6 51 60 502 1\n"
    "6001 Brew_Recipe drop_scroll 0.5 null 8 50,0,0,0,0 0 60 40 601 1\n";

// code level name col3 col4 valueRange oddsRange refine col8 col9: each is
// known after one lesson.
inline const char* const kPrescriptions =
    "50 0 Brew 0 0 0,0 0,0 0 1 0\n"
    "51 0 Forge 0 0 0,0 0,0 0 1 0\n"
    "52 0 Broken 0 0 0,0 0,0 0 1 0\n";

// 50: two herbs make a potion; 51: a herb and a fang make a sword; 52: three
// stones make an item the data does not hold.
inline const char* const kComponents = "50 2001 4001,2\n51 1001 3002,1 4001,1\n52 9999 4004,3\n";

inline const char* const kTradeFormulas = R"(
function BonusItem(grade, roll) return 0 end
function ComponentLevel(maxGrade, weighted, count) return 1 end
)";

inline const char* const kTradeNameTitle = R"(
function CompoundGetItem(code, count) g_heard = g_heard .. "CompoundGetItem " .. code .. " " .. count .. "\n" end
function AddEquipComposeCount() g_heard = g_heard .. "AddEquipComposeCount\n" end
)";

class Field : public HeroTest::HeroField {
protected:
    Field()
    {
        data.Read(&CGameDataTableLoader::ReadItemTable, kItems)
            .Read(&CGameDataTableLoader::ReadPrescriptionTable, kPrescriptions)
            .Read(&CGameDataTableLoader::ReadItemComponentTable, kComponents);
        scripts.LoadScript(ScriptSlot::kCombatFormula,
                           root.AddScript("combatFormula", std::string(FightTest::kFormulas) +
                                                               HeroTest::kGrowthFormulas + kTradeFormulas));
        scripts.LoadScript(ScriptSlot::kNameTitle,
                           root.AddScript("nameTitle", std::string(HeroTest::kNameTitle) + kTradeNameTitle));
        SetWindowSoundListener([this](int32_t id) { sounds.push_back(id); });
    }
    ~Field() override { SetWindowSoundListener({}); }

    // n new items of the base code into the hero's bag.
    void Give(int32_t code, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) ASSERT_TRUE(hero->GainItem(NewItem(code))) << code;
    }
    int32_t Has(int32_t code) const { return hero->GetRoleHasItemCount(code); }
    // Every base code the bag holds, with its count.
    std::vector<std::pair<int32_t, int32_t>> BagContents() const
    {
        std::map<int32_t, int32_t> counts;
        for (const BagEntry& e : hero->GetBag())
            if (e.count > 0) counts[e.baseCode] += e.count;
        return {counts.begin(), counts.end()};
    }

    std::vector<int32_t> sounds;
};

} // namespace TradeTest
