// The game window's trade windows: the quantity dialog, the shop, the
// compose shop with its dialog and the compound window; the script's way
// into the shops, the keys while the compose shop is open, and the notices
// of what crafting gave.
#include <string>

#include "engine/graphics/GraphicsManager.h"
#include "engine/text/SafeFormat.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/GameWindow.h"
#include "game/windows/MainMenuSubWindow.h"
#include "game/windows/trade/ComposeShopWindow.h"
#include "game/windows/trade/GameCompoundWindow.h"
#include "game/windows/trade/GameShopWindow.h"
#include "game/windows/trade/QuantityConfirmSubWindow.h"

namespace {

constexpr uint8_t kEscapeKey = 0x01;
constexpr int32_t kFailedText = 20, kMadeText = 21, kBonusText = 26, kRefusedText = 27;

template <class... A>
std::string TradeText(int32_t stringId, const A&... args)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return std::string();
    const FormatArg packed[sizeof...(A) + 1] = {MakeFormatArg(args)..., FormatArg{}};
    char out[512];
    FormatChecked(out, sizeof out, graphics->GetString(stringId).c_str(), packed, sizeof...(A));
    return out;
}

} // namespace

void CGameWindow::CreateTradeWindows()
{
    const auto isShown = [this] { return IsUIShown(); };
    const auto setShown = [this](bool show, float fade) { SetHideUI(show, fade); };

    m_quantityDialog = new CQuantityConfirmSubWindow;
    AddChild(m_quantityDialog, false);
    m_quantityDialog->SetDisplayParam(6);
    m_quantityDialog->Show(false, 0);

    m_shopWindow = new CGameShopWindow;
    AddChild(m_shopWindow, false);
    m_shopWindow->SetDisplayParam(5);
    m_shopWindow->Show(false, 0);
    m_shopWindow->SetInterfaceHooks(isShown, setShown);
    m_shopWindow->SetItemWindow(m_itemWindow);
    m_shopWindow->SetEquipWindow(m_equipWindow);

    m_composeShop = new CComposeShopWindow;
    AddChild(m_composeShop, false);
    m_composeShop->SetDisplayParam(5);
    m_composeShop->Show(false, 0);
    m_composeShop->SetInterfaceHooks(isShown, setShown);
    m_composeShop->SetItemWindow(m_itemWindow);
    m_composeShop->SetEquipWindow(m_equipWindow);
    m_composeWindow = new CComposeWindow;
    AddChild(m_composeWindow, false);
    m_composeWindow->SetDisplayParam(4);
    m_composeWindow->Show(false, 0);
    m_composeWindow->SetComposeShop(m_composeShop);
    m_composeShop->SetComposeWindow(m_composeWindow);
    AddEventHandler(m_composeWindow->resultEvent, this, &CGameWindow::OnComposeResult);

    m_compoundWindow = new CGameCompoundWindow;
    AddChild(m_compoundWindow, false);
    m_compoundWindow->SetDisplayParam(4);
    m_compoundWindow->Show(false, 0);
    AddEventHandler(m_compoundWindow->obtainedEvent, this, &CGameWindow::OnCompoundObtained);
    AddEventHandler(m_compoundWindow->bonusEvent, this, &CGameWindow::OnCompoundBonus);
    AddEventHandler(m_compoundWindow->refusedEvent, this, &CGameWindow::OnCompoundRefused);
    if (m_mainMenuPage) m_mainMenuPage->SetCompoundWindow(m_compoundWindow);
}

void CGameWindow::DestroyTradeWindows()
{
    // The page frame lets go of the compound window before it goes.
    if (m_mainMenuPage && m_compoundWindow) m_mainMenuPage->SetCompoundWindow(nullptr);
    // The shops first: closing them hands what lies in them back to the hero.
    for (CVyWindow* window : {static_cast<CVyWindow*>(m_shopWindow), static_cast<CVyWindow*>(m_composeWindow),
                              static_cast<CVyWindow*>(m_composeShop), static_cast<CVyWindow*>(m_compoundWindow),
                              static_cast<CVyWindow*>(m_quantityDialog)}) {
        if (!window) continue;
        RemoveChild(window);
        delete window;
    }
    m_shopWindow = nullptr;
    m_composeWindow = nullptr;
    m_composeShop = nullptr;
    m_compoundWindow = nullptr;
    m_quantityDialog = nullptr;
}

bool CGameWindow::EnterShop(int32_t shopCode)
{
    if (!m_shopWindow) return false;
    const bool open = m_shopWindow->IsVisible();
    if (open && m_shopWindow->GetShopCode() == shopCode) return true;
    if (!m_shopWindow->OpenShop(shopCode)) return false;
    // The shop that was open closes as the player's close does: it gives the
    // interface back as it was before any shop opened, which the new one
    // then remembers.
    if (open) m_shopWindow->Close();
    m_shopWindow->SetContext(m_quantityDialog);
    m_shopWindow->Show(true, CGameShopWindow::kFadeTime);
    return true;
}

void CGameWindow::EnterComposeWindow()
{
    if (m_composeShop && !m_composeShop->IsVisible()) m_composeShop->Show(true, CComposeShopWindow::kFadeTime);
}

// While a shop (or the compose shop) is open every key is its: Escape
// closes it, the others do nothing (no page opens over it, none takes away
// the bag it shows). The compose dialog takes every key and does nothing.
// Closed, fading out, they take none.
bool CGameWindow::OnTradeKey(uint8_t key)
{
    const auto open = [](const CVyWindow* window) { return window && window->IsVisible() && !window->IsFadingOut(); };
    if (open(m_shopWindow)) {
        if (key == kEscapeKey) m_shopWindow->Close();
        return true;
    }
    if (open(m_composeShop)) {
        if (key == kEscapeKey) m_composeShop->Close();
        return true;
    }
    return open(m_composeWindow);
}

void CGameWindow::OnComposeResult(VyEventArg* arg) { OnCompoundObtained(arg); }

void CGameWindow::OnCompoundObtained(VyEventArg* arg)
{
    if (!arg) return;
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const ItemData* item = data && arg->param >= 0 ? data->FindItem(arg->param) : nullptr;
    if (!item) {
        PushIconMessage(TradeText(kFailedText), -1, std::string(), -1, -1);
        return;
    }
    const CGameConfig* config = GetGameConfig();
    PushIconMessage(TradeText(kMadeText, item->name), item->iconId, config ? config->GetText(item->textId) : "", -1,
                    -1);
}

void CGameWindow::OnCompoundBonus(VyEventArg* arg)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const ItemData* item = arg && data ? data->FindItemBase(arg->param) : nullptr;
    const PrescriptionData* recipe = arg && data ? data->FindPrescription(arg->param2, 0) : nullptr;
    if (!item) return;
    PushIconMessage(TradeText(kBonusText, recipe ? recipe->name : std::string(), arg->param3, item->name),
                    item->iconId, std::string(), -1, -1);
}

void CGameWindow::OnCompoundRefused(VyEventArg*) { PushIconMessage(TradeText(kRefusedText), -1, "", -1, -1); }
