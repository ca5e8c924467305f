/*
 * Edits a screen's layout in place: the screen's windows are mirrored as a tree of components,
 * which the mouse and arrow keys select, move and resize, and a window component can be saved to a
 * file. The constructor builds the mirror; m_components owns the components, while the tree links
 * them by raw pointers. The handlers share m_state: EditState holds idle, moving or resizing,
 * EditState_ScalePoint the grabbed handle, and RBD whether the menu is up. A left press sets the
 * mode, mouse moves apply the pointer's steps and the release ends it.
 */
#include "gui/editor/GuiEditorWindow.h"

#include <algorithm>

#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "gui/ButtonSubWindow.h"
#include "gui/EditBoxSubWindow.h"
#include "gui/ImageFrame.h"
#include "gui/ListBoxSubWindow.h"
#include "gui/MessageBoxSubWindow.h"
#include "gui/ScrollBarSubWindow.h"
#include "gui/VyWindowManager.h"
#include "gui/editor/GuiEditorComponents.h"
#include "gui/editor/GuiEditorPropertyWindow.h"
#include "gui/editor/GuiEditorSaveWindow.h"
#include "gui/editor/GuiEditorSwitch.h"

namespace VyLib {

// OnLeftPress passes an item's index to RunMenuAction, so these texts must keep the order of the
// constants that method switches on.
const char* const CGuiEditorWindow::kMenuTexts[kMenuItemCount] = {
    "Properties",
    "Deselect",
    "Add EidtBox",
    "Add ListBox",
    "Add ListCtrl",
    "Add MsgBox",
    "Add ScrollBar",
    "Save xml",
    "New Window",
    "Add Button",
};

namespace {

// The parts a control makes for itself and makes again when a layout builds
// it: mirroring them would write them twice.
bool IsControlPart(const CVyWindow* parent, const CVyWindow* child)
{
    // Parts are recognised by pointer, not by class, so another button placed in a message box is
    // still mirrored.
    if (const auto* bar = dynamic_cast<const CScrollBarSubWindow*>(parent))
        return child == bar->GetUpButton() || child == bar->GetDownButton() || child == bar->GetThumb();
    if (const auto* list = dynamic_cast<const CListBoxSubWindow*>(parent)) return child == list->GetScrollBar();
    if (const auto* box = dynamic_cast<const CMessageBoxSubWindow*>(parent))
        return child == box->GetOKButton() || child == box->GetCancelButton();
    return false;
}

} // namespace

// ---- Classes of windows -----------------------------------------------------------

std::vector<CGuiEditorWindow::SkipTest>& CGuiEditorWindow::SkippedWindowTests()
{
    // Made on the first call and shared by all editors, so a test can be added before any editor
    // exists, even while other static objects are being built.
    static std::vector<SkipTest> tests;
    return tests;
}

// The tests are asked while a mirror is being built; adding one does not change the components an
// open editor already has.
void CGuiEditorWindow::AddSkippedWindowTest(SkipTest test) { SkippedWindowTests().push_back(test); }

void CGuiEditorWindow::ClearSkippedWindowClasses() { SkippedWindowTests().clear(); }

// Sorts a window into a component kind. The skip tests come before the control classes, so a test
// can leave out a button or a list box as well. A window that matches no control class counts as a
// plain window.
int32_t CGuiEditorWindow::ComponentKindOf(const CVyWindow* window)
{
    // An editor found among a screen's children is passed over, together with its own panels.
    if (!window || dynamic_cast<const CGuiEditorWindow*>(window)) return kSkipped;
    for (SkipTest test : SkippedWindowTests())
        if (test(window)) return kSkipped;
    if (dynamic_cast<const CButtonSubWindow*>(window)) return CGuiEditorComBtn::kKind;
    if (dynamic_cast<const CEditBoxSubWindow*>(window)) return CGuiEditorComEditBox::kKind;
    if (dynamic_cast<const CListBoxSubWindow*>(window)) return CGuiEditorComListBox::kKind;
    if (dynamic_cast<const CMessageBoxSubWindow*>(window)) return CGuiEditorComMsgBox::kKind;
    if (dynamic_cast<const CScrollBarSubWindow*>(window)) return CGuiEditorComScrollBar::kKind;
    return CGuiEditorComWindow::kKind;
}

// Gives each component a fresh, empty node. A kind without a class yields null, and the node is
// then freed on return; BuildFromWindow and AddComponent both test for that.
std::unique_ptr<CBaseComponent> CGuiEditorWindow::MakeComponent(int32_t kind)
{
    auto node = std::make_unique<ComponentNode>();
    switch (kind) {
    case CGuiEditorComWindow::kKind: return std::make_unique<CGuiEditorComWindow>(std::move(node));
    case CGuiEditorComBtn::kKind: return std::make_unique<CGuiEditorComBtn>(std::move(node));
    case CGuiEditorComEditBox::kKind: return std::make_unique<CGuiEditorComEditBox>(std::move(node));
    case CGuiEditorComListBox::kKind: return std::make_unique<CGuiEditorComListBox>(std::move(node));
    case CGuiEditorComMsgBox::kKind: return std::make_unique<CGuiEditorComMsgBox>(std::move(node));
    case CGuiEditorComScrollBar::kKind: return std::make_unique<CGuiEditorComScrollBar>(std::move(node));
    default: return nullptr;
    }
}

// ---- Life ------------------------------------------------------------------------------

CGuiEditorWindow::CGuiEditorWindow(CVyWindow* screen)
    : m_componentFrame(std::make_unique<CImageFrame>("bulerect", 1)),
      m_menuFrame(std::make_unique<CImageFrame>("greenrecta", 1))
{
    m_name = "GuiEditorWindow";
    // The screen's own size and coordinates: its windows' rectangles are in
    // them, and so is every pointer position the screen hands on.
    int32_t width = screen ? screen->GetRect().Width() : 0, height = screen ? screen->GetRect().Height() : 0;
    // An empty or missing screen would give an editor with no area, so the manager's size is taken
    // instead, and 1024 by 768 if that is not known either.
    if (width <= 0 || height <= 0) {
        const CVyWindowManager* manager = GetWindowManager();
        width = manager && manager->GetScreenWidth() > 0 ? manager->GetScreenWidth() : 1024;
        height = manager && manager->GetScreenHeight() > 0 ? manager->GetScreenHeight() : 768;
    }
    SetRect(0, 0, width, height);
    m_acceptFocus = true;
    SetTopMost(true);
    SetZOrder(kFrontOrder);
    AddEventHandler(paintEvent, this, &CGuiEditorWindow::OnPaint);
    AddMouseEventHandler(mouseMoveEvent, this, &CGuiEditorWindow::OnMouseMove);
    AddMouseEventHandler(lButtonPressEvent, this, &CGuiEditorWindow::OnLeftPress);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CGuiEditorWindow::OnLeftRelease);
    AddMouseEventHandler(rButtonPressEvent, this, &CGuiEditorWindow::OnRightPress);
    AddKeyEventHandler(keyPressEvent, this, &CGuiEditorWindow::OnKeyPress);
    AddKeyEventHandler(keyReleaseEvent, this, &CGuiEditorWindow::OnKeyRelease);

    m_state["EditState"] = kIdle;
    m_state["EditState_ScalePoint"] = 0;
    m_state["RBD"] = 0;
    m_rects["background"] = IntRect(0, 0, 1280, 1024);
    for (int32_t i = 0; i < kMenuItemCount; ++i) {
        GuiEditorMenuItem item;
        item.text = kMenuTexts[i];
        // baseRect is relative to the menu's corner and stays as set here. OnRightPress derives
        // currentRect from it at each opening, so the offsets do not add up.
        item.baseRect = m_menuItemSize.Offset(0, kMenuItemHeight * i);
        item.currentRect = item.baseRect;
        item.frame = m_menuFrame.get();
        m_menuItems.push_back(item);
    }

    m_propertyWindow = new CGuiEditorPropertyWindow;
    m_propertyWindow->SetRect(m_panelSize);
    m_propertyWindow->SetDisplayParam(6);
    m_propertyWindow->SetTopMost(true);
    // Both panels start hidden; OpenProperties and OpenSave show them when the menu asks.
    m_propertyWindow->Show(false, 0);
    AddChild(m_propertyWindow, true);
    m_saveWindow = new CGuiEditorSaveWindow(this);
    m_saveWindow->SetDisplayParam(6);
    m_saveWindow->SetTopMost(true);
    m_saveWindow->Show(false, 0);
    AddChild(m_saveWindow, true);

    // The screen is mirrored as a plain window whatever its class, without asking ComponentKindOf,
    // so the tree has a root even when there is no screen.
    auto root = std::make_unique<CGuiEditorComWindow>(std::make_unique<ComponentNode>());
    m_root = root.get();
    if (screen) {
        m_root->Attach(screen);
        m_root->SetShown(screen->IsVisible());
        BuildFromWindow(m_root, screen);
    }
    // Moving the unique_ptr does not move the component, so m_root stays valid. The root joins the
    // list after its descendants.
    m_components.push_back(std::move(root));
}

CGuiEditorWindow::~CGuiEditorWindow()
{
    // The switch may already be gone when the program ends, hence the test. Otherwise it must drop
    // its pointer before this window's memory is freed.
    if (CGuiEditorSwitch* editorSwitch = GetGuiEditorSwitch()) editorSwitch->Forget(this);
    // Destroyed here, while the frames and the other members still exist.
    m_components.clear();
}

void CGuiEditorWindow::OnUpdate(uint32_t) {}

void CGuiEditorWindow::BuildFromWindow(CBaseComponent* component, CVyWindow* window)
{
    if (!component || !window) return;
    for (CVyWindow* child : window->GetChildren()) {
        if (IsControlPart(window, child)) continue;
        std::unique_ptr<CBaseComponent> mirror = MakeComponent(ComponentKindOf(child));
        // Leaving before the recursion drops the whole branch: windows inside a skipped window are
        // not mirrored either.
        if (!mirror) continue;
        mirror->Attach(child);
        mirror->SetShown(child->IsVisible());
        component->AddChild(mirror.get());
        mirror->SetParent(component);
        BuildFromWindow(mirror.get(), child);
        // Comes last because the move leaves mirror null, and the calls above still need it. As
        // the recursion has run by then, children stand before their parent in m_components.
        m_components.push_back(std::move(mirror));
    }
}

int32_t CGuiEditorWindow::GetState(const std::string& key) const
{
    // Looks the key up without creating it; an unknown key reads as 0.
    auto it = m_state.find(key);
    return it == m_state.end() ? 0 : it->second;
}

// OnLeftPress deselects every component before it selects one, so the first match is the selection
// it made. Null means nothing is selected.
CBaseComponent* CGuiEditorWindow::GetSelected() const
{
    for (const auto& component : m_components)
        if (component->IsSelected()) return component.get();
    return nullptr;
}

void CGuiEditorWindow::SetStatus(const std::string& text)
{
    m_status = text;
    const uint32_t now = CurrentRealTime();
    // A clock reading of 0 is stored as 1, so the time is nonzero once a status has been set.
    m_statusTime = now != 0 ? now : 1;
}

// ---- Drawing ----------------------------------------------------------------------------

void CGuiEditorWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    // Drawn from back to front: the wash, then the component frames, then the menu, and the status
    // text over them all.
    graphics->DrawImageByNameStretched("PublicBoard4", m_rects["background"], kWashColour);
    if (m_root) m_root->Draw(*m_componentFrame);
    if (m_state["RBD"] == 1) {
        const IntPos mouse = GetMousePos();
        const CFont* font = graphics->GetCurrentFont();
        // Centres the text in the item: an item 20 high with a font cell of 12 gives 4. A cell
        // taller than the item gives 0 instead of a negative inset.
        const int32_t inset = font ? std::max(0, (kMenuItemHeight - font->GetCellHeight()) / 2) : 0;
        for (GuiEditorMenuItem& item : m_menuItems) {
            // Worked out anew at each paint, so OnMouseMove has no hover state to keep.
            item.hovered = item.currentRect.ContainsStrict(mouse.x, mouse.y);
            item.frame->Draw(item.currentRect, item.hovered ? 0xff00ffff : 0xffffffff, 0, 4);
            graphics->DrawText(item.currentRect.left + 6, item.currentRect.top + inset, item.text.c_str(), 0xff000000,
                               0, 0);
        }
    }
    // The text is kept after kStatusTime has passed; it is merely no longer drawn.
    if (!m_status.empty() && CurrentRealTime() - m_statusTime < kStatusTime) {
        const CFont* font = graphics->GetCurrentFont();
        const int32_t height = font ? font->GetCellHeight() : 0;
        // With a bottom edge of 768 and a cell height of 12 the text starts at 744, and its board
        // reaches from 741 to 759.
        const int32_t x = m_absRect.left + 8, y = m_absRect.bottom - height - 12;
        const int32_t width = graphics->MeasureText(m_status.c_str());
        graphics->DrawImageByNameStretched("whitebg", IntRect(x - 4, y - 3, x + width + 4, y + height + 3), 0xe0ffffff);
        graphics->DrawText(x, y, m_status.c_str(), 0xff000000, 0, 0);
    }
}

// ---- Mouse --------------------------------------------------------------------------------

void CGuiEditorWindow::CollectHits(CBaseComponent* component, const IntPos& point,
                                   std::vector<CBaseComponent*>& hits) const
{
    // The grown rectangle, so that the handles' outer halves still grab
    // the selected component.
    if (!component->IsShown() || !component->ContainsWithMargin(point.x, point.y)) return;
    // A parent is listed before its children, so the root comes first in a list that is not empty.
    // The return above also cuts off children that lie outside their parent's grown rectangle.
    hits.push_back(component);
    for (CBaseComponent* child : component->GetChildren()) CollectHits(child, point, hits);
}

void CGuiEditorWindow::OnLeftPress(VyMouseEventArg*)
{
    const IntPos mouse = GetMousePos();
    // The first move is measured from the point of the press.
    m_lastMouse = mouse;
    m_changed = false;
    if (m_state["RBD"] == 1) {
        // Any left press closes the menu. One that misses the items goes on below as an ordinary
        // press on the components.
        m_state["RBD"] = 0;
        for (size_t i = 0; i < m_menuItems.size(); ++i) {
            if (m_menuItems[i].currentRect.ContainsStrict(mouse.x, mouse.y)) {
                RunMenuAction(static_cast<int32_t>(i));
                return;
            }
        }
    }
    std::vector<CBaseComponent*> hits;
    if (m_root) CollectHits(m_root, mouse, hits);
    for (CBaseComponent* hit : hits) {
        // A selected component under the pointer takes the press even if one of its children lies
        // there too. To pick the child, the selection must first be dropped, by the menu or by a
        // press outside it.
        if (!hit->IsSelected()) continue;
        const int32_t handle = hit->HitHandle(mouse.x, mouse.y);
        // A handle goes before the body: pressing one resizes, pressing elsewhere in the component
        // moves it.
        if (handle != CBaseComponent::kNoHandle) {
            m_state["EditState_ScalePoint"] = handle;
            m_state["EditState"] = kResizing;
        } else {
            m_state["EditState"] = kMoving;
        }
        return;
    }
    for (const auto& component : m_components) component->Deselect();
    m_state["EditState"] = kIdle;
    if (hits.empty()) return;
    // Walks down from the root, taking at each level the first shown child under the pointer.
    // Where siblings overlap the earlier one wins, and the walk does not come back to try the
    // other.
    CBaseComponent* reached = hits.front();
    for (;;) {
        CBaseComponent* next = nullptr;
        for (CBaseComponent* child : reached->GetChildren()) {
            if (child->IsShown() && child->ContainsWithMargin(mouse.x, mouse.y)) {
                next = child;
                break;
            }
        }
        if (!next) break;
        reached = next;
    }
    // EditState is still idle, so this press just selects; dragging takes a second press.
    reached->SetSelected(true);
    LogLine("Layout editor: selected %s \"%s\"", reached->GetKindLabel().c_str(), reached->GetName().c_str());
}

void CGuiEditorWindow::MoveSelected(CBaseComponent* component, int32_t dx, int32_t dy)
{
    component->Move(dx, dy);
    // Setting the rectangle the component already has places its live window again, as
    // ResizeSelected does for the children.
    component->SetRect(component->GetRect());
}

void CGuiEditorWindow::ResizeSelected(CBaseComponent* component, int32_t handle, int32_t dx, int32_t dy)
{
    IntRect r = component->GetRect();
    // OnLeftPress stores real handles only, but any other value would match some of the edge tests
    // below, for example -1 the left one.
    if (handle < 0 || handle >= CBaseComponent::kHandleCount) return;
    // Handles 0 to 2 hold the left edge, 4 to 6 the right; 0, 6 and 7 the
    // top, 2 to 4 the bottom.
    const bool left = handle <= 2, right = handle >= 4 && handle <= 6;
    const bool top = handle == 0 || handle == 6 || handle == 7, bottom = handle >= 2 && handle <= 4;
    // Only the edges that the handle holds move: handle 0 takes left and top, handle 1 left alone.
    // With left at 10 and right at 50, a dx of 60 takes left to 70, and the limit below puts it
    // back to 50, leaving a width of 0.
    if (left) r.left += dx;
    if (right) r.right += dx;
    if (top) r.top += dy;
    if (bottom) r.bottom += dy;
    // An edge dragged past the opposite one stops there: a layout cannot
    // hold a rectangle of negative size.
    if (left) r.left = std::min(r.left, r.right);
    if (right) r.right = std::max(r.right, r.left);
    if (top) r.top = std::min(r.top, r.bottom);
    if (bottom) r.bottom = std::max(r.bottom, r.top);
    // Compared before the component takes the new rectangle; afterwards both sides would be equal
    // and the children would not be placed again.
    const bool originMoved = r.left != component->GetRect().left || r.top != component->GetRect().top;
    component->SetOwnRect(r);
    component->SetRect(r);
    // The children stay where they are on the screen: their live windows,
    // placed relative to the moved corner, are placed again.
    if (originMoved)
        for (CBaseComponent* child : component->GetChildren()) child->SetRect(child->GetRect());
}

void CGuiEditorWindow::OnMouseMove(VyMouseEventArg*)
{
    const int32_t state = m_state["EditState"];
    if (state == kIdle) return;
    CBaseComponent* selected = GetSelected();
    const IntPos mouse = GetMousePos();
    int32_t dx = mouse.x - m_lastMouse.x, dy = mouse.y - m_lastMouse.y;
    // Advances even when the step is held back below, so a component stopped at its parent's edge
    // follows at once when the pointer turns round.
    m_lastMouse = mouse;
    if (!selected || (dx == 0 && dy == 0)) return;
    m_changed = true;
    if (state == kMoving) {
        if (const CBaseComponent* parent = selected->GetParent()) {
            const IntRect& r = selected->GetRect();
            const IntRect& p = parent->GetRect();
            // The limit looks at the position before the step and blocks only outward movement,
            // each axis by itself. With the parent's left at 100 and the component's at 102, a dx
            // of -5 still goes through to 97; the next negative dx becomes 0, while a positive one
            // is applied.
            if ((r.left < p.left && dx < 0) || (r.right > p.right && dx > 0)) dx = 0;
            if ((r.top < p.top && dy < 0) || (r.bottom > p.bottom && dy > 0)) dy = 0;
        }
        MoveSelected(selected, dx, dy);
    } else if (state == kResizing) {
        ResizeSelected(selected, m_state["EditState_ScalePoint"], dx, dy);
    }
}

void CGuiEditorWindow::OnLeftRelease(VyMouseEventArg*)
{
    // A press and release without movement leaves m_changed false and logs nothing.
    if (m_state["EditState"] != kIdle && m_changed) {
        if (const CBaseComponent* selected = GetSelected()) {
            const IntRect& r = selected->GetRect();
            LogLine("Layout editor: %s \"%s\" placed at %d,%d,%d,%d", selected->GetKindLabel().c_str(),
                    selected->GetName().c_str(), r.left, r.top, r.right, r.bottom);
        }
    }
    m_changed = false;
    m_state["EditState"] = kIdle;
}

void CGuiEditorWindow::OnRightPress(VyMouseEventArg*)
{
    // The menu's actions work on a selection, so without one it does not open.
    if (!GetSelected()) return;
    if (m_state["RBD"] == 1) {
        m_state["RBD"] = 0;
        return;
    }
    const IntPos mouse = GetMousePos();
    // The menu opens at the pointer, moved up or left as far as it must to
    // stay on the editor.
    const int32_t menuHeight = kMenuItemHeight * kMenuItemCount;
    // A menu 200 high on an editor ending at 768 opens at 568 for a pointer at 700. The max is
    // applied last, so a menu larger than the editor keeps its top left corner in view.
    const int32_t x = std::max(m_absRect.left, std::min(mouse.x, m_absRect.right - kMenuItemWidth));
    const int32_t y = std::max(m_absRect.top, std::min(mouse.y, m_absRect.bottom - menuHeight));
    for (GuiEditorMenuItem& item : m_menuItems) item.currentRect = item.baseRect.Offset(x, y);
    m_state["RBD"] = 1;
}

// ---- Keys --------------------------------------------------------------------------------------

void CGuiEditorWindow::OnKeyPress(VyKeyEventArg* arg)
{
    if (!arg) return;
    int32_t dx = 0, dy = 0;
    switch (arg->key) {
    case kKeyUp: dy = -1; break;
    case kKeyDown: dy = 1; break;
    case kKeyLeft: dx = -1; break;
    case kKeyRight: dx = 1; break;
    default: break;
    }
    if (dx != 0 || dy != 0) {
        // Each press moves by one unit. The steps go straight to MoveSelected, without the limit
        // at the parent's edge that OnMouseMove applies.
        for (const auto& component : m_components)
            if (component->IsSelected()) MoveSelected(component.get(), dx, dy);
    }
    // Cleared for every key, not just the arrows; OnKeyRelease does the same.
    arg->continueFlag = false;
}

void CGuiEditorWindow::OnKeyRelease(VyKeyEventArg* arg)
{
    if (arg) arg->continueFlag = false;
}

// ---- Menu --------------------------------------------------------------------------------------

void CGuiEditorWindow::RunMenuAction(int32_t index)
{
    // OnLeftPress has closed the menu by now. The add, properties and save actions ask for the
    // selection again and do nothing without one.
    switch (index) {
    case kProperties: OpenProperties(); break;
    case kCancelSelection:
        for (const auto& component : m_components) component->Deselect();
        break;
    case kAddEditBox: AddComponent(CGuiEditorComEditBox::kKind); break;
    case kAddListBox: AddComponent(CGuiEditorComListBox::kKind); break;
    case kAddListCtrl: break;   // no list control to add
    case kAddMsgBox: AddComponent(CGuiEditorComMsgBox::kKind); break;
    case kAddScrollBar: AddComponent(CGuiEditorComScrollBar::kKind); break;
    case kSaveXml: OpenSave(); break;
    case kNewWindow: AddComponent(CGuiEditorComWindow::kKind); break;
    case kAddButton: AddComponent(CGuiEditorComBtn::kKind); break;
    default: break;
    }
}

// Puts a new component of the given kind under the selected one. It is not attached to a live
// window, and the selection stays on the parent, so several can be added to it in turn.
void CGuiEditorWindow::AddComponent(int32_t kind)
{
    CBaseComponent* selected = GetSelected();
    if (!selected) return;
    std::unique_ptr<CBaseComponent> component = MakeComponent(kind);
    if (!component) return;
    const IntPos mouse = GetMousePos();
    // The pointer is still where the menu item was pressed, so the new component appears there.
    component->SetOwnRect(m_newComponentRect.Offset(mouse.x, mouse.y));
    component->SetShown(true);
    selected->AddChild(component.get());
    // Both links are needed: the parent's child list is what the hit search follows, and the
    // parent pointer gives OnMouseMove its limits.
    component->SetParent(selected);
    m_components.push_back(std::move(component));
}

void CGuiEditorWindow::OpenProperties()
{
    CBaseComponent* selected = GetSelected();
    if (!selected) return;
    // Must come before Refresh, which fills the rows from the component set here.
    m_propertyWindow->SetComponent(selected);
    m_propertyWindow->Refresh();
    // Centred on the editor, which covers the screen.
    const int32_t cx = m_rect.Width() / 2, cy = m_rect.Height() / 2;
    const int32_t halfW = m_panelSize.Width() / 2, halfH = m_panelSize.Height() / 2;
    // Built from halves, so an odd size loses one: a panel of 346 by 443 on an editor of 1024 by
    // 768 gets 339, 163, 685, 605, which is 442 high.
    m_propertyWindow->SetRect(cx - halfW, cy - halfH, cx + halfW, cy + halfH);
    m_propertyWindow->Show(true, 0);
}

void CGuiEditorWindow::OpenSave()
{
    // Only a window component can be saved. The cast gives null for other kinds and for no
    // selection alike, and the request is then dropped.
    auto* window = dynamic_cast<CGuiEditorComWindow*>(GetSelected());
    if (!window) return;
    // Remembered apart from the selection, because the save happens later, when the panel calls
    // SaveTarget. It must be set before the panel opens.
    m_saveTarget = window;
    // A component without a name is proposed as "../Layout.xml", one named Shop as "../Shop.xml".
    const std::string name = window->GetName().empty() ? std::string("Layout") : window->GetName();
    // Proposed in the data root, the folder above the working one.
    m_saveWindow->Open("../" + name + ".xml");
}

// Called by the save panel's Confirm, with message referring to the panel's own text. It is filled
// on failure and success alike; the return value decides whether the panel closes.
bool CGuiEditorWindow::SaveTarget(const std::string& path, std::string& message)
{
    if (!m_saveTarget) {
        message = "No window to save.";
        return false;
    }
    std::string error;
    if (!m_saveTarget->Save(path, &error)) {
        LogLine("Layout editor: %s could not be written: %s", path.c_str(), error.c_str());
        message = "Not written: " + error;
        return false;
    }
    LogLine("Layout editor: saved \"%s\" to %s", m_saveTarget->GetName().c_str(), path.c_str());
    message = "Saved " + path;
    // The panel hides on success and takes its message with it, so the editor shows the text
    // itself for a while.
    SetStatus(message);
    return true;
}

} // namespace VyLib
