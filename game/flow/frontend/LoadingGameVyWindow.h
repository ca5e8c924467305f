// CLoadingGameVyWindow: the screen (id 1) between the title and a game. On
// show it picks a loading picture and starts the bar; on its first update
// it makes the game window (id 8) and runs its load step, whose reports move
// the bar (each one draws the screen and renders a frame), then hands over
// to the game window and queues itself for destruction. Without a game
// window it stays, showing the full first part of the bar.
//
// The game window's load step (it creates the in-game windows and the game
// area, reporting its fractions on the bar) and its hand-over (it takes the
// loading picture's number, so that its map loads show the same picture)
// are handed in through SetGameLoadStep and SetGameHandOver: the game window
// lies above this library.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/VyWindow.h"

class CLoadingBar;
class CSpriteAnim;

class CLoadingGameVyWindow : public CVyWindow {
public:
    CLoadingGameVyWindow();
    ~CLoadingGameVyWindow() override;

    void OnUpdate(uint32_t time) override;
    int32_t GetLoadingImageIndex() const { return m_loadingImageIndex; }
    bool HasLoaded() const { return m_loaded; }

    // The registry's "LoadingImageFile" with the picture's number: a pattern
    // with one integer conversion is formatted with it; any other pattern
    // (no conversion, several, or one that is not an integer) is kept as it
    // stands, so that the registry never decides what the formatting reads.
    static std::string LoadingImageFile(const std::string& pattern, int32_t index);

    using LoadStep = std::function<void(CLoadingBar& bar)>;
    static void SetGameLoadStep(LoadStep step);
    using HandOver = std::function<void(int32_t loadingImageIndex)>;
    static void SetGameHandOver(HandOver handOver);

private:
    static LoadStep& GameLoadStep();
    static HandOver& GameHandOver();
    void OnStart(VyEventArg* arg);
    void OnPaint(VyEventArg* arg);

    CVyWindow* m_gameWindow = nullptr;
    int32_t m_loadingImageIndex = 0;
    std::shared_ptr<CSpriteAnim> m_loadingImage;
    bool m_loaded = false;
};
