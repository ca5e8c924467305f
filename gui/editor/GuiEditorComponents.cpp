/*
 * Mirrors live windows as editable rectangles and texts, and turns a component tree back into
 * layout XML. Attach copies a window's state into its component; writing then works from those
 * copies and touches no live window, so a layout can still be written after a window has closed.
 * LayoutText starts at the root, and each child's WriteXml goes through BeginElement, which
 * recurses into the grandchildren before the kind's own properties are added. Below the root,
 * screen coordinates are made relative to the parent component on the way out, so the parent links
 * must be set before anything is written.
 */
#include "gui/editor/GuiEditorComponents.h"

#include <tinyxml.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/ImageRecord.h"
#include "gui/ButtonSubWindow.h"
#include "gui/VyWindow.h"
#include "platform/SafeFile.h"

namespace VyLib {

namespace {

// Adds a child element such as <Visible value="1"/>. LinkEndChild hands the new node to the
// element, which deletes it with the rest of the tree.
void AddProperty(TiXmlElement& element, const char* name, const std::string& value)
{
    auto* property = new TiXmlElement(name);
    property->SetAttribute("value", value.c_str());
    element.LinkEndChild(property);
}

std::string JoinInts(std::initializer_list<int32_t> values)
{
    std::string text;
    for (int32_t v : values) {
        // Text still empty marks the first number, so 10, 20, 110, 60 gives "10,20,110,60" with no
        // comma at either end.
        if (!text.empty()) text += ',';
        text += std::to_string(v);
    }
    return text;
}

} // namespace

// ---- Shared by every kind -----------------------------------------------------

void CLiveWindowComponent::SetRect(const IntRect& rect)
{
    const CBaseComponent* parent = GetParent();
    // A root component has no parent to measure from, so its window, the screen, is never moved
    // from here.
    if (!parent || !LiveWindowInTree()) return;
    // The offset comes from the parent component's rectangle, not from its window: with the parent
    // at (100, 50), a rect of (120, 80, 200, 110) places the window at (20, 30, 100, 60).
    const IntRect& origin = parent->GetRect();
    m_window->SetRect(rect.Offset(-origin.left, -origin.top));
}

// Proves the chain from the root downwards by recursing up first. The component's own pointer is
// only compared with the addresses in the parent's child list and never followed, so the test
// works even when the window behind it has been deleted.
bool CLiveWindowComponent::LiveWindowInTree() const
{
    if (!m_window) return false;
    const auto* parent = dynamic_cast<const CLiveWindowComponent*>(GetParent());
    // The root's window is the screen, which holds the editor itself.
    if (!parent) return true;
    // This must come before the parent's window is asked for its children: a parent that has left
    // the tree may no longer exist, and reading its list would touch freed memory.
    if (!parent->LiveWindowInTree()) return false;
    const std::vector<CVyWindow*>& siblings = parent->m_window->GetChildren();
    return std::find(siblings.begin(), siblings.end(), m_window) != siblings.end();
}

// A null window leaves the component as it was, with no live window if it had none. The rectangle
// is taken in screen coordinates, the form that drawing, hit tests and the relative output all
// expect.
void CLiveWindowComponent::Attach(CVyWindow* window)
{
    if (!window) return;
    m_name = window->GetName();
    m_rect = window->GetAbsRect();
    m_window = window;
    m_visible = window->IsVisible() ? "1" : "0";
    m_acceptFocus = window->AcceptsFocus() ? "1" : "0";
    m_toolTip = window->GetToolTip();
}

// The new element belongs to parent as soon as it is linked; the pointer returned is only for
// adding the kind's properties and must not be deleted.
TiXmlElement* CLiveWindowComponent::BeginElement(TiXmlElement& parent, const char* type) const
{
    auto* element = new TiXmlElement(type);
    parent.LinkEndChild(element);
    for (const CBaseComponent* child : GetChildren()) child->WriteXml(*element);
    AddProperty(*element, "WndName", m_name);
    return element;
}

void CLiveWindowComponent::WriteRelativeRect(TiXmlElement& element) const
{
    const CBaseComponent* parent = GetParent();
    if (!parent) return;
    const IntRect& p = parent->GetRect();
    // All four numbers are edges measured from the parent's top-left corner, not a width and
    // height: (120, 80, 200, 110) under a parent at (100, 50) is written as "20,30,100,60".
    AddProperty(element, "WndRect",
                JoinInts({m_rect.left - p.left, m_rect.top - p.top, m_rect.right - p.left, m_rect.bottom - p.top}));
}

void CLiveWindowComponent::WriteToolTip(TiXmlElement& element) const
{
    if (!m_toolTip.empty()) AddProperty(element, "ToolTip", m_toolTip);
}

// ---- Window ---------------------------------------------------------------------

CGuiEditorComWindow::CGuiEditorComWindow(std::unique_ptr<ComponentNode> node)
    : CLiveWindowComponent("Window", std::move(node))
{
}

// For a window nested in another component. The root goes through LayoutText instead, since
// WriteRelativeRect writes nothing without a parent.
void CGuiEditorComWindow::WriteXml(TiXmlElement& parent) const
{
    TiXmlElement* element = BeginElement(parent, "Window");
    WriteRelativeRect(*element);
    AddProperty(*element, "Visible", m_visible);
    AddProperty(*element, "AcceptFocus", m_acceptFocus);
    WriteToolTip(*element);
}

std::string CGuiEditorComWindow::LayoutText() const
{
    auto root = std::make_unique<TiXmlElement>("Window");
    for (const CBaseComponent* child : GetChildren()) child->WriteXml(*root);
    AddProperty(*root, "WndName", m_name);
    AddProperty(*root, "Visible", m_visible);
    // The root keeps its absolute place: a saved screen opens where it was.
    AddProperty(*root, "WndRect", JoinInts({m_rect.left, m_rect.top, m_rect.right, m_rect.bottom}));
    AddProperty(*root, "AcceptFocus", m_acceptFocus);
    WriteToolTip(*root);
    // The texts are GBK. Undeclared, the reader takes them for UTF-8, and a
    // GBK character whose last byte looks like a UTF-8 lead byte swallows
    // the quote that ends its value; declared, they are read byte for byte.
    // A layout of plain ASCII is written without an encoding.
    TiXmlPrinter body;
    // The body is printed once only to look for bytes above ASCII, because the declaration that
    // names the encoding has to stand before it in the document.
    root->Accept(&body);
    const std::string text = body.CStr();
    // Masking the top bit gives the same answer whether char is signed or not.
    const bool gbk = std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", gbk ? "GBK" : "", ""));
    // The document deletes its children, so the unique_ptr must give the root up here or it would
    // be deleted twice.
    document.LinkEndChild(root.release());
    TiXmlPrinter printer;
    document.Accept(&printer);
    // CStr points into the printer's own buffer; the returned string copies it before the printer
    // goes.
    return printer.CStr();
}

bool CGuiEditorComWindow::Save(const std::string& path, std::string* error) const
{
    // The whole text is built in memory before the file is touched.
    return Sys::WriteFileSafely(path, LayoutText(), error);
}

// ---- Button ---------------------------------------------------------------------

CGuiEditorComBtn::CGuiEditorComBtn(std::unique_ptr<ComponentNode> node)
    : CLiveWindowComponent("Button", std::move(node))
{
}

void CGuiEditorComBtn::Attach(CVyWindow* window)
{
    CLiveWindowComponent::Attach(window);
    const auto* button = dynamic_cast<const CButtonSubWindow*>(window);
    // A window of another class, or null, stops here: the image names and text keep their earlier
    // values, at first empty, and the image set "Default".
    if (!button) return;
    m_defaultImage = button->GetDefaultImageName();
    m_hoverImage = button->GetHoverImageName();
    m_downImage = button->GetDownImageName();
    m_imageSet = button->GetImageSetName();
    m_windowText = button->GetWindowText();
}

bool CGuiEditorComBtn::SizeFromImage() const
{
    // The reader sizes a button without a size of its own from its default
    // image when it has one, and leaves it empty otherwise.
    int32_t width = 0, height = 0;
    const CGraphicsManager* graphics = GetGraphicsManager();
    const ImageRecord* image =
        graphics && !m_defaultImage.empty() ? graphics->FindImage(m_defaultImage, m_imageSet.c_str()) : nullptr;
    if (image) {
        width = image->GetWidth();
        height = image->GetHeight();
    }
    // With a 64 by 24 image, (10, 10, 74, 34) matches and a button 100 wide does not. Without an
    // image, or without a graphics manager, width and height stay 0 and only an empty rectangle
    // matches.
    return m_rect.Width() == width && m_rect.Height() == height;
}

void CGuiEditorComBtn::WriteXml(TiXmlElement& parent) const
{
    TiXmlElement* element = BeginElement(parent, "Button");
    if (SizeFromImage()) {
        const CBaseComponent* owner = GetParent();
        // Without a parent the position stays in screen coordinates; under a parent at (100, 50),
        // a button at (120, 80) gets "20,30".
        const int32_t left = owner ? owner->GetRect().left : 0, top = owner ? owner->GetRect().top : 0;
        AddProperty(*element, "WndPos", JoinInts({m_rect.left - left, m_rect.top - top}));
    } else {
        // "WndPos" alone would give the button its image's size (or none).
        WriteRelativeRect(*element);
    }
    // The three image names are written even when empty, while the image set is left out at its
    // initial value "Default" and the text when there is none.
    AddProperty(*element, "DefaultImage", m_defaultImage);
    AddProperty(*element, "HoverImage", m_hoverImage);
    AddProperty(*element, "DownImage", m_downImage);
    if (m_imageSet != "Default") AddProperty(*element, "ImageSetName", m_imageSet);
    if (!m_windowText.empty()) AddProperty(*element, "WindowText", m_windowText);
    WriteToolTip(*element);
}

// ---- Edit box, list box, message box, scroll bar -------------------------------------

CGuiEditorComEditBox::CGuiEditorComEditBox(std::unique_ptr<ComponentNode> node)
    : CLiveWindowComponent("EditBox", std::move(node))
{
}

// The offset in "WndRect" follows the component's own parent link, not the XML element passed in,
// so the two must stand for the same window.
void CGuiEditorComEditBox::WriteXml(TiXmlElement& parent) const
{
    TiXmlElement* element = BeginElement(parent, "EditBox");
    WriteRelativeRect(*element);
    AddProperty(*element, "Visible", m_visible);
    WriteToolTip(*element);
}

CGuiEditorComListBox::CGuiEditorComListBox(std::unique_ptr<ComponentNode> node)
    : CLiveWindowComponent("ListBox", std::move(node))
{
}

void CGuiEditorComListBox::WriteXml(TiXmlElement& parent) const
{
    TiXmlElement* element = BeginElement(parent, "ListBox");
    WriteRelativeRect(*element);
    // The flag texts go out as they are held: a component added from the menu writes an empty
    // value until one is set.
    AddProperty(*element, "Visible", m_visible);
    AddProperty(*element, "AcceptFocus", m_acceptFocus);
    WriteToolTip(*element);
}

CGuiEditorComMsgBox::CGuiEditorComMsgBox(std::unique_ptr<ComponentNode> node)
    : CLiveWindowComponent("MsgBox", std::move(node))
{
}

void CGuiEditorComMsgBox::WriteXml(TiXmlElement& parent) const
{
    // The element's name differs from the label "MsgBox" that the editor draws; the label never
    // reaches the layout.
    TiXmlElement* element = BeginElement(parent, "MessageBox");
    WriteRelativeRect(*element);
    AddProperty(*element, "Visible", m_visible);
    AddProperty(*element, "AcceptFocus", m_acceptFocus);
    WriteToolTip(*element);
}

CGuiEditorComScrollBar::CGuiEditorComScrollBar(std::unique_ptr<ComponentNode> node)
    : CLiveWindowComponent("ScrollBar", std::move(node))
{
}

// Components placed under a scroll bar are written too, nested in its element by BeginElement.
void CGuiEditorComScrollBar::WriteXml(TiXmlElement& parent) const
{
    TiXmlElement* element = BeginElement(parent, "ScrollBar");
    WriteRelativeRect(*element);
    AddProperty(*element, "Visible", m_visible);
    WriteToolTip(*element);
}

} // namespace VyLib
