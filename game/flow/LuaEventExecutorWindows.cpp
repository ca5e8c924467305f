// The script commands that act on the game window.
#include "game/flow/LuaEventExecutor.h"

#include "game/flow/GameConfig.h"
#include "game/flow/GameWindow.h"

void CLuaEventExecutor::EndGame(int32_t result)
{
    const CGameConfig* config = GetGameConfig();
    if (auto* window = dynamic_cast<CGameWindow*>(config ? config->GetGameWindow() : nullptr)) window->EndGame(result);
}
