// CGameOverVyWindow: the screen that ends a game (screen id 4).
//
// The game window's end of game makes it active and hands it the result:
// -1 the game is lost, 1 or more it is finished. For at least 1.8 s (and
// while a dialog runs or the game window's icon message box is shown, or,
// for a finished game, while play is halted) the game goes on behind it;
// from 1.0 s the screen fades to black over 0.8 s, under the dialog board
// and the message box; a release meanwhile advances the dialog and closes
// the message box.
// Then it shows the game-over picture, or for a finished game the score
// picture with 21 statistics read from story flags (a rate of a count that
// is still 0, such as the hit rate of a game without a swing, reads a
// dash). A mouse-button or key
// release then cleans up the game and returns to the title's main menu.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "game/flow/session/services/GameServices.h"
#include "gui/GridLayout.h"
#include "gui/VyWindow.h"

class CSpriteAnim;

class CGameOverVyWindow : public CVyWindow {
public:
    static constexpr int32_t kScreenId = 4;
    static constexpr int32_t kNotSet = -2;
    static constexpr int32_t kLost = -1;
    static constexpr int32_t kLostMusic = 34;
    // The game stays in view this long after the mode is set; the black
    // starts fading in after kFadeDelay, over kFadeTime.
    static constexpr uint32_t kInGameViewTime = 1800;
    static constexpr uint32_t kFadeDelay = 1000;
    static constexpr uint32_t kFadeTime = 800;
    static constexpr int32_t kFirstBlockCells = 5;
    static constexpr int32_t kSecondBlockCells = 16;

    // One statistic: where its value comes from, how it is drawn.
    struct Statistic {
        int32_t valueRef;
        int32_t kind;
        int32_t style;
        int32_t extra;
    };
    static const Statistic kFirstBlock[kFirstBlockCells];
    static const Statistic kSecondBlock[kSecondBlockCells];

    explicit CGameOverVyWindow(const CGameServices& services = GetGameServices());
    ~CGameOverVyWindow() override;

    void SetMode(int32_t mode);
    void OnUpdate(uint32_t time) override;
    void DrawStatistic(int32_t cell, bool firstBlock);

    // A value reference n: story flag n for 0 <= n <= 1000, otherwise the
    // constant -1 - n (so -3 stands for 2).
    int32_t Value(int32_t reference) const;

    int32_t GetMode() const { return m_mode; }
    uint32_t GetStartTime() const { return m_startTime; }
    bool IsInGameView() const { return m_inGameView; }
    const std::shared_ptr<CSpriteAnim>& GetPicture() const { return m_picture; }
    const CGridLayout& GetListGrid() const { return m_listGrid; }
    const CGridLayout& GetTableGrid() const { return m_tableGrid; }

private:
    void OnPaint(VyEventArg* arg);
    void OnShow(VyEventArg* arg);
    void OnHide(VyEventArg* arg);
    void Leave();
    void OnMouseLeave(VyMouseEventArg*) { Leave(); }
    void OnKeyLeave(VyKeyEventArg*) { Leave(); }
    bool IsBusy() const;
    void LoadPicture(const char* key);
    void ReleasePicture();

    CGameServices m_services;
    int32_t m_mode = kNotSet;
    uint32_t m_startTime = 0;
    std::shared_ptr<CSpriteAnim> m_picture;
    bool m_inGameView = true;
    CGridLayout m_listGrid;
    CGridLayout m_tableGrid;
};
