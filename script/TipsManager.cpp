/*
 * Shows help tips as dialogs when windows open or scripts enable them, and marks a part of the
 * window with a frame. A window's show event leads to OnTrigger, which shows the first fitting tip
 * and queues the others; SetTipEnabled does the same for a single tip. Update waits until the
 * dialog board is over, then shows the next queued tip. m_current names the tip on show, -1 for
 * none, and both the queue logic and the frame drawing depend on it.
 */
#include "script/TipsManager.h"

#include <algorithm>

#include "engine/files/LogSystem.h"
#include "engine/files/TextTableReader.h"
#include "engine/graphics/GraphicsManager.h"
#include "gui/ImageFrame.h"
#include "gui/VyWindow.h"
#include "script/DialogBoard.h"
#include "script/DialogTables.h"
#include "script/StoryHost.h"

namespace {
CTipsManager* g_tips = nullptr;
} // namespace

CTipsManager* GetTipsManager() { return g_tips; }

CTipsManager::CTipsManager() { g_tips = this; }

CTipsManager::~CTipsManager()
{
    // The windows hold handlers that point to this object, so they are detached here; the
    // registered windows must still exist at this point.
    for (CVyWindow* window : m_windows)
        if (window) window->showEvent.Remove(this, &CTipsManager::OnTrigger);
    // A manager made later may have taken the global, and then it keeps it.
    if (g_tips == this) g_tips = nullptr;
}

bool CTipsManager::LoadTips()
{
    m_frame = std::make_unique<CImageFrame>("BlueFrameBoard", 1);
    const std::string file = GetStoryHost().GetResourceString("TipsDataFile");
    CTextTableReader table;
    if (file.empty() || !table.Open(file)) {
        LogLine("Tips table TipsDataFile (%s) could not be opened", file.c_str());
        return false;
    }
    ReadTips(table);
    return true;
}

// Columns are tip id, dialog, window, show-on-open flag, show limit and frame. Missing optional
// columns keep the record's defaults, and a repeated id replaces the earlier row.
void CTipsManager::ReadTips(CTextTableReader& table)
{
    using DialogTableReader::CellInt;
    while (table.ReadRow()) {
        const std::vector<std::string>& c = table.GetColumns();
        if (c.size() <= 2) continue;
        TipRecord tip;
        tip.dialog = CellInt(c[1]);
        tip.window = CellInt(c[2]);
        if (c.size() > 3) tip.onShow = CellInt(c[3]) == 1;
        if (c.size() > 4) tip.maxShows = CellInt(c[4]);
        if (c.size() > 5) {
            // The frame is a screen rectangle: corners far off any screen are
            // held where its width and offsets stay within 32 bits.
            const std::vector<int32_t> v = DialogTableReader::CellInts(c[5]);
            const auto at = [&v](size_t i) {
                constexpr int32_t kFar = 1 << 20;
                // Missing numbers become 0: a cell holding only 10 and 20 gives right and bottom
                // 0, a negative size, for which CurrentFrameWindow reports no frame.
                return i < v.size() ? std::clamp(v[i], -kFar, kFar) : 0;
            };
            tip.frame = VyLib::IntRect(at(0), at(1), at(2), at(3));
        }
        // SetTipEnabled and CurrentFrameWindow index m_windows with this number unchecked, so a
        // bad one must not get into m_tips.
        if (tip.window < 0 || tip.window >= kWindowCount) {
            LogLine("%s row %d: tip %s names window %d; tips have windows 0 to %d", table.GetPath().c_str(),
                    table.GetRowNumber(), c[0].c_str(), tip.window, kWindowCount - 1);
            continue;
        }
        m_tips[CellInt(c[0])] = tip;
    }
}

void CTipsManager::SetTriggerWindow(int32_t index, CVyWindow* window)
{
    if (!window || index < 0 || index >= kWindowCount) return;
    // Removing first also keeps a window that is set twice in the same slot from calling OnTrigger
    // twice.
    if (m_windows[index]) m_windows[index]->showEvent.Remove(this, &CTipsManager::OnTrigger);
    m_windows[index] = window;
    AddEventHandler(window->showEvent, this, &CTipsManager::OnTrigger);
}

void CTipsManager::SetTipShows(int32_t tip, int32_t shows)
{
    const auto found = m_tips.find(tip);
    if (found != m_tips.end()) found->second.shows = shows;
}

bool CTipsManager::IsDialogOver() const
{
    const CDialogBoard* board = GetDialogBoard();
    return !board || board->IsDialogOver();
}

// With no current tip an open dialog belongs to something else and does not count.
bool CTipsManager::IsIdle() const { return m_queue.empty() && (m_current == -1 || IsDialogOver()); }

// Does not ask CanShow: callers do so when they show or queue the tip. An unknown id leaves
// m_current as it was.
void CTipsManager::ShowTip(int32_t tip)
{
    const auto found = m_tips.find(tip);
    if (found == m_tips.end()) return;
    m_current = tip;
    ++found->second.shows;
    if (CDialogBoard* board = GetDialogBoard()) board->AddDialog(found->second.dialog);
}

void CTipsManager::OnTrigger(VyEventArg* arg)
{
    if (!m_tipsOn || !arg || !arg->window) return;
    int32_t index = -1;
    for (int32_t i = 0; i < kWindowCount; ++i)
        if (m_windows[i] == arg->window) index = i;
    if (index == -1) return;
    for (const auto& entry : m_tips) {
        const TipRecord& tip = entry.second;
        if (tip.window != index || !tip.onShow || !CanShow(tip)) continue;
        // ShowTip sets m_current, so of three fitting tips the first shows and the other two wait
        // in the queue.
        if (m_current == -1)
            ShowTip(entry.first);
        else
            m_queue.push_back(entry.first);
    }
}

// The id -1 switches all tips through m_tipsOn and leaves each tip's own flag unchanged.
void CTipsManager::SetTipEnabled(bool enabled, int32_t tipId)
{
    if (tipId == -1) {
        m_tipsOn = enabled;
        return;
    }
    const auto found = m_tips.find(tipId);
    if (found == m_tips.end()) return;
    TipRecord& tip = found->second;
    tip.enabled = enabled;
    const CVyWindow* window = m_windows[tip.window];
    // With the window closed only the flag is stored; the tip can still come through OnTrigger
    // when the window opens.
    if (!window || !window->IsVisible()) return;
    if (CanShow(tip)) {
        m_scriptShowedTip = true;
        if (m_current == -1 && IsDialogOver())
            ShowTip(tipId);
        else
            m_queue.push_back(tipId);
    } else if (!enabled && m_current == tipId) {
        // Takes the frame away at once. The dialog stays on the board, and Update will not count
        // this tip as ended.
        m_current = -1;
    }
}

void CTipsManager::Update()
{
    if (!IsDialogOver()) return;
    // Read before m_current is cleared, since the menu step below must run only once, when the
    // last tip of a chain has closed.
    const bool ended = m_current != -1;
    m_current = -1;
    if (!m_queue.empty()) {
        const int32_t next = m_queue.front();
        m_queue.pop_front();
        // One tip per Update; the next waits until this dialog is over.
        ShowTip(next);
    }
    if (!ended || !IsIdle()) return;
    CStoryHost& host = GetStoryHost();
    if (m_scriptShowedTip && m_closeMenuAfterTips && !host.IsShopVisible()) host.CloseMainMenu();
    // Both flags go back to their defaults, so a request to keep the menu open holds for one chain
    // of tips only.
    m_closeMenuAfterTips = true;
    m_scriptShowedTip = false;
}

const CVyWindow* CTipsManager::CurrentFrameWindow() const
{
    const auto found = m_tips.find(m_current);
    if (!m_tipsOn || found == m_tips.end() || !found->second.enabled) return nullptr;
    const VyLib::IntRect& frame = found->second.frame;
    if (frame.Width() <= 0 || frame.Height() <= 0) return nullptr;
    // A frame marks a part of its window: with the window closed it marks
    // nothing.
    const CVyWindow* window = m_windows[found->second.window];
    return window && window->IsVisible() ? window : nullptr;
}

VyLib::IntRect CTipsManager::CurrentFrameRect() const
{
    const CVyWindow* window = CurrentFrameWindow();
    if (!window) return VyLib::IntRect(0, 0, 0, 0);
    // The table's frame is relative to its window: left 10 in a window at 300 is drawn at 310. The
    // lookup cannot fail, because CurrentFrameWindow has just found the tip.
    return m_tips.at(m_current).frame.Offset(window->GetAbsRect().left, window->GetAbsRect().top);
}

void CTipsManager::Render()
{
    const CVyWindow* window = CurrentFrameWindow();
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics || !m_frame || !window) return;
    // Cut to its window: a frame never runs over the windows beside it.
    const VyLib::IntRect* previous = graphics->GetClipRect();
    // Copied by value, so the old clip can be restored whatever SetClipRect does to the rectangle
    // behind the pointer.
    const VyLib::IntRect kept = previous ? *previous : VyLib::IntRect(0, 0, 0, 0);
    VyLib::IntRect clip = window->GetAbsRect();
    if (previous) {
        // The overlap of both: a window from 100 to 500 under a clip from 200 to 600 leaves 200 to
        // 500. Rectangles that do not meet give a size of zero or less.
        clip = VyLib::IntRect(std::max(clip.left, kept.left), std::max(clip.top, kept.top),
                              std::min(clip.right, kept.right), std::min(clip.bottom, kept.bottom));
    }
    // Leaves before layer or clip is changed, so there is nothing to restore.
    if (clip.Width() <= 0 || clip.Height() <= 0) return;
    graphics->SetDrawLayer(6);
    graphics->SetClipRect(&clip);
    m_frame->Draw(CurrentFrameRect(), 0xffffffff, 0, 4);
    graphics->SetClipRect(previous ? &kept : nullptr);
    graphics->SetDrawLayer(4);
}
