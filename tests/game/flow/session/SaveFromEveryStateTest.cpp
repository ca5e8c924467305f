// What the player holds over a save and a load, in every state he can save
// from: pages open or fading, the soul binding slots, a compound cell and
// the anvil filled, the partner called or away. The sample game runs in a
// game window with the program's own services on the test's clock; keys
// and clicks go in through the window manager, the save is made through
// the system page's slot list, and the load through the script command the
// game's own load uses. What the player could use before (his bag, what he
// wears, what his windows give back, his souls, his partners' gear and his
// money) is read from what the windows show, not from the save's own
// reckoning, and must come back whole; then what came back is used.
#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <ois/OISKeyboard.h>

#include "game/data/GameDataManager.h"
#include "game/data/ItemData.h"
#include "game/flow/commands/LuaEventExecutor.h"
#include "game/flow/frontend/SaveLoadVyWindow.h"
#include "game/flow/records/SaveManager.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapManager.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/windows/GameSystemWindow.h"
#include "game/windows/IconMessageBoxSubWindow.h"
#include "game/windows/MainMenuSubWindow.h"
#include "game/windows/belongings/GameItemWindow.h"
#include "game/windows/souls/GameSoulBindingWindow.h"
#include "game/windows/souls/GameSoulListWindow.h"
#include "game/windows/trade/ComposeShopWindow.h"
#include "game/windows/trade/GameCompoundWindow.h"
#include "gui/ButtonSubWindow.h"
#include "script/EventFlagManager.h"
#include "script/LuaScriptManager.h"
#include "tests/game/flow/GameWindowFixture.h"

namespace {

constexpr int32_t kSword = 1001, kRing = 1003, kPotion = 2001, kHerb = 3004, kPelt = 4002;
constexpr int32_t kWolfSpirit = 1, kRanger = 6000, kBrew = 502;
constexpr int32_t kIntroSeenFlag = 21;
constexpr uint8_t kKeyEscape = OIS::KC_ESCAPE, kKeyT = OIS::KC_T, kKeyI = OIS::KC_I, kKeyE = OIS::KC_E;

VyLib::IntPos Middle(const VyLib::IntRect& r) { return VyLib::IntPos((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// One item as the player tells it from another: its code, and for an item
// that does not stack its bound soul and its rolled rows.
std::string Describe(const CMainRole& hero, int32_t itemId)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const ItemData* item = data ? data->FindItem(itemId) : nullptr;
    if (!item) return "missing item " + std::to_string(itemId);
    std::ostringstream out;
    out << "code " << item->baseCode;
    if (hero.MaxStack(item->baseCode) < 2) {
        out << " soul " << item->soulCode << " rows";
        for (const ItemEffectRow& row : item->effectRows)
            out << " [" << row.type << " " << row.param1 << " " << row.value << " " << row.odds << " " << row.range
                << "]";
    }
    return out.str();
}

// What the player could use.
struct Belongings {
    std::map<std::string, int32_t> items;   // by description: how many
    std::map<int32_t, int32_t> souls;
    std::map<int32_t, std::string> partnerGear;   // partner code: its two items
    int32_t money = 0;

    bool operator==(const Belongings& o) const
    {
        return items == o.items && souls == o.souls && partnerGear == o.partnerGear && money == o.money;
    }
};

std::ostream& operator<<(std::ostream& out, const Belongings& b)
{
    out << "money " << b.money << "\n";
    for (const auto& [what, count] : b.items) out << "  " << count << " x " << what << "\n";
    for (const auto& [soul, count] : b.souls) out << "  soul " << soul << " x " << count << "\n";
    for (const auto& [code, gear] : b.partnerGear) out << "  partner " << code << ": " << gear << "\n";
    return out;
}

class SaveFromEveryStateTest : public FrontEndTest::GameWindowFixture {
protected:
    SaveFromEveryStateTest() : GameWindowFixture(WholeSample{}) {}
    void SetUp() override
    {
        GameWindowFixture::SetUp();
        m_scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) { CLuaEventExecutor::RegisterInterface(state); });
        m_game = OpenLoaded();
        ASSERT_NE(m_game, nullptr);
        GetEventFlagManager()->SetFlagDirect(kIntroSeenFlag, 1);
        ASSERT_TRUE(FramesUntil([] { return GetMapManager()->GetCurrentMapId() == 1; }, 100)) << "in the village";
        Settle();
    }

    CMainRole* Hero() const { return GetRoleManager()->GetMainRole(); }
    // One frame as the program runs it: the clocks step, then the windows.
    void Step(uint32_t ms = 20)
    {
        m_graphics.UpdateFrameTime(60, 10);
        Frame(ms);
    }
    bool FramesUntil(const std::function<bool()>& done, int most, uint32_t step = 20)
    {
        for (int i = 0; i < most && !done(); ++i) Step(step);
        return done();
    }
    // The wolves stand still, and every notice is read.
    void Settle()
    {
        for (int i = 0; i < 20; ++i) {
            for (const auto& entry : GetRoleManager()->GetRoles())
                if (entry.second->GetRoleKind() == kRoleEnemy) entry.second->SetAIPaused(true);
            if (m_game->GetIconMessageBox()->IsVisible()) m_game->GetIconMessageBox()->FireClose();
            Step();
        }
    }
    void Key(uint8_t key)
    {
        m_manager.keyPressed(OIS::KeyEvent(nullptr, static_cast<OIS::KeyCode>(key), 0));
        m_manager.keyReleased(OIS::KeyEvent(nullptr, static_cast<OIS::KeyCode>(key), 0));
    }
    void MoveTo(const VyLib::IntPos& at)
    {
        OIS::MouseState state;
        state.X.abs = at.x;
        state.Y.abs = at.y;
        m_manager.mouseMoved(OIS::MouseEvent(nullptr, state));
    }
    void Drag(const VyLib::IntPos& from, const VyLib::IntPos& to)
    {
        MoveTo(from);
        Step();
        Press(from.x, from.y);
        Step();
        MoveTo(VyLib::IntPos((from.x + to.x) / 2, (from.y + to.y) / 2));
        Step();
        MoveTo(to);
        Step();
        Release(to.x, to.y);
        Step();
    }
    // The centre of the inventory's cell that shows the bag slot.
    VyLib::IntPos BagCell(int32_t slot) const
    {
        const VyLib::IntRect r = m_game->GetItemWindow()->GetAbsRect();
        return VyLib::IntPos(r.left + 12 + slot % 8 * 48 + 24, r.top + 50 + slot / 8 * 48 + 24);
    }
    int32_t BagSlotOf(int32_t code) const
    {
        const std::vector<BagEntry>& bag = Hero()->GetBag();
        for (size_t i = 0; i < bag.size(); ++i)
            if (bag[i].count > 0 && bag[i].baseCode == code) return static_cast<int32_t>(i);
        return -1;
    }
    bool PageShown(int32_t page)
    {
        return FramesUntil([&] { return m_game->GetMainMenuPage()->GetCurrentPage() == page; }, 5) &&
               FramesUntil([&] { return m_game->GetMainMenuPage()->GetAlpha() == 255; }, 30);
    }

    // What the player could use now, read from what the windows show.
    Belongings Read() const
    {
        const CMainRole& hero = *Hero();
        Belongings b;
        b.money = hero.GetMoney();
        for (const BagEntry& entry : hero.GetBag()) {
            if (entry.count <= 0) continue;
            if (entry.itemId >= 0)
                b.items[Describe(hero, entry.itemId)] += entry.count;
            else
                b.items["code " + std::to_string(entry.baseCode)] += entry.count;
        }
        for (int32_t slot = 0; slot < 7; ++slot)
            if (hero.GetEquip(slot) >= 0) ++b.items[Describe(hero, hero.GetEquip(slot))];
        b.souls = hero.GetOwnedRecordSet();
        // What the windows hold, and give back as they close.
        const CGameSoulBindingWindow* binding = m_game->GetSoulBindingWindow();
        if (binding->GetSlot(CGameSoulBindingWindow::kBindItem) >= 0)
            ++b.items[Describe(hero, binding->GetSlot(CGameSoulBindingWindow::kBindItem))];
        if (binding->GetSlot(CGameSoulBindingWindow::kBindSoul) >= 0)
            ++b.souls[binding->GetSlot(CGameSoulBindingWindow::kBindSoul)];
        for (const CGameCompoundWindow::MaterialCell& cell : m_game->GetCompoundWindow()->GetCells())
            for (const int32_t id : cell.items) ++b.items[Describe(hero, id)];
        const CComposeShopWindow* anvil = m_game->GetComposeShopWindow();
        for (int32_t slot = 0; slot < CComposeShopWindow::kSlotCount; ++slot)
            if (anvil->GetSlotItem(slot) >= 0) ++b.items[Describe(hero, anvil->GetSlotItem(slot))];
        const CPartnerRole* called = hero.GetCurrentPartner();
        for (const auto& [code, record] : hero.GetPartners()) {
            int32_t gear[2] = {record.equip5, record.equip6};
            if (called && called->GetCode() == code) {
                gear[0] = called->GetEquip(5);
                gear[1] = called->GetEquip(6);
            }
            std::string text;
            for (const int32_t id : gear) text += (id >= 0 ? Describe(hero, id) : std::string("none")) + "; ";
            b.partnerGear[code] = text;
        }
        return b;
    }

    // T, then at once a click on the page's "Save" and one on the slot's row
    // of its list; the frames run until the save is on the disk. Whether it
    // was made, and made while the page `leaving` (if any) still faded out.
    struct Saved {
        bool made = false;
        bool withinTheFade = false;
    };
    Saved SaveThroughTheSystemPage(int32_t slot, const CVyWindow* leaving)
    {
        Saved saved;
        Key(kKeyT);
        CGameSystemWindow* system = m_game->GetSystemWindow();
        CSaveLoadVyWindow* list = GetGameConfig()->GetSaveLoadWindow();
        // Drawn once where it can be seen: the page takes clicks.
        EXPECT_TRUE(FramesUntil([&] { return list->IsVisible() && list->GetAlpha() > 0; }, 10, 10))
            << "the system page opens";
        Step(10);
        if (system->GetMode() != CGameSystemWindow::kSaveMode) {
            const VyLib::IntPos save = Middle(system->GetSaveButton()->GetAbsRect());
            MoveTo(save);
            Click(save.x, save.y);
            Step(10);
        }
        EXPECT_EQ(system->GetMode(), CGameSystemWindow::kSaveMode);
        const VyLib::IntRect r = list->GetAbsRect();
        const VyLib::IntPos row(r.left + 426, r.top + 48 + 26 * slot + 13);
        MoveTo(row);
        Click(row.x, row.y);
        CSaveManager* saves = GetSaveManager();
        for (int i = 0; i < 20 && !saved.made; ++i) {
            const bool fading = leaving && leaving->IsVisible() && leaving->IsFadingOut();
            const bool pending = saves->GetSaveSlot() == slot;
            Step(10);
            saved.made = pending && saves->GetSaveSlot() == -1;
            saved.withinTheFade = saved.made && fading;
        }
        saves->FinishSlotWrites();
        FramesUntil([&] { return !m_game->GetMainMenuPage()->IsVisible(); }, 30);
        Settle();
        return saved;
    }
    // The game's own load of the slot, as the script command asks it. (A
    // game not rebuilt keeps a coin more than it saved.)
    ::testing::AssertionResult Load(int32_t slot)
    {
        Hero()->ChangeMoney(1);
        lua_State* state = GetLuaScriptManager()->GetState(0);
        const std::string command = "MyEventExecutor:LoadGame(" + std::to_string(slot) + ")";
        if (luaL_dostring(state, command.c_str()) != 0) return ::testing::AssertionFailure() << lua_tostring(state, -1);
        if (GetSaveManager()->GetLoadSlot() != slot) return ::testing::AssertionFailure() << "the load was refused";
        if (!FramesUntil([] { return GetSaveManager()->GetLoadSlot() == -1; }, 100))
            return ::testing::AssertionFailure() << "the load did not run";
        if (!Hero()) return ::testing::AssertionFailure() << "no hero";
        Settle();
        return ::testing::AssertionSuccess();
    }

    CLuaEventExecutor m_executor;
    CGameWindow* m_game = nullptr;   // owned by the window manager
};

TEST_F(SaveFromEveryStateTest, WhatThePlayerHeldComesBackWholeFromASaveMadeInAnyStateAndIsUsable)
{
    CGameDataManager& data = CGameDataManager::GetSingleton();
    CMainRole* hero = Hero();
    ASSERT_NE(hero, nullptr);
    // The hero's belongings: the new game's potions, a sword and a ring to
    // bind or give, herbs to brew, pelts, a wolf's spirit and the Ranger.
    for (const int32_t code : {kSword, kSword, kRing})
        ASSERT_TRUE(hero->GainItem(data.CreateItem(code, UniformRoll(), UniformRoll())));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(hero->AddItem(kHerb));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(hero->AddItem(kPelt));
    ASSERT_TRUE(hero->AddSoul(kWolfSpirit, 2));
    hero->ChangeMoney(500);
    hero->AddPartner(kRanger, 1);
    hero->SetPartnerRecordEquip(kRanger, 5, data.CreateItem(kRing, UniformRoll(), UniformRoll()));
    hero->LearnPrescription(kBrew);
    Settle();

    struct State {
        const char* what;
        // Puts the game in the state; returns the window that fades out as
        // the system page opens (null: none).
        std::function<const CVyWindow*()> enter;
    };
    const State states[] = {
        {"nothing open", [] { return nullptr; }},
        {"a sword and a spirit on the binding slots and a herb in a compound cell, the page fading",
         [&]() -> const CVyWindow* {
             Key(kKeyI);
             EXPECT_TRUE(PageShown(3));
             CGameSoulBindingWindow* binding = m_game->GetSoulBindingWindow();
             const int32_t sword = BagSlotOf(kSword);
             EXPECT_GE(sword, 0);
             Drag(BagCell(sword), binding->ItemSlotCentre(CGameSoulBindingWindow::kBindItem));
             EXPECT_GE(binding->GetSlot(CGameSoulBindingWindow::kBindItem), 0) << "the sword on the bind slot";
             Drag(m_game->GetSoulListWindow()->CellCentre(0), binding->SoulSlotCentre(0));
             EXPECT_EQ(binding->GetSlot(CGameSoulBindingWindow::kBindSoul), kWolfSpirit);
             CGameCompoundWindow* compound = m_game->GetCompoundWindow();
             const VyLib::IntRect at = compound->GetAbsRect();
             const VyLib::IntPos cell = compound->GetMaterialGrid().GetCellPos(0);
             Drag(BagCell(BagSlotOf(kHerb)),
                  VyLib::IntPos(at.left + cell.x + compound->GetMaterialGrid().GetCellWidth() / 2,
                                at.top + cell.y + compound->GetMaterialGrid().GetCellHeight() / 2));
             EXPECT_FALSE(compound->GetCells()[0].Empty()) << "a herb in the first cell";
             return binding;
         }},
        {"the items page open", [&]() -> const CVyWindow* {
             Key(kKeyE);
             EXPECT_TRUE(PageShown(2));
             return m_game->GetItemWindow();
         }},
        {"the anvil filled, then closed and fading",
         [&]() -> const CVyWindow* {
             CComposeShopWindow* anvil = m_game->GetComposeShopWindow();
             m_game->EnterComposeWindow();
             EXPECT_TRUE(FramesUntil([&] { return anvil->GetAlpha() == 255 && anvil->IsVisible(); }, 30));
             for (const int32_t code : {kSword, kRing}) {
                 const int32_t from = BagSlotOf(code);
                 EXPECT_GE(from, 0) << code;
                 Drag(BagCell(from), Middle(anvil->SlotRect(code == kSword ? 0 : 1)));
             }
             EXPECT_GE(anvil->GetSlotItem(0), 0) << "the sword on the anvil";
             Key(kKeyEscape);
             Step(10);
             return anvil;
         }},
        {"the Ranger called", [&]() -> const CVyWindow* {
             EXPECT_TRUE(Hero()->CallPartner(kRanger));
             Settle();
             return nullptr;
         }},
        {"the Ranger sent away", [&]() -> const CVyWindow* {
             Hero()->WithdrawPartner();
             Settle();
             return nullptr;
         }},
    };
    int32_t slot = 1;
    for (const State& state : states) {
        SCOPED_TRACE(state.what);
        const CVyWindow* leaving = state.enter();
        const Belongings before = Read();
        const Saved saved = SaveThroughTheSystemPage(slot, leaving);
        ASSERT_TRUE(saved.made);
        if (leaving) {
            EXPECT_TRUE(saved.withinTheFade) << "the save was made while the page faded out";
        }
        ASSERT_TRUE(Load(slot));
        EXPECT_EQ(Read(), before);
        ++slot;
    }

    // What came back is used: every potion the bag shows is drunk by key 1
    // (the shortcut the new game set), each sword and the ring is worn in
    // turn, and two herbs brew a potion.
    hero = Hero();
    const auto potionsShown = [this] {
        int32_t shown = 0;
        for (const BagEntry& entry : Hero()->GetBag())
            if (entry.baseCode == kPotion && entry.count > 0) shown += entry.count;
        return shown;
    };
    const int32_t potions = potionsShown();
    EXPECT_EQ(potions, 3);
    for (int32_t drunk = 0; drunk < potions; ++drunk) {
        for (int i = 0; i < 200; ++i) Step();   // the potions' cool-down
        hero->SetHP(1);
        Key(OIS::KC_1);
        Step();
        EXPECT_GT(hero->GetHP(), 1) << drunk;
        EXPECT_EQ(potionsShown(), potions - drunk - 1);
    }
    for (const int32_t code : {kSword, kSword, kRing}) {
        const int32_t from = BagSlotOf(code);
        ASSERT_GE(from, 0) << code;
        EXPECT_TRUE(hero->EquipFromBag(from, -1)) << code;
    }
    CGameCompoundWindow brew;
    ASSERT_TRUE(brew.SelectPrescription(kBrew));
    ASSERT_TRUE(brew.TakeMaterials(kBrew));
    brew.Refresh();
    const int32_t brewed = brew.CompoundNow();
    ASSERT_NE(brewed, -1);
    EXPECT_EQ(CGameDataManager::GetSingleton().FindItem(brewed)->baseCode, kPotion);
}

} // namespace
