// CIconMessageBoxSubWindow: the notice of a running game that tells the
// player what happened: a message text and a column of up to twelve
// entries, each an optional icon, an optional count and an optional line of
// text. While it is shown it holds the game clock still (a clock something
// else stopped stays stopped when it closes); once dismissed it holds
// nothing while it fades out. A click closes it once it has been shown for a
// second; the game
// window, which keeps the queue of messages, also closes it on a key press
// (FireClose).
//
// Placement comes from interface positions 650 (base size), 651 (icon size),
// 652/653 (message board), 654 (entry cell size), 655 (icon column origin),
// 656 (icon offset in its cell) and 657/658 (entry text board). Main thread
// only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/GridLayout.h"
#include "gui/VyWindow.h"

class CImageFrame;
class CRichTextBoard;
struct ImageRecord;

class CIconMessageBoxSubWindow : public CVyWindow {
public:
    struct IconEntry {
        const ImageRecord* icon = nullptr;
        int32_t count = -1;   // shown when 0 or above
        std::string text;
    };
    static constexpr int32_t kMaxEntries = 12;
    static constexpr uint32_t kClickDelay = 1000;
    static constexpr int32_t kFadeTime = 200;

    CIconMessageBoxSubWindow();
    ~CIconMessageBoxSubWindow() override;

    // Fired with an empty argument when the box is dismissed.
    EventHandlerList<VyEventArg> closeEvent;

    // An empty name removes the board.
    void SetBoard(const std::string& imageName);
    void SetText(const std::string& message);
    void AddIcon(const ImageRecord* icon, const std::string& text, int32_t count);
    void Clear();
    // Fades out; the clock runs again at once.
    void Hide();
    void FireClose();

    const std::vector<IconEntry>& GetEntries() const { return m_entries; }
    const std::string& GetMessage() const { return m_message; }
    bool HasBoard() const { return m_board != nullptr; }
    // How far the counts sit below their cells (the message's height when
    // the first entry has an icon).
    int32_t GetIconOffset() const { return m_iconOffset; }

private:
    void OnPaint(VyEventArg* arg);
    void OnShow(VyEventArg* arg);
    void OnHide(VyEventArg* arg);
    void OnRelease(VyMouseEventArg* arg);

    std::unique_ptr<CImageFrame> m_board;
    std::unique_ptr<CRichTextBoard> m_messageBoard;
    std::unique_ptr<CRichTextBoard> m_entryBoard;
    CGridLayout m_iconColumn;
    int32_t m_iconOffset = 0;
    std::vector<IconEntry> m_entries;
    std::string m_message;
    uint32_t m_shownAt = 0;
};
