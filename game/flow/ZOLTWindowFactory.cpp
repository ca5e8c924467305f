#include "game/flow/ZOLTWindowFactory.h"

#include "game/flow/LoadingGameVyWindow.h"
#include "game/flow/TitleVyWindow.h"

CVyWindow* CZOLTWindowFactory::CreateWindow(int32_t id)
{
    switch (id) {
    case kTitle: return new CTitleVyWindow;
    case kLoading: return new CLoadingGameVyWindow;
    case kGame:
        // The game window is built, but a new game reaches its first map
        // through the script commands, which are not: until they are, the
        // loading screen stays at the end of its first part.
    case kGameOver:
        // Not yet built: the game-over screen.
        return nullptr;
    default:
        return nullptr;
    }
}
