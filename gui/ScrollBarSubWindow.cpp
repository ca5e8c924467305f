/*
 * Runs a vertical scroll bar around one number, m_position. Build creates the three parts and
 * wires the handlers; clicks, presses, drags and the wheel only change the position, and the next
 * OnUpdate turns it into the thumb's rectangle. A resize has to come first, since OnLayout
 * computes the track length that both the thumb's placing and the drag scale by. Values set from
 * outside likewise show at the next update.
 */
#include "gui/ScrollBarSubWindow.h"

#include <algorithm>

#include "engine/graphics/ImageRecord.h"
#include "gui/ButtonSubWindow.h"
#include "gui/ImageFrame.h"

namespace {

// Right and bottom edges are outside, so rectangles that touch share no pixel; OnPress counts the
// thumb's bottom edge as below it for the same reason.
bool PointIn(const VyLib::IntRect& r, int32_t x, int32_t y)
{
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

} // namespace

CScrollBarSubWindow::CScrollBarSubWindow()
{
    const std::string up[3] = {"PubScrollUpBtn", "PubScrollUpBtnHover", "PubScrollUpBtn"};
    const std::string down[3] = {"PubScrollDownBtn", "PubScrollDownBtnHover", "PubScrollDownBtn"};
    const std::string thumb[3] = {"PubScrollBar", "PubScrollBar", "PubScrollBar"};
    // This constructor leaves m_frame null, so OnFramePaint draws nothing for such a bar.
    Build(up, down, thumb, "Default");
}

CScrollBarSubWindow::CScrollBarSubWindow(const std::string upImages[3], const std::string downImages[3],
                                         const std::string thumbImages[3], const std::string& framePrefix,
                                         const std::string& imageSet)
    : m_frame(new CImageFrame(framePrefix, 1))
{
    Build(upImages, downImages, thumbImages, imageSet);
}

void CScrollBarSubWindow::Build(const std::string upImages[3], const std::string downImages[3],
                                const std::string thumbImages[3], const std::string& imageSet)
{
    m_name = "CScorllBarSubWindow";
    m_captureMouseOutside = true;
    Show(true, 0);
    m_upButton = new CButtonSubWindow("UpBtn", upImages[0], upImages[1], upImages[2], 0, 0, true, imageSet);
    m_downButton =
        new CButtonSubWindow("DownBtn", downImages[0], downImages[1], downImages[2], 0, 0, true, imageSet);
    m_thumb = new CButtonSubWindow("ScrollBar", thumbImages[0], thumbImages[1], thumbImages[2], 0, 0, true, imageSet);
    AddChild(m_upButton, false);
    AddChild(m_downButton, false);
    AddChild(m_thumb, false);
    AddEventHandler(resizeEvent, this, &CScrollBarSubWindow::OnLayout);
    AddEventHandler(paintEvent, this, &CScrollBarSubWindow::OnFramePaint);
    AddMouseEventHandler(mouseMoveEvent, this, &CScrollBarSubWindow::OnDrag);
    AddMouseEventHandler(lButtonPressEvent, this, &CScrollBarSubWindow::OnPress);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CScrollBarSubWindow::OnDragEnd);
    AddMouseEventHandler(mouseWheelEvent, this, &CScrollBarSubWindow::OnWheel);
    AddEventHandler(m_upButton->buttonClickEvent, this, &CScrollBarSubWindow::OnPartClick);
    AddEventHandler(m_downButton->buttonClickEvent, this, &CScrollBarSubWindow::OnPartClick);
    // OnPartClick has no branch for the thumb: its click only ends a drag.
    AddEventHandler(m_thumb->buttonClickEvent, this, &CScrollBarSubWindow::OnPartClick);
}

CScrollBarSubWindow::~CScrollBarSubWindow()
{
    // The parts leave the tree before they go, so nothing walks them later.
    delete m_frame;
    for (CButtonSubWindow* part : {m_upButton, m_downButton, m_thumb}) {
        RemoveChild(part);
        delete part;
    }
}

int32_t CScrollBarSubWindow::PartWidth(const CButtonSubWindow* part) const
{
    const ImageRecord* image = part->GetDefaultImage();
    return image ? image->GetWidth() : 0;
}

int32_t CScrollBarSubWindow::PartHeight(const CButtonSubWindow* part) const
{
    const ImageRecord* image = part->GetDefaultImage();
    return image ? image->GetHeight() : 0;
}

void CScrollBarSubWindow::OnLayout(VyEventArg*)
{
    const int32_t W = m_rect.Width(), H = m_rect.Height();
    const int32_t uw = PartWidth(m_upButton), uh = PartHeight(m_upButton);
    const int32_t dw = PartWidth(m_downButton), dh = PartHeight(m_downButton);
    const int32_t tw = PartWidth(m_thumb), th = PartHeight(m_thumb);
    m_upButton->SetRect((W - uw) / 2, 0, (W + uw) / 2, uh);
    m_thumb->SetRect((W - tw) / 2, uh, (W + tw) / 2, uh + th);
    m_downButton->SetRect((W - dw) / 2, H - dh, (W + dw) / 2, H);
    // The track length is how far the thumb's top can travel, not the gap between the buttons:
    // height 200 with 16-pixel buttons and a 30-pixel thumb gives 138.
    m_trackLength = H - m_upButton->GetRect().Height() - m_downButton->GetRect().Height() -
                    m_thumb->GetRect().Height();
}

int32_t CScrollBarSubWindow::ThumbTop(int32_t upHeight, int32_t position, int32_t minValue, int32_t maxValue,
                                      int32_t trackLength)
{
    // An empty range would divide by zero. Otherwise, with up button 16, track 138 and range 0 to
    // 100, position 50 gives 16 + 69 = 85, and position 100 puts the thumb against the down
    // button. The product is taken in 64 bits so that a large range cannot overflow it.
    if (maxValue == minValue) return upHeight;
    return upHeight + static_cast<int32_t>(static_cast<int64_t>(position - minValue) * trackLength /
                                           (maxValue - minValue));
}

int32_t CScrollBarSubWindow::DragPosition(int32_t pointerY, int32_t dragStartY, int32_t dragStartPosition,
                                          int32_t minValue, int32_t maxValue, int32_t trackLength)
{
    if (trackLength == 0) return dragStartPosition;
    // Measured from the start of the drag rather than from the last move, so rounding does not add
    // up. With range 0 to 100, track 138 and start position 20, 30 pixels down give 3000 / 138 =
    // 21, hence 41. The clamp requires minValue <= maxValue.
    const int64_t value = static_cast<int64_t>(pointerY - dragStartY) * (maxValue - minValue) / trackLength +
                          dragStartPosition;
    return static_cast<int32_t>(std::clamp<int64_t>(value, minValue, maxValue));
}

void CScrollBarSubWindow::OnUpdate(uint32_t)
{
    // With nothing to scroll the thumb is hidden; it comes back at the first update after the
    // range opens.
    if (m_maxValue == m_minValue) {
        if (m_thumb->IsVisible()) m_thumb->Show(false, 0);
        return;
    }
    const int32_t W = m_rect.Width();
    const int32_t tw = PartWidth(m_thumb), th = PartHeight(m_thumb);
    const int32_t top = ThumbTop(PartHeight(m_upButton), m_position, m_minValue, m_maxValue, m_trackLength);
    m_thumb->SetRect((W - tw) / 2, top, (W + tw) / 2, top + th);
    if (!m_thumb->IsVisible()) m_thumb->Show(true, 0);
}

bool CScrollBarSubWindow::LineDown()
{
    // The result tells whether the bar was short of its end, and the last step is cut to fit: from
    // 98 with step 5 and maximum 100 it stops at 100 and returns true. The other three steps work
    // the same way.
    if (m_position >= m_maxValue) return false;
    m_position = std::min(m_position + m_lineStep, m_maxValue);
    return true;
}

bool CScrollBarSubWindow::LineUp()
{
    if (m_position <= m_minValue) return false;
    m_position = std::max(m_position - m_lineStep, m_minValue);
    return true;
}

bool CScrollBarSubWindow::PageDown()
{
    if (m_position >= m_maxValue) return false;
    m_position = std::min(m_position + m_pageStep, m_maxValue);
    return true;
}

bool CScrollBarSubWindow::PageUp()
{
    if (m_position <= m_minValue) return false;
    m_position = std::max(m_position - m_pageStep, m_minValue);
    return true;
}

void CScrollBarSubWindow::OnPress(VyMouseEventArg* arg)
{
    if (!arg || arg->button != 0) return;
    // The thumb lies inside the track, so it is tested first. The start values stay fixed for the
    // whole drag, and OnDrag computes each position from them.
    if (PointIn(m_thumb->GetAbsRect(), m_mouseX, m_mouseY)) {
        m_dragging = true;
        m_dragStartY = m_mouseY;
        m_dragStartPosition = m_position;
        return;
    }
    const VyLib::IntRect track(m_absRect.left, m_absRect.top + m_upButton->GetRect().Height(), m_absRect.right,
                               m_absRect.bottom - m_downButton->GetRect().Height());
    if (!PointIn(track, m_mouseX, m_mouseY)) return;
    // A press beside a narrow thumb, level with it, matches neither branch and moves nothing.
    if (m_mouseY < m_thumb->GetAbsRect().top) PageUp();
    else if (m_mouseY >= m_thumb->GetAbsRect().bottom) PageDown();
}

void CScrollBarSubWindow::OnDrag(VyMouseEventArg*)
{
    if (!m_dragging) return;
    m_position = DragPosition(m_mouseY, m_dragStartY, m_dragStartPosition, m_minValue, m_maxValue, m_trackLength);
}

void CScrollBarSubWindow::OnDragEnd(VyMouseEventArg*) { m_dragging = false; }

void CScrollBarSubWindow::OnWheel(VyMouseEventArg* arg)
{
    if (!arg || !PointIn(m_wheelRect, m_mouseX, m_mouseY)) return;
    // Only the sign of the wheel counts, so a large turn in one event is still one line step.
    if (arg->wheel > 0) LineUp();
    else if (arg->wheel < 0) LineDown();
}

void CScrollBarSubWindow::OnPartClick(VyEventArg* arg)
{
    // Cleared before the null test, so any part's click ends a drag.
    m_dragging = false;
    if (!arg) return;
    if (arg->window == m_upButton) LineUp();
    else if (arg->window == m_downButton) LineDown();
}

void CScrollBarSubWindow::OnFramePaint(VyEventArg*)
{
    if (m_frame) m_frame->Draw(m_absRect, 0xffffffff, 0, 4);
}
