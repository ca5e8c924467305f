/*
 * Tests the skill tree window with real mouse input against a hero in memory. The hero holds skill
 * records, known levels, learnable and raisable codes and free points; the tree reads them to draw
 * its slots and sends spending and use back to the hero, which logs them. Tests set up the hero,
 * step or render, and then compare button states, recorded draws, sounds and the log. Dragging a
 * skill and describing it also involve the drag manager, the HUD and the information board, which
 * the fixture or the test provides.
 */
#include "game/windows/skills/GameSkillWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/windows/ItemInfoBoard.h"
#include "game/windows/hud/RoleStateWindow.h"
#include "gui/ButtonSubWindow.h"
#include "gui/DragDropManager.h"
#include "tests/game/windows/WindowsTestSupport.h"
#include "tests/game/windows/skills/SkillWindowTestSupport.h"

namespace {

using SkillWindowTest::Record;
using Sounds = std::vector<int32_t>;

// Slots five to a row, 60 px apart, from (20, 40) in the tree; the tree
// stands at (100, 100). The HUD's positions as its own tests give them.
std::string Positions()
{
    // One position row for each slot, numbered from 430: slot 7 is in column 2 of row 1 and gets
    // "437" with 140,100. Slots are 40 px wide, which leaves 20 px between neighbours.
    std::string rows = "470\t40,40\n471\t42,20\n472\t36,44\n473\t-1,39\n474\t-4,-4\n";
    for (int32_t i = 0; i < CGameSkillWindow::kSlotCount; ++i)
        rows += std::to_string(430 + i) + "\t" + std::to_string(20 + i % 5 * 60) + "," +
                std::to_string(40 + i / 5 * 60) + "\n";
    return rows + "200\t0,0\n201\t36,36\n202\t32,32\n203\t36,36\n204\t8,8\n205\t8,52\n206\t72,60\n207\t8,-44\n"
                  "209\t72,8\n210\t280,22\n211\t72,26\n212\t280,40\n213\t72,44\n214\t280,52\n215\t52,8\n"
                  "216\t64,88\n217\t130,8\n218\t210,52\n219\t40,40\n220\t-220,8\n221\t48,48\n";
}

constexpr int32_t kTreeX = 100, kTreeY = 100;
// Slot codes of the fixed table used below.
constexpr int32_t kUnknown = 221, kIron = 203, kOddIcon = 214, kFocus = 205, kSwift = 204, kExpSkill = 220,
                  kTopSkill = 217;

class GameSkillWindowTest : public WindowsTest::Fixture {
protected:
    // Builds the same small skill table for each test. The hero starts without levels, so a test
    // decides for itself which of these skills he knows.
    void SetUp() override
    {
        Fixture::SetUp();
        LoadPositions(Positions());
        m_dir.Write("Strings.txt", "1\tPoints:%d\tPointText\n");
        m_dir.Write("Styles.txt", "81\tTinyDarkBlueNum\t38,2\t255,255,255\t2\t1\t1\n"
                                  "83\tPointText\t10,280\t255,255,255\t0\t1\t0\n");
        ASSERT_TRUE(m_graphics.LoadStrings("..\\Strings.txt"));
        ASSERT_TRUE(m_graphics.LoadTextStyles("..\\Styles.txt"));
        AddImage("SkillTreeWindowBack", 340, 300);
        for (const char* image : {"SmallAddPointBtn", "SmallAddPointBtnHover", "SmallAddPointBtnDown"})
            AddImage(image, 16, 16);
        for (const char* image : {"PublicUnknownIcon", "PublicLockIcon"}) AddImage(image, 32, 32);
        AddImage("SkillExpBarBack", 40, 10);
        AddImage("SkillExpBar", 37, 5);
        AddImage("TrueSkillFrame", 48, 48);
        for (int digit = 0; digit <= 9; ++digit) AddImage("TinyDarkBlueNum" + std::to_string(digit), 6, 9);
        for (int32_t icon : {111, 112, 113, 120}) AddImage("image" + std::to_string(icon), 32, 32, "IconImageSet");

        // Three levels of one skill, so that it can be raised and shown above level 1. Type 3
        // makes it a passive.
        hero.Add(1, Record(kIron, 1, 100, 3, 111));
        hero.Add(2, Record(kIron, 2, 100, 3, 111));
        hero.Add(3, Record(kIron, 3, 100, 3, 111));
        hero.Add(1, Record(kFocus, 1, 100, 3, 113));
        hero.Add(1, Record(kSwift, 1, 100, 3, 112));
        // An icon id the icon set does not have.
        hero.Add(3, Record(kOddIcon, 3, 1, 1, 999));
        // With -1 as last argument these two stand for skills that grow by use, unlike those
        // bought with points.
        hero.Add(7, Record(kExpSkill, 7, 1, 1, 120, -1));
        hero.Add(8, Record(kTopSkill, 8, 1, 1, 120, -1));
        // Learnable is not yet known: such a slot shows the skill's first level dimmed, where
        // other unknown slots show the unknown picture.
        hero.learnable = {kIron, kFocus, kSwift};
        tree = new CGameSkillWindow(&hero);
        game->AddChild(tree, true);
        tree->MoveTo(kTreeX, kTreeY);
    }
    // Slot rectangles are relative to the tree, the mouse works in screen coordinates. Half of the
    // 40 px slot is added, so slot 0 is clicked at (140, 160).
    VyLib::IntPos SlotCentre(int32_t slot) const
    {
        const VyLib::IntRect r = tree->GetSlotRect(slot);
        return VyLib::IntPos(kTreeX + r.left + 20, kTreeY + r.top + 20);
    }
    // Gives -1 for a code that the table lacks. ScreenSlot and the tests pass the result straight
    // on as an index, so they must use codes from the table.
    static int32_t SlotOf(int32_t code)
    {
        for (int32_t i = 0; i < CGameSkillWindow::kSlotCount; ++i)
            if (CGameSkillWindow::kSlotSkills[i] == code) return i;
        return -1;
    }
    // The draws of a surface (image name and set) inside the rectangle.
    std::vector<TestSupport::SurfaceDraw> DrawsIn(const std::string& surface, const VyLib::IntRect& r) const
    {
        // Looks at the draw's top left corner, not its size. The left and top edges belong to the
        // rectangle, the right and bottom ones do not.
        std::vector<TestSupport::SurfaceDraw> found;
        for (const auto& draw : m_display.draws)
            if (draw.name == surface && draw.x >= r.left && draw.x < r.right && draw.y >= r.top && draw.y < r.bottom)
                found.push_back(draw);
        return found;
    }
    VyLib::IntRect ScreenSlot(int32_t code) const
    {
        const VyLib::IntRect r = tree->GetSlotRect(SlotOf(code));
        return VyLib::IntRect(kTreeX + r.left, kTreeY + r.top, kTreeX + r.right, kTreeY + r.bottom);
    }

    CGameConfig config;   // the icons' image set
    CGameDataManager data;   // the information board
    CDragDropManager drag{0};
    SkillWindowTest::MemoryHero hero;
    CGameSkillWindow* tree = nullptr;   // owned by the screen
};

TEST_F(GameSkillWindowTest, ASkillPointSpentOnASlotRaisesItsSkillAndTheLastPointHidesEveryButton)
{
    // One point and one raisable skill: exactly one button may appear, and spending the point must
    // take it away again.
    hero.points = 1;
    hero.raisable = {kIron};
    Step(300);
    for (int32_t slot = 0; slot < CGameSkillWindow::kSlotCount; ++slot)
        EXPECT_EQ(tree->GetAddButton(slot)->IsVisible(), slot == SlotOf(kIron)) << "slot " << slot;

    const VyLib::IntRect& button = tree->GetAddButton(SlotOf(kIron))->GetAbsRect();
    EXPECT_EQ(button.left, kTreeX + tree->GetSlotRect(SlotOf(kIron)).left + 42) << "beside its slot (471)";
    // The middle of the 16 x 16 button.
    Click(button.left + 8, button.top + 8);
    EXPECT_EQ(hero.calls, std::vector<std::string>{"spend 203"});
    EXPECT_EQ(sounds, Sounds{3045});
    EXPECT_EQ(hero.GetSkillLevel(kIron), 1);

    // Two steps on purpose: the first catches the button while it is still fading, the second lets
    // the fade end.
    Step(100);
    EXPECT_TRUE(tree->GetAddButton(SlotOf(kIron))->IsFadingOut());
    Step(300);
    for (int32_t slot = 0; slot < CGameSkillWindow::kSlotCount; ++slot)
        EXPECT_FALSE(tree->GetAddButton(slot)->IsVisible()) << "no point left, slot " << slot;
    m_display.draws.clear();
    m_manager.Render();
    EXPECT_EQ(DrawsIn("TinyDarkBlueNum1Default", ScreenSlot(kIron)).size(), 1u) << "the level shows 1";
    // A click on the hidden button buys nothing.
    Click(button.left + 8, button.top + 8);
    EXPECT_EQ(hero.calls.size(), 1u);
}

TEST_F(GameSkillWindowTest, EachSlotShowsTheHerosSkillTheDimmedFirstLevelOrTheUnknownPicture)
{
    hero.levels = {{kIron, 2}, {kOddIcon, 3}, {kExpSkill, 7}, {kTopSkill, 8}};
    hero.exp[kExpSkill] = 40;
    // Focus and Swift are both learnable but just Focus can be bought now, so the lock must show
    // on Swift alone.
    hero.raisable = {kFocus};
    m_manager.Render();
    constexpr uint32_t kWhite = 0xffffffff, kDim = CGameSkillWindow::kDimmed;
    // Cases with a count of 0 expect no draw at all; their colour is not looked at.
    struct Case {
        const char* what;
        int32_t code;
        const char* surface;
        size_t count;
        uint32_t colour;
    } cases[] = {
        {"a known skill in full colour", kIron, "image111IconImageSet", 1, kWhite},
        {"its level", kIron, "TinyDarkBlueNum2Default", 1, kWhite},
        {"a learnable skill's first level, dimmed", kFocus, "image113IconImageSet", 1, kDim},
        {"no lock while a point can buy it", kFocus, "PublicLockIconDefault", 0, kWhite},
        {"a learnable skill no point can buy yet is locked", kSwift, "PublicLockIconDefault", 1, kWhite},
        {"neither known nor learnable", kUnknown, "PublicUnknownIconDefault", 1, kWhite},
        {"an icon the set lacks draws no icon", kOddIcon, "PublicUnknownIconDefault", 0, kWhite},
        {"but still its level", kOddIcon, "TinyDarkBlueNum3Default", 1, kWhite},
        {"level 7 by use shows the experience bar", kExpSkill, "SkillExpBarDefault", 1, kWhite},
        {"level 8 by use shows the top frame", kTopSkill, "TrueSkillFrameDefault", 1, kWhite},
        {"a skill bought with points shows no bar", kIron, "SkillExpBarBackDefault", 0, kWhite},
    };
    for (const Case& c : cases) {
        VyLib::IntRect r = ScreenSlot(c.code);
        // Wider than the slot, because the 48 x 48 frame starts outside the 40 x 40 slot. With 20
        // px between slots the margins of 8 and 12 still leave the neighbours' pictures out.
        r = VyLib::IntRect(r.left - 8, r.top - 8, r.right + 8, r.bottom + 12);
        const auto draws = DrawsIn(c.surface, r);
        // Must stop the test on a wrong count, since draws[0] is read next.
        ASSERT_EQ(draws.size(), c.count) << c.what;
        if (c.count) {
            EXPECT_EQ(draws[0].colour, c.colour) << c.what;
        }
    }
    // Searched over the whole screen: a single bar also proves that the skill at level 8 has none.
    const auto bar = DrawsIn("SkillExpBarDefault", VyLib::IntRect(0, 0, 1024, 768));
    ASSERT_EQ(bar.size(), 1u);
    const VyLib::IntRect slot = ScreenSlot(kExpSkill);
    // The full bar is 37 px wide, from 2 to 39; 37 * 40 / 100 gives 14 in whole numbers.
    EXPECT_EQ(bar[0].clip.left, slot.left + 2);
    EXPECT_EQ(bar[0].clip.right - bar[0].clip.left, (slot.left + 39 - (slot.left + 2)) * 40 / 100)
        << "40 of 100 experience";
}

TEST_F(GameSkillWindowTest, AKnownSkillDraggedFromTheTreeLandsOnAHotKeyWithItsLevel)
{
    hero.levels = {{kIron, 2}};
    SkillWindowTest::HotKeyHost keys;
    auto* hud = new CRoleStateWindow(&keys);
    game->AddChild(hud, true);
    Step(40);

    // Nothing is dragged from a slot the hero does not know.
    Press(SlotCentre(SlotOf(kFocus)).x, SlotCentre(SlotOf(kFocus)).y);
    EXPECT_FALSE(drag.IsDragging());
    Release(SlotCentre(SlotOf(kFocus)).x, SlotCentre(SlotOf(kFocus)).y);
    Step(600);

    const VyLib::IntPos from = SlotCentre(SlotOf(kIron));
    Press(from.x, from.y);
    ASSERT_TRUE(drag.IsDragging());
    EXPECT_EQ(drag.GetDragSource(), CGameSkillWindow::kSkillDragKind);
    // The drag carries the skill's code, not its slot, so the target needs to know nothing about
    // the tree.
    EXPECT_EQ(drag.GetDragIndex(), kIron);
    EXPECT_EQ(tree->GetHoveredSlot(), -1) << "no board while dragging";
    // Cells count from 0, so cell 2 is the third key, F3.
    const VyLib::IntPos cell = hud->GetLowerGrid().GetCellPos(2);
    const VyLib::IntPos to(hud->GetAbsRect().left + cell.x + 10, hud->GetAbsRect().top + cell.y + 10);
    Move(to.x, to.y);
    Release(to.x, to.y);
    // The call names the key, the skill code and the level. The level 2 comes from the hero, as
    // the drag itself was seen to hold just the code.
    EXPECT_EQ(keys.calls, std::vector<std::string>{"skill 61 203 2"}) << "F3 takes the skill at the hero's level";
    EXPECT_FALSE(drag.IsDragging());
    EXPECT_EQ(sounds, Sounds{3078});
}

TEST_F(GameSkillWindowTest, ADoubleClickUsesASupportSkillButNeitherAnAttackNorAPassive)
{
    // Gives this slot an attack of type 0 for this test alone; in the others it has no record and
    // stays unknown.
    hero.Add(1, Record(kUnknown, 1, 0, 0, 111));
    hero.levels = {{kIron, 1}, {kOddIcon, 3}, {kUnknown, 1}};
    struct Case {
        const char* what;
        int32_t code;
        bool works;
        std::vector<std::string> calls;
        Sounds sounds;
    } cases[] = {
        {"a support skill", kOddIcon, true, {"use 214"}, {}},
        {"one the hero cannot use now", kOddIcon, false, {"use 214"}, {3048}},
        {"an attack (type 0)", kUnknown, true, {}, {}},
        {"a passive (type 3)", kIron, true, {}, {}},
        {"a slot he does not know", kFocus, true, {}, {}},
    };
    for (const Case& c : cases) {
        hero.calls.clear();
        sounds.clear();
        hero.useWorks = c.works;
        const VyLib::IntPos at = SlotCentre(SlotOf(c.code));
        // Two clicks without a step between them make the double click. The first press on a known
        // skill could also begin a drag, so the loop checks that none is left over.
        Click(at.x, at.y);
        Click(at.x, at.y);
        EXPECT_EQ(hero.calls, c.calls) << c.what;
        EXPECT_EQ(sounds, c.sounds) << c.what;
        EXPECT_FALSE(drag.IsDragging()) << c.what;
        // Enough time that the next case's first click is not taken as a further click of this
        // one.
        Step(1000);
    }
}

TEST_F(GameSkillWindowTest, HoveringASlotDescribesItsSkillBesideItButAnUnknownSlotNothing)
{
    hero.levels = {{kIron, 2}};
    const CItemInfoBoard& board = *data.GetItemInfoBoard();
    const VyLib::IntPos unknown = SlotCentre(SlotOf(kUnknown));
    Move(unknown.x, unknown.y);
    Step(40);
    m_manager.Render();
    // The slot still counts as hovered; it is just the board that stays empty.
    EXPECT_EQ(tree->GetHoveredSlot(), SlotOf(kUnknown));
    EXPECT_TRUE(board.GetLines().empty()) << "no board for a skill the hero can never learn";

    const VyLib::IntPos known = SlotCentre(SlotOf(kIron));
    Move(known.x, known.y);
    Step(40);
    m_manager.Render();
    EXPECT_EQ(tree->GetHoveredSlot(), SlotOf(kIron));
    ASSERT_FALSE(board.GetLines().empty());
    const VyLib::IntRect slot = ScreenSlot(kIron);
    const VyLib::IntRect& shown = board.GetLastRect();
    // Worked out from the size the board really had, so the test holds whatever the length of the
    // text. slot.left + 40 is the slot's right edge.
    const VyLib::IntPos expected =
        CItemInfoBoard::Anchor(slot.left + 40, slot.top, shown.Width(), shown.Height(), 1);
    EXPECT_EQ(VyLib::IntPos(shown.left, shown.top), expected) << "anchored beside the slot";
}

TEST_F(GameSkillWindowTest, LearnableSkillsAreTheHostsAndTheWindowSizeIsItsBack)
{
    EXPECT_EQ(tree->GetLearnableSkills(), (std::set<int32_t>{kIron, kFocus, kSwift}));
    // The 340 x 300 of the back picture added in SetUp.
    EXPECT_EQ(tree->GetRect().Width(), 340);
    EXPECT_EQ(tree->GetRect().Height(), 300);
    // Without a hero there is nothing to read skills from, so not even unknown pictures may be
    // drawn, while the back still is.
    hero.present = false;
    m_display.draws.clear();
    m_manager.Render();
    EXPECT_TRUE(DrawsIn("PublicUnknownIconDefault", VyLib::IntRect(0, 0, 1024, 768)).empty())
        << "without a hero only the back";
    EXPECT_EQ(DrawsIn("SkillTreeWindowBackDefault", VyLib::IntRect(0, 0, 1024, 768)).size(), 1u);
}

} // namespace
