/*
 * Turns a screen id into a newly allocated window handed out as a raw pointer, with null for an id
 * outside the four cases.
 */
#include "game/flow/app/ZOLTWindowFactory.h"

#include "game/flow/frontend/GameOverVyWindow.h"
#include "game/flow/session/GameWindow.h"
#include "game/flow/frontend/LoadingGameVyWindow.h"
#include "game/flow/frontend/TitleVyWindow.h"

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
