/*
 * Tests the equipment page against a real hero: finding the slot under the mouse, dragging pieces
 * between slots and from the bag, spending ability points, choosing the active weapon and
 * comparing an item with what is worn. Input goes through the window manager, the drag manager or
 * a button's event, and results are read back from the hero and the recorded sounds. In these
 * tests sound 3020 goes with a piece put on or swapped, 3019 with a refused drop and 3018 with a
 * spent point. The last two tests guard the comparison, which must leave the hero unchanged and
 * must not be recalculated on every frame.
 */
#include "game/windows/belongings/GameEquipWindow.h"

#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
}

#include "game/data/GameDataTableLoader.h"
#include "game/windows/belongings/DragSourceKind.h"
#include "game/windows/belongings/GameItemWindow.h"
#include "gui/ButtonSubWindow.h"
#include "script/ScriptSlot.h"
#include "tests/game/windows/belongings/BelongingsTestSupport.h"

namespace {

constexpr int32_t kArmour = 1001, kCharm = 1005, kPotion = 2001;
using BelongingsTest::kBlade;
using BelongingsTest::kDagger;
constexpr int32_t kLeft = 32, kTop = 134;

class EquipWindowTest : public BelongingsTest::Fixture {
protected:
    EquipWindowTest() { equip = Place(new CGameEquipWindow, kLeft, kTop); }

    // The screen centre of a window slot's icon.
    VyLib::IntPos Slot(int32_t slot) const
    {
        // SlotRect is relative to the window, while SlotAt and the mouse take screen coordinates,
        // so the window's corner is added.
        const VyLib::IntRect r = equip->SlotRect(slot);
        return VyLib::IntPos(kLeft + (r.left + r.right) / 2, kTop + (r.top + r.bottom) / 2);
    }
    // Two charms worn on the twin slots.
    void WearCharms(int32_t& first, int32_t& second)
    {
        // Both charms have the same code but are separate instances, so their ids show whether a
        // swap took place.
        first = PutInBag(kCharm, 0);
        second = PutInBag(kCharm, 1);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(hero->EquipFromBag(0, 5));
        ASSERT_TRUE(hero->EquipFromBag(1, 6));
        ASSERT_EQ(hero->GetEquip(5), first);
        ASSERT_EQ(hero->GetEquip(6), second);
    }

    CGameEquipWindow* equip = nullptr;
};

TEST_F(EquipWindowTest, EachSlotAnswersInsideItsIconOnly)
{
    for (int32_t slot = 0; slot < CGameEquipWindow::kSlotCount; ++slot)
        EXPECT_EQ(equip->SlotAt(Slot(slot).x, Slot(slot).y), slot) << slot;
    const VyLib::IntRect first = equip->SlotRect(0);
    // Five pixels down is well within the icon's height, so only the left edge is being tested
    // here.
    EXPECT_EQ(equip->SlotAt(kLeft + first.left, kTop + first.top + 5), -1) << "the edge is outside";
    EXPECT_EQ(equip->SlotAt(kLeft + 200, kTop + 150), -1) << "the preview";
}

TEST_F(EquipWindowTest, ARingDraggedFromSlotFiveOntoSlotSixSwapsWithTheOther)
{
    int32_t first = -1, second = -1;
    WearCharms(first, second);
    DragTo(Slot(5), Slot(6));
    EXPECT_EQ(hero->GetEquip(5), second);
    EXPECT_EQ(hero->GetEquip(6), first);
    EXPECT_EQ(sounds, std::vector<int32_t>{3020});
}

TEST_F(EquipWindowTest, ARingDraggedAnywhereButTheOtherRingSlotIsRefused)
{
    int32_t first = -1, second = -1;
    WearCharms(first, second);
    // Slot 5 is the ring's own place, 0 and 3 belong to other kinds of piece and 7 is a skill
    // slot; each must leave both rings where they were.
    for (int32_t target : {5, 0, 3, 7}) {
        sounds.clear();
        DragTo(Slot(5), Slot(target));
        EXPECT_EQ(hero->GetEquip(5), first) << target;
        EXPECT_EQ(hero->GetEquip(6), second) << target;
        EXPECT_EQ(sounds, std::vector<int32_t>{3019}) << target;
    }
}

TEST_F(EquipWindowTest, ABagItemDroppedOnTheWindowGoesToItsOwnSlotOrIsRefusedOnAnotherPiecesSlot)
{
    // A target of -1 means a point beside all slots, and wornIn of -1 means the piece stays in the
    // bag. Only another piece's slot turns equipment away: the blade dropped on skill slot 7 still
    // goes to slot 0, but on armour slot 3 it is refused.
    const struct {
        const char* what;
        int32_t code, target, wornIn, sound;
    } cases[] = {
        {"blade on the weapon", kBlade, 0, 0, 3020},
        {"blade beside the slots", kBlade, -1, 0, 3020},
        {"blade on an equipment-skill slot", kBlade, 7, 0, 3020},
        {"dagger beside the slots", kDagger, -1, 1, 3020},
        {"ring on slot 6", kCharm, 6, 6, 3020},
        {"armour on its slot", kArmour, 3, 3, 3020},
        {"blade on the armour", kBlade, 3, -1, 3019},
        {"potion on the weapon", kPotion, 0, -1, 3019},
    };
    for (const auto& c : cases) {
        // All seven worn slots are emptied first, so a piece left by the previous case cannot pass
        // for this one's result or get in its way.
        for (int32_t slot = 0; slot < 7; ++slot) hero->ChangeEquip(slot, -1);
        const int32_t id = PutInBag(c.code, 10);
        sounds.clear();
        ASSERT_TRUE(drag.BeginDrag(10, kDragBagSlot, [](int32_t) { return 1; }, nullptr, {}));
        const VyLib::IntPos at = c.target == -1 ? VyLib::IntPos(kLeft + 200, kTop + 500) : Slot(c.target);
        Mouse(at.x, at.y);
        Release(at.x, at.y);
        if (c.wornIn != -1)
            EXPECT_EQ(hero->GetEquip(c.wornIn), id) << c.what;
        else
            EXPECT_EQ(hero->GetBagItemCount(10), 1) << c.what;
        EXPECT_EQ(sounds, std::vector<int32_t>{c.sound}) << c.what;
        // Bag slot 10 is used by every case; taking out whatever remains, one piece after a
        // refusal, frees it for the next.
        hero->TakeFromSlot(10, hero->GetBagItemCount(10));
    }
}

TEST_F(EquipWindowTest, AnAbilityPointGoesToTheRowsAttributeAndTheButtonsHideWhenNoneIsLeft)
{
    hero->AddAbilityPoint(2);
    ASSERT_EQ(hero->GetAbilityPoint(), 2);
    // The points were added while the page was open, so it is reopened to bring up the buttons.
    equip->Show(false, 0);
    equip->Show(true, 0);
    for (int32_t k = 0; k < CGameEquipWindow::kAddPointButtons; ++k) {
        ASSERT_NE(equip->GetAddPointButton(k), nullptr);
        EXPECT_TRUE(equip->GetAddPointButton(k)->IsVisible()) << k;
    }
    // Row 1 is vitality (attribute 2), row 4 inner strength (attribute 1).
    const int32_t vitality = hero->GetAttributePoint(2), inner = hero->GetAttributePoint(1);
    const int32_t defend = hero->GetAttributes().defend;
    VyEventArg click;
    // The event names the clicked button as its window, as a real click would, and is changed
    // along with the button that fires it.
    click.window = equip->GetAddPointButton(1);
    equip->GetAddPointButton(1)->buttonClickEvent.Fire(&click);
    EXPECT_EQ(hero->GetAttributePoint(2), vitality + 1);
    EXPECT_GT(hero->GetAttributes().defend, defend) << "the formula's vitality gives defence";
    EXPECT_EQ(hero->GetAbilityPoint(), 1);
    click.window = equip->GetAddPointButton(4);
    equip->GetAddPointButton(4)->buttonClickEvent.Fire(&click);
    EXPECT_EQ(hero->GetAttributePoint(1), inner + 1);
    EXPECT_EQ(hero->GetAbilityPoint(), 0);
    EXPECT_EQ(sounds, (std::vector<int32_t>{3018, 3018}));
    // No frame has run since the last point was spent, so the buttons are still fading rather than
    // hidden.
    for (int32_t k = 0; k < CGameEquipWindow::kAddPointButtons; ++k)
        EXPECT_TRUE(equip->GetAddPointButton(k)->IsFadingOut()) << k;

    // A click during the fade takes no point the hero does not have.
    equip->GetAddPointButton(0)->buttonClickEvent.Fire(&click);
    click.window = equip->GetAddPointButton(0);
    equip->GetAddPointButton(0)->buttonClickEvent.Fire(&click);
    EXPECT_EQ(hero->GetAbilityPoint(), 0);
    // Still the two sounds of the points really spent; the refused clicks were silent.
    EXPECT_EQ(sounds.size(), 2u);
}

TEST_F(EquipWindowTest, AClickOnTheSecondWeaponMakesItTheActiveOne)
{
    const int32_t blade = PutInBag(kBlade, 0), dagger = PutInBag(kDagger, 1);
    // With -1 as the target the hero picks the slot himself: the blade goes to slot 0 and the
    // dagger to slot 1.
    ASSERT_TRUE(hero->EquipFromBag(0, -1));
    ASSERT_TRUE(hero->EquipFromBag(1, -1));
    ASSERT_EQ(hero->GetEquip(1), dagger);
    ASSERT_EQ(hero->GetActiveWeapon(), 0);
    Mouse(Slot(1).x, Slot(1).y);
    // Press and release at the same point make a click rather than a drag, so the weapons keep
    // their slots and only the active one changes.
    Press(Slot(1).x, Slot(1).y);
    Release(Slot(1).x, Slot(1).y);
    EXPECT_EQ(hero->GetActiveWeapon(), 1);
    EXPECT_EQ(hero->GetEquip(0), blade);
}

TEST_F(EquipWindowTest, DrawingTheComparisonWithAnItemLeavesTheHeroAsHeWas)
{
    const int32_t sword = NewItem(kBlade);
    // Half health makes a side effect visible: at full health, a recalculation that refilled the
    // hero would go unnoticed.
    hero->SetHP(hero->GetMaxHP() / 2);
    // A copy, not a reference, so later changes to the hero cannot reach the values compared
    // below.
    const RoleData before = hero->GetAttributes();
    const int32_t hp = hero->GetHP();
    equip->SetComparedItem(sword);
    Paint();
    EXPECT_EQ(hero->GetAttributes().attack, before.attack);
    EXPECT_EQ(hero->GetAttributes().maxHP, before.maxHP);
    EXPECT_EQ(hero->GetHP(), hp);
    // The blade belongs in slot 0, so an empty slot shows it was not left on after being tried.
    EXPECT_EQ(hero->GetEquip(0), -1);
    // Showing the page again forgets what was compared.
    equip->Show(false, 0);
    equip->Show(true, 0);
    EXPECT_EQ(equip->GetComparedItem(), -1);
}

// Working the comparison out recalculates the hero twice through the
// formula script (as if the piece were worn, then as he is): it is done once
// for what is compared, not on every frame the page is drawn, and again when
// the hero changes.
TEST_F(EquipWindowTest, TheComparisonIsWorkedOutOnceUntilTheComparedItemOrTheHeroChanges)
{
    lua_State* formulas = scripts.GetState(ScriptSlot::kCombatFormula);
    // Wraps the script's RoleParam: the local keeps the original function, and the new global
    // counts each call before passing it on, so the formulas still give their usual results.
    ASSERT_EQ(luaL_dostring(formulas, "g_recalcs = 0\n"
                                      "local plain = RoleParam\n"
                                      "function RoleParam(r) g_recalcs = g_recalcs + 1; plain(r) end"),
              0);
    const auto recalcs = [&] { return scripts.GetIntVariable(ScriptSlot::kCombatFormula, "g_recalcs"); };
    const int32_t sword = NewItem(kBlade);
    equip->SetComparedItem(sword);
    for (int i = 0; i < 5; ++i) Paint();
    const int32_t once = recalcs();
    // At least one call proves that the counter is really in the path; without this check, a
    // comparison that never ran would satisfy the upper limit too.
    EXPECT_GT(once, 0);
    EXPECT_LE(once, 2) << "five frames of the same comparison";
    hero->AddAbilityPoint(1);
    hero->AddPoint(1, 0);
    // Read after the point is spent, so recalculations made by the hero's own change are left out
    // and only those caused by the three paints below count.
    const int32_t afterPoint = recalcs();
    for (int i = 0; i < 3; ++i) Paint();
    EXPECT_GT(recalcs(), afterPoint) << "a stronger hero compares again";
    // Three frames may add two calls at most, one pair for the changed hero; recalculating on each
    // frame would go past that.
    EXPECT_LE(recalcs(), afterPoint + 2);
}

} // namespace
