/*
 * Shows a loading picture and the shared bar while the main thread builds a new game, then hands
 * the screen over to it. The constructor picks the picture and places the bar, the show event
 * loads the picture and queues the old screens for destruction, and the first update does the
 * whole load in one call. The load step and the hand-over are functions set from outside, and
 * either may be unset.
 */
#include "game/flow/frontend/LoadingGameVyWindow.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/app/VyApplication.h"
#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/SpriteAnim.h"
#include "engine/text/IntPattern.h"
#include "engine/math/GameMath.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/LoadingBar.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "game/flow/app/ZOLTWindowFactory.h"
#include "gui/ScreenPlacement.h"
#include "gui/VyWindowManager.h"

namespace {

CLoadingBar* Bar()
{
    CGameConfig* config = GetGameConfig();
    return config ? config->GetLoadingBar() : nullptr;
}

} // namespace

std::string CLoadingGameVyWindow::LoadingImageFile(const std::string& pattern, int32_t index)
{
    // A pattern that cannot be formatted is used as the file name itself.
    std::string file;
    return FormatIntPattern(pattern, index, file) ? file : pattern;
}

// The static is made at the first call, so a step can be set before a loading screen exists; all
// instances share it.
CLoadingGameVyWindow::LoadStep& CLoadingGameVyWindow::GameLoadStep()
{
    static LoadStep step;
    return step;
}

void CLoadingGameVyWindow::SetGameLoadStep(LoadStep step) { GameLoadStep() = std::move(step); }

CLoadingGameVyWindow::HandOver& CLoadingGameVyWindow::GameHandOver()
{
    static HandOver handOver;
    return handOver;
}

void CLoadingGameVyWindow::SetGameHandOver(HandOver handOver) { GameHandOver() = std::move(handOver); }

CLoadingGameVyWindow::CLoadingGameVyWindow()
{
    m_name = "LoadingScreen";
    m_acceptFocus = true;
    m_scaleToViewPort = false;
    SetRect(0, 0, FrontEndScreenWidth(), FrontEndScreenHeight());
    AddEventHandler(paintEvent, this, &CLoadingGameVyWindow::OnPaint);
    AddEventHandler(showEvent, this, &CLoadingGameVyWindow::OnStart);
    CGraphicsManager* graphics = GetGraphicsManager();
    std::srand(graphics ? graphics->GetRealTime() : 0u);
    CGameConfig* config = GetGameConfig();
    int32_t count = 0;
    // Without a count the index keeps its initial value. The index chosen here is also what the
    // hand-over receives.
    if (config && config->GetResourceFile().GetInt("LoadingImageCount", count))
        m_loadingImageIndex = RandomInt(1, count);
    if (CLoadingBar* bar = Bar()) {
        // Centres a layout 1280 wide, sideways only: a width of 1920 shifts the bar by 320.
        const int32_t ox = (FrontEndRenderWidth() - 1280) / 2;
        const VyLib::IntPos from = UIPosition(600), to = UIPosition(601);
        bar->SetRect(VyLib::IntRect(from.x + ox, from.y, to.x + ox, to.y));
    }
}

CLoadingGameVyWindow::~CLoadingGameVyWindow()
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (graphics && m_loadingImage) graphics->RemoveSprite(m_loadingImage);
}

void CLoadingGameVyWindow::OnStart(VyEventArg*)
{
    CGameConfig* config = GetGameConfig();
    CGraphicsManager* graphics = GetGraphicsManager();
    std::string pattern;
    if (config && graphics && config->GetResourceFile().GetStringTo("LoadingImageFile", pattern))
        m_loadingImage = graphics->CreateSprite(LoadingImageFile(pattern, m_loadingImageIndex), false, 0);
    if (CLoadingBar* bar = Bar()) {
        // The bar outlives this window, and an earlier load left its base at 0.6; without the
        // reset 0.01 would show as 0.604.
        bar->SetBase(0.0f);
        bar->SetProgress(0.01f, "Start loading", true);
    }
    if (CVyWindowManager* windows = GetWindowManager()) {
        // OnUpdate asks for a screen under the same id, so the old game has to be gone by then.
        if (windows->FindScreen(CZOLTWindowFactory::kGame)) windows->QueueScreenDestroy(CZOLTWindowFactory::kGame);
        if (windows->FindScreen(CZOLTWindowFactory::kTitle)) windows->QueueScreenDestroy(CZOLTWindowFactory::kTitle);
    }
}

void CLoadingGameVyWindow::OnUpdate(uint32_t)
{
    if (m_loaded) return;
    // Set before the work starts and not cleared on the early returns, so the load is tried once
    // per window.
    m_loaded = true;
    CLoadingBar* bar = Bar();
    CVyWindowManager* windows = GetWindowManager();
    // This redraw also hears the window's messages, so a close request is known by the check that
    // follows.
    if (bar) bar->SetProgress(0.02f, "Create game window", true);
    // The window was closed while the loading screen showed: no game is made.
    if (const CVyApplication* application = GetApplication(); application && application->IsQuitRequested()) {
        LogLine("Loading screen: the program ends; the load is left");
        return;
    }
    m_gameWindow = windows ? windows->GetScreen(CZOLTWindowFactory::kGame) : nullptr;
    if (bar && GameLoadStep()) GameLoadStep()(*bar);
    if (bar) {
        // Report first, raise the base second: with the base at 0 this shows 0.6, and later
        // reports fill 0.6 to 1. The other way round it would jump to 0.84.
        bar->SetProgress(0.6f, "Loading finished", true);
        bar->SetBase(0.6f);
    }
    if (!m_gameWindow || !windows) {
        LogLine("Loading screen: no game window to hand over to");
        return;
    }
    // The game receives the picture index before it becomes the active screen.
    if (GameHandOver()) GameHandOver()(m_loadingImageIndex);
    windows->SetActiveScreen(CZOLTWindowFactory::kGame);
    // Only queued, since this method still runs in the loading screen.
    windows->QueueScreenDestroy(CZOLTWindowFactory::kLoading);
}

void CLoadingGameVyWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->SetDrawLayer(6);
    const SpriteFrame* frame = m_loadingImage ? m_loadingImage->GetCurrent() : nullptr;
    if (frame) graphics->DrawSprite(m_loadingImage.get(), (FrontEndRenderWidth() - frame->source.Width()) / 2, 0, 1.0f,
                                    1.0f, 0xffffffff);
    if (CLoadingBar* bar = Bar()) bar->Draw();
}
