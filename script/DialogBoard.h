// CDialogBoard: the one window that shows the story's text: story lines,
// the non-player characters' talk and the tips. Dialogs are queued by id
// and shown one page at a time, in a box at the bottom of the screen
// (style 0), in a speech bubble over the speaker (style 1) or as plain
// text (style 2), with up to two portraits, the speaker's name, a
// character-by-character reveal at the reveal speed, and up to four
// answer options that change story flags and queue further dialogs. A
// question's options stand on its own box, under its text, where they are
// read and clicked (the box grows to hold them); options too wide for the
// box's text, or a selection without a question, stand in a board of their
// own in the middle of the screen.
//
// Dialog ids share one space: below 100000 a dialog of the dialog table,
// 100000 to 199999 a dialog group (id - 100000), 200000 and above a
// selection (id - 200000). A text is cut into pages at every "@" and where
// it overflows 61 pixels of height.
//
// Promises: a text is formatted only when arguments come with it, each
// conversion checked against the argument in its place, within the 3000
// character buffer; a group that reaches itself (directly or through other
// groups) is not expanded again; the queue holds at most kMaxQueue entries
// (a queued dialog beyond it is dropped with a log line), and one queued
// group expands at most kMaxGroupSteps groups. Input is real
// time; one advance per frame at most. End-of-dialog functions run once,
// at close, in the order added.
//
// The game configuration makes the one instance at start-up and deletes it
// at exit (GetDialogBoard finds it meanwhile); the running game's window
// adopts it as a child. It asks the running game through the story host.
// Main thread only.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"
#include "engine/text/SafeFormat.h"
#include "gui/ImageFrame.h"
#include "gui/RichTextBoard.h"
#include "gui/VyWindow.h"
#include "script/DialogTables.h"

class CSpriteAnim;
struct StoryRole;

// One page in the queue, and the record of the page on screen.
struct DialogEntry {
    enum Kind : uint8_t { kText = 0, kPicture = 1 };
    enum Side : uint8_t { kLeft = 0, kRight = 1, kAuto = 2, kNobody = 255 };
    uint8_t kind = kText;
    int32_t style = 0;
    int32_t selection = -1;
    std::u16string text;
    int32_t picture = -1;
    int32_t leftRole = -1;
    int32_t leftFace = -1;
    int32_t rightRole = -1;
    int32_t rightFace = -1;
    uint8_t side = kLeft;
    int32_t effect = -1;
};

class CDialogBoard : public CVyWindow {
public:
    static constexpr int32_t kGroupBase = 100000;
    static constexpr int32_t kSelectionBase = 200000;
    static constexpr int32_t kPageHeight = 61;
    static constexpr uint32_t kOpenTime = 200;      // ms of the box's animation and fade
    static constexpr uint32_t kInputLockTime = 1000;
    static constexpr size_t kTextBufferSize = 3000;
    static constexpr size_t kFormatBufferSize = 800;
    static constexpr int32_t kOptionRowHeight = 30;
    static constexpr size_t kMaxQueue = 4096;
    // Group expansions of one queued group, nested ones included.
    static constexpr size_t kMaxGroupSteps = 4096;
    // Tails of the bubble: 4 none, 5 and 6 below the box, 7 and 8 above it.
    static constexpr int32_t kNoTail = 4;

    explicit CDialogBoard(int32_t revealSpeed = 40);
    ~CDialogBoard() override;

    void OnScreenResize(int32_t width, int32_t height) override;

    // ---- Queuing. Format arguments reach plain dialogs only.
    template <class... A>
    int32_t AddDialog(int32_t id, const A&... args)
    {
        const FormatArg packed[sizeof...(A) + 1] = {MakeFormatArg(args)..., FormatArg{}};
        return AddDialogWith(id, packed, sizeof...(A));
    }
    int32_t AddDialogWith(int32_t id, const FormatArg* args, size_t count);
    void AddDialogGroup(int32_t group);
    void AddSelection(int32_t selection);
    void AddDialogData(int32_t speaker, int32_t face, int32_t picture, int32_t id, const FormatArg* args,
                       size_t count);
    // The text of a dialog formatted with the arguments (GBK), at most
    // kFormatBufferSize - 1 bytes; empty for an unknown id.
    template <class... A>
    std::string FormatDialogText(int32_t id, const A&... args) const
    {
        const FormatArg packed[sizeof...(A) + 1] = {MakeFormatArg(args)..., FormatArg{}};
        return FormatText(id, packed, sizeof...(A), kFormatBufferSize);
    }

    bool IsDialogOver() const { return m_queue.empty(); }
    // Empty, or one entry that is not a text page.
    bool IsQueueEmpty() const;
    void AddDialogEndFunction(std::function<void()> function) { m_endFunctions.push_back(std::move(function)); }
    void ClearDialogEndFunctions() { m_endFunctions.clear(); }
    void SetLockDialogPopup(bool lock) { m_lockNextPopup = lock; }

    // ---- Tables. Reads the four tables named by the registry keys; false
    // when one cannot be opened (the later ones are then not read). Once
    // read, later calls answer true at once.
    bool LoadDialogTables();
    // Takes tables read elsewhere (tests, tools) and marks them read.
    void SetTables(DialogTables tables);
    const DialogTables& GetTables() const { return m_tables; }
    bool AreTablesLoaded() const { return m_tablesLoaded; }

    // ---- Options.
    int32_t GetRevealSpeed() const { return m_revealSpeed; }
    void SetRevealSpeed(int32_t msPerCharacter) { m_revealSpeed = msPerCharacter; }
    // 1 bubbles, 0 the box; -1 leaves each dialog's own style.
    int32_t GetStyleOverride() const { return m_styleOverride; }
    void SetStyleOverride(int32_t style) { m_styleOverride = style; }

    // ---- Frame and input.
    using CVyWindow::Update;
    // The per-frame step (every screen).
    void Update();
    void Draw();
    // True when it acted.
    bool Advance();
    // Forgets every queued line and closes the box (a skipped story's lines).
    void Dismiss();
    void OnKey(VyKeyEventArg* arg);
    void OnMouseClick(VyMouseEventArg* arg);
    // A right click on the board turns its page as a left click does (it
    // chooses no option), on the release; the board takes both halves, so
    // the click reaches no window under it.
    void OnRightPress(VyMouseEventArg* arg);
    void OnRightRelease(VyMouseEventArg* arg);
    void OnGameWindowClick(VyEventArg* arg);
    // Hides the board at once (the game-over screen).
    void HideNow();

    // ---- What is shown (tests, the tips).
    const std::deque<DialogEntry>& GetQueue() const { return m_queue; }
    const DialogEntry& GetCurrent() const { return m_current; }
    bool IsOpen() const { return m_shownSince != 0; }
    bool IsBoxReady() const;
    bool CanTextShow() const { return !IsOpen() || IsBoxReady(); }
    // The current line's text has begun to show and shows whole (a line
    // still opening has shown nothing yet, whatever the text speed).
    bool IsTextRevealed() const { return m_revealBegun && m_textBoard.IsRevealDone(); }
    const VyLib::IntRect& GetBoxRect() const { return m_box; }
    const VyLib::IntRect& GetTargetRect() const { return m_target; }
    const VyLib::IntRect& GetTextRect() const { return m_textRect; }
    const VyLib::IntRect& GetOptionsRect() const { return m_optionsBoard.GetRect(); }
    const CRichTextBoard& GetTextBoard() const { return m_textBoard; }
    int32_t GetBubbleRole() const { return m_bubbleRole; }
    int32_t GetTail() const { return m_tail; }
    uint32_t GetInputLockUntil() const { return m_inputLockUntil; }
    // The portrait rectangles of the current page's style on the box.
    VyLib::IntRect LeftPortraitRect() const;
    VyLib::IntRect RightPortraitRect() const;
    // The speaker's name bar on the box; the name stands on it.
    VyLib::IntRect NameBarRect() const;

    // Geometry of an entry (screen pixels); public for the tests. The box
    // grows by extraHeight away from its speaker (upward for the box at the
    // bottom of the screen) to hold a question's options.
    VyLib::IntRect ComputeBoxRect(const DialogEntry& e, int32_t extraHeight = 0);
    VyLib::IntRect ComputeStartRect(const DialogEntry& e) const;
    VyLib::IntRect ComputeTextRect(const DialogEntry& e, const VyLib::IntRect& box) const;
    VyLib::IntRect ComputeSelectionRect(int32_t count, int32_t widest) const;

private:
    std::string FormatText(int32_t id, const FormatArg* args, size_t count, size_t bufferSize) const;
    int32_t ResolveStyle(int32_t recordStyle) const;
    // Sets the slots and side from a record's side.
    static void PlaceSpeaker(DialogEntry& e, int32_t recordSide, int32_t speaker, int32_t face);
    void QueueEntryPages(const DialogEntry& e);
    void Enqueue(const DialogEntry& e);
    void AddDialogGroupOf(int32_t group, std::vector<int32_t>& expanding);
    void AddDialogIn(int32_t id, std::vector<int32_t>& expanding);
    void TryShowNext();
    void ShowFrontEntry();
    // Lays out the options of the selection entry e: on its box when they
    // fit (the rows' rectangle relative to the box's top-left corner, and
    // the height the box grows by), else in the middle of the screen.
    struct OptionsLayout {
        std::string joined;
        int32_t count = 0;
        int32_t widest = 0;
        bool onBox = false;
        VyLib::IntRect rows;
        int32_t extraHeight = 0;
    };
    OptionsLayout LayOutOptions(const DialogEntry& e);
    void PlaceOptions(const OptionsLayout& options);
    void BeginReveal();
    void ResolveSide(DialogEntry& e) const;
    void FindBubbleRole(const DialogEntry& e);
    bool SpeakerPoint(const StoryRole& role, VyLib::IntPos& point) const;
    int32_t UpdateBubbleTail();
    void FollowSpeaker();
    void AnimateBox();
    void ApplyPictureEntries();
    void Close();
    void OnPaint(VyEventArg* arg);
    // The board draws over every window beside it: it stands in front of
    // them for the mouse too, so a click on it never reaches one of them.
    void OnShowBoard(VyEventArg*) { BringToFront(); }
    void OnKeyPressEvent(VyKeyEventArg* arg) { OnKey(arg); }
    bool InputLocked() const { return m_now < m_inputLockUntil; }
    uint32_t RealNow() const;
    int32_t OptionCount() const;
    void DrawPortraits();
    void DrawOptions();

    DialogTables m_tables;
    std::deque<DialogEntry> m_queue;
    DialogEntry m_current;
    VyLib::IntRect m_box;
    int32_t m_revealSpeed = 40;
    int32_t m_styleOverride = 1;
    uint32_t m_now = 0;
    uint32_t m_shownSince = 0;
    uint32_t m_animationStart = 0;
    uint32_t m_animationEnd = 0;
    std::unique_ptr<CImageFrame> m_boxFrame;
    std::unique_ptr<CImageFrame> m_selectionFrame;
    CRichTextBoard m_textBoard;
    CRichTextBoard m_measureBoard;
    CRichTextBoard m_optionsBoard;
    bool m_tablesLoaded = false;
    bool m_revealBegun = false;
    int32_t m_pictureId = -1;
    std::shared_ptr<CSpriteAnim> m_picture;
    bool m_advanceLock = false;
    // The board took the press of a right click: its release is the board's.
    bool m_rightPressTaken = false;
    std::vector<std::function<void()>> m_endFunctions;
    bool m_clockPausedByBoard = false;
    uint32_t m_inputLockUntil = 0;
    bool m_lockNextPopup = false;
    VyLib::IntRect m_start;
    VyLib::IntRect m_target;
    VyLib::IntRect m_textRect;
    VyLib::IntRect m_selectionFrameRect;
    bool m_optionsOnBox = false;
    int32_t m_boxExtraHeight = 0;
    int32_t m_bubbleRole = -1;
    float m_bubbleFacing = 0.0f;
    int32_t m_tail = kNoTail;
    int32_t m_tailX = -1;
    VyLib::IntPos m_speaker{0, 0};
    VyLib::IntPos m_head{0, 0};
    bool m_dropReported = false;
    size_t m_groupSteps = 0;
};

// The one board; null outside its life.
CDialogBoard* GetDialogBoard();
