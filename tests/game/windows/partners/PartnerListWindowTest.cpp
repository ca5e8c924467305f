/*
 * Drives the partner list and the partner profile through simulated clicks and drops, with a host
 * in memory in place of the real game. The windows read partner states, cooldowns, roles and bag
 * items from that host and send their orders back to it, so a test checks both what the window
 * shows and what the host logged. Tests fill the host first and then open the list, which picks
 * its cells and selection from the records it finds. The host's clock stands still unless a test
 * moves it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/graphics/SpriteAnim.h"
#include "game/data/ItemData.h"
#include "game/windows/partners/PartnerListWindow.h"
#include "game/windows/partners/PartnerProfileWindow.h"
#include "game/windows/partners/PartnerWindowHost.h"
#include "gui/ButtonSubWindow.h"
#include "tests/game/windows/WindowsTestSupport.h"
#include "tools/datagen/PictureFileWriter.h"

namespace {

// The order of the values counts: the host below gives a cooldown to states above 2 and a show
// role to states above 0. A fallen partner can therefore be shown, but has no cooldown of its own.
enum : int32_t { kFallen = 2, kLocked = 3, kAvailable = 4, kForced = 5, kInField = 6 };

// The window 400 x 200 at (100, 100) of the screen: cells 60 px apart from
// (10, 120), heads 48 x 48, the fight button at (300, 20).
const char* const kPositions = "556\t0,0\n557\t10,120\n558\t60,60\n559\t48,48\n560\t0,0\n561\t400,200\n562\t300,20\n";

// The hero's partner records in memory; roles made for showing get ids
// from 100 on, the partner in the field keeps id 7.
class MemoryPartners : public CPartnerWindowHost {
public:
    // A record made by operator[] alone is available with its cooldown over, so setting just the
    // state is enough for a partner that can be called at once.
    struct Record {
        int32_t state = kAvailable;
        int32_t cooldownEnd = 0;
    };
    std::map<int32_t, Record> records;
    // -1 means nobody is out. Nothing derives this from the records, so a test that sets a record
    // to kInField or kForced has to set the code here as well.
    int32_t fieldCode = -1;
    // Milliseconds, moved by hand. The start lies past the default cooldownEnd of 0, which makes
    // fresh records ready.
    int32_t now = 5000;
    int32_t nextShowId = 100;
    // Ids in the order they were given back; whether such a role was ever made is not checked.
    std::vector<int32_t> removed;
    std::vector<std::string> calls;

    int32_t GetPartnerState(int32_t code) const override
    {
        const auto found = records.find(code);
        return found == records.end() ? -1 : found->second.state;
    }
    int32_t GetFieldPartnerCode() const override { return fieldCode; }
    int32_t GetFieldPartnerRole() const override { return fieldCode == -1 ? -1 : 7; }
    // The partner in the field passes before the records are looked at, since its state kInField
    // would fail the test below. The end of the cooldown is inclusive: a record ending at 17000
    // can be called when now is 17000.
    bool CanCallPartner(int32_t code) const override
    {
        if (code == fieldCode) return true;
        const auto found = records.find(code);
        return found != records.end() && found->second.state == kAvailable && now >= found->second.cooldownEnd;
    }
    // Logs the attempt before it can be refused, so a refused call is still seen in calls. The
    // earlier partner is withdrawn before fieldCode changes, because WithdrawPartner works on
    // whatever fieldCode names.
    bool CallPartner(int32_t code) override
    {
        calls.push_back("call " + std::to_string(code));
        if (!CanCallPartner(code)) return false;
        WithdrawPartner();
        fieldCode = code;
        records[code].state = kInField;
        return true;
    }
    // Does nothing for an empty field or a forced partner. Testing for -1 first also keeps
    // records[-1] from being created. The new record starts a cooldown of 30 s, so at now = 5000
    // it ends at 35000; fieldCode is cleared last because the lines before it use it as the key.
    void WithdrawPartner() override
    {
        if (fieldCode == -1 || records[fieldCode].state == kForced) return;
        calls.push_back("withdraw " + std::to_string(fieldCode));
        records[fieldCode] = {kAvailable, now + 30000};
        fieldCode = -1;
    }
    // Gives the end time and the full length. A missing code has state -1 and takes the second
    // branch, so records.at cannot throw; a fallen partner gets (0, -1) too.
    std::pair<int32_t, int32_t> GetPartnerCooldown(int32_t code) const override
    {
        const int32_t state = GetPartnerState(code);
        return state > 2 ? std::make_pair(records.at(code).cooldownEnd, 30000) : std::make_pair(0, -1);
    }
    int32_t GetGameTime() const override { return now; }
    // A new id for each role made, so the id tells a test how many were made before it: 102 is the
    // third.
    int32_t SpawnPartnerForShow(int32_t code) override { return GetPartnerState(code) > 0 ? nextShowId++ : -1; }
    void RemoveRole(int32_t roleId) override { removed.push_back(roleId); }
    // The partner in the field wears these (slots 5 and 6).
    int32_t equip[2] = {-1, -1};
    std::map<int32_t, ItemData> bagItems;   // by bag slot
    // Knows the partner in the field alone; show roles from 100 on have no profile. Fields other
    // than the code and the two slots stay as the caller left them.
    bool GetProfile(int32_t roleId, int32_t, PartnerProfile& profile) const override
    {
        if (roleId != 7) return false;
        profile.code = fieldCode;
        profile.equip[0] = equip[0];
        profile.equip[1] = equip[1];
        return true;
    }
    // The pointer leads into bagItems and holds until that entry is replaced or erased.
    const ItemData* GetBagItem(int32_t slot) const override
    {
        const auto found = bagItems.find(slot);
        return found == bagItems.end() ? nullptr : &found->second;
    }
    // Logs the order and reports success without touching equip, so a test that needs a worn item
    // must put it there itself.
    bool EquipFromBag(int32_t roleId, int32_t bagSlot, int32_t slot) override
    {
        calls.push_back("equip " + std::to_string(roleId) + " " + std::to_string(bagSlot) + " " + std::to_string(slot));
        return true;
    }
    // Refuses whatever it is given, which lets a test see how the profile answers a failed use.
    bool UseItemOnPartner(int32_t roleId, int32_t itemCode) override
    {
        calls.push_back("use " + std::to_string(roleId) + " " + std::to_string(itemCode));
        return false;
    }
    // Slots 5 and 6 map to indices 0 and 1; any other slot would fall outside the array.
    bool SetPartnerEquip(int32_t, int32_t slot, int32_t itemId) override
    {
        equip[slot - 5] = itemId;
        return true;
    }
};

// Ten frames split a cooldown of 30 s into steps of 3 s, which is what the frame numbers expected
// below are worked out from.
std::string CooldownSprite()
{
    SpriteSource sprite;
    sprite.frameTime = 100;
    for (int i = 0; i < 10; ++i) {
        SpriteFrameSource frame;
        frame.picture = Picture(8, 8, 0xc0000000);
        sprite.frames.push_back(frame);
    }
    return WriteSpriteFile(sprite);
}

class PartnerListWindowTest : public WindowsTest::Fixture {
protected:
    // Positions, images and the sprite are in place before the window is built. The list is left
    // hidden so that a test can fill the host before Open.
    void SetUp() override
    {
        WindowsTest::Fixture::SetUp();
        LoadPositions(kPositions);
        for (const char* stem : {"PartnerFightBtn", "PartnerWithdrawBtn"})
            for (const char* state : {"", "Hover", "Down"}) AddImage(std::string(stem) + state, 80, 30);
        for (const char* frame : {"NullFrame", "SelPartnerFrame", "DeadPartnerFrame"}) AddImage(frame, 48, 48);
        m_dir.Write("Effect/cooldown.Sprite", CooldownSprite());
        list = new CPartnerListWindow(&host);
        game->AddChild(list, true);
        list->MoveTo(100, 100);
        list->Show(false, 0);
    }
    // The list lets go of its show role through the host, which the
    // fixture ends before the window tree.
    void TearDown() override
    {
        game->RemoveChild(list);
        WindowsTest::Fixture::TearDown();
    }
    // The step after showing lets the window run once before a test looks at it.
    void Open()
    {
        list->Show(true, 0);
        Step(10);
    }
    // Tells the two faces of the one button apart by comparing its default image with the named
    // one.
    bool FightShows(const char* stem) const
    {
        return list->GetFightButton()->GetDefaultImage() == m_graphics.FindImage(stem);
    }
    // Window corner, first cell, 60 px a cell and half of a 48 px head: cell 1 is centred at (100
    // + 10 + 60 + 24, 100 + 120 + 24) = (194, 244).
    VyLib::IntPos CellCentre(int32_t i) const { return VyLib::IntPos(100 + 10 + 60 * i + 24, 100 + 120 + 24); }

    MemoryPartners host;
    CPartnerListWindow* list = nullptr;
};

TEST_F(PartnerListWindowTest, CellsSelectionAndTheFightButtonFollowThePartnersStates)
{
    // selected is a cell index, not a code, and -1 stands for no selection. With nobody out the
    // first cell is expected; otherwise the cell of the partner in the field.
    const struct {
        const char* what;
        std::map<int32_t, int32_t> states;   // code -> state
        int32_t field;
        int32_t selected;
        int32_t cells;
        bool fightVisible;
        const char* fightImage;
        bool fightEnabled;
    } cases[] = {
        {"none owned", {}, -1, -1, 0, false, nullptr, false},
        {"two owned, none out", {{6000, kAvailable}, {6002, kAvailable}}, -1, 0, 2, true, "PartnerFightBtn", true},
        {"the second in the field", {{6000, kAvailable}, {6002, kInField}}, 6002, 1, 2, true, "PartnerWithdrawBtn", true},
        {"the second forced out", {{6000, kAvailable}, {6002, kForced}}, 6002, 1, 2, true, "PartnerWithdrawBtn", false},
        {"a locked one", {{6001, kLocked}}, -1, 0, 1, true, "PartnerFightBtn", false},
        {"a fallen one", {{6003, kFallen}}, -1, 0, 1, true, "PartnerFightBtn", false},
        {"codes outside the list's range", {{201, kAvailable}, {6020, kAvailable}}, -1, -1, 0, false, nullptr, false},
    };
    for (const auto& c : cases) {
        // Closing before the records change makes each case start from a fresh opening, without
        // the selection of the case before.
        list->Show(false, 0);
        host.records.clear();
        for (const auto& entry : c.states) host.records[entry.first].state = entry.second;
        host.fieldCode = c.field;
        Open();
        SCOPED_TRACE(c.what);
        EXPECT_EQ(list->GetSelected(), c.selected);
        EXPECT_EQ(static_cast<int32_t>(list->GetCodes().size()), c.cells);
        // Checked both ways: cells with a partner must be enabled and those past the last one
        // disabled.
        for (int32_t i = 0; i < CPartnerListWindow::kCellCount; ++i)
            EXPECT_EQ(list->GetSlotButton(i)->GetState() == CButtonSubWindow::kDisabled, i >= c.cells) << "cell " << i;
        EXPECT_EQ(list->GetFightButton()->IsVisible(), c.fightVisible);
        if (c.fightImage) {
            EXPECT_TRUE(FightShows(c.fightImage));
        }
        if (c.fightVisible) {
            EXPECT_EQ(list->GetFightButton()->GetState() != CButtonSubWindow::kDisabled, c.fightEnabled);
        }
        // A partner who is out is shown by its own role 7, not by a role made for showing.
        if (c.field != -1 && c.selected != -1) {
            EXPECT_EQ(list->GetSelectedPartner(), 7) << "the partner in the field";
        }
    }
}

TEST_F(PartnerListWindowTest, FiveCellsKeepThePartnerInTheFieldWhenMoreThanFiveAreOwned)
{
    // Twenty codes for five cells. 6017 is the eighteenth of them, so taking simply the first five
    // would lose the partner in the field; it is expected in the last cell, after the four lowest
    // codes.
    for (int32_t code = 6000; code <= 6019; ++code) host.records[code].state = kAvailable;
    host.records[6017].state = kInField;
    host.fieldCode = 6017;
    Open();
    EXPECT_EQ(list->GetCodes(), (std::vector<int32_t>{6000, 6001, 6002, 6003, 6017}));
    EXPECT_EQ(list->GetSelected(), 4);
    EXPECT_EQ(list->GetSelectedPartner(), 7);
    for (int32_t i = 0; i < CPartnerListWindow::kCellCount; ++i) EXPECT_FALSE(list->IsCooldownShown(i));
    m_display.draws.clear();
    game->Render();
    EXPECT_NE(Log().find("20 partners owned, the list shows 5"), std::string::npos);
}

TEST_F(PartnerListWindowTest, APartnerCoolingDownShowsTheRunningShadeAndCannotBeCalled)
{
    // Ends at 17000 with a length of 30000, so 18000 ms have passed at 5000, and 18000 * 10 /
    // 30000 gives frame 6.
    host.records[6000] = {kAvailable, host.now + 12000};   // 18 s of 30 gone
    host.records[6001] = {kFallen, 0};
    Open();
    ASSERT_TRUE(list->IsCooldownShown(0));
    EXPECT_EQ(list->GetCooldownSprite(0)->GetCurrentFrame(), 6) << "18 of 30 s over ten frames of 3 s";
    EXPECT_TRUE(list->IsCooldownShown(1)) << "a fallen partner's shade stands still";
    EXPECT_EQ(list->GetCooldownSprite(1)->GetCurrentFrame(), 0);
    EXPECT_EQ(list->GetFightButton()->GetState(), CButtonSubWindow::kDisabled);
    // Now equals the end of the cooldown exactly, the first moment at which CanCallPartner allows
    // the call; the shade has to be gone at that same moment.
    host.now += 12000;
    Step(10);
    EXPECT_FALSE(list->IsCooldownShown(0)) << "over";
}

TEST_F(PartnerListWindowTest, TheFightButtonCallsTheShownPartnerAndThenWithdrawsIt)
{
    host.records[6000].state = kAvailable;
    host.records[6001].state = kAvailable;
    Open();
    ASSERT_EQ(list->GetSelectedPartner(), 100) << "a role made to show the first";
    const VyLib::IntPos second = CellCentre(1);
    Click(second.x, second.y);
    EXPECT_EQ(list->GetSelected(), 1);
    EXPECT_EQ(list->GetSelectedPartner(), 101);
    EXPECT_EQ(host.removed, (std::vector<int32_t>{100})) << "the first's show role goes";

    const VyLib::IntRect fight = list->GetFightButton()->GetAbsRect();
    // The call goes through the host, which puts 6001 in the field. The list must then give back
    // show role 101 and switch to role 7.
    Click(fight.left + 5, fight.top + 5);
    EXPECT_EQ(host.fieldCode, 6001);
    EXPECT_EQ(list->GetSelectedPartner(), 7) << "the partner in the field is shown";
    EXPECT_EQ(host.removed, (std::vector<int32_t>{100, 101}));
    EXPECT_TRUE(FightShows("PartnerWithdrawBtn"));

    // The same spot now withdraws. The host's new record cools down until 35000, so the button
    // gets its fight face back but stays disabled.
    Click(fight.left + 5, fight.top + 5);
    EXPECT_EQ(host.fieldCode, -1);
    EXPECT_EQ(list->GetSelectedPartner(), 102) << "shown again from its record";
    EXPECT_TRUE(FightShows("PartnerFightBtn"));
    EXPECT_EQ(list->GetFightButton()->GetState(), CButtonSubWindow::kDisabled) << "cooling down";
    EXPECT_EQ(sounds, (std::vector<int32_t>{3052, 3053, 3054}));

    list->Show(false, 0);
    EXPECT_EQ(host.removed.back(), 102) << "closing drops the show role";
    EXPECT_EQ(list->GetSelected(), -1);
}

TEST_F(PartnerListWindowTest, ADoubleClickOnACellCallsItsPartner)
{
    host.records[6000].state = kAvailable;
    // The gap in the codes shows that cells are filled without holes: 6004 sits in cell 1.
    host.records[6004].state = kAvailable;
    Open();
    const VyLib::IntPos second = CellCentre(1);
    // No step lies between the two clicks, so they count as one double click.
    Click(second.x, second.y);
    Click(second.x, second.y);
    EXPECT_EQ(host.fieldCode, 6004);
    EXPECT_EQ(list->GetSelectedPartner(), 7);
}

TEST_F(PartnerListWindowTest, TheProfileWearsUsesOrRefusesWhatIsDroppedAndSwapsItsTwoSlots)
{
    auto* profile = new CPartnerProfileWindow(&host);
    game->AddChild(profile, true);
    profile->SetPartner(7);
    host.fieldCode = 6000;
    // One item for each way a drop can go: the charm has an equip kind and is worn, the potion has
    // none and is used by its baseCode, and the letter's class 0 is refused.
    ItemData charm, potion, letter;
    charm.equipKind = 11;
    charm.itemClass = 1;
    potion.itemClass = 1;
    potion.baseCode = 2001;
    letter.itemClass = 0;
    host.bagItems = {{0, charm}, {1, potion}, {2, letter}};
    EXPECT_TRUE(profile->DropOn(CPartnerProfileWindow::kInventoryDrag, 0, 6));
    EXPECT_FALSE(profile->DropOn(CPartnerProfileWindow::kInventoryDrag, 1, 5)) << "the partner could not use it";
    EXPECT_FALSE(profile->DropOn(CPartnerProfileWindow::kInventoryDrag, 2, 5));
    EXPECT_FALSE(profile->DropOn(CPartnerProfileWindow::kInventoryDrag, 9, 5)) << "an empty bag slot";
    // The letter and the empty bag slot must be turned down by the window itself, without a call
    // to the host.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"equip 7 0 6", "use 7 2001"}));
    EXPECT_EQ(sounds, (std::vector<int32_t>{3020, 3034, 3079}));

    sounds.clear();
    // Set by hand, since EquipFromBag above logs without filling a slot. The swap then moves 41 to
    // slot 6 and slot 6's -1 to slot 5.
    host.equip[0] = 41;
    EXPECT_TRUE(profile->DropOn(CPartnerProfileWindow::kPartnerEquipDrag, 5, 6));
    EXPECT_EQ(host.equip[0], -1);
    EXPECT_EQ(host.equip[1], 41) << "slot 5's charm now in slot 6";
    EXPECT_FALSE(profile->DropOn(CPartnerProfileWindow::kPartnerEquipDrag, 6, 6)) << "onto itself";
    EXPECT_EQ(sounds, (std::vector<int32_t>{3020, 3079}));
    // With no partner set, even the drop of the charm that worked at first is refused.
    profile->SetPartner(-1);
    EXPECT_FALSE(profile->DropOn(CPartnerProfileWindow::kInventoryDrag, 0, 5)) << "nobody to wear it";
}

} // namespace
