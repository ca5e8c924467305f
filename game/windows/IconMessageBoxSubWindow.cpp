/*
 * Lays out and paints a centred notice box: a message board, a column of entries and an optional
 * background image. The message and entries are set first; the show event then sizes the box from
 * them, moves the message board into it and works out m_iconOffset, which painting later reads.
 * Content added after that event is painted but does not resize the box. Showing also puts a hold
 * on the game clock in this window's name, which both Hide and the hide event release. A click
 * reaches listeners through FireClose, which leaves the hiding itself to them.
 */
#include "game/windows/IconMessageBoxSubWindow.h"

#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/ImageRecord.h"
#include "engine/text/TextTable.h"
#include "game/flow/session/GameStateController.h"
#include "gui/ImageFrame.h"
#include "gui/RichTextBoard.h"
#include "gui/ScreenPlacement.h"
#include "gui/VyWindowManager.h"

namespace {

constexpr int32_t kBaseSize = 650, kIconSize = 651, kMessageTopLeft = 652, kMessageBottomRight = 653,
                  kCellSize = 654, kColumnOrigin = 655, kIconInCell = 656, kEntryTopLeft = 657,
                  kEntryBottomRight = 658;
constexpr int32_t kMessageStyle = 300, kCountStyle = 301, kEntryStyle = 302;

// A board of the box: its rectangle, line height 16, the style's colour and
// shadow, the base fonts.
std::unique_ptr<CRichTextBoard> MakeBoard(int32_t topLeft, int32_t bottomRight, int32_t style)
{
    auto board = std::make_unique<CRichTextBoard>();
    const VyLib::IntPos a = UIPosition(topLeft), b = UIPosition(bottomRight);
    board->SetRect(VyLib::IntRect(a.x, a.y, b.x, b.y));
    board->SetLineHeight(16);
    const CGraphicsManager* graphics = GetGraphicsManager();
    const CTextTable* table = graphics ? graphics->GetTextTable() : nullptr;
    // Without a graphics manager, a text table or the style record, the board keeps its default
    // colour and shadow.
    if (const TextStyle* record = table ? table->GetStyle(style) : nullptr) {
        board->SetTextColor(record->colour);
        board->SetShadow(record->shadow != 0);
    }
    board->SetFonts("BaseTextType", "BaseSmallTextType");
    board->SetText("");
    return board;
}

} // namespace

CIconMessageBoxSubWindow::CIconMessageBoxSubWindow()
{
    SetAcceptFocus(false);
    SetTopMost(true);
    SetCaptureMouseOutside(true);
    const VyLib::IntPos size = UIPosition(kBaseSize);
    // A provisional size at the origin; OnShow replaces it with a centred rectangle that fits the
    // entries.
    SetRect(0, 0, size.x, size.y);
    m_messageBoard = MakeBoard(kMessageTopLeft, kMessageBottomRight, kMessageStyle);
    m_entryBoard = MakeBoard(kEntryTopLeft, kEntryBottomRight, kEntryStyle);
    const VyLib::IntPos origin = UIPosition(kColumnOrigin), cell = UIPosition(kCellSize);
    // One column of kMaxEntries rows. Cell positions are relative to the box, so painting adds
    // m_rect's corner to them.
    m_iconColumn.Init(origin.x, origin.y, 1, kMaxEntries, cell.x, cell.y, true);
    AddEventHandler(paintEvent, this, &CIconMessageBoxSubWindow::OnPaint);
    AddEventHandler(showEvent, this, &CIconMessageBoxSubWindow::OnShow);
    AddEventHandler(hideEvent, this, &CIconMessageBoxSubWindow::OnHide);
    // Both mouse buttons share one handler, so a right click dismisses the box just as a left
    // click does.
    AddMouseEventHandler(lButtonReleaseEvent, this, &CIconMessageBoxSubWindow::OnRelease);
    AddMouseEventHandler(rButtonReleaseEvent, this, &CIconMessageBoxSubWindow::OnRelease);
}

CIconMessageBoxSubWindow::~CIconMessageBoxSubWindow() = default;

void CIconMessageBoxSubWindow::SetBoard(const std::string& imageName)
{
    if (imageName.empty())
        m_board.reset();
    else
        m_board = std::make_unique<CImageFrame>(imageName, 1);
}

void CIconMessageBoxSubWindow::SetText(const std::string& message)
{
    m_message = message;
    m_messageBoard->SetText(message);
}

// The entry keeps the bare image pointer and does not own it, so the image must outlive the entry.
// A negative count hides the number, while 0 is drawn.
void CIconMessageBoxSubWindow::AddIcon(const ImageRecord* icon, const std::string& text, int32_t count)
{
    m_entries.push_back(IconEntry{icon, count, text});
}

void CIconMessageBoxSubWindow::Clear()
{
    m_message.clear();
    m_messageBoard->SetText("");
    m_entryBoard->SetText("");
    m_entries.clear();
}

void CIconMessageBoxSubWindow::Hide()
{
    Show(false, kFadeTime);
    // Releasing here lets the game go on without waiting for the hide event. OnHide releases the
    // same hold again, which covers a box hidden by another route.
    if (CGameStateController* controller = GetGameStateController()) controller->HoldClock(this, false);
}

// Only tells the listeners; the box stays visible and keeps its entries until someone calls Hide
// and Clear.
void CIconMessageBoxSubWindow::FireClose()
{
    VyEventArg arg;
    closeEvent.Fire(&arg);
}

void CIconMessageBoxSubWindow::OnShow(VyEventArg*)
{
    if (CGameStateController* controller = GetGameStateController()) controller->HoldClock(this, true);

    const VyLib::IntPos base = UIPosition(kBaseSize), cell = UIPosition(kCellSize);
    int32_t width = base.x, height = base.y;
    const int32_t n = static_cast<int32_t>(m_entries.size());
    // The base height already has room for one entry, so only the further ones add a cell. With
    // cells 40 high, three entries add 80, and one or none adds nothing.
    if (n > 1) height += (n - 1) * cell.y;
    // A message without entries counts as one entry without an icon; the
    // counts of a message whose first entry has no icon sit at their
    // cells, not where the previous message's icons pushed them.
    m_iconOffset = 0;
    if (!m_entries.empty() && m_entries.front().icon) {
        // A message 39 high gives an offset of 32, which both lowers the counts and makes the box
        // 32 taller.
        m_iconOffset = m_messageBoard->GetTextHeight() - 7;
        height += m_iconOffset;
    }
    const VyLib::IntPos screen = ScreenSize();
    SetRect((screen.x - width) / 2, (screen.y - height) / 2, (screen.x + width) / 2, (screen.y + height) / 2);
    // Only the position changes: width and height are read from the board's current rectangle.
    // This has to follow SetRect, because the new place is taken from m_rect.
    const VyLib::IntRect& board = m_messageBoard->GetRect();
    const VyLib::IntPos at = UIPosition(kMessageTopLeft);
    m_messageBoard->SetRect(VyLib::IntRect(m_rect.left + at.x, m_rect.top + at.y, m_rect.left + at.x + board.Width(),
                                           m_rect.top + at.y + board.Height()));
    const CGraphicsManager* graphics = GetGraphicsManager();
    // Real time is used because the game clock is held while the box is up, and OnRelease must
    // still see the delay run out.
    m_shownAt = graphics ? graphics->GetRealTime() : 0;
}

void CIconMessageBoxSubWindow::OnHide(VyEventArg*)
{
    // A clock something else stopped stays stopped.
    if (CGameStateController* controller = GetGameStateController()) controller->HoldClock(this, false);
}

void CIconMessageBoxSubWindow::OnRelease(VyMouseEventArg* arg)
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    const uint32_t now = graphics ? graphics->GetRealTime() : 0;
    // The unsigned difference stays right when the timer wraps. Shown at 5000, the box ignores a
    // release at 5999 and closes on one at 6000. An ignored release leaves continueFlag as it was.
    if (!arg || now - m_shownAt < kClickDelay) return;
    arg->continueFlag = false;
    FireClose();
}

void CIconMessageBoxSubWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    if (m_board) m_board->Draw(m_rect, 0xffffffff, -1, 4);
    m_messageBoard->Draw();
    // A lone entry without an icon is a plain text notice: its text is centred in the box, and
    // neither its count nor the column is drawn.
    if (m_entries.size() == 1 && !m_entries.front().icon) {
        const std::string& text = m_entries.front().text;
        if (text.empty()) return;
        m_entryBoard->SetText(text);
        const VyLib::IntPos measured = m_entryBoard->Measure();
        const int32_t width = measured.x + 2, height = measured.y;
        // Ten units stay free on either side. In a box 300 wide, a text measured at 278 becomes
        // 280 and is still centred; at 279 it takes the full width between the margins, starting
        // 30 below the top.
        if (m_rect.Width() - 20 < width) {
            m_entryBoard->SetRect(VyLib::IntRect(m_rect.left + 10, m_rect.top + 30, m_rect.right - 10, m_rect.bottom));
        } else {
            const int32_t cx = (m_rect.left + m_rect.right) / 2, cy = (m_rect.top + m_rect.bottom) / 2;
            m_entryBoard->SetRect(VyLib::IntRect(cx - width / 2 - 1, cy - height / 2, cx + width / 2, cy + height / 2));
        }
        m_entryBoard->Draw();
        return;
    }
    const VyLib::IntPos iconSize = UIPosition(kIconSize), iconAt = UIPosition(kIconInCell);
    const VyLib::IntPos entryA = UIPosition(kEntryTopLeft), entryB = UIPosition(kEntryBottomRight);
    // Stops at the last cell the column was set up with, however many entries were added.
    for (size_t i = 0; i < m_entries.size() && i < static_cast<size_t>(kMaxEntries); ++i) {
        const IconEntry& entry = m_entries[i];
        const VyLib::IntPos cell = m_iconColumn.GetCellPos(static_cast<int32_t>(i));
        if (entry.icon) {
            const int32_t x = m_rect.left + iconAt.x + cell.x, y = m_rect.top + iconAt.y + cell.y;
            graphics->DrawImageStretched(entry.icon, VyLib::IntRect(x, y, x + iconSize.x, y + iconSize.y), 0xffffffff);
        }
        // Only the count is lowered by m_iconOffset; the icon and the text line add their own
        // interface positions to the cell.
        if (entry.count >= 0)
            graphics->DrawNumberStyled(kCountStyle, entry.count, "TinyLightBlueNum", m_rect.left + cell.x,
                                       m_rect.top + cell.y + m_iconOffset);
        if (!entry.text.empty()) {
            // One board serves the whole column, so its text and rectangle are set anew just
            // before each draw.
            m_entryBoard->SetText(entry.text);
            m_entryBoard->SetRect(VyLib::IntRect(m_rect.left + cell.x + entryA.x, m_rect.top + cell.y + entryA.y,
                                                 m_rect.left + cell.x + entryB.x, m_rect.top + cell.y + entryB.y));
            m_entryBoard->Draw();
        }
    }
}
