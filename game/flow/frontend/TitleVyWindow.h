// CTitleVyWindow: the first screen (id 0). It plays the warning and logo
// movies (a left press skips: the first stops the movie that plays, the
// next opens the menu), then shows the title picture with the falling
// leaves and the main menu, and after "start" the choice of difficulty
// (expert only once a game has been finished). It hosts the shared options
// and save/load windows as hidden children and opens them over itself
// ("Load" opens the save/load window in load mode); while one is open the
// menu hides, clicks are ignored, and Escape or a right press closes it.
//
// It owns its nine buttons and releases its two pictures; the shared
// windows stay the game configuration's.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gui/VyWindow.h"

class CButtonSubWindow;
class CSpriteAnim;

class CTitleVyWindow : public CVyWindow {
public:
    enum State : int32_t { kNone = -1, kWarningMovie = 0, kLogoMovie = 1, kMenu = 2, kDifficulty = 3 };

    CTitleVyWindow();
    ~CTitleVyWindow() override;

    void OnUpdate(uint32_t time) override;
    void OnScreenResize(int32_t width, int32_t height) override;
    void SetState(int32_t state);
    int32_t GetState() const { return m_state; }

    static constexpr int32_t kFadeTime = 200;
    static constexpr int32_t kTitleMusic = 35;
    static constexpr uint8_t kEscapeKey = 1;

private:
    void OnPaint(VyEventArg* arg);
    void OnLeftPress(VyMouseEventArg* arg);
    void OnRightPress(VyMouseEventArg* arg);
    void OnKey(VyKeyEventArg* arg);
    void OnClick(VyEventArg* arg);
    // The shared front-end windows that exist.
    std::vector<CVyWindow*> SharedWindows() const;
    bool AnySharedWindowVisible() const;
    bool HideSharedWindows();
    // Start, load, options, collection and exit, top to bottom.
    std::array<CButtonSubWindow*, 5> MenuButtons() const;
    void ShowMenu(bool show, int32_t fadeTime);
    // The nine buttons at their interface positions for the render size.
    void PlaceButtons(int32_t renderWidth, int32_t renderHeight);
    // The save/load, options and collection windows in the middle of the
    // title (the save/load window 40 pixels above it).
    void CentreSharedWindows();
    // The two backgrounds ("TitleImage0" and "TitleImage1").
    void LoadPictures();

    int32_t m_state = kNone;
    int32_t m_skipCount = 0;
    CButtonSubWindow* m_startButton = nullptr;
    CButtonSubWindow* m_exitButton = nullptr;
    CButtonSubWindow* m_loadButton = nullptr;
    CButtonSubWindow* m_optionButton = nullptr;
    CButtonSubWindow* m_collectionButton = nullptr;
    CButtonSubWindow* m_difficultyButtons[4] = {};
    std::shared_ptr<CSpriteAnim> m_titleImage0;
    std::shared_ptr<CSpriteAnim> m_titleImage1;
    int32_t m_updates = 0;
    bool m_picturesLoaded = false;
    bool m_particlesMissing = false;  // the particle script could not be opened
};

// Plays an interface sound once at the default volume, when there is sound.
void PlayInterfaceSound(int32_t id);
// The application's render size, or the window manager's screen when no
// application runs (tools, tests).
int32_t FrontEndRenderWidth();
int32_t FrontEndRenderHeight();
// The configured screen size, as the application handed it to the window manager.
int32_t FrontEndScreenWidth();
int32_t FrontEndScreenHeight();
