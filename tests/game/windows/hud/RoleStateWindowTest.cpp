/*
 * Runs the HUD window against a host kept in memory. Tests set the hero, skills and shortcuts
 * straight on the host, then render, advance frames or use the mouse, and compare what the window
 * draws, which sounds it plays and which commands it sends. The host notes most commands as short
 * strings in call order and applies the bindings to its own slots, so a test can check both the
 * request and its effect. The two plain tests at the start of the cases call static calculations
 * that need no window.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/graphics/SpriteAnim.h"
#include "game/data/GameDataRecords.h"
#include "game/windows/hud/RoleStateHost.h"
#include "game/windows/hud/RoleStateWindow.h"
#include "gui/DragDropManager.h"
#include "tests/game/windows/WindowsTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/datagen/PictureFileWriter.h"

namespace {

// The sound ids of the sample game's sound list (its source: the first
// number of each row that is not a comment).
std::set<int32_t> SampleSoundIds()
{
    const std::string list = std::string(ZOLT_SOURCE_ROOT) + "/data/sample/sound/Sounds.txt";
    std::istringstream rows(TestSupport::ReadFileBytes(list));
    std::set<int32_t> ids;
    std::string row;
    while (std::getline(rows, row)) {
        // Only a row that begins with // is skipped; the same mark further along leaves the row's
        // id in use.
        if (row.empty() || row.rfind("//", 0) == 0) continue;
        std::istringstream columns(row);
        int32_t id = 0;
        // A row that doesn't start with a number fails the read and adds nothing.
        if (columns >> id) ids.insert(id);
    }
    return ids;
}

// A hero, his skills and the twenty shortcut slots in memory; every command
// the HUD gives is noted.
class RecordingHost : public CRoleStateHost {
public:
    // Tests write these values directly; the window gets a copy through GetHero, so a change is
    // seen the next time it asks.
    HudHeroState hero;
    std::map<int32_t, SkillData> skills;   // the hero's skills by code
    std::map<int32_t, HudShortcut> slots;  // by key code
    std::map<int32_t, int32_t> bag;        // item code by bag slot
    // Commands in the order given, each a word followed by its numbers. Tests compare the whole
    // list, so an extra or reordered command fails them.
    std::vector<std::string> calls;
    bool hasPartner = false;

    RecordingHost()
    {
        // Key codes 2 to 7 are the upper hot keys and 59 to 66 the lower ones. A cell's key is the
        // first code of its row plus the cell number: upper cell 3 is key 5, lower cell 5 is key
        // 64.
        for (int32_t key = 2; key <= 7; ++key) slots[key] = HudShortcut{};
        for (int32_t key = 59; key <= 66; ++key) slots[key] = HudShortcut{};
    }
    void Note(const std::string& what) { calls.push_back(what); }

    // The comma operator copies the hero and then yields true, so this host has a hero at all
    // times.
    bool GetHero(HudHeroState& out) const override { return out = hero, true; }
    const SkillData* GetHeroSkill(int32_t skill) const override
    {
        // The pointer leads into the map's own entry. Adding other skills leaves it valid; erasing
        // this one would not.
        const auto found = skills.find(skill);
        return found == skills.end() ? nullptr : &found->second;
    }
    // A skill the hero has is at level 1, one he lacks at 0. A level dragged from the skill pages
    // comes from the drag's source instead.
    int32_t GetSkillLevel(int32_t skill) const override { return GetHeroSkill(skill) ? 1 : 0; }
    uint32_t GetSkillReadyTime(int32_t) const override { return 0; }
    std::vector<int32_t> GetSkillCodes() const override
    {
        // The map is ordered by key, so the codes come out ascending whatever order a test added
        // them in.
        std::vector<int32_t> codes;
        for (const auto& entry : skills) codes.push_back(entry.first);
        return codes;
    }
    // Codes 80 to 84 charge on the left and 85 to 89 on the right, and only if the hero has the
    // skill. Both ends are included.
    bool IsLeftChargeSkill(int32_t s) const override { return GetHeroSkill(s) && s >= 80 && s <= 84; }
    bool IsRightChargeSkill(int32_t s) const override { return GetHeroSkill(s) && s >= 85 && s <= 89; }
    bool IsComboOrNormalSkill(int32_t s) const override { return GetHeroSkill(s) != nullptr; }
    // The choice is stored as well as noted, so the next GetHero reports the new skill.
    void SetLeftSkill(int32_t s) override { hero.leftSkill = s, Note("left " + std::to_string(s)); }
    void SetRightSkill(int32_t s) override { hero.rightSkill = s, Note("right " + std::to_string(s)); }

    bool GetShortcut(int32_t key, HudShortcut& slot) const override
    {
        // A key outside the map leaves the slot untouched and gives false. A bound key with
        // nothing on it gives true and a slot of kind 0.
        const auto found = slots.find(key);
        if (found == slots.end()) return false;
        slot = found->second;
        return true;
    }
    void BindShortcut(int32_t key, int32_t code, int32_t kind) override
    {
        Note("bind " + std::to_string(key) + " " + std::to_string(code) + " " + std::to_string(kind));
        // Mind the order: the arguments are code then kind, the record holds kind then code. Kind
        // 0 clears the slot whatever the code is.
        slots[key] = kind == 0 ? HudShortcut{} : HudShortcut{kind, code, -1, 0};
    }
    void BindBagSlotShortcut(int32_t key, int32_t bagSlot) override
    {
        Note("bag " + std::to_string(key) + " " + std::to_string(bagSlot));
        // The slot takes the item's code, not the bag slot number. An empty bag slot is noted but
        // leaves the hot key as it was.
        if (bag.count(bagSlot)) slots[key] = HudShortcut{1, bag[bagSlot], -1, 0};
    }
    void BindSkillLevelShortcut(int32_t key, int32_t skill, int32_t level) override
    {
        Note("skill " + std::to_string(key) + " " + std::to_string(skill) + " " + std::to_string(level));
        // The level appears in the note only; the slot keeps kind 3 and the skill code.
        slots[key] = HudShortcut{3, skill, -1, 0};
    }
    void BindSoulShortcut(int32_t key, int32_t soul) override
    {
        Note("soul " + std::to_string(key) + " " + std::to_string(soul));
        slots[key] = HudShortcut{4, soul, -1, 0};
    }
    void UseShortcut(int32_t key) override { Note("use " + std::to_string(key)); }
    int32_t GetBagItemCode(int32_t slot) const override
    {
        const auto found = bag.find(slot);
        return found == bag.end() ? -1 : found->second;
    }
    int32_t GetItemCount(int32_t) const override { return 3; }
    int32_t GetSoulCount(int32_t) const override { return 0; }
    bool GetPartner(HudPartner& partner) const override
    {
        // The record is filled in even when there is no partner; the return value alone tells the
        // two apart.
        partner = HudPartner{7, 40, 80};
        return hasPartner;
    }
    bool UseItemOnPartner(int32_t code) override { return Note("partner " + std::to_string(code)), true; }
    void TryStartRage() override { Note("rage"); }
    void SetChargeEnabled(bool on) override { Note(on ? "charge on" : "charge off"); }
    void OpenMainMenu(int32_t button) override { Note("menu " + std::to_string(button)); }
};

constexpr const char* kPositions =
    "200\t0,0\n201\t36,36\n202\t32,32\n203\t36,36\n204\t8,8\n205\t8,52\n206\t72,60\n207\t8,-44\n"
    "209\t72,8\n210\t280,22\n211\t72,26\n212\t280,40\n213\t72,44\n214\t280,52\n215\t52,8\n216\t64,88\n"
    "217\t130,8\n218\t210,52\n219\t40,40\n220\t-220,8\n221\t48,48\n";

// Two opaque white 4 x 4 frames, returned as the bytes of a sprite file. The combo test looks at
// the sprite's name, not its picture.
std::string BadgeSprite()
{
    SpriteSource sprite;
    for (int i = 0; i < 2; ++i) {
        SpriteFrameSource frame;
        frame.picture = Picture(4, 4, 0xffffffff);
        sprite.frames.push_back(frame);
    }
    return WriteSpriteFile(sprite);
}

class RoleStateWindowTest : public WindowsTest::Fixture {
protected:
    void SetUp() override
    {
        WindowsTest::Fixture::SetUp();
        // Positions, images and badge files are put in place before the window is created, so
        // everything it looks up while being built or drawn can be found.
        LoadPositions(kPositions);
        AddImage("MainRoleStatus", 360, 124);
        // Bars are drawn at their own size, clipped to the share they show.
        AddImage("NewHPBar", 208, 14);
        AddImage("NewMPBar", 208, 14);
        AddImage("NewMORBar", 12, 80);
        AddImage("NewExpBar", 208, 8);
        // Only the badges for 10, 20 and 30 exist here, so a test that counts hits through the
        // window should stay below the next milestone.
        for (int32_t milestone : {10, 20, 30}) m_dir.Write("Effect/combo" + std::to_string(milestone) + ".sprite", BadgeSprite());
        // With these limits 30 hp is a quarter and 50 mp a full bar. The combo time of 2000 is 50
        // frames of 40 ms.
        host.hero.maxHp = 120;
        host.hero.maxMp = 50;
        host.hero.comboValidTime = 2000;
        hud = new CRoleStateWindow(&host);
        game->AddChild(hud, true);
    }

    // Frames of 40 ms of real and game time.
    void Frames(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            // The tick moves before Update, so the window sees 40 ms more on each pass.
            GuiTest::g_tick += 40;
            m_graphics.UpdateFrameTime(60, 10);
            m_manager.Update(GuiTest::g_tick);
        }
    }
    // The centre of an upper (row 0) or lower (row 1) hot-key cell.
    VyLib::IntPos Cell(int32_t row, int32_t cell) const
    {
        // The position is taken from the window's own grid, so these points follow the layout.
        const CGridLayout& grid = row == 0 ? hud->GetUpperGrid() : hud->GetLowerGrid();
        const VyLib::IntPos at = grid.GetCellPos(cell);
        return VyLib::IntPos(at.x + 10, at.y + 10);
    }
    const TestSupport::SurfaceDraw* Draw(const std::string& name) const
    {
        // Gives the first draw of the image, or null if it wasn't drawn. The pointer leads into
        // the display's list and lasts only while that list is unchanged.
        for (const auto& draw : m_display.draws)
            if (draw.name == name + "Default") return &draw;   // surfaces carry their set's name
        return nullptr;
    }

    RecordingHost host;
    // Exists before SetUp creates the window. A press on a hot key starts a drag here, and tests
    // start drags here that would come from other windows.
    CDragDropManager drag{-1};
    CRoleStateWindow* hud = nullptr;   // owned by the screen
};

TEST(RoleStateWindowFrames, TheExperienceFrameIsTheShareOfTheWayToTheNextLevelAndFullAtTheLastLevel)
{
    // The frame is exp * frames / levelUp, rounded down and held to the last frame: 99 * 20 / 100
    // is 19, and 250 of 100 would be 50 but gives 19. Two billion times 21 doesn't fit in 32 bits,
    // so that case guards against overflow. No frames at all gives 0.
    struct Case {
        int32_t exp, levelUp, frames, expected;
    } cases[] = {
        {50, 100, 20, 10}, {0, 100, 20, 0}, {99, 100, 20, 19}, {250, 100, 20, 19},
        // The last level has no experience to reach: 0 or -1.
        {500, 0, 20, 19}, {500, -1, 20, 19}, {2000000000, 2000000001, 21, 20}, {5, 10, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRoleStateWindow::ExperienceFrame(c.exp, c.levelUp, c.frames), c.expected)
            << c.exp << " of " << c.levelUp;
}

TEST(RoleStateWindowFrames, TheMilestoneIsTheLargestPassedSinceTheLastOne)
{
    // A milestone counts if it is above the last count and not above the new one: 0 to 10 gives
    // 10, but 20 to 25 gives 0 because 20 was passed already. A jump over several gives only the
    // largest.
    struct Case {
        int32_t last, count, expected;
    } cases[] = {{0, 25, 20}, {25, 31, 30}, {0, 9, 0}, {20, 25, 0}, {100, 400, 300}, {0, 10, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(CRoleStateWindow::ComboMilestone(c.last, c.count), c.expected) << c.last << " to " << c.count;
}

TEST_F(RoleStateWindowTest, TheBarsShowTheHerosShareOfEachValue)
{
    // A quarter of the hp shows 208 / 4 = 52 pixels from the left, ending at x 124. The mor bar
    // fills from the bottom: a quarter of 80 is 20, so its clip runs from y 68 to 88.
    host.hero.hp = 30;
    host.hero.mp = 50;
    host.hero.mor = 25;
    m_manager.Render();
    struct Case {
        const char* bar;
        VyLib::IntRect clip;
    } cases[] = {
        {"NewHPBar", VyLib::IntRect(72, 8, 72 + 208 / 4, 22)},
        {"NewMPBar", VyLib::IntRect(72, 26, 280, 40)},
        {"NewMORBar", VyLib::IntRect(52, 88 - 80 / 4, 64, 88)},
    };
    for (const Case& c : cases) {
        const TestSupport::SurfaceDraw* draw = Draw(c.bar);
        ASSERT_NE(draw, nullptr) << c.bar;
        EXPECT_EQ(draw->clip.left, c.clip.left) << c.bar;
        EXPECT_EQ(draw->clip.top, c.clip.top) << c.bar;
        EXPECT_EQ(draw->clip.right, c.clip.right) << c.bar;
        EXPECT_EQ(draw->clip.bottom, c.clip.bottom) << c.bar;
    }
}

TEST_F(RoleStateWindowTest, TwentyFiveHitsAtOnceShowTheTwentyBadgeAndCountUpInFortyMillisecondSteps)
{
    host.hero.hitCount = 25;
    // The shown number climbs by one each frame: 1, then 6 after five more. Another thirty would
    // make 36, but it stops at the real count of 25.
    Frames(1);
    ASSERT_NE(hud->GetComboSprite(), nullptr);
    EXPECT_EQ(hud->GetComboSprite()->GetName(), "../Effect/combo20.sprite");
    EXPECT_EQ(hud->GetShownCombo(), 1);
    Frames(5);
    EXPECT_EQ(hud->GetShownCombo(), 6);
    Frames(30);
    EXPECT_EQ(hud->GetShownCombo(), 25);

    host.hero.hitCount = 31;
    Frames(1);
    EXPECT_EQ(hud->GetComboSprite()->GetName(), "../Effect/combo30.sprite");

    // A fall restarts the count from 0.
    host.hero.hitCount = 3;
    Frames(1);
    EXPECT_EQ(hud->GetShownCombo(), 1);
    Frames(5);
    EXPECT_EQ(hud->GetShownCombo(), 3);

    // The combo ends once its hold time passes without a hit.
    Frames(60);
    EXPECT_EQ(hud->GetShownCombo(), 0);
    EXPECT_EQ(hud->GetComboSprite(), nullptr);
}

TEST_F(RoleStateWindowTest, DraggingAnUpperHotKeyOntoAnotherSwapsThemAndOntoAnEmptyOneMovesIt)
{
    host.slots[2] = HudShortcut{1, 7, -1, 0};
    host.slots[3] = HudShortcut{1, 9, -1, 0};
    const VyLib::IntPos from = Cell(0, 0), to = Cell(0, 1), empty = Cell(0, 4);
    Press(from.x, from.y);
    ASSERT_TRUE(drag.IsDragging());
    Release(to.x, to.y);
    // A swap is two bindings: first the source key takes what the target held, then the target
    // takes the dragged item. The numbers are key, code and kind.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"bind 2 9 1", "bind 3 7 1"}));
    EXPECT_EQ(host.slots[2].code, 9);
    EXPECT_EQ(host.slots[3].code, 7);
    EXPECT_EQ(sounds, std::vector<int32_t>{3076});

    host.calls.clear();
    Press(to.x, to.y);
    Release(empty.x, empty.y);
    // An empty target sends its emptiness back to the source as code -1 and kind 0, which clears
    // key 3. Upper cell 4 is key 6.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"bind 3 -1 0", "bind 6 7 1"}));
    EXPECT_EQ(host.slots[3].kind, 0);
    EXPECT_FALSE(drag.IsDragging());
}

TEST_F(RoleStateWindowTest, ASkillDraggedFromTheSkillPagesGoesOnALowerHotKeyAndNeverOnAnUpperOne)
{
    // The hero must have the skill, since the host's skill checks answer no for an unknown code.
    host.skills[85].code = 85;
    struct Case {
        int32_t row, cell;
        std::vector<std::string> calls;
        int32_t sound;
    } cases[] = {
        {1, 2, {"skill 61 85 2"}, 3078},
        {0, 2, {}, 3079},
    };
    // The cases share one window and host, so the notes and sounds are cleared before each drag.
    for (const Case& c : cases) {
        host.calls.clear();
        sounds.clear();
        // The skill page's drag: value the skill, the source answers the level.
        ASSERT_TRUE(drag.BeginDrag(85, CRoleStateWindow::kSkillDrag, [](int32_t) { return 2; }, nullptr, nullptr));
        const VyLib::IntPos at = Cell(c.row, c.cell);
        Release(at.x, at.y);
        EXPECT_EQ(host.calls, c.calls) << c.row;
        EXPECT_EQ(sounds, std::vector<int32_t>{c.sound}) << c.row;
        EXPECT_FALSE(drag.IsDragging());
    }
    // Key 61 is lower cell 2. Key 4, upper cell 2, must still be empty after the refusal.
    EXPECT_EQ(host.slots[61].kind, 3);
    EXPECT_EQ(host.slots[4].kind, 0);
}

TEST_F(RoleStateWindowTest, ADoubleClickUsesTheHotKeyUnderIt)
{
    const VyLib::IntPos upper = Cell(0, 3), lower = Cell(1, 5);
    for (const VyLib::IntPos& at : {upper, lower}) {
        VyMouseEventArg arg;
        arg.x = at.x;
        arg.y = at.y;
        // The event is fired directly, so no click timing is involved. A cleared continueFlag
        // shows that the HUD took the click.
        FireEventHandlers(hud->doubleClickEvent, &arg);
        EXPECT_FALSE(arg.continueFlag);
    }
    EXPECT_EQ(host.calls, (std::vector<std::string>{"use 5", "use 64"}));
}

TEST_F(RoleStateWindowTest, TheRightListLaysFiveSkillsInTwoRowsAndAReleaseChoosesOne)
{
    // Skill 80 belongs to the left range and is there to be left out of the right list.
    for (int32_t code : {85, 86, 87, 88, 89, 80}) host.skills[code].code = code;
    const VyLib::IntRect& icon = hud->GetSkillIconRect(true);
    Click(icon.left + 5, icon.top + 5);
    EXPECT_EQ(hud->GetOpenList(), CRoleStateWindow::kRightList);
    EXPECT_EQ(sounds, std::vector<int32_t>{3072});
    Frames(1);
    EXPECT_EQ(hud->GetListSkills(true), (std::vector<int32_t>{85, 86, 87, 88, 89}));
    EXPECT_EQ(hud->GetListGrid(true).GetColumns(), 4);
    EXPECT_EQ(hud->GetListGrid(true).GetRows(), 2);

    // Cell 4 is the first of the second row, because a row holds four; it carries the fifth skill,
    // 89.
    const VyLib::IntPos fifth = hud->GetListGrid(true).GetCellPos(4);
    Click(fifth.x + 5, fifth.y + 5);
    EXPECT_EQ(host.hero.rightSkill, 89);
    EXPECT_EQ(hud->GetOpenList(), CRoleStateWindow::kNoList);
    EXPECT_EQ(sounds.back(), 3046);
}

TEST_F(RoleStateWindowTest, EveryDropOnTheHudPlaysASoundOfTheSampleList)
{
    host.bag[4] = 2001;   // a mana potion in bag slot 4
    host.skills[85].code = 85;
    const VyLib::IntRect& rightIcon = hud->GetSkillIconRect(true);
    const VyLib::IntRect& leftIcon = hud->GetSkillIconRect(false);
    // The value's meaning depends on the kind: for an inventory drag it is the bag slot, so 4
    // leads to item 2001. The last case is a refusal, whose sound must be in the list too.
    struct Case {
        const char* what;
        int32_t kind, value;
        VyLib::IntPos at;
        int32_t sound;
    } cases[] = {
        {"the potion on the second upper hot key", CRoleStateWindow::kInventoryDrag, 4, Cell(0, 1), 3076},
        {"a soul on an upper hot key", CRoleStateWindow::kSoulDrag, 5, Cell(0, 2), 3077},
        {"a skill on a lower hot key", CRoleStateWindow::kSkillDrag, 85, Cell(1, 0), 3078},
        {"a skill on the right icon", CRoleStateWindow::kSkillDrag, 85,
         VyLib::IntPos(rightIcon.left + 5, rightIcon.top + 5), 3046},
        {"a skill on the left icon", CRoleStateWindow::kSkillDrag, 85,
         VyLib::IntPos(leftIcon.left + 5, leftIcon.top + 5), 3050},
        {"the potion on a lower hot key", CRoleStateWindow::kInventoryDrag, 4, Cell(1, 3), 3079},
    };
    const std::set<int32_t> listed = SampleSoundIds();
    // An unreadable or empty list stops the test here, before each case reports its sound as
    // missing.
    ASSERT_FALSE(listed.empty());
    for (const Case& c : cases) {
        sounds.clear();
        ASSERT_TRUE(drag.BeginDrag(c.value, c.kind, [](int32_t) { return 1; }, nullptr, nullptr)) << c.what;
        Release(c.at.x, c.at.y);
        EXPECT_EQ(sounds, std::vector<int32_t>{c.sound}) << c.what;
        EXPECT_EQ(listed.count(c.sound), 1u) << c.what << ": sound " << c.sound << " is not in the sample's list";
    }
    // The hot key holds the item's code rather than bag slot 4, and the refused drop at the end
    // has not disturbed it.
    EXPECT_EQ(host.slots[3].kind, 1);
    EXPECT_EQ(host.slots[3].code, 2001);

    // The skill lists open and close with sounds of the list too.
    sounds.clear();
    // The first click opens the right list and the second, on the same icon, closes it.
    Click(rightIcon.left + 5, rightIcon.top + 5);
    Click(rightIcon.left + 5, rightIcon.top + 5);
    ASSERT_EQ(sounds, (std::vector<int32_t>{3072, 3073}));
    for (int32_t sound : sounds) EXPECT_EQ(listed.count(sound), 1u) << "sound " << sound;
}

} // namespace
