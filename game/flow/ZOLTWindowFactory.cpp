/*
 * Maps a screen id to a newly allocated window, returned as a raw pointer, or to null when the id
 * is not listed.
 */
#include "game/flow/ZOLTWindowFactory.h"

#include "game/flow/GameOverVyWindow.h"
#include "game/flow/GameWindow.h"
#include "game/flow/LoadingGameVyWindow.h"
#include "game/flow/TitleVyWindow.h"

CVyWindow* CZOLTWindowFactory::CreateWindow(int32_t id)
{
    switch (id) {
    case kTitle: return new CTitleVyWindow;
    case kLoading: return new CLoadingGameVyWindow;
    case kGame: return new CGameWindow;
    case kGameOver: return new CGameOverVyWindow;
    default:
        return nullptr;
    }
}
