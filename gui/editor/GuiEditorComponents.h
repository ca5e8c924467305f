// The layout editor's six kinds of component: a window, a button, an edit
// box, a list box, a message box and a scroll bar.
//
// Each may be tied to the live window it mirrors (null for a component added
// from the editor's menu). Placing a component (SetRect) moves only its live
// window, at the rectangle relative to the parent component, and only while
// that window still stands in its parent's window; the
// component's own rectangle changes through Move, SetOwnRect and Attach.
// Property texts are what the window held when attached ("1" or "0" for
// the flags) or what the developer typed; a component added from the menu
// starts with empty texts.
//
// Each writes one layout element (children first, then "WndName", then its
// own properties) that the layout reader turns back into the same window:
// the kind's design elements, and besides them the tooltip, a button's text
// and image set, and "WndRect" for a button whose size is not its image's,
// so that nothing a layout set is lost on the way back.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "gui/editor/BaseComponent.h"

class CVyWindow;

namespace VyLib {

// What every concrete component shares: the live window, the flags as text,
// the tooltip.
class CLiveWindowComponent : public CBaseComponent {
public:
    using CBaseComponent::CBaseComponent;

    void SetRect(const IntRect& rect) override;
    void Attach(CVyWindow* window) override;

    CVyWindow* GetLiveWindow() const { return m_window; }
    // Whether the live window is still where it was mirrored: the screen's
    // code may close windows while the editor is open, and a closed one is
    // never touched.
    bool LiveWindowInTree() const;
    const std::string& GetVisible() const { return m_visible; }
    void SetVisible(const std::string& value) { m_visible = value; }
    const std::string& GetAcceptFocus() const { return m_acceptFocus; }
    void SetAcceptFocus(const std::string& value) { m_acceptFocus = value; }
    const std::string& GetToolTip() const { return m_toolTip; }
    void SetToolTip(const std::string& value) { m_toolTip = value; }

protected:
    // The element of the kind with the children's elements and "WndName".
    TiXmlElement* BeginElement(TiXmlElement& parent, const char* type) const;
    // "WndRect" relative to the parent component; nothing without a parent.
    void WriteRelativeRect(TiXmlElement& element) const;
    void WriteToolTip(TiXmlElement& element) const;

    CVyWindow* m_window = nullptr;
    std::string m_visible;
    std::string m_acceptFocus;
    std::string m_toolTip;
};

class CGuiEditorComWindow : public CLiveWindowComponent {
public:
    explicit CGuiEditorComWindow(std::unique_ptr<ComponentNode> node = nullptr);
    int32_t GetKind() const override { return kKind; }
    void WriteXml(TiXmlElement& parent) const override;
    // The whole layout file of this component as the root "Window": the
    // children's elements, the name, the flags and the absolute rectangle.
    std::string LayoutText() const;
    // Writes LayoutText to the path through a temporary file renamed over
    // the old one, so a failed write leaves the old file whole. False, with
    // the reason in error, when it could not be written.
    bool Save(const std::string& path, std::string* error) const;

    static constexpr int32_t kKind = 0;
};

class CGuiEditorComBtn : public CLiveWindowComponent {
public:
    explicit CGuiEditorComBtn(std::unique_ptr<ComponentNode> node = nullptr);
    int32_t GetKind() const override { return kKind; }
    void Attach(CVyWindow* window) override;
    void WriteXml(TiXmlElement& parent) const override;

    const std::string& GetDefaultImage() const { return m_defaultImage; }
    void SetDefaultImage(const std::string& value) { m_defaultImage = value; }
    const std::string& GetHoverImage() const { return m_hoverImage; }
    void SetHoverImage(const std::string& value) { m_hoverImage = value; }
    const std::string& GetDownImage() const { return m_downImage; }
    void SetDownImage(const std::string& value) { m_downImage = value; }
    const std::string& GetWindowText() const { return m_windowText; }
    // Whether the size follows from the default image, so "WndPos" is enough
    // for the layout reader to make the button again.
    bool SizeFromImage() const;

    static constexpr int32_t kKind = 1;

private:
    std::string m_defaultImage;
    std::string m_hoverImage;
    std::string m_downImage;
    std::string m_windowText;
    std::string m_imageSet = "Default";
};

class CGuiEditorComEditBox : public CLiveWindowComponent {
public:
    explicit CGuiEditorComEditBox(std::unique_ptr<ComponentNode> node = nullptr);
    int32_t GetKind() const override { return kKind; }
    void WriteXml(TiXmlElement& parent) const override;

    static constexpr int32_t kKind = 2;
};

class CGuiEditorComListBox : public CLiveWindowComponent {
public:
    explicit CGuiEditorComListBox(std::unique_ptr<ComponentNode> node = nullptr);
    int32_t GetKind() const override { return kKind; }
    void WriteXml(TiXmlElement& parent) const override;

    static constexpr int32_t kKind = 3;
};

class CGuiEditorComMsgBox : public CLiveWindowComponent {
public:
    explicit CGuiEditorComMsgBox(std::unique_ptr<ComponentNode> node = nullptr);
    int32_t GetKind() const override { return kKind; }
    void WriteXml(TiXmlElement& parent) const override;

    static constexpr int32_t kKind = 5;
};

class CGuiEditorComScrollBar : public CLiveWindowComponent {
public:
    explicit CGuiEditorComScrollBar(std::unique_ptr<ComponentNode> node = nullptr);
    int32_t GetKind() const override { return kKind; }
    void WriteXml(TiXmlElement& parent) const override;

    static constexpr int32_t kKind = 6;
};

} // namespace VyLib
