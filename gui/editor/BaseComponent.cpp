/*
 * Keeps the editor's tree of rectangles, hit-tests points against it and draws it with frames,
 * handles and labels. Moving, deselecting and drawing run down the tree through the children in
 * each node, while a hit test looks at one component alone. Handle boxes are computed from the
 * rectangle on each call and not stored, so drawing and hit testing follow a change of m_rect at
 * once. The two tree links are set apart: AddChild fills the parent's list and SetParent the
 * child's pointer, so linking a pair takes both calls.
 */
#include "gui/editor/BaseComponent.h"

#include <tinyxml.h>

#include "engine/graphics/GraphicsManager.h"
#include "gui/ImageFrame.h"

namespace VyLib {

namespace {

// A label in black on a light plate: the editor lies over any picture, and
// black letters alone vanish on a dark one.
void DrawLabel(CGraphicsManager& graphics, int32_t x, int32_t y, const std::string& text)
{
    if (text.empty()) return;
    const CFont* font = graphics.GetCurrentFont();
    const int32_t height = font ? font->GetCellHeight() : 0;
    const int32_t width = graphics.MeasureText(text.c_str());
    // The plate leaves one pixel round the text: text 30 wide and 12 high at (10, 20) gets the
    // plate (10, 20, 42, 34) and starts at (11, 21).
    graphics.DrawImageByNameStretched("whitebg", IntRect(x, y, x + width + 2, y + height + 2), 0xb0ffffff);
    graphics.DrawText(x + 1, y + 1, text.c_str(), CBaseComponent::kLabelColour, 0, 0);
}

} // namespace

// The other methods use m_node unchecked, so a null node is replaced by an empty one here.
CBaseComponent::CBaseComponent(const char* kindLabel, std::unique_ptr<ComponentNode> node)
    : m_kindLabel(kindLabel), m_node(node ? std::move(node) : std::make_unique<ComponentNode>())
{
}

CBaseComponent::~CBaseComponent() = default;

void CBaseComponent::SetName(const std::string& name) { m_name = name; }

void CBaseComponent::SetRect(const IntRect& rect) { m_rect = rect; }

void CBaseComponent::Move(int32_t dx, int32_t dy)
{
    // The rectangle is changed directly, not through SetRect, which a derived class may use to
    // place a live window instead.
    m_rect = m_rect.Offset(dx, dy);
    for (CBaseComponent* child : m_node->children) child->Move(dx, dy);
}

const IntRect& CBaseComponent::GetRect() const { return m_rect; }

void CBaseComponent::SetShown(bool shown) { m_shown = shown; }

void CBaseComponent::Deselect()
{
    m_selected = false;
    for (CBaseComponent* child : m_node->children) child->Deselect();
}

bool CBaseComponent::ContainsWithMargin(int32_t x, int32_t y) const
{
    // With half sizes of 5, a rectangle from 100 to 200 takes x from 96 to 204.
    const int32_t a = HalfWidth(), e = HalfHeight();
    return m_rect.left - a < x && x < m_rect.right + a && m_rect.top - e < y && y < m_rect.bottom + e;
}

IntRect CBaseComponent::HandleBox(const IntRect& rect, int32_t handle, int32_t a, int32_t e)
{
    // Each box is two half sizes wide and high: for (100, 100, 200, 160) with half sizes of 5,
    // handle 1 is (100, 125, 110, 135) and handle 4 is (190, 150, 200, 160).
    const int32_t L = rect.left, R = rect.right, T = rect.top, B = rect.bottom;
    const int32_t M = (T + B) / 2, C = (L + R) / 2;
    switch (handle) {
    case 0: return IntRect(L, T, L + 2 * a, T + 2 * e);
    case 1: return IntRect(L, M - e, L + 2 * a, M + e);
    case 2: return IntRect(L, B - 2 * e, L + 2 * a, B);
    case 3: return IntRect(C - a, B - 2 * e, C + a, B);
    case 4: return IntRect(R - 2 * a, B - 2 * e, R, B);
    case 5: return IntRect(R - 2 * a, M - e, R, M + e);
    case 6: return IntRect(R - 2 * a, T, R, T + 2 * e);
    case 7: return IntRect(C - a, T, C + a, T + 2 * e);
    default: return IntRect();
    }
}

IntRect CBaseComponent::HandleHitBox(const IntRect& rect, int32_t handle, int32_t a, int32_t e)
{
    const int32_t L = rect.left, R = rect.right, T = rect.top, B = rect.bottom;
    switch (handle) {
    case 2: return IntRect(L - a, B - 2 * e, L + 2 * a, B + e);
    case 4: return IntRect(R - 2 * a, B - 2 * e, R + a, B + e);
    case 6: return IntRect(R - 2 * a, T - e, R + a, T + 2 * e);
    default: return HandleBox(rect, handle, a, e);
    }
}

int32_t CBaseComponent::HitHandle(int32_t x, int32_t y) const
{
    // On a small rectangle the boxes overlap, and the lowest handle number wins.
    for (int32_t handle = 0; handle < kHandleCount; ++handle) {
        if (HandleHitBox(m_rect, handle, HalfWidth(), HalfHeight()).ContainsStrict(x, y)) return handle;
    }
    return kNoHandle;
}

int32_t CBaseComponent::GetKind() const { return -1; }

void CBaseComponent::Attach(CVyWindow*) {}

void CBaseComponent::WriteXml(TiXmlElement&) const {}

void CBaseComponent::Draw(const CImageFrame& frame) const
{
    if (!m_shown) return;
    // Children go first so that this component's frame and labels lie over theirs.
    for (const CBaseComponent* child : m_node->children) child->Draw(frame);
    if (m_selected) {
        frame.Draw(m_rect, kSelectedColour, 0, 4);
        for (int32_t handle = 0; handle < kHandleCount; ++handle)
            frame.Draw(HandleBox(m_rect, handle, HalfWidth(), HalfHeight()), kSelectedColour, 0, 4);
    } else {
        frame.Draw(m_rect, kUnselectedColour, 0, 4);
    }
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    DrawLabel(*graphics, m_rect.left, m_rect.top, m_kindLabel);
    DrawLabel(*graphics, m_rect.left, m_rect.top + kNameOffsetY, m_name);
}

void CBaseComponent::AddChild(CBaseComponent* child)
{
    if (child) m_node->children.push_back(child);
}

void CBaseComponent::SetParent(CBaseComponent* parent) { m_node->parent = parent; }

} // namespace VyLib
