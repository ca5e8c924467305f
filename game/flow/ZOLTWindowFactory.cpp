#include "game/flow/ZOLTWindowFactory.h"

#include "game/flow/GameWindow.h"

CVyWindow* CZOLTWindowFactory::CreateWindow(int32_t id)
{
    switch (id) {
    case kGame:
        return new CGameWindow;
    case kTitle:
    case kLoading:
    case kGameOver:
        // Not yet built: the title, loading and game-over screens.
        return nullptr;
    default:
        return nullptr;
    }
}
