#include "game/flow/ZOLTWindowFactory.h"

#include "game/flow/LoadingGameVyWindow.h"
#include "game/flow/TitleVyWindow.h"

CVyWindow* CZOLTWindowFactory::CreateWindow(int32_t id)
{
    switch (id) {
    case kTitle: return new CTitleVyWindow;
    case kLoading: return new CLoadingGameVyWindow;
    case kGameOver:
    case kGame:
        // Not yet built: the game-over and game screens.
        return nullptr;
    default:
        return nullptr;
    }
}
