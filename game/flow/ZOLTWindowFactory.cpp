#include "game/flow/ZOLTWindowFactory.h"

CVyWindow* CZOLTWindowFactory::CreateWindow(int32_t id)
{
    switch (id) {
    case kTitle:
    case kLoading:
    case kGameOver:
    case kGame:
        // Not yet built: the title, loading, game-over and game screens.
        return nullptr;
    default:
        return nullptr;
    }
}
