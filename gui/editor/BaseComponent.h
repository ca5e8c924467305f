// VyLib::CBaseComponent: the layout editor's stand-in for one window.
//
// The editor never edits windows directly: it mirrors a screen's window tree
// as components, each holding its window's name, its rectangle in screen
// coordinates and its layout properties as text. A component knows its
// parent and its children through its node, which it owns; it owns none of
// the components themselves (the editor owns every component). It draws
// itself in the editor with an image frame: a faint frame, or a full one
// with eight resize handles while selected. Every hit test is strict: a
// point on an edge is outside. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"

class CImageFrame;
class CVyWindow;
class TiXmlElement;

namespace VyLib {

class CBaseComponent;

// A component's place in the tree: its parent (null for the root) and its
// children in order.
struct ComponentNode {
    CBaseComponent* parent = nullptr;
    std::vector<CBaseComponent*> children;
};

class CBaseComponent {
public:
    // The handles, in hit-test order: 0 top-left, 1 left, 2 bottom-left,
    // 3 bottom, 4 bottom-right, 5 right, 6 top-right, 7 top.
    static constexpr int32_t kHandleCount = 8;
    static constexpr int32_t kNoHandle = -1;

    CBaseComponent(const char* kindLabel, std::unique_ptr<ComponentNode> node);
    virtual ~CBaseComponent();
    CBaseComponent(const CBaseComponent&) = delete;
    CBaseComponent& operator=(const CBaseComponent&) = delete;

    virtual void SetName(const std::string& name);
    // The base keeps the rectangle; a component with a live window places
    // the window there instead (see CLiveWindowComponent).
    virtual void SetRect(const IntRect& rect);
    // Moves the component and its whole subtree.
    virtual void Move(int32_t dx, int32_t dy);
    virtual const IntRect& GetRect() const;
    virtual void SetShown(bool shown);
    // Children first; nothing at all unless shown.
    virtual void Draw(const CImageFrame& frame) const;
    // This component and its whole subtree.
    virtual void Deselect();
    // Strictly inside the rectangle grown by the handles' half size.
    virtual bool ContainsWithMargin(int32_t x, int32_t y) const;
    virtual int32_t HitHandle(int32_t x, int32_t y) const;
    // -1 for the base; the concrete classes' codes otherwise.
    virtual int32_t GetKind() const;
    virtual void Attach(CVyWindow* window);
    // Appends this component's element (its children's inside) to parent.
    virtual void WriteXml(TiXmlElement& parent) const;

    // The rectangle alone, the live window untouched (creation, resizing).
    void SetOwnRect(const IntRect& rect) { m_rect = rect; }
    void AddChild(CBaseComponent* child);
    void SetParent(CBaseComponent* parent);
    CBaseComponent* GetParent() const { return m_node->parent; }
    const std::vector<CBaseComponent*>& GetChildren() const { return m_node->children; }
    const std::string& GetName() const { return m_name; }
    bool IsShown() const { return m_shown; }
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected) { m_selected = selected; }
    const std::string& GetKindLabel() const { return m_kindLabel; }

    // The box drawn for a handle over rect, with half sizes a (across) and
    // e (down).
    static IntRect HandleBox(const IntRect& rect, int32_t handle, int32_t a, int32_t e);
    // The box a press must fall in to grab the handle: the drawn box, but
    // the corners 2, 4 and 6 reach a further a (or e) outward.
    static IntRect HandleHitBox(const IntRect& rect, int32_t handle, int32_t a, int32_t e);

    static constexpr uint32_t kSelectedColour = 0xffffffff;
    static constexpr uint32_t kUnselectedColour = 0x55ffffff;
    static constexpr uint32_t kLabelColour = 0xff000000;
    static constexpr int32_t kNameOffsetY = 40;

protected:
    int32_t HalfWidth() const { return m_handleSize.right - m_handleSize.left; }
    int32_t HalfHeight() const { return m_handleSize.bottom - m_handleSize.top; }

    IntRect m_rect;
    std::string m_name;
    bool m_shown = false;
    bool m_selected = false;
    // Left 0, right 5, top 0, bottom 5: the handles' half width and height.
    IntRect m_handleSize{0, 0, 5, 5};
    std::string m_kindLabel;
    std::unique_ptr<ComponentNode> m_node;
};

} // namespace VyLib
