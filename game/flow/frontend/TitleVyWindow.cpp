/*
 * Runs the title screen as a small state machine: SetState does the entry work of a state,
 * OnUpdate moves on when a movie ends, and the press and click handlers move on at input. The
 * intro goes from warning movie to logo movie to menu; menu and difficulty choice lead to each
 * other, and a chosen difficulty hands over to the loading screen. The constructor leaves the
 * state at kNone, so SetState has to be called to start the chain. The shared windows are fetched
 * from the game configuration at each use, and whether one of them shows decides if the menu is
 * visible and takes clicks.
 */
#include "game/flow/frontend/TitleVyWindow.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "Source/Video/MoviePlayer.h"
#include "engine/app/CursorManager.h"
#include "engine/app/VyApplication.h"
#include "engine/audio/AudioManager.h"
#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/SpriteAnim.h"
#include "effects/particles/ParticleManager.h"
#include "game/flow/records/CollectionData.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/OptionWindow.h"
#include "game/flow/frontend/SaveLoadVyWindow.h"
#include "game/flow/frontend/CollectionWindow.h"
#include "game/flow/app/ZOLTWindowFactory.h"
#include "gui/ButtonSubWindow.h"
#include "gui/ScreenPlacement.h"
#include "gui/VyWindowManager.h"
#include "platform/MessageBox.h"

namespace {

constexpr const char* kWarningMovieFile = "../Video/warning.ogv";
constexpr const char* kLogoMovieFile = "../Video/logo0.ogv";
constexpr const char* kTitleImageKey = "TitleImageFile";
constexpr const char* kParticleScript = "../Particle/titleautumn.txt";
constexpr const char* kParticleName = "mapParticle";

// Null when there is no configuration or it has no player. OnUpdate then sees no movie playing, so
// the intro runs through to the menu by itself.
CMoviePlayer* Movie()
{
    CGameConfig* config = GetGameConfig();
    return config ? config->GetMoviePlayer() : nullptr;
}

// Plays a movie file from its start, its sound at the music volume.
void PlayMovie(CMoviePlayer& movie, const char* file)
{
    const CGameConfig* config = GetGameConfig();
    movie.SetFile(file);
    movie.Play();
    movie.Forward(config ? config->GetMusicVolume() : 1.0f);
}

// Centres by the size of the current frame, without scaling. A picture larger than the render size
// gets a negative offset and overhangs both sides alike: 1920 wide on a render width of 1280
// starts at x = -320. A null sprite, as before LoadPictures has run, draws nothing.
void DrawCentred(const CSpriteAnim* sprite)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    const SpriteFrame* frame = sprite ? sprite->GetCurrent() : nullptr;
    if (!graphics || !frame) return;
    const int32_t x = (FrontEndRenderWidth() - frame->source.Width()) / 2;
    const int32_t y = (FrontEndRenderHeight() - frame->source.Height()) / 2;
    graphics->DrawSprite(sprite, x, y, 1.0f, 1.0f, 0xffffffff);
}

} // namespace

void PlayInterfaceSound(int32_t id)
{
    if (VyLib::CVyAudioManager* audio = GetAudioManager()) audio->PlaySound(id, false, 0, -1.0f);
}

int32_t FrontEndRenderWidth()
{
    const CVyApplication* application = GetApplication();
    return application ? application->GetRenderWidth() : FrontEndScreenWidth();
}

int32_t FrontEndScreenWidth() { return ScreenSize().x; }

int32_t FrontEndScreenHeight() { return ScreenSize().y; }

int32_t FrontEndRenderHeight()
{
    const CVyApplication* application = GetApplication();
    return application ? application->GetRenderHeight() : FrontEndScreenHeight();
}

CTitleVyWindow::CTitleVyWindow()
{
    m_name = "TitleScreen";
    m_acceptFocus = true;
    CGameConfig* config = GetGameConfig();
    CGraphicsManager* graphics = GetGraphicsManager();
    SetRect(0, 0, FrontEndScreenWidth(), FrontEndScreenHeight());

    if (config && graphics) {
        std::string file;
        const CConfigFile& registry = config->GetResourceFile();
        if (registry.GetStringTo(kTitleImageKey, file)) graphics->LoadImageSet(file, "Default");
        if (!graphics->FindImage("OptionBackBoard", "Default"))
            Sys::ShowMessageBox("read OptionBackBoard error", "read OptionBackBoard error");
    }

    // One base name gives the three pictures of a button: "StartGameBtn" also asks for
    // "StartGameBtnHover" and "StartGameBtnDown", so the image set has to hold all three under
    // these names.
    auto menuButton = [&](const char* name, const std::string& image) {
        return new CButtonSubWindow(name, image, image + "Hover", image + "Down", 0, 0, true, "Default");
    };
    m_startButton = menuButton("StartGame", "StartGameBtn");
    m_loadButton = menuButton("LoadGame", "LoadGameBtn");
    m_optionButton = menuButton("OptionGame", "OptionSettingBtn");
    m_collectionButton = menuButton("Collection", "CollectionBtn");
    m_exitButton = menuButton("ExitGame", "EndGameBtn");
    static const char* const kLevels[4] = {"EasyBtn", "NormalBtn", "HardBtn", "ExpertBtn"};
    for (int i = 0; i < 4; ++i) m_difficultyButtons[i] = menuButton(kLevels[i], kLevels[i]);
    // All nine buttons must exist by now, because PlaceButtons moves each of them without a null
    // check.
    PlaceButtons(FrontEndRenderWidth(), FrontEndRenderHeight());
    const auto menuButtons = MenuButtons();
    // The menu buttons start hidden so that they do not stand over the intro movies; entering
    // kMenu fades them in.
    for (CButtonSubWindow* button : menuButtons) button->Show(false, 0);
    for (CButtonSubWindow* button : m_difficultyButtons) {
        button->Show(false, 0);
        AddChild(button, false);
        AddEventHandler(button->buttonClickEvent, this, &CTitleVyWindow::OnClick);
    }
    for (CButtonSubWindow* button : menuButtons) AddChild(button, false);
    // A game may have left another cursor (a title made again after it).
    if (CCursorManager* cursors = CCursorManager::GetSingletonPtr()) cursors->SetCursor(0);

    AddEventHandler(paintEvent, this, &CTitleVyWindow::OnPaint);
    AddMouseEventHandler(lButtonPressEvent, this, &CTitleVyWindow::OnLeftPress);
    AddMouseEventHandler(rButtonPressEvent, this, &CTitleVyWindow::OnRightPress);
    for (CButtonSubWindow* button : menuButtons) AddEventHandler(button->buttonClickEvent, this, &CTitleVyWindow::OnClick);
    AddKeyEventHandler(keyPressEvent, this, &CTitleVyWindow::OnKey);

    // A shared window may still show from its last host, so each is hidden at once, without a
    // fade, before it becomes a child. The destructor has to take every one of them out again.
    for (CVyWindow* shared : SharedWindows()) {
        shared->Show(false, 0);
        AddChild(shared, false);
    }
}

CTitleVyWindow::~CTitleVyWindow()
{
    // The shared windows outlive the title: none keeps it as its parent.
    for (CVyWindow* shared : SharedWindows()) RemoveChild(shared);
    CGameConfig* config = GetGameConfig();
    CGraphicsManager* graphics = GetGraphicsManager();
    std::string file;
    // The image set is found through the same registry key that the constructor loaded it by.
    if (config && graphics && config->GetResourceFile().GetStringTo(kTitleImageKey, file))
        graphics->UnloadImageSet(file, "Default");
    // A button leaves the child list before it is deleted, so the window is not left with a
    // pointer to freed memory.
    auto release = [this](CButtonSubWindow* button) {
        RemoveChild(button);
        delete button;
    };
    for (CButtonSubWindow* button : MenuButtons()) release(button);
    for (CButtonSubWindow* button : m_difficultyButtons) release(button);
    if (graphics) {
        // A picture is null when LoadPictures never ran or did not find its registry key, so each
        // is tested on its own.
        if (m_titleImage0) graphics->RemoveSprite(m_titleImage0);
        if (m_titleImage1) graphics->RemoveSprite(m_titleImage1);
    }
}

// The layout is shifted, not scaled. A render size of 1280 by 720 gives ox = 128 and oy = -24, so
// everything moves 128 pixels right and 24 up while the distances between the buttons stay the
// same.
void CTitleVyWindow::PlaceButtons(int32_t renderWidth, int32_t renderHeight)
{
    // Laid out for 1024 by 768, centred on the render size.
    const int32_t ox = (renderWidth - 1024) / 2, oy = (renderHeight - 768) / 2;
    // Entry 613 places the first menu button and 614 is the step to the next in both directions:
    // with a step of (0, 50) the third button, n = 2, stands 100 pixels below the first. Of entry
    // 612 only y is used, so the difficulty buttons form a straight column under entry 611.
    const VyLib::IntPos menu = UIPosition(613), menuStep = UIPosition(614);
    const VyLib::IntPos level = UIPosition(611);
    const int32_t levelStep = UIPosition(612).y;
    const auto buttons = MenuButtons();
    for (int32_t n = 0; n < static_cast<int32_t>(buttons.size()); ++n)
        buttons[static_cast<size_t>(n)]->MoveTo(menu.x + n * menuStep.x + ox, menu.y + n * menuStep.y + oy);
    for (int32_t i = 0; i < 4; ++i) m_difficultyButtons[i]->MoveTo(level.x + ox, level.y + i * levelStep + oy);
}

// Works from the title's own rectangle. In a title of 1280 by 720 a save/load window of 600 by 500
// goes to x = 340 and y = 110 - 40 = 70; the other two windows get no such lift.
void CTitleVyWindow::CentreSharedWindows()
{
    CGameConfig* config = GetGameConfig();
    if (!config) return;
    const int32_t w = m_rect.Width(), h = m_rect.Height();
    if (CVyWindow* saveLoad = config->GetSaveLoadWindow())
        saveLoad->MoveTo((w - saveLoad->GetRect().Width()) / 2, (h - saveLoad->GetRect().Height()) / 2 - 40);
    for (CVyWindow* window : {static_cast<CVyWindow*>(config->GetOptionWindow()),
                              static_cast<CVyWindow*>(config->GetCollectionWindow())})
        if (window) window->MoveTo((w - window->GetRect().Width()) / 2, (h - window->GetRect().Height()) / 2);
}

void CTitleVyWindow::OnScreenResize(int32_t width, int32_t height)
{
    // A switch to full screen (or back) while the title shows: its buttons
    // and the window over it move to the middle of the new size, where the
    // pictures are drawn.
    PlaceButtons(width, height);
    CentreSharedWindows();
}

// The list is built anew on each call and leaves out windows that do not exist, so callers need no
// null checks.
std::vector<CVyWindow*> CTitleVyWindow::SharedWindows() const
{
    std::vector<CVyWindow*> windows;
    if (CGameConfig* config = GetGameConfig()) {
        if (CVyWindow* saveLoad = config->GetSaveLoadWindow()) windows.push_back(saveLoad);
        if (CVyWindow* options = config->GetOptionWindow()) windows.push_back(options);
        if (CVyWindow* collection = config->GetCollectionWindow()) windows.push_back(collection);
    }
    return windows;
}

bool CTitleVyWindow::AnySharedWindowVisible() const
{
    for (CVyWindow* shared : SharedWindows())
        if (shared->IsVisible()) return true;
    return false;
}

// Returns true only when a window was showing, which lets the callers play the closing sound just
// when something closed.
bool CTitleVyWindow::HideSharedWindows()
{
    bool closed = false;
    for (CVyWindow* shared : SharedWindows()) {
        if (!shared->IsVisible()) continue;
        shared->Show(false, kFadeTime);
        closed = true;
    }
    return closed;
}

// PlaceButtons numbers the buttons by their place in this array, so changing the order here moves
// them on the screen.
std::array<CButtonSubWindow*, 5> CTitleVyWindow::MenuButtons() const
{
    return {m_startButton, m_loadButton, m_optionButton, m_collectionButton, m_exitButton};
}

void CTitleVyWindow::ShowMenu(bool show, int32_t fadeTime)
{
    for (CButtonSubWindow* button : MenuButtons()) button->Show(show, fadeTime);
}

// Asking for the current state does nothing, so a movie is not started again by a repeated call.
// The entry work runs while m_state still holds the old state. A value without a case, such as
// kNone, is stored with no entry work.
void CTitleVyWindow::SetState(int32_t state)
{
    if (state == m_state) return;
    CMoviePlayer* movie = Movie();
    CGameConfig* config = GetGameConfig();
    switch (state) {
    case kWarningMovie:
        LogLine("Title: warning movie");
        if (movie) PlayMovie(*movie, kWarningMovieFile);
        break;
    case kLogoMovie:
        LogLine("Title: logo movie");
        if (movie) {
            // Both movies share one player, so the warning clip is ended before PlayMovie gives
            // the player the logo file.
            movie->Stop();
            movie->StopPlayback();
            PlayMovie(*movie, kLogoMovieFile);
        }
        break;
    case kMenu:
        LogLine("Title: main menu");
        // The logo movie stops here, whether a press skipped it or it ended
        // by itself: an ended clip still holds the shadows it turned off.
        if (movie) movie->Stop();
        ShowMenu(true, kFadeTime);
        // This matters on the way back from the difficulty choice, where the difficulty buttons
        // are showing.
        for (CButtonSubWindow* button : m_difficultyButtons) button->Show(false, kFadeTime);
        if (config) config->ChangeMusic(kTitleMusic, 0, 600);
        break;
    case kDifficulty:
        LogLine("Title: difficulty choice");
        ShowMenu(false, kFadeTime);
        // A record that was never set reads as 0, so without a finished game the expert button
        // stays hidden. That is why the loop below stops at the third button.
        if (config && config->GetRecords() && config->GetRecords()->GetGameRecord("gameEndCount") > 0)
            m_difficultyButtons[3]->Show(true, kFadeTime);
        for (int i = 0; i < 3; ++i) m_difficultyButtons[i]->Show(true, kFadeTime);
        break;
    default:
        break;
    }
    m_state = state;
}

void CTitleVyWindow::LoadPictures()
{
    // Set before anything can fail, so loading is tried once only. A missing manager or registry
    // key leaves the picture null, and DrawCentred then skips it.
    m_picturesLoaded = true;
    CGameConfig* config = GetGameConfig();
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!config || !graphics) return;
    std::string file;
    const CConfigFile& registry = config->GetResourceFile();
    if (registry.GetStringTo("TitleImage0", file)) m_titleImage0 = graphics->CreateSprite(file, false, 0);
    if (registry.GetStringTo("TitleImage1", file)) m_titleImage1 = graphics->CreateSprite(file, false, 0);
}

void CTitleVyWindow::OnUpdate(uint32_t)
{
    // The two whole-screen pictures are not drawn while the intro movies
    // play: they wait for the second update, after the program's first
    // frame, unless the title opens on its menu.
    ++m_updates;
    if (!m_picturesLoaded && (m_updates > 1 || (m_state != kWarningMovie && m_state != kLogoMovie))) LoadPictures();
    CMoviePlayer* movie = Movie();
    if (movie) movie->BlitFrameCheck();
    const bool playing = movie && movie->IsPlaying();
    // The playing flag was read before this state change. Without the else, a logo movie started
    // here would be judged by the warning movie's value and count as ended too. The end of the
    // logo is handled as a left press: if none came before, one update sets m_skipCount to 1 and
    // the next opens the menu. With no player at all the menu therefore opens on the third update
    // after the warning state is set.
    if (m_state == kWarningMovie && !playing) SetState(kLogoMovie);
    else if (m_state == kLogoMovie && !playing) OnLeftPress(nullptr);
    // The start button stands for all five, since ShowMenu switches them together, and ShowMenu
    // runs only when the visibility has to change. The menu vanishes at once when a shared window
    // opens and fades back in after it closes.
    if (m_state == kMenu) {
        const bool menuVisible = !AnySharedWindowVisible();
        if (menuVisible != m_startButton->IsVisible()) ShowMenu(menuVisible, menuVisible ? kFadeTime : 0);
    }
    const CGameConfig* config = GetGameConfig();
    CParticleManager* particles = GetParticleManagerPtr();
    if (config && config->IsParticleEnabled() && particles) {
        particles->Update();
        // Loaded on the first frame and again whenever a map change took it;
        // without its script the title shows without it, said once.
        if (!m_particlesMissing && !particles->FindNamedEntry(kParticleName)) {
            // LoadScript reports a failure by throwing a plain text. Catching it here keeps the
            // title running, and the flag prevents a new attempt and a new log line on every
            // update.
            try {
                particles->LoadScript(kParticleScript, kParticleName, 0);
            } catch (const char* message) {
                LogLine("Title: %s; the title shows without its particles", message);
                m_particlesMissing = true;
            }
        }
    }
}

// m_skipCount is not reset between the movies. A press during the warning movie stops it and sets
// the count to 1, the next update starts the logo, and a press there opens the menu directly. Two
// presses before an update go from the warning movie straight to the menu. The argument is unused,
// so OnUpdate can pass null.
void CTitleVyWindow::OnLeftPress(VyMouseEventArg*)
{
    if (m_state != kWarningMovie && m_state != kLogoMovie) return;
    if (m_skipCount >= 1) {
        SetState(kMenu);
        return;
    }
    m_skipCount = 1;
    if (CMoviePlayer* movie = Movie()) movie->Stop();
}

// The difficulty choice and any open window close on the same press, with one sound for both.
void CTitleVyWindow::OnRightPress(VyMouseEventArg*)
{
    bool closed = false;
    if (m_state == kDifficulty) {
        SetState(kMenu);
        closed = true;
    }
    if (HideSharedWindows()) closed = true;
    if (closed) PlayInterfaceSound(3001);
}

// Escape closes shared windows only; it does not lead back from the difficulty choice as a right
// press does.
void CTitleVyWindow::OnKey(VyKeyEventArg* arg)
{
    if (!arg || arg->key != kEscapeKey) return;
    if (HideSharedWindows()) PlayInterfaceSound(3001);
}

// All nine buttons share this handler and are told apart by the pointer in the event. The
// visibility check drops a click on a button while a shared window is open above it.
void CTitleVyWindow::OnClick(VyEventArg* arg)
{
    if (!arg || !arg->window || AnySharedWindowVisible()) return;
    CVyWindow* button = arg->window;
    CGameConfig* config = GetGameConfig();
    if (button == m_startButton) {
        SetState(kDifficulty);
        PlayInterfaceSound(3000);
    } else if (button == m_exitButton) {
        LogLine("Title: exit");
        if (CVyApplication* application = GetApplication()) application->Quit();
    } else if (button == m_loadButton) {
        arg->continueFlag = false;
        if (CSaveLoadVyWindow* saveLoad = config ? config->GetSaveLoadWindow() : nullptr) {
            LogLine("Title: load opened");
            // The system menu uses the same window for saving and may have left it in save mode,
            // so the mode is set at each opening.
            saveLoad->SetSaveMode(0);
            CentreSharedWindows();
            saveLoad->Show(true, kFadeTime);
        }
        PlayInterfaceSound(3000);
    } else if (button == m_optionButton) {
        if (CVyWindow* options = config ? config->GetOptionWindow() : nullptr) {
            LogLine("Title: options opened");
            options->Show(true, kFadeTime);
            CentreSharedWindows();
        }
        PlayInterfaceSound(3000);
    } else if (button == m_collectionButton) {
        if (CVyWindow* collection = config ? config->GetCollectionWindow() : nullptr) {
            LogLine("Title: collection opened");
            CentreSharedWindows();
            collection->Show(true, kFadeTime);
        }
        PlayInterfaceSound(3000);
    } else {
        // Easy, normal, hard and expert stand for -1 to 2.
        CButtonSubWindow* const* const end = std::end(m_difficultyButtons);
        // The place in the array gives the difficulty: "HardBtn" is at index 2 and yields 1. A
        // sender that is none of the four gives the end pointer and is ignored.
        CButtonSubWindow* const* const chosen = std::find(std::cbegin(m_difficultyButtons), end, button);
        if (chosen == end) return;
        const int32_t difficulty = static_cast<int32_t>(chosen - std::cbegin(m_difficultyButtons)) - 1;
        LogLine("Title: difficulty %d chosen", difficulty);
        // Stored before the screen is switched, so that whatever the switch starts already finds
        // the new difficulty.
        if (config) config->SetDifficulty(difficulty);
        if (CVyWindowManager* windows = GetWindowManager()) windows->SetActiveScreen(CZOLTWindowFactory::kLoading);
    }
}

// The background goes first and the particles are drawn over it. The second picture stands behind
// an open shared window and the difficulty choice, the first behind the plain menu.
void CTitleVyWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->SetDrawLayer(0);
    const int32_t ox = (FrontEndRenderWidth() - 1024) / 2, oy = (FrontEndRenderHeight() - 768) / 2;
    if (AnySharedWindowVisible() || m_state == kDifficulty) {
        DrawCentred(m_titleImage1.get());
        if (m_state == kDifficulty) {
            // Uses the same 1024 by 768 offset as PlaceButtons, so the heading keeps its distance
            // to the difficulty buttons at any render size.
            const VyLib::IntPos at = UIPosition(610);
            graphics->DrawImageByName("SelectLevel", at.x + ox, at.y + oy, 0xffffffff);
        }
    } else if (m_state == kMenu) {
        DrawCentred(m_titleImage0.get());
    }
    if (m_state == kWarningMovie || m_state == kLogoMovie) {
        if (CMoviePlayer* movie = Movie())
            movie->Draw(VyLib::IntRect(0, 0, FrontEndScreenWidth(), FrontEndScreenHeight()));
    } else if (const CGameConfig* config = GetGameConfig(); config && config->IsParticleEnabled()) {
        if (CParticleManager* particles = GetParticleManagerPtr()) particles->RenderGroup(VyLib::IntPos(0, 0), 0);
    }
}
