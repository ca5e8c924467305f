/*
 * Carries the running game's requests to the application, the engine, the audio, the cursor and
 * the screens. The targets are fetched anew on each call and none is kept, so a call made before a
 * target exists, or after it has gone, does nothing or answers 0 or false. Most window requests go
 * through FindGameWindow and then to a child window, which may itself be missing. Engine requests
 * use the general adapter where that is enough and the Ogre adapter where the scene, lights or
 * camera are needed.
 */
#include "game/flow/session/services/ScreenServices.h"

#include <OGRE/OgreCamera.h>
#include <ois/OISKeyboard.h>

#include "engine/app/CursorManager.h"
#include "engine/app/OgreEngineAdapter.h"
#include "engine/app/VyApplication.h"
#include "engine/audio/AudioManager.h"
#include "game/flow/frontend/GameOverVyWindow.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "game/flow/session/GameWindow.h"
#include "game/windows/MainMenuSubWindow.h"
#include "game/windows/souls/GameSoulBindingWindow.h"
#include "game/windows/trade/ComposeShopWindow.h"
#include "game/windows/trade/GameCompoundWindow.h"
#include "game/windows/trade/GameShopWindow.h"
#include "gui/VyWindowManager.h"

namespace {

CEngineAdapter* Engine()
{
    const CVyApplication* application = GetApplication();
    return application ? application->GetEngineAdapter() : nullptr;
}

// The cast gives null both for a missing engine and for an adapter of another type, so one test in
// the callers covers both cases.
Ogre::Camera* Camera()
{
    auto* engine = dynamic_cast<COgreEngineAdapter*>(Engine());
    return engine ? engine->GetCamera() : nullptr;
}

// The id finds the screen and the cast checks its type; a null result stands for no window
// manager, no such screen or a screen of another class.
CGameWindow* FindGameWindow()
{
    CVyWindowManager* windows = GetWindowManager();
    return windows ? dynamic_cast<CGameWindow*>(windows->FindScreen(CGameWindow::kScreenId)) : nullptr;
}

} // namespace

uint32_t CScreenServices::GetFrameCount() const
{
    const CVyApplication* application = GetApplication();
    return application ? static_cast<uint32_t>(application->GetFrameCount()) : 0;
}

bool CScreenServices::IsLeftCtrlDown() const
{
    const CVyWindowManager* windows = GetWindowManager();
    return windows && windows->IsKeyDown(OIS::KC_LCONTROL);
}

bool CScreenServices::IsShiftDown() const
{
    const CVyWindowManager* windows = GetWindowManager();
    return windows && (windows->IsKeyDown(OIS::KC_LSHIFT) || windows->IsKeyDown(OIS::KC_RSHIFT));
}

void CScreenServices::PlaySound(int32_t sound)
{
    if (VyLib::CVyAudioManager* audio = GetAudioManager()) audio->PlaySound(sound);
}

void CScreenServices::QueueIconMessage(const std::string& text, int32_t icon, const std::string& caption,
                                       int32_t sound)
{
    if (CGameWindow* game = FindGameWindow()) game->PushIconMessage(text, icon, caption, sound, -1);
}

void CScreenServices::OpenSaveWindow()
{
    CVyWindowManager* windows = GetWindowManager();
    if (auto* game = windows ? dynamic_cast<CGameWindow*>(windows->GetScreen(CGameWindow::kScreenId)) : nullptr)
        game->ResetMainMenu(false);
}

bool CScreenServices::IsShopWindowBusy() const
{
    const CGameWindow* game = FindGameWindow();
    const CGameShopWindow* shop = game ? game->GetShopWindow() : nullptr;
    // Visibility is tested as well as the key, so holding the key while the shop is hidden does
    // not count as busy.
    return shop && shop->IsVisible() && shop->IsQuickSellKeyDown();
}

bool CScreenServices::IsPageShown() const
{
    const CGameWindow* game = FindGameWindow();
    if (!game) return false;
    // Taking the base window pointer lets one test serve three window classes, and a page that
    // does not exist counts as not shown.
    const auto shown = [](const CVyWindow* window) { return window && window->IsVisible(); };
    return shown(game->GetMainMenuPage()) || shown(game->GetShopWindow()) || shown(game->GetComposeShopWindow());
}

bool CScreenServices::IsWindowAt(int32_t x, int32_t y) const
{
    const CGameWindow* game = FindGameWindow();
    return game && game->IsWindowAt(x, y);
}

void CScreenServices::CollectWindowItems(std::unordered_set<int32_t>& held) const
{
    // Adds to the set without clearing it, so a caller can gather items from several sources into
    // one set. An item held in two places is entered once, and a negative id marks an empty slot:
    // slots holding 12, -1 and 12 add only 12.
    const CGameWindow* game = FindGameWindow();
    if (!game) return;
    if (const CComposeShopWindow* compose = game->GetComposeShopWindow())
        for (int32_t slot = 0; slot < CComposeShopWindow::kSlotCount; ++slot)
            if (compose->GetSlotItem(slot) >= 0) held.insert(compose->GetSlotItem(slot));
    if (const CGameCompoundWindow* compound = game->GetCompoundWindow())
        for (const CGameCompoundWindow::MaterialCell& cell : compound->GetCells())
            for (const int32_t item : cell.items)
                if (item >= 0) held.insert(item);
    if (const CGameSoulBindingWindow* binding = game->GetSoulBindingWindow())
        for (int32_t slot = 0; slot < CGameSoulBindingWindow::kItemSlots; ++slot)
            if (binding->GetSlot(slot) >= 0) held.insert(binding->GetSlot(slot));
}

void CScreenServices::SetCursor(int32_t cursor)
{
    if (CCursorManager* cursors = CCursorManager::GetSingletonPtr()) cursors->SetCursor(cursor);
}

void CScreenServices::SetSceneShown(bool shown)
{
    // The flag is the reverse of the argument: hiding the scene (false) turns engine-only frames
    // on. It is set before the engine is looked up, so it changes even when there is no Ogre
    // engine whose scene could be hidden.
    if (CVyApplication* application = GetApplication()) application->SetEngineOnlyFrame(!shown);
    auto* engine = dynamic_cast<COgreEngineAdapter*>(Engine());
    if (!engine) return;
    if (shown)
        engine->ShowScene();
    else
        engine->HideScene();
}

bool CScreenServices::AreShadowsEnabled() const
{
    CEngineAdapter* engine = Engine();
    return engine && engine->IsShadowsEnabled();
}

void CScreenServices::SetCameraFieldOfView(float radians)
{
    // Ogre takes this as the vertical field of view; the horizontal one follows from the camera's
    // aspect ratio.
    if (Ogre::Camera* camera = Camera()) camera->setFOVy(Ogre::Radian(radians));
}

void CScreenServices::SetAmbientLight(int32_t r, int32_t g, int32_t b)
{
    if (CEngineAdapter* engine = Engine()) engine->SetAmbientLight(r, g, b);
}

void CScreenServices::SetLightsVisible(bool visible)
{
    if (auto* engine = dynamic_cast<COgreEngineAdapter*>(Engine())) engine->SetLightAndPlaneVisible(visible);
}

bool CScreenServices::GetZoom(float& zoom) const
{
    const CGameWindow* window = FindGameWindow();
    // On false the caller's variable keeps its old value, so the result must be checked before the
    // zoom is used.
    if (!window) return false;
    zoom = window->GetZoomValue();
    return true;
}

void CScreenServices::SetZoom(float zoom)
{
    if (CGameWindow* window = FindGameWindow()) window->SetZoom(zoom);
}

void CScreenServices::SetTitleState(int32_t state)
{
    CVyWindowManager* windows = GetWindowManager();
    // The title is looked up as screen 0; the cast leaves the state alone if that screen is
    // missing or of another class.
    if (auto* title = dynamic_cast<CTitleVyWindow*>(windows ? windows->FindScreen(0) : nullptr)) title->SetState(state);
}

void CScreenServices::ReturnToTitle()
{
    if (CGameWindow* game = FindGameWindow()) game->EndGame(0);
}

void CScreenServices::SetGameOverMode(int32_t result)
{
    CVyWindowManager* windows = GetWindowManager();
    auto* screen = windows ? windows->FindScreen(CGameOverVyWindow::kScreenId) : nullptr;
    if (auto* gameOver = dynamic_cast<CGameOverVyWindow*>(screen)) gameOver->SetMode(result);
}
