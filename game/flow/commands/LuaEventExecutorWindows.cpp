// The script commands that act on the game window.
#include "game/flow/commands/LuaEventExecutor.h"

#include "game/flow/config/GameConfig.h"
#include "game/flow/session/GameWindow.h"

void CLuaEventExecutor::EndGame(int32_t result)
{
    const CGameConfig* config = GetGameConfig();
    if (auto* window = dynamic_cast<CGameWindow*>(config ? config->GetGameWindow() : nullptr)) window->EndGame(result);
}
