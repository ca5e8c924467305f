/*
 * Checks what WireBelongingsPages passes between two open pages: the equipment hovered in the
 * inventory becomes the equipment page's compared item, and the inventory gets a target hero while
 * that page is shown and loses it once the page is hidden. The mouse has to move before the wiring
 * is called, because the call works from what is hovered at that moment.
 */
#include "game/windows/belongings/BelongingsWiring.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/windows/MainMenuSubWindow.h"
#include "game/windows/belongings/GameEquipSkillWindow.h"
#include "game/windows/belongings/GameEquipWindow.h"
#include "game/windows/belongings/GameItemWindow.h"
#include "tests/game/windows/belongings/BelongingsTestSupport.h"

namespace {

using BelongingsTest::kBlade;
constexpr int32_t kPotion = 2001;

class WiringTest : public BelongingsTest::Fixture {
protected:
    WiringTest()
    {
        items = Place(new CGameItemWindow, 552, 134);
        equip = Place(new CGameEquipWindow, 32, 134);
        frame = std::make_unique<CMainMenuSubWindow>();
        frame->SetItemWindow(items);
        frame->SetEquipWindow(equip);
    }
    ~WiringTest() override
    {
        // The pages live under the game screen, so the frame drops both pointers before it is
        // destroyed.
        frame->SetItemWindow(nullptr);
        frame->SetEquipWindow(nullptr);
    }
    // Aims at the middle of a 48-pixel cell, eight to a row: cell 1 gives x = 552 + 12 + 48 + 24 =
    // 636 and y = 134 + 50 + 24 = 208.
    void PointAtCell(int32_t cell) { Mouse(552 + 12 + cell % 8 * 48 + 24, 134 + 50 + cell / 8 * 48 + 24); }

    CGameItemWindow* items = nullptr;
    CGameEquipWindow* equip = nullptr;
    std::unique_ptr<CMainMenuSubWindow> frame;
};

TEST_F(WiringTest, TheEquipmentPageComparesTheHoveredEquipmentAndTakesTheInventorysEquipment)
{
    const int32_t blade = PutInBag(kBlade, 0);
    PutInBag(kPotion, 1);
    Frame();
    const struct {
        const char* what;
        int32_t cell;
        int32_t compared;
    } cases[] = {{"the blade", 0, blade}, {"a potion is no equipment", 1, -1}, {"an empty cell", 2, -1}};
    // The blade comes first, so the two -1 cases also prove that an earlier comparison is cleared.
    for (const auto& c : cases) {
        PointAtCell(c.cell);
        WireBelongingsPages(*frame);
        EXPECT_EQ(equip->GetComparedItem(), c.compared) << c.what;
        EXPECT_EQ(items->GetTargetHero(), hero) << c.what;
    }
    // With no page that takes equipment open, the inventory gives it to nobody.
    equip->Show(false, 0);
    WireBelongingsPages(*frame);
    EXPECT_EQ(items->GetTargetHero(), nullptr);
}

} // namespace
