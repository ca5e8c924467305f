// Every window of the running sample game stands whole on the 1024 x 768
// screen and clear of the others: each main-menu page, the trader's shop
// with its quantity dialog, the smith's anvil and the dialog board are
// opened in turn, as a player opens them, and what is then on the screen
// (the page windows, the page's title and close button, the HUD's panel,
// its hot-key bar and the partner's head, the main menu, the minimap, the
// shop's windows, the dialog board) is measured against the screen and
// against each other. A window meant to lie over another (the quantity
// dialog over its shop) is the one exception. Each view is kept as a
// screenshot ("layout_<view>.png").
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/ImageRecord.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/windows/GameMainMenu.h"
#include "game/windows/MainMenuSubWindow.h"
#include "game/windows/hud/RoleStateWindow.h"
#include "game/windows/minimap/GameMiniMap.h"
#include "game/windows/trade/ComposeShopWindow.h"
#include "game/windows/trade/GameShopWindow.h"
#include "game/windows/trade/QuantityConfirmSubWindow.h"
#include "gui/GridLayout.h"
#include "gui/ScreenPlacement.h"
#include "script/DialogBoard.h"
#include "tests/game/flow/session/VillagePlay.h"

namespace {

constexpr int32_t kRanger = 6000;

struct Piece {
    std::string name;
    VyLib::IntRect rect;
};

std::string Describe(const VyLib::IntRect& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// Overlapping by at least a pixel (edges that touch do not).
bool Overlap(const VyLib::IntRect& a, const VyLib::IntRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Empty(const VyLib::IntRect& r) { return r.Width() <= 0 || r.Height() <= 0; }

// An image drawn with its own offset at the point.
VyLib::IntRect ImageAt(const std::string& name, int32_t x, int32_t y, const char* set = nullptr)
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    const ImageRecord* image = graphics ? graphics->FindImage(name, set) : nullptr;
    if (!image) return VyLib::IntRect();
    const int32_t left = x + image->offsetX, top = y + image->offsetY;
    return VyLib::IntRect(left, top, left + image->GetWidth(), top + image->GetHeight());
}

VyLib::IntRect GridRect(const CGridLayout& grid, int32_t cells)
{
    const VyLib::IntPos first = grid.GetCellPos(0), last = grid.GetCellPos(cells - 1);
    return VyLib::IntRect(first.x, first.y, last.x + grid.GetCellWidth(), last.y + grid.GetCellHeight());
}

VyLib::IntRect Union(const VyLib::IntRect& a, const VyLib::IntRect& b)
{
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return VyLib::IntRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                          std::max(a.bottom, b.bottom));
}

// What stands on the screen: the game window's shown children by their
// rectangles (a child without one, as the page frame, by its shown
// children); the HUD, the minimap, the dialog board and the page frame by
// the parts they draw.
std::vector<Piece> OnScreen(CGameWindow& game, CRoleManager& roles)
{
    std::vector<Piece> pieces;
    const VyLib::IntPos screen = ScreenSize();
    CRoleStateWindow* hud = game.GetRoleStateWindow();
    CGameMiniMap* minimap = game.GetMiniMap();
    CDialogBoard* board = GetDialogBoard();
    for (CVyWindow* child : game.GetChildren()) {
        if (!child->IsVisible()) continue;
        const std::string name = child->GetName().empty() ? typeid(*child).name() : child->GetName();
        if (child == board) {
            // The box with the speaker's name bar over it.
            const VyLib::IntRect& box = board->GetBoxRect();
            if (!Empty(box))
                pieces.push_back({"the dialog board",
                                  Union(box, VyLib::IntRect(box.left, box.top + UIPosition(297).x, box.right, box.top))});
            continue;
        }
        if (child == minimap) {
            // Its name bar with its buttons, and its picture when open.
            const VyLib::IntPos bar = UIPosition(250);
            VyLib::IntRect drawn = ImageAt("MiniMapSiteDescBar", screen.x + bar.x, bar.y);
            for (CVyWindow* button : minimap->GetChildren())
                if (button->IsVisible()) drawn = Union(drawn, button->GetAbsRect());
            if (minimap->IsExpanded()) drawn = Union(drawn, minimap->GetMapArea());
            pieces.push_back({"the minimap", drawn});
            continue;
        }
        if (!Empty(child->GetAbsRect())) {
            pieces.push_back({name, child->GetAbsRect()});
            continue;
        }
        for (CVyWindow* part : child->GetChildren())
            if (part->IsVisible() && !Empty(part->GetAbsRect()))
                pieces.push_back({name + "/" + part->GetName(), part->GetAbsRect()});
    }
    if (hud && hud->IsVisible()) {
        pieces.push_back({"the HUD's hot-key bar",
                          Union(ImageAt("BottomHotKeys", hud->GetAbsRect().left, screen.y),
                                GridRect(hud->GetLowerGrid(), CRoleStateWindow::kLowerKeys))});
        if (roles.GetMainRole() && roles.GetMainRole()->GetCurrentPartner())
            pieces.push_back({"the partner's head", hud->GetPartnerHeadRect()});
    }
    if (const CMainMenuSubWindow* frame = game.GetMainMenuPage(); frame && frame->GetCurrentPage() != 0) {
        const VyLib::IntPos at = UIPosition(320);
        pieces.push_back({"the page's title",
                          ImageAt("MainMenuStateWord" + std::to_string(frame->GetCurrentPage()), screen.x / 2 + at.x,
                                  screen.y / 2 + at.y)});
        if (frame->IsPortraitVisible()) {
            const VyLib::IntPos portrait = frame->GetPortraitPosition();
            pieces.push_back({"the hero's portrait", ImageAt("image1", portrait.x, portrait.y, "MainRolePortrait")});
        }
    }
    return pieces;
}

// A window meant to lie over another.
bool MeantToOverlap(const Piece& a, const Piece& b, const CGameWindow& game)
{
    const CQuantityConfirmSubWindow* dialog = game.GetQuantityDialog();
    const CGameShopWindow* shop = game.GetShopWindow();
    const auto is = [](const Piece& p, const CVyWindow* w) { return w && p.rect == w->GetAbsRect(); };
    return (is(a, dialog) && is(b, shop)) || (is(b, dialog) && is(a, shop));
}

void CheckView(const std::string& view, CGameWindow& game, CRoleManager& roles)
{
    const std::vector<Piece> pieces = OnScreen(game, roles);
    const VyLib::IntRect screen(0, 0, ScreenSize().x, ScreenSize().y);
    std::string listed;
    for (const Piece& p : pieces) listed += "  " + p.name + " " + Describe(p.rect) + "\n";
    for (size_t i = 0; i < pieces.size(); ++i) {
        const VyLib::IntRect& r = pieces[i].rect;
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= screen.right && r.bottom <= screen.bottom)
            << view << ": " << pieces[i].name << " " << Describe(r) << " leaves the screen";
        for (size_t j = i + 1; j < pieces.size(); ++j)
            if (Overlap(r, pieces[j].rect) && !MeantToOverlap(pieces[i], pieces[j], game))
                ADD_FAILURE() << view << ": " << pieces[i].name << " " << Describe(r) << " overlaps "
                              << pieces[j].name << " " << Describe(pieces[j].rect) << "\non the screen:\n"
                              << listed;
    }
}

} // namespace

TEST(PageLayoutRenderTest, EveryPageAndTradeWindowStandsWholeOnTheScreenClearOfTheOthers)
{
    // The screenshots stay beside the test, out of the data root the game
    // plays from.
    const std::string shots = std::filesystem::current_path().string() + "/layout_";
    SessionTest::VillagePlay play;
    ASSERT_TRUE(play.Start());
    CGameWindow* game = play.game;
    CMainRole* hero = play.hero;
    play.PauseEnemies();
    GetGameStateController()->SetState(1);
    ASSERT_TRUE(play.Focus());
    // The ranger in the field: the HUD shows his head.
    hero->AddPartner(kRanger, 1);
    ASSERT_TRUE(hero->CallPartner(kRanger));
    play.Frames(10);
    play.CloseNotices();
    play.Move(512, 40);
    CheckView("the village", *game, *play.roles);

    // The pages by their main-menu buttons (button i opens page 7 - i).
    for (int32_t page = 1; page <= 7; ++page) {
        ASSERT_TRUE(game->OpenMainMenu(7 - page)) << "page " << page;
        play.Frames(40);
        play.Shot(shots + "page" + std::to_string(page) + ".png");
        CheckView("page " + std::to_string(page), *game, *play.roles);
    }
    ASSERT_TRUE(game->OpenMainMenu(-1));
    play.Frames(40);

    // The trader's shop with the quantity dialog over it.
    hero->ChangeMoney(100);
    ASSERT_TRUE(game->EnterShop(2));
    play.Frames(40);
    CGameShopWindow* shop = game->GetShopWindow();
    ASSERT_TRUE(shop->IsVisible());
    const VyLib::IntPos goods = shop->GetGrid().GetCellPos(0);
    play.Click(shop->GetAbsRect().left + goods.x + 8, shop->GetAbsRect().top + goods.y + 8);
    play.Frames(30);
    EXPECT_TRUE(game->GetQuantityDialog()->IsVisible());
    play.Shot(shots + "shop.png");
    CheckView("the shop", *game, *play.roles);
    shop->Close();
    play.Frames(40);

    // The smith's anvil.
    game->EnterComposeWindow();
    play.Frames(40);
    ASSERT_TRUE(game->GetComposeShopWindow()->IsVisible());
    play.Shot(shots + "smithy.png");
    CheckView("the smithy", *game, *play.roles);
    game->GetComposeShopWindow()->Close();
    play.Frames(40);

    // A line of the elder's on the dialog board, in his bubble and, as the
    // options may set, in the box at the screen's foot.
    CDialogBoard* board = GetDialogBoard();
    ASSERT_NE(board, nullptr);
    const int32_t style = board->GetStyleOverride();
    for (const int32_t boxStyle : {-1, 0}) {
        board->SetStyleOverride(boxStyle);
        board->AddDialog(1040);
        play.Frames(60);
        const std::string view = boxStyle == 0 ? "box" : "bubble";
        play.Shot(shots + "dialog_" + view + ".png");
        EXPECT_EQ(board->GetBoxRect().Width(), UIPosition(boxStyle == 0 ? 271 : 280).x) << view;
        CheckView("the dialog board's " + view, *game, *play.roles);
        for (int i = 0; i < 10 && !board->IsDialogOver(); ++i) play.Key("Return", 30);
        ASSERT_TRUE(board->IsDialogOver());
        play.Frames(30);
    }
    board->SetStyleOverride(style);
}
