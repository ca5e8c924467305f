// The script commands that act on the game window and its windows: ending
// the game, the main menu, the interface's visibility, the shops, the
// minimap and the hot keys. Outside a game they do nothing.
#include "game/flow/commands/LuaEventExecutorCommands.h"

extern "C" {
#include <lua.h>
}

#include "game/flow/commands/LuaEventExecutorCommandSupport.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/GameWindow.h"
#include "game/windows/GameMainMenu.h"
#include "game/windows/minimap/GameMiniMap.h"

namespace {

// The window is looked up again on every call, so no command here keeps a pointer from one call to
// the next. The answer is null when there is no game config, when the config has no window, or
// when that window is not a CGameWindow; callers test for it.
CGameWindow* Window()
{
    const CGameConfig* config = GetGameConfig();
    return dynamic_cast<CGameWindow*>(config ? config->GetGameWindow() : nullptr);
}

// Script pages count from the other end of the menu's buttons.
constexpr int32_t kLastMenuButton = 6;

bool OpenMainMenu(CLuaEventExecutor*, int32_t page)
{
    // Page -1 skips the range check and reaches the window unchanged. Pages 0 to 6 are mirrored:
    // page 0 becomes button 6 and page 2 becomes button 4.
    if (page != -1 && !CommandSupport::InRange("OpenMainMenu", "page", page, 0, kLastMenuButton)) return false;
    CGameWindow* window = Window();
    return window && window->OpenMainMenu(page == -1 ? -1 : kLastMenuButton - page);
}

void SetMainMenuBtnBlink(CLuaEventExecutor*, int32_t page, bool on)
{
    // Page -1 has no special meaning here and fails the check, unlike in OpenMainMenu.
    if (!CommandSupport::InRange("SetMainMenuBtnBlink", "page", page, 0, kLastMenuButton)) return;
    const CGameWindow* window = Window();
    // The menu can be null even with a window, so both are tested. Page 1 addresses button 5.
    if (CGameMainMenu* menu = window ? window->GetMainMenu() : nullptr) menu->SetButtonBlink(kLastMenuButton - page, on);
}

void SetHideUI(CLuaEventExecutor*, bool show, int32_t fadeMs)
{
    if (CGameWindow* window = Window()) window->SetHideUI(show, static_cast<float>(fadeMs));
}

bool EnterShop(CLuaEventExecutor*, int32_t shopCode)
{
    CGameWindow* window = Window();
    // False stands both for no window and for a shop the window did not enter; the code is not
    // checked here.
    return window && window->EnterShop(shopCode);
}

void EnterComposeWindow(CLuaEventExecutor*)
{
    if (CGameWindow* window = Window()) window->EnterComposeWindow();
}

bool CheckMinimapExpanded(CLuaEventExecutor*)
{
    const CGameWindow* window = Window();
    const CGameMiniMap* minimap = window ? window->GetMiniMap() : nullptr;
    // A script cannot tell a collapsed minimap from a missing one: both answer false.
    return minimap && minimap->IsExpanded();
}

void SetMinimapExpanded(CLuaEventExecutor*, bool expanded)
{
    const CGameWindow* window = Window();
    if (CGameMiniMap* minimap = window ? window->GetMiniMap() : nullptr) minimap->SetExpanded(expanded);
}

void BindHotKeySkill(CLuaEventExecutor* executor, int32_t shortcut, int32_t skillCode)
{
    // The hot keys go through the executor, not through Window(), and neither number is checked
    // here.
    executor->BindHotKeySkill(shortcut, skillCode);
}

void BindHotKeyBackpackSlot(CLuaEventExecutor* executor, int32_t shortcut, int32_t bagSlot)
{
    executor->BindHotKeyBackpackSlot(shortcut, bagSlot);
}

} // namespace

void CLuaEventExecutor::EndGame(int32_t result)
{
    if (CGameWindow* window = Window()) window->EndGame(result);
}

ExecutorClass& AddWindowCommands(ExecutorClass& commands)
{
    // Each def hands back the table, which lets the calls chain. The string is the name scripts
    // call, so changing it breaks scripts that use it.
    return commands.def<&CLuaEventExecutor::EndGame>("EndGame")
        .def<&OpenMainMenu>("OpenMainMenu")
        .def<&SetMainMenuBtnBlink>("SetMainMenuBtnBlink")
        .def<&SetHideUI>("SetHideUI")
        .def<&EnterShop>("EnterShop")
        .def<&EnterComposeWindow>("EnterComposeWindow")
        .def<&CheckMinimapExpanded>("CheckMinimapExpanded")
        .def<&SetMinimapExpanded>("SetMinimapExpanded")
        .def<&BindHotKeySkill>("BindHotKeySkill")
        .def<&BindHotKeyBackpackSlot>("BindHotKeyBackpackSlot");
}
