/*
 * Holds the running drag as one small record: BeginDrag fills it, MoveTo and Draw use it, and
 * CancelDrag empties it. A replaced drag and a finished drop both end through CancelDrag, so the
 * fields are cleared in one place. The icon is a borrowed pointer that is not deleted here and
 * must stay valid until the drag ends.
 */
#include "gui/DragDropManager.h"

#include <utility>

#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/ImageRecord.h"

CDragDropManager::CDragDropManager(int32_t noDragKind) : m_noDragKind(noDragKind), m_sourceKind(noDragKind) {}

// The callbacks go with their members.
CDragDropManager::~CDragDropManager() = default;

void CDragDropManager::SetIconSize(int32_t width, int32_t height)
{
    m_iconWidth = width;
    m_iconHeight = height;
}

bool CDragDropManager::BeginDrag(int32_t value, int32_t sourceKind, SourceCallback source, const ImageRecord* icon,
                                 CancelCallback cancel)
{
    if (sourceKind == m_noDragKind || value == -1) return false;
    CancelDrag(true);
    m_sourceKind = sourceKind;
    m_value = value;
    m_source = std::move(source);
    m_icon = icon;
    m_cancel = std::move(cancel);
    return true;
}

bool CDragDropManager::Drop(const DropHandler& handler)
{
    bool result = false;
    if (handler) {
        // The handler gets its own copy: it may start or end drags itself.
        SourceCallback source = m_source;
        result = handler(m_value, std::move(source));
    }
    CancelDrag(false);
    return result;
}

void CDragDropManager::CancelDrag(bool notify)
{
    if (!IsDragging()) return;
    // The drag is over before the callback runs, so a callback that starts
    // a new drag keeps it.
    const int32_t value = m_value;
    CancelCallback cancel = std::move(m_cancel);
    m_sourceKind = m_noDragKind;
    m_value = -1;
    m_source = nullptr;
    m_icon = nullptr;
    // A moved-from std::function holds an unspecified value, so it is emptied explicitly.
    m_cancel = nullptr;
    if (notify && cancel) cancel(value);
}

void CDragDropManager::MoveTo(int32_t x, int32_t y)
{
    if (IsDragging()) m_position = VyLib::IntPos(x, y);
}

void CDragDropManager::Draw(uint32_t colour) const
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->SetDrawLayer(kTopLayer);
    if (!IsDragging() || !m_icon) return;
    const int32_t w = m_iconWidth != 0 ? m_iconWidth : m_icon->GetWidth();
    const int32_t h = m_iconHeight != 0 ? m_iconHeight : m_icon->GetHeight();
    // Halves round up, so an odd size is not cut: width 33 gives hw 17 and a stretched rectangle
    // from x - 17 to x + 17.
    const int32_t hw = (w + 1) / 2;
    const int32_t hh = (h + 1) / 2;
    const int32_t x = m_position.x;
    const int32_t y = m_position.y;
    // One non-zero side is enough to stretch; the other then keeps the icon's own size.
    if (m_iconWidth != 0 || m_iconHeight != 0)
        graphics->DrawImageStretched(m_icon, VyLib::IntRect(x - hw, y - hh, x + hw, y + hh), colour);
    else
        graphics->DrawImage(m_icon, x - hw, y - hh, colour);
}

CDragDropManager* GetDragDropManager() { return CDragDropManager::GetSingletonPtr(); }
