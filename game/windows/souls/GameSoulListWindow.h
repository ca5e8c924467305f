// CGameSoulListWindow: the souls the hero owns, as icons with their counts
// in an 8 x 5 grid that scrolls by rows. A soul is dragged from here into
// the binding window (and back); a double click on a usable soul asks for
// confirmation and then uses one.
//
// The window owns its scroll bar, grid and confirmation box (which the game
// window adopts as its own child); it reads and changes the souls only
// through its host. Main thread only.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "gui/GridLayout.h"
#include "gui/VyWindow.h"

class CMessageBoxSubWindow;
class CScrollBarSubWindow;
class CSoulWindowHost;

class CGameSoulListWindow : public CVyWindow {
public:
    static constexpr int32_t kColumns = 8, kRows = 5;
    static constexpr int32_t kSoulListDrag = 7, kSoulSlotDrag = 9;

    explicit CGameSoulListWindow(CSoulWindowHost* host);
    ~CGameSoulListWindow() override;

    void OnUpdate(uint32_t time) override;

    // The owned souls the game data knows, in code order: (code, count).
    std::vector<std::pair<int32_t, int32_t>> Entries() const;
    // Entry index under the screen point (scroll included), -1 for none.
    int32_t HitIndex(int32_t x, int32_t y) const;
    // The screen centre of grid cell i.
    VyLib::IntPos CellCentre(int32_t i) const;
    CScrollBarSubWindow* GetScrollBar() const { return m_scrollBar; }
    CMessageBoxSubWindow* GetConfirmBox() const { return m_confirmBox; }
    // The window the confirmation box stands in (the game window), so that
    // it takes clicks wherever it is drawn; the list still owns it.
    void SetConfirmBoxParent(CVyWindow* parent);
    int32_t GetPendingSoul() const { return m_pendingSoul; }

private:
    void OnPaint(VyEventArg* arg);
    void OnAfterSubWndPaint(VyEventArg* arg);
    void OnShow(VyEventArg* arg);
    void OnHide(VyEventArg* arg);
    void OnPress(VyMouseEventArg* arg);
    void OnRelease(VyMouseEventArg* arg);
    void OnRightRelease(VyMouseEventArg* arg);
    void OnDoubleClick(VyMouseEventArg* arg);
    void OnConfirm(VyEventArg* arg);
    void OnRefuse(VyEventArg* arg);
    int32_t SoulAt(int32_t index) const;

    CSoulWindowHost* m_host;
    CScrollBarSubWindow* m_scrollBar = nullptr;
    CMessageBoxSubWindow* m_confirmBox = nullptr;
    CGridLayout m_grid;
    int32_t m_pendingSoul = -1;
    int32_t m_hoverIndex = -1;
    int32_t m_hoverCode = -1;
};
