// CSaveLoadVyWindow: the one save/load window, listing the 101 save slots.
// Row 0 is always the autosave (slot 0); rows 1 to 15 show slots 1 to 100
// under the scroll bar (position p: row r stands for slot p + r). Each slot
// shows the hero's name, the difficulty, his level, the map and the play
// time, or dashes when empty, or the damaged mark when its file cannot be
// read; the picture of the hovered slot stands in the frame beside.
//
// Load mode (the title's "Load", the system menu's load page): an occupied
// slot asks first, then sets the save manager's load slot and opens the
// loading screen. Save mode (the system menu's save page): an empty slot is
// saved into at once, an occupied or damaged one after a question; the
// save manager's pending slot is set and the game window saves it on its
// next update. The autosave cannot be saved into, and empty or damaged
// slots cannot be loaded. Showing the window reads the slots' headers
// only; the slot the player chooses to load is read whole and checked (the
// save manager's CheckLoad): one whose file is damaged or whose game cannot
// be rebuilt is not loaded, the window stays, and a box tells why. A
// question holds its host's page while it shows (no other window there
// takes a click), and its answer does what it asked, whatever the mode is
// by then.
//
// The game configuration makes it at start-up; hosts show it and it hides
// itself. It owns its grid, its scroll bar and its question box. Main
// thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/graphics/ImageRecord.h"
#include "game/flow/records/SaveManager.h"
#include "gui/GridLayout.h"
#include "gui/VyWindow.h"

class CMessageBoxSubWindow;
class CScrollBarSubWindow;

class CSaveLoadVyWindow : public CVyWindow {
public:
    explicit CSaveLoadVyWindow(const std::string& mode);
    ~CSaveLoadVyWindow() override;

    void OnScreenResize(int32_t width, int32_t height) override;
    void OnUpdate(uint32_t time) override;

    // 0 load mode, anything else save mode.
    void SetSaveMode(int32_t saveMode) { m_saveMode = saveMode; }
    int32_t GetSaveMode() const { return m_saveMode; }
    // "InGame" while a game window exists, else "OutOfGame".
    const std::string& GetMode() const { return m_mode; }
    int32_t GetHoverRow() const { return m_hoverRow; }
    int32_t GetPendingSlot() const { return m_pendingSlot; }
    bool HasThumbnail() const { return m_thumbnail.surface != nullptr; }
    CScrollBarSubWindow* GetScrollBar() const { return m_scrollBar; }
    CMessageBoxSubWindow* GetConfirmBox() const { return m_confirmBox; }
    CMessageBoxSubWindow* GetRefusalBox() const { return m_refusalBox; }
    // How the running game closes its main menu once a save slot is chosen;
    // the host that shows the window during a game hands it in and takes it
    // back (an empty function) when the game goes.
    void SetCloseGameMenu(std::function<void()> close) { m_closeGameMenu = std::move(close); }

    // The slot row `row` stands for at scroll position `scroll`.
    static int32_t SlotOfRow(int32_t row, int32_t scroll);

    enum SlotState : int32_t { kEmpty = 0, kOccupied = 1, kDamaged = 2 };
    // What the save manager's header of the slot holds.
    static SlotState StateOfSlot(int32_t slot);

    static constexpr int32_t kRows = 16;
    static constexpr int32_t kLastScroll = 85;
    static constexpr int32_t kFadeTime = 200;
    // The draw layer of the question boxes, above every page's windows.
    static constexpr int32_t kQuestionLayer = 6;
    static constexpr int32_t kLoadQuestion = 43;
    static constexpr int32_t kSaveQuestion = 44;
    static constexpr int32_t kEmptyText = 56;
    static constexpr int32_t kDamagedText = 57;
    static constexpr int32_t kFirstDifficultyText = 184;   // + the game level, -1 to 2
    // The text telling why a slot is not loaded: 1100 + the refusal - 1 (a
    // version the game cannot read is named in its text, as a "%d").
    static constexpr int32_t kFirstRefusalText = 1100;
    static int32_t RefusalText(LoadRefusal refusal) { return kFirstRefusalText + static_cast<int32_t>(refusal) - 1; }

private:
    void OnShowWindow(VyEventArg* arg);
    void OnPaint(VyEventArg* arg);
    void OnRelease(VyMouseEventArg* arg);
    void OnConfirm(VyEventArg* arg);
    void OnCancel(VyEventArg* arg);
    // The grid row under a screen point; -1 outside the list.
    int32_t RowAt(int32_t x, int32_t y) const;
    int32_t Scroll() const;
    void ChooseSaveSlot(int32_t slot);
    void ShowQuestion(CMessageBoxSubWindow* box, const std::string& text);
    void PaintRow(int32_t row, int32_t x, int32_t y);

    int32_t m_saveMode = 0;
    CGridLayout m_slotGrid;
    CMessageBoxSubWindow* m_confirmBox = nullptr;
    CMessageBoxSubWindow* m_refusalBox = nullptr;
    CScrollBarSubWindow* m_scrollBar = nullptr;
    ImageRecord m_thumbnail;
    int32_t m_hoverRow = -1;
    int32_t m_pendingSlot = -1;
    // What the question about m_pendingSlot asked: to save into it (or to
    // load it).
    bool m_pendingSave = false;
    std::string m_mode;
    std::function<void()> m_closeGameMenu;
};
