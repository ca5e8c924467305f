// Trading and crafting in the running sample game, under Xvfb, driven by
// pointer moves, clicks and keys through X: the hero talks to the village
// trader, reads the shop's first-visit tip, buys two healing potions through
// the quantity dialog (which says when his gold stops the count), sells a fox
// pelt with a Ctrl-click in his bag (the sell cursor shows while Ctrl is
// held) and buys an equipment skill from the trader's second shelf, whose
// goods the information board describes (the shop opened again takes every
// key, Escape closes it; its quantity question holds the keys, Escape
// answers Cancel there); he talks to the smith, drags the sword he wears
// into the compose shop and leaves (the sword goes back to his hand), comes
// back and drags it, a second sword and an ember spark in, drags an effect
// row (each row labelled with its effect) into the result and composes; he
// opens the compound page, where a prescription under the pointer shows what
// it takes, and brews a healing potion from two herbs. Screenshots show each
// window; the log and the bag tell what changed hands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreRenderWindow.h>

#include "engine/app/OgreEngineAdapter.h"
#include "engine/files/LogSystem.h"
#include "game/data/GameDataManager.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapCamera.h"
#include "game/windows/MainMenuSubWindow.h"
#include "script/DialogBoard.h"
#include "script/TipsManager.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/windows/GameMainMenu.h"
#include "game/windows/IconMessageBoxSubWindow.h"
#include "game/windows/ItemInfoBoard.h"
#include "game/windows/belongings/GameEquipWindow.h"
#include "game/windows/belongings/GameItemWindow.h"
#include "game/windows/trade/ComposeShopWindow.h"
#include "game/windows/trade/GameCompoundWindow.h"
#include "game/windows/trade/GameShopWindow.h"
#include "game/windows/trade/QuantityConfirmSubWindow.h"
#include "gui/ButtonSubWindow.h"
#include "gui/ScreenPlacement.h"
#include "tests/game/flow/session/NewGameRenderSupport.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using RenderTest::OwnXServer;
using RenderTest::Xdotool;

constexpr int32_t kTrader = 302, kSmith = 303;
// The sample's tip of the trader's shop.
constexpr int32_t kShopTip = 2;
constexpr int32_t kPotion = 2001, kSword = 1001, kPelt = 3003, kHerb = 3004, kSpark = 3005;
constexpr int32_t kBrew = 502;
constexpr int32_t kKeenEdge = 1;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// How many pixels of the rectangle are near the colour (0xrrggbb).
int NearColour(const Ogre::Image& image, const VyLib::IntRect& r, uint32_t rgb)
{
    const float want[3] = {float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f,
                           float(rgb & 0xff) / 255.0f};
    int count = 0;
    for (int32_t y = std::max(0, r.top); y < std::min<int32_t>(r.bottom, int32_t(image.getHeight())); ++y)
        for (int32_t x = std::max(0, r.left); x < std::min<int32_t>(r.right, int32_t(image.getWidth())); ++x) {
            const Ogre::ColourValue c = image.getColourAt(uint32_t(x), uint32_t(y), 0);
            if (std::abs(c.r - want[0]) + std::abs(c.g - want[1]) + std::abs(c.b - want[2]) < 0.12f) ++count;
        }
    return count;
}

VyLib::IntPos Centre(const VyLib::IntRect& r) { return VyLib::IntPos((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

CActionRole* FindNPC(const CRoleManager& roles, int32_t code)
{
    for (const auto& entry : roles.GetRoles())
        if (entry.second->GetRoleKind() == kRoleNPC && entry.second->GetCode() == code) return entry.second;
    return nullptr;
}

int32_t SlotOf(const CMainRole& hero, int32_t code)
{
    for (int32_t i = 0; i < hero.GetBagSize(); ++i)
        if (hero.GetBagItemCount(i) > 0 && hero.GetBag()[size_t(i)].baseCode == code) return i;
    return -1;
}

} // namespace

TEST(TradeRenderTest, TheHeroBuysPotionsSellsAPeltComposesASwordAndBrewsAPotion)
{
    OwnXServer server;
    ASSERT_GT(server.pid, 0);
    RenderTest::UseDisplay useDisplay(server.display);
    TestSupport::OwnDataRoot workingDir;
    std::string logFile;
    {
        CZOLTApplication application;
        application.SetNoLoop(true);
        ASSERT_TRUE(application.Start(false)) << application.GetStartError();
        logFile = GetLogSystem()->GetFileName();
        CGameWindow* game = nullptr;
        ASSERT_TRUE(SessionTest::EnterNewGame(application, game));
        auto frames = [&application](int n) { SessionTest::RunFrames(application, n); };
        CMapManager* maps = GetMapManager();
        for (int i = 0; i < 50 && maps->GetCurrentMapId() != 1; ++i) frames(1);
        ASSERT_EQ(maps->GetCurrentMapId(), 1);
        CZOLTMap* village = maps->GetCurrentMap();
        CRoleManager* roles = GetRoleManager();
        CMainRole* hero = roles->GetMainRole();
        ASSERT_NE(hero, nullptr);
        frames(5);
        // The wolves stay where they are: this is not a fight.
        for (const auto& entry : roles->GetRoles())
            if (entry.second->GetRoleKind() == kRoleEnemy) static_cast<CCombatRole*>(entry.second)->SetAIPaused(true);
        GetGameStateController()->SetState(1);
        CGameArea* area = game->GetGameArea();
        area->GetCamera()->SetFollowRole(hero->GetId(), true);

        // What the hero brings: money, a pelt, two herbs and the brew's
        // prescription, two swords of two rows each and a spark.
        CGameDataManager& data = CGameDataManager::GetSingleton();
        hero->ChangeMoney(200);
        const int32_t money = hero->GetMoney();
        ASSERT_TRUE(hero->AddItem(kPelt));
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(hero->AddItem(kHerb));
        hero->LearnPrescription(kBrew);
        ASSERT_GT(hero->GetPrescriptionLevel(kBrew), 0);
        int32_t swords[2];
        for (int i = 0; i < 2; ++i) {
            ItemData sword = *data.FindItemBase(kSword);
            sword.effectRows.resize(1);
            sword.effectRows.push_back(ItemEffectRow{0, 0, 3 + i, 60, 2});
            sword.effectRows.push_back(ItemEffectRow{1, 6, 5 + i, 40, 3});
            swords[i] = data.AddItemInstance(sword);
            ASSERT_TRUE(hero->GainItem(swords[i]));
        }
        ASSERT_TRUE(hero->AddItem(kSpark));
        const int32_t potions = hero->GetRoleHasItemCount(kPotion);
        frames(5);
        // Notices (the prescription learned, a composed sword) hold the game
        // until they are closed.
        auto closeNotice = [&] {
            CIconMessageBoxSubWindow* box = game->GetIconMessageBox();
            for (int i = 0; i < 30 && !box->IsVisible(); ++i) frames(1);
            while (box->IsVisible()) {
                box->FireClose();
                frames(2);
            }
            frames(20);
        };
        closeNotice();

        const auto* ogre = dynamic_cast<const COgreEngineAdapter*>(application.GetEngineAdapter());
        ASSERT_NE(ogre, nullptr);
        const std::string window = std::to_string(ogre->GetRenderWindowHandle());
        ASSERT_EQ(Xdotool(server.display, "windowfocus --sync " + window), 0);
        auto shot = [&](const std::string& name) {
            ogre->GetRenderWindow()->writeContentsToFile(name);
            RenderTest::KeepShot(name);
            return RenderTest::LoadPng(name);
        };
        auto move = [&](const VyLib::IntPos& p) {
            EXPECT_EQ(Xdotool(server.display, "mousemove --window " + window + " " + std::to_string(p.x) + " " +
                                                  std::to_string(p.y)),
                      0);
            frames(3);
        };
        auto click = [&](const VyLib::IntPos& p) {
            move(p);
            EXPECT_EQ(Xdotool(server.display, "click 1"), 0);
            frames(3);
        };
        auto drag = [&](const VyLib::IntPos& from, const VyLib::IntPos& to) {
            move(from);
            EXPECT_EQ(Xdotool(server.display, "mousedown 1"), 0);
            frames(3);
            move(VyLib::IntPos((from.x + to.x) / 2, (from.y + to.y) / 2));
            move(to);
            EXPECT_EQ(Xdotool(server.display, "mouseup 1"), 0);
            frames(3);
        };
        auto talkTo = [&](int32_t code) {
            CActionRole* npc = FindNPC(*roles, code);
            EXPECT_NE(npc, nullptr) << code;
            if (!npc) return;
            const VyLib::IntPos at = npc->GetPosition();
            click(VyLib::IntPos(village->MapXToScreenX(at.x), village->MapYToScreenY(at.y) - 30));
        };
        CGameItemWindow* bag = nullptr;
        auto bagCell = [&](int32_t code) {
            const int32_t slot = SlotOf(*hero, code);
            const std::vector<int32_t>& shown = bag->GetShownSlots();
            const auto at = std::find(shown.begin(), shown.end(), slot);
            EXPECT_NE(at, shown.end()) << "item " << code << " is shown in the bag";
            const int32_t cell = int32_t(at - shown.begin()) - bag->GetScrollPosition() * CGameItemWindow::kColumns;
            const VyLib::IntPos p = bag->GetGrid().GetCellPos(cell);
            return VyLib::IntPos(bag->GetAbsRect().left + p.x + bag->GetGrid().GetCellWidth() / 2,
                                 bag->GetAbsRect().top + p.y + bag->GetGrid().GetCellHeight() / 2);
        };

        // ---- The trader's shop.
        CGameShopWindow* shop = game->GetShopWindow();
        ASSERT_NE(shop, nullptr);
        talkTo(kTrader);
        const int32_t engaged = hero->GetAttackTargetId();
        for (int i = 0; i < 600 && !shop->IsVisible(); ++i) frames(1);
        shot("trade_talk.png");
        ASSERT_TRUE(shop->IsVisible()) << "talking to the trader opens his shop; the hero went for " << engaged
                                       << " and stands at " << hero->GetPosition().x << "," << hero->GetPosition().y;
        frames(30);
        EXPECT_EQ(shop->GetShopCode(), 2);
        EXPECT_TRUE(GetGameStateController()->IsClockStopped());

        // The shop's tip on this first visit, its blue frame round the goods;
        // Return reads it and the shop stays.
        CTipsManager* tips = game->GetTipsManager();
        const CDialogBoard* tipBoard = GetDialogBoard();
        ASSERT_EQ(tips->GetCurrentTip(), kShopTip) << "the shop's first-visit tip";
        for (int i = 0; i < 100 && !(tipBoard->IsBoxReady() && tipBoard->IsTextRevealed()); ++i) frames(1);
        const Ogre::Image tipShot = shot("trade_tip.png");
        const VyLib::IntRect tipFrame = tips->CurrentFrameRect();
        EXPECT_EQ(tipFrame.left, shop->GetAbsRect().left + 18);
        EXPECT_GT(NearColour(tipShot, VyLib::IntRect(tipFrame.left, tipFrame.top, tipFrame.right, tipFrame.top + 4),
                             0x2a7cff),
                  150)
            << "the tip's blue frame along the goods' top";
        for (int i = 0; i < 6 && !tipBoard->IsDialogOver(); ++i) {
            EXPECT_EQ(Xdotool(server.display, "key Return"), 0);
            frames(15);
        }
        ASSERT_TRUE(tipBoard->IsDialogOver()) << "the tip is read";
        frames(10);
        EXPECT_TRUE(shop->IsVisible()) << "the shop stays after its tip";
        bag = shop->GetItemWindow();
        ASSERT_NE(bag, nullptr);
        EXPECT_TRUE(bag->IsVisible()) << "the bag stands beside the shop";
        const VyLib::IntRect shopRect = shop->GetAbsRect();
        const Ogre::Image opened = shot("trade_shop.png");
        EXPECT_GT(NearColour(opened, VyLib::IntRect(shopRect.left + 4, shopRect.bottom - 14, shopRect.right - 30,
                                                    shopRect.bottom - 4),
                             0x402818),
                  500)
            << "the walnut shop board";

        // Goods 0, the healing potion: the dialog opens with one; "+" makes two.
        const VyLib::IntPos cell0 = shop->GetGrid().GetCellPos(0);
        click(VyLib::IntPos(shopRect.left + cell0.x + 16, shopRect.top + cell0.y + 16));
        CQuantityConfirmSubWindow* dialog = game->GetQuantityDialog();
        for (int i = 0; i < 30 && !dialog->IsVisible(); ++i) frames(1);
        ASSERT_TRUE(dialog->IsVisible()) << "a press on the potion asks how many";
        frames(25);
        EXPECT_EQ(dialog->GetQuantity(), 1);
        // The gold buys fewer potions than the trader has: the dialog says so
        // once the count gets there.
        EXPECT_EQ(dialog->GetMaximum(), money / 10);
        EXPECT_EQ(dialog->GetLimitNote(), "Not\xA1\xA1" "enough\xA1\xA1gold\xA1\xA1" "for\xA1\xA1more");
        EXPECT_FALSE(dialog->IsLimitNoteShown());
        click(Centre(dialog->GetAddButton(0)->GetAbsRect()));
        EXPECT_EQ(dialog->GetQuantity(), 2);
        const Ogre::Image asked = shot("trade_quantity.png");
        EXPECT_GT(NearColour(asked, dialog->GetAbsRect(), 0x203048), 2000) << "the slate quantity dialog";
        EXPECT_GT(NearColour(asked, dialog->GetOkButton()->GetAbsRect(), 0x208040), 200) << "its green OK";
        click(Centre(dialog->GetOkButton()->GetAbsRect()));
        frames(25);
        EXPECT_EQ(hero->GetRoleHasItemCount(kPotion), potions + 2);
        EXPECT_EQ(hero->GetMoney(), money - 20);
        EXPECT_FALSE(dialog->IsVisible());

        // A Ctrl-click on the pelt sells it at half its 30.
        const VyLib::IntPos pelt = bagCell(kPelt);
        move(pelt);
        ASSERT_EQ(Xdotool(server.display, "keydown ctrl"), 0);
        frames(3);
        EXPECT_TRUE(shop->IsQuickSellKeyDown());
        EXPECT_EQ(area->GetCursor(), 15) << "the sell cursor while Ctrl is held";
        ASSERT_EQ(Xdotool(server.display, "click 1"), 0);
        frames(3);
        ASSERT_EQ(Xdotool(server.display, "keyup ctrl"), 0);
        frames(3);
        shot("trade_sold.png");
        EXPECT_EQ(hero->GetRoleHasItemCount(kPelt), 0)
            << "pelt in slot " << SlotOf(*hero, kPelt) << ", the bag shows slot " << bag->SlotAt(pelt.x, pelt.y)
            << " at " << pelt.x << "," << pelt.y << " in " << bag->GetAbsRect().left << "," << bag->GetAbsRect().top;
        EXPECT_EQ(hero->GetMoney(), money - 20 + 15);
        frames(3);
        EXPECT_NE(area->GetCursor(), 15) << "Ctrl let go";

        // The second shelf: equipment skills. The board describes the one
        // under the pointer (its kind by its code, its price); a click buys
        // it for the hero's book.
        ASSERT_EQ(shop->GetTabShelf(1), 1);
        click(Centre(shop->GetTab(1)->GetAbsRect()));
        ASSERT_EQ(shop->GetShelfType(), CGameShopWindow::kEquipSkillShelf);
        const VyLib::IntPos book = VyLib::IntPos(shopRect.left + cell0.x + 12, shopRect.top + cell0.y + 12);
        move(book);
        frames(3);
        const CItemInfoBoard* board = data.GetItemInfoBoard();
        const std::vector<CItemInfoBoard::Line>& lines = board->GetLines();
        ASSERT_GE(lines.size(), 4u) << "the board describes the skill";
        EXPECT_EQ(lines[0].style, 250);
        EXPECT_EQ(lines[0].text, "Keen\xA1\xA1" "Edge");
        EXPECT_EQ(lines[1].stringId, 190 + kKeenEdge) << "its kind";
        EXPECT_EQ(lines[3].style, 256);
        EXPECT_EQ(lines[3].text, "Price\xA1\xA1" "50");
        shot("trade_skills.png");
        click(book);
        for (int i = 0; i < 30 && !dialog->IsVisible(); ++i) frames(1);
        ASSERT_TRUE(dialog->IsVisible());
        frames(25);
        click(Centre(dialog->GetOkButton()->GetAbsRect()));
        frames(10);
        EXPECT_EQ(hero->GetEquipSkillLevel(kKeenEdge), 1) << "the book holds it";
        EXPECT_EQ(hero->GetMoney(), money - 20 + 15 - 50);
        closeNotice();

        // A right click on the shop closes it.
        move(VyLib::IntPos(shopRect.left + 40, shopRect.bottom - 10));
        ASSERT_EQ(Xdotool(server.display, "click 3"), 0);
        for (int i = 0; i < 60 && shop->IsVisible(); ++i) frames(1);
        EXPECT_FALSE(shop->IsVisible());
        EXPECT_FALSE(GetGameStateController()->IsClockStopped());
        frames(10);

        // The shop again (no tip this time): its keys are its own. The
        // system key opens nothing over it; Escape closes it and nothing else.
        // A talk may take a click or two more (the first turns the hero).
        for (int attempt = 0; attempt < 3 && !shop->IsVisible(); ++attempt) {
            talkTo(kTrader);
            for (int i = 0; i < 200 && !shop->IsVisible(); ++i) frames(1);
        }
        ASSERT_TRUE(shop->IsVisible());
        frames(30);
        EXPECT_TRUE(tipBoard->IsDialogOver()) << "the tip showed its once";
        // Asked how many potions, the shop holds its keys: the system key,
        // the potion's key and Enter do nothing; Escape answers Cancel and
        // leaves the shop open. Nothing is bought, no potion drunk.
        ASSERT_EQ(shop->GetTabShelf(0), 0);
        click(Centre(shop->GetTab(0)->GetAbsRect()));
        click(VyLib::IntPos(shopRect.left + cell0.x + 16, shopRect.top + cell0.y + 16));
        for (int i = 0; i < 30 && !dialog->IsVisible(); ++i) frames(1);
        ASSERT_TRUE(dialog->IsVisible());
        frames(25);
        const int32_t moneyAsked = hero->GetMoney(), potionsAsked = hero->GetRoleHasItemCount(kPotion);
        for (const char* key : {"t", "1", "Return", "space"}) {
            ASSERT_EQ(Xdotool(server.display, std::string("key ") + key), 0);
            frames(5);
        }
        EXPECT_TRUE(dialog->IsVisible() && !dialog->IsFadingOut()) << "the question stands";
        EXPECT_TRUE(shop->IsVisible());
        EXPECT_FALSE(game->GetMainMenuPage()->IsVisible()) << "no page over the shop";
        shot("trade_quantity_keys.png");
        ASSERT_EQ(Xdotool(server.display, "key Escape"), 0);
        for (int i = 0; i < 60 && dialog->IsVisible(); ++i) frames(1);
        EXPECT_FALSE(dialog->IsVisible()) << "Escape answers Cancel";
        EXPECT_TRUE(shop->IsVisible()) << "and leaves the shop open";
        EXPECT_EQ(hero->GetMoney(), moneyAsked);
        EXPECT_EQ(hero->GetRoleHasItemCount(kPotion), potionsAsked);
        frames(10);
        ASSERT_EQ(Xdotool(server.display, "key t"), 0);
        frames(20);
        EXPECT_FALSE(game->GetMainMenuPage()->IsVisible()) << "no page over the shop";
        EXPECT_TRUE(shop->IsVisible());
        ASSERT_EQ(Xdotool(server.display, "key Escape"), 0);
        for (int i = 0; i < 60 && shop->IsVisible(); ++i) frames(1);
        EXPECT_FALSE(shop->IsVisible()) << "Escape leaves the shop";
        frames(20);
        EXPECT_FALSE(game->GetMainMenuPage()->IsVisible()) << "and opens no page";
        EXPECT_FALSE(GetGameStateController()->IsClockStopped());

        // ---- The smith's compose shop. The sword the hero wears, dragged
        // onto the anvil, goes back to his hand when he leaves.
        CComposeShopWindow* smithy = game->GetComposeShopWindow();
        CGameEquipWindow* equipment = game->GetEquipWindow();
        ASSERT_TRUE(hero->EquipFromBag(hero->FindBagSlot(swords[0]), -1));
        const int32_t weaponSlot = data.FindItem(swords[0])->GetEquipSlot();
        const auto wornCell = [&] {
            const VyLib::IntRect r = equipment->SlotRect(weaponSlot);
            return VyLib::IntPos(equipment->GetAbsRect().left + (r.left + r.right) / 2,
                                 equipment->GetAbsRect().top + (r.top + r.bottom) / 2);
        };
        // A talk to the same character within a second of play is not heard
        // again: the next click comes when the last has gone by.
        const auto openSmithy = [&] {
            for (int attempt = 0; attempt < 3 && !smithy->IsVisible(); ++attempt) {
                talkTo(kSmith);
                for (int i = 0; i < 300 && !smithy->IsVisible(); ++i) frames(1);
            }
            frames(30);
        };
        openSmithy();
        ASSERT_TRUE(smithy->IsVisible()) << "talking to the smith opens his anvil";
        drag(wornCell(), Centre(smithy->SlotRect(0)));
        EXPECT_EQ(smithy->GetSlotItem(0), swords[0]) << "the worn sword lies on the anvil";
        EXPECT_EQ(hero->GetEquip(weaponSlot), -1);
        ASSERT_EQ(Xdotool(server.display, "key Escape"), 0);
        for (int i = 0; i < 60 && smithy->IsVisible(); ++i) frames(1);
        EXPECT_EQ(hero->GetEquip(weaponSlot), swords[0]) << "leaving, the hero wears his sword again";
        frames(10);
        openSmithy();
        ASSERT_TRUE(smithy->IsVisible());
        drag(wornCell(), Centre(smithy->SlotRect(0)));
        drag(bagCell(kSword), Centre(smithy->SlotRect(1)));
        drag(bagCell(kSpark), Centre(smithy->SlotRect(2)));
        EXPECT_EQ(smithy->GetSlotItem(2) != -1, true) << "the spark lies on the anvil";
        const Ogre::Image anvil = shot("trade_smithy.png");
        EXPECT_GT(NearColour(anvil, smithy->GetAbsRect(), 0x401418), 5000) << "the dark red smithy";
        ASSERT_NE(smithy->GetComposeButton()->GetState(), CButtonSubWindow::kDisabled);
        click(Centre(smithy->GetComposeButton()->GetAbsRect()));
        CComposeWindow* composer = game->GetComposeWindow();
        for (int i = 0; i < 30 && !composer->IsVisible(); ++i) frames(1);
        ASSERT_TRUE(composer->IsVisible());
        ASSERT_EQ(composer->ResultRowCount(), 4) << "the second sword's two rows and the spark's two";
        const VyLib::IntRect dialogRect = composer->GetAbsRect();
        // Each effect row is labelled by the board's tag: a shadow, then the
        // text in its own light blue.
        move(VyLib::IntPos(dialogRect.left + 20, dialogRect.bottom - 20));
        const std::vector<CItemInfoBoard::Line> tag = data.GetItemInfoBoard()->GetLines();
        ASSERT_EQ(tag.size(), 2u);
        EXPECT_EQ(tag[0].style, 170);
        EXPECT_EQ(tag[0].colour, 0x99000000u);
        EXPECT_EQ(tag[1].colour, 0xFFBCD0FFu);
        EXPECT_FALSE(tag[1].text.empty());
        // The first sword's first row into the result's first row.
        drag(VyLib::IntPos(dialogRect.left + CComposeWindow::ColumnX(0) + 80, dialogRect.top + CComposeWindow::RowY(0) + 18),
             VyLib::IntPos(dialogRect.left + CComposeWindow::ColumnX(2) + 80, dialogRect.top + CComposeWindow::RowY(0) + 18));
        EXPECT_EQ(composer->GetPlacements(), (std::map<int32_t, int32_t>{{0, 0}}));
        const Ogre::Image composing = shot("trade_compose.png");
        EXPECT_GT(NearColour(composing, VyLib::IntRect(dialogRect.left + CComposeWindow::ColumnX(2) + 2,
                                                       dialogRect.top + CComposeWindow::RowY(0) + 2,
                                                       dialogRect.left + CComposeWindow::ColumnX(2) + 20,
                                                       dialogRect.top + CComposeWindow::RowY(0) + 30),
                             0x603820),
                  100)
            << "the placed row stands in the result column";
        const int32_t madeId = data.GetNextItemId();
        const int32_t firstPiece = smithy->GetSlotItem(0);
        ASSERT_NE(firstPiece, -1);
        const int32_t placedValue = data.FindItem(firstPiece)->effectRows[1].value;
        CVyWindow* ok = composer->FindChild("WND_CpsOKBtn");
        ASSERT_NE(ok, nullptr);
        click(Centre(ok->GetAbsRect()));
        frames(10);
        EXPECT_EQ(data.FindItem(swords[0]), nullptr);
        EXPECT_EQ(data.FindItem(swords[1]), nullptr);
        EXPECT_EQ(hero->GetRoleHasItemCount(kSpark), 0);
        ASSERT_NE(hero->FindBagSlot(madeId), -1) << "the composed sword is in the bag";
        EXPECT_EQ(data.FindItem(madeId)->effectRows.size(), 5u);
        EXPECT_EQ(data.FindItem(madeId)->effectRows[1].value, placedValue) << "the first piece's row";
        closeNotice();
        ASSERT_EQ(Xdotool(server.display, "key Escape"), 0);
        for (int i = 0; i < 60 && smithy->IsVisible(); ++i) frames(1);
        EXPECT_FALSE(smithy->IsVisible()) << "Escape leaves the smithy";
        closeNotice();

        // ---- The compound page (main-menu button 4): the brew.
        CButtonSubWindow* pageButton = game->GetMainMenu()->GetButton(4);
        ASSERT_NE(pageButton, nullptr);
        click(Centre(pageButton->GetAbsRect()));
        CGameCompoundWindow* brewery = game->GetCompoundWindow();
        for (int i = 0; i < 60 && !brewery->IsVisible(); ++i) frames(1);
        shot("trade_page.png");
        ASSERT_TRUE(brewery->IsVisible()) << "page " << game->GetMainMenu()->GetSelectedButton();
        frames(30);
        const VyLib::IntRect brewRect = brewery->GetAbsRect();
        const VyLib::IntPos first = brewery->GetPrescriptionGrid().GetCellPos(0);
        // The prescription under the pointer shows itself: its name, what it
        // makes and what it takes.
        move(VyLib::IntPos(brewRect.left + first.x + 16, brewRect.top + first.y + 16));
        const std::vector<CItemInfoBoard::Line> recipe = data.GetItemInfoBoard()->GetLines();
        ASSERT_GE(recipe.size(), 5u);
        EXPECT_EQ(recipe[0].style, 160);
        EXPECT_EQ(recipe[0].text, "Brew\xA1\xA1Healing\xA1\xA1Potion");
        EXPECT_EQ(recipe[3].style, 163);
        EXPECT_EQ(recipe[3].text, "Healing\xA1\xA1Herb");
        EXPECT_EQ(recipe[4].style, 164);
        EXPECT_EQ(recipe[4].text, "x2");
        shot("trade_recipe.png");
        click(VyLib::IntPos(brewRect.left + first.x + 16, brewRect.top + first.y + 16));
        EXPECT_EQ(brewery->GetSelectedPrescription(), kBrew);
        EXPECT_EQ(hero->GetRoleHasItemCount(kHerb), 0) << "the two herbs lie in the window";
        const Ogre::Image brewing = shot("trade_compound.png");
        EXPECT_GT(NearColour(brewing, brewRect, 0x183820), 5000) << "the green compound window";
        const int32_t potionsBefore = hero->GetRoleHasItemCount(kPotion);
        click(Centre(brewery->GetCompoundButton()->GetAbsRect()));
        frames(10);
        EXPECT_EQ(hero->GetRoleHasItemCount(kPotion), potionsBefore + 1);
        EXPECT_EQ(hero->GetRoleHasItemCount(kHerb), 0);
    }
    const std::string log = ReadText(logFile);
    EXPECT_NE(log.find("Shop 2: bought 2 of 2001 for 20"), std::string::npos) << log;
    EXPECT_NE(log.find("Shop 2: sold 1 of 3003 for 15"), std::string::npos);
    EXPECT_NE(log.find("Compose: item"), std::string::npos);
    EXPECT_NE(log.find("Compound: prescription 502 made item"), std::string::npos);
}
