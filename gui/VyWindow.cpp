/*
 * Implements the base node of a window tree: geometry, visibility with timed fades, update and
 * paint, mouse and key events, and filling a subtree from an XML layout. Frame and mouse calls
 * enter at one window and recurse through m_children, whose sort order lets mouse walks go forward
 * and painting go backward. Handlers run in the middle of these walks and may close windows, so a
 * DispatchScope postpones deletion until the outermost call ends, and the walks look up their
 * place again after a child has run. Focus, drag, tooltip and screen size belong to the window
 * manager, which may be absent and is tested for null.
 */
#include "gui/VyWindow.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "engine/graphics/GraphicsManager.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/files/XmlText.h"
#include "gui/VyWindowManager.h"

namespace {

// Where a layout file is being read, so that a bad value names its place.
struct LayoutPlace {
    // Borrowed from the path argument of LoadLayout for the length of that call; null while no
    // layout is being read.
    const std::string* file = nullptr;
    int row = 0;
    int column = 0;
};
// Written by LoadLayout and LoadLayoutElement, read by ReportBadValue, so that the parsers need no
// place argument.
LayoutPlace g_layoutPlace;

// Dispatches under way, and the windows taken out meanwhile, in the order
// they were taken out.
int g_dispatchDepth = 0;
// Windows in this list have already left their parent and belong to the list until the outermost
// DispatchScope deletes them.
std::vector<CVyWindow*> g_closedWindows;

// The casts to unsigned char matter because isspace is undefined for negative char values. A
// string of spaces only ends with b equal to e and gives an empty result.
std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Accepts an optional sign and decimal digits with spaces around them: " -12 " gives -12, while
// "1.5", "0x10" and "+" fail. On failure out keeps its value, which lets callers keep their old
// setting.
bool ParseInt(const std::string& text, int32_t& out)
{
    const std::string t = Trim(text);
    if (t.empty()) return false;
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i == t.size()) return false;
    for (size_t j = i; j < t.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(t[j]))) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an error left by an
    // earlier call would reject a good number.
    errno = 0;
    const long long v = std::strtoll(t.c_str(), nullptr, 10);
    // errno catches what does not fit a long long; the comparisons catch the rest, such as
    // 3000000000, which fits a long long but not an int32_t.
    if (errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

} // namespace

CVyWindow::CVyWindow() = default;

CVyWindow::DispatchScope::DispatchScope() { ++g_dispatchDepth; }

CVyWindow::DispatchScope::~DispatchScope()
{
    // Scopes nest with the recursion, and only the outermost one may delete: an inner walk can
    // still have callers running inside a closed window.
    if (--g_dispatchDepth > 0) return;
    // A destructor may close further windows; they go in the same pass.
    while (!g_closedWindows.empty()) {
        std::vector<CVyWindow*> closed;
        // The swap empties the shared list before anything is deleted, so a window added by a
        // destructor cannot invalidate the loop over this batch.
        closed.swap(g_closedWindows);
        for (CVyWindow* window : closed) delete window;
    }
}

// Gives the index at which a walk goes on after child has run its handlers. With A, B, C and B at
// 1: an unchanged list gives 2; if A left, B is found at 0 and the result is 1; if B left, the
// result is 1, where C now stands. The pointer is only compared, not followed.
size_t CVyWindow::IndexAfter(size_t at, const CVyWindow* child) const
{
    if (at < m_children.size() && m_children[at] == child) return at + 1;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    // Gone: whatever followed it now stands at its old place.
    if (it == m_children.end()) return std::min(at, m_children.size());
    return static_cast<size_t>(it - m_children.begin()) + 1;
}

CVyWindow::~CVyWindow()
{
    // Only owned children are deleted; borrowed ones just drop out with the list. The window does
    // not take itself out of its parent's list here, which is why RemoveChild calls TakeChild
    // before deleting.
    for (CVyWindow* child : m_ownedChildren) delete child;
    m_ownedChildren.clear();
    m_children.clear();
    if (CVyWindowManager* manager = GetWindowManager()) manager->ForgetWindow(this);
}

// These hooks are empty by default. NotifyScreenResize calls OnScreenResize before it goes to the
// children, Update calls OnUpdate before it advances the fade, and LoadLayoutElement calls
// OnCreate once the window's properties and children have been read.
void CVyWindow::OnScreenResize(int32_t, int32_t) {}
void CVyWindow::OnUpdate(uint32_t) {}
void CVyWindow::OnCreate() {}

// ---- Tree and geometry -------------------------------------------------

void CVyWindow::AddChild(CVyWindow* child, bool owned)
{
    // Null and the window itself are ignored without a message.
    if (!child || child == this) return;
    // The moves below fire handlers, which may close windows, the child included.
    DispatchScope scope;
    // A window stands in one parent's list: it leaves the one it had, and
    // the new parent owns it when either parent does.
    if (CVyWindow* previous = child->m_parent)
        if (previous->TakeChild(child)) owned = true;
    // The child joins at the end of the list and keeps that place until SortChildren runs; no sort
    // is requested here. Adding a child again to the same parent does not list it twice, since
    // TakeChild removed it first.
    m_children.push_back(child);
    if (owned) m_ownedChildren.push_back(child);
    child->m_parent = this;
    // Moving there and back makes the whole subtree's absolute rectangles
    // follow the new parent.
    child->MoveTo(child->m_rect.left - 1, child->m_rect.top);
    // The first call left the position one lower, so adding one restores it: 10 goes to 9 and back
    // to 10. The child's moveWindowEvent fires for both moves.
    child->MoveTo(child->m_rect.left + 1, child->m_rect.top);
}

// Unlinks the child without deleting it. The result says whether this window owned it, so false
// means either a borrowed child or no child at all; on true the caller takes over the ownership.
bool CVyWindow::TakeChild(CVyWindow* child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return false;
    // This has to happen before m_parent is cleared: the walk climbs from the focused window
    // through the parent links, and this window must still be reachable from the child.
    if (CVyWindowManager* manager = GetWindowManager()) {
        // The focus may sit anywhere in the child's subtree, not only on it.
        for (CVyWindow* w = manager->GetFocusWindow(); w; w = w->m_parent) {
            if (w == child) {
                manager->SetFocusWindow(this);
                break;
            }
        }
    }
    m_children.erase(it);
    child->m_parent = nullptr;
    auto owned = std::find(m_ownedChildren.begin(), m_ownedChildren.end(), child);
    if (owned == m_ownedChildren.end()) return false;
    m_ownedChildren.erase(owned);
    return true;
}

void CVyWindow::RemoveChild(CVyWindow* child)
{
    // A borrowed child is only unlinked; deleting it stays with whoever lent it.
    if (!TakeChild(child)) return;
    // With no dispatch under way nothing on the stack can be using the child. In either case the
    // caller should treat the pointer as gone after this call.
    if (g_dispatchDepth == 0) {
        delete child;
        return;
    }
    // An event may still be travelling through the child (its own handler
    // may be running): it goes when the dispatch ends.
    child->m_closing = true;
    // From here on the list owns the child. Its m_closing flag makes an Update or DispatchMouse
    // still running in it stop before its own late steps.
    g_closedWindows.push_back(child);
}

// Searches depth first, a child before its descendants and before the next sibling, and gives null
// when nothing matches. The window itself is not tested. When names repeat, the first in list
// order wins, and sorting can change which one that is.
CVyWindow* CVyWindow::FindChild(const std::string& name) const
{
    for (CVyWindow* child : m_children) {
        if (child->m_name == name) return child;
        if (CVyWindow* found = child->FindChild(name)) return found;
    }
    return nullptr;
}

// The position is relative to the parent and the size stays: x 20 under a parent whose absolute
// left is 100 gives an absolute left of 120.
void CVyWindow::MoveTo(int32_t x, int32_t y)
{
    DispatchScope scope;
    const int32_t w = m_rect.Width(), h = m_rect.Height();
    m_rect = VyLib::IntRect(x, y, x + w, y + h);
    const int32_t ax = m_parent ? m_parent->m_absRect.left + x : x;
    const int32_t ay = m_parent ? m_parent->m_absRect.top + y : y;
    m_absRect = VyLib::IntRect(ax, ay, ax + w, ay + h);
    // The handlers see this window at its new place, while the children still have their old
    // absolute rectangles. The argument is null, so handlers of this event must not read it.
    FireEventHandlers(moveWindowEvent, static_cast<VyEventArg*>(nullptr));
    for (size_t i = 0; i < m_children.size();) {
        CVyWindow* child = m_children[i];
        // The child keeps its relative position; the call only recomputes its absolute rectangle
        // from the new m_absRect. As a result moveWindowEvent fires throughout the subtree.
        child->MoveTo(child->m_rect.left, child->m_rect.top);
        i = IndexAfter(i, child);
    }
}

// The top left corner stays and the children are not touched. Handlers of resizeEvent get a null
// argument.
void CVyWindow::Resize(int32_t width, int32_t height)
{
    DispatchScope scope;
    m_rect.right = m_rect.left + width;
    m_rect.bottom = m_rect.top + height;
    m_absRect.right = m_absRect.left + width;
    m_absRect.bottom = m_absRect.top + height;
    FireEventHandlers(resizeEvent, static_cast<VyEventArg*>(nullptr));
    // The scale is the screen size divided by m_rect, so a new size makes the old factors wrong.
    if (m_scaleToViewPort) {
        const CVyWindowManager* manager = GetWindowManager();
        if (manager) ApplyViewPortScale(manager->GetScreenWidth(), manager->GetScreenHeight());
    }
}

void CVyWindow::SetRect(const VyLib::IntRect& rect)
{
    DispatchScope scope;
    // MoveTo keeps the old size, and Resize then corrects it from the new corner. Testing each
    // part first means that an unchanged rectangle fires no event.
    if (rect.left != m_rect.left || rect.top != m_rect.top) MoveTo(rect.left, rect.top);
    if (rect.Width() != m_rect.Width() || rect.Height() != m_rect.Height()) Resize(rect.Width(), rect.Height());
}

void CVyWindow::SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    SetRect(VyLib::IntRect(left, top, right, bottom));
}

// Layer 0 is the one that Render paints last and DispatchMouse asks first. False gives layer 2,
// whatever layer the window had before.
void CVyWindow::SetTopMost(bool topMost) { SetLayer(topMost ? 0 : 2); }

void CVyWindow::SetLayer(int32_t layer)
{
    // Code that tests m_layer sees the change at once, but the window's place in the parent's list
    // changes only when SortChildren runs.
    m_layer = layer;
    if (CVyWindowManager* manager = GetWindowManager()) manager->RequestSort();
}

void CVyWindow::SetZOrder(int32_t order)
{
    m_order = order;
    if (CVyWindowManager* manager = GetWindowManager()) manager->RequestSort();
}

// Larger values come first: layer 2 before 1 before 0, then order 1 before 0. Within the ordinary
// layers the start of the list is therefore the front, while top-most windows gather at the end,
// so Render and DispatchMouse handle them in a separate pass.
bool CVyWindow::CompareZOrder(const CVyWindow* a, const CVyWindow* b)
{
    if (a->m_layer != b->m_layer) return a->m_layer > b->m_layer;
    return a->m_order > b->m_order;
}

void CVyWindow::SortChildren()
{
    // Stability is needed by BringToFront, which resets the siblings to order 0: after clicks on A
    // and then B the list is B, A, C, because A keeps its lead over C.
    std::stable_sort(m_children.begin(), m_children.end(), &CVyWindow::CompareZOrder);
    for (CVyWindow* child : m_children) child->SortChildren();
}

void CVyWindow::SetDisplayParam(int32_t drawLayer)
{
    m_drawLayer = drawLayer;
    // Reaches only the children present now; one added later keeps its own draw layer.
    for (CVyWindow* child : m_children) child->SetDisplayParam(drawLayer);
}

void CVyWindow::ApplyViewPortScale(int32_t width, int32_t height)
{
    // A window of 1024 by 768 on a screen of 2048 by 1536 gets the factors 2 and 2. A side of zero
    // keeps its earlier factor, since dividing by it would give no usable scale.
    if (m_rect.Width() != 0) m_scaleX = static_cast<float>(width) / static_cast<float>(m_rect.Width());
    if (m_rect.Height() != 0) m_scaleY = static_cast<float>(height) / static_cast<float>(m_rect.Height());
}

// ---- Visibility ----------------------------------------------------------

void CVyWindow::Show(bool show, int32_t fadeTime)
{
    // A window that fades in is visible from the start of the fade; one that fades out stays
    // visible until Update finds the fade over and calls OnHidden.
    DispatchScope scope;
    CVyWindowManager* manager = GetWindowManager();
    // The focus leaves as soon as hiding is asked for, so a fading window gets no more keys
    // through it. Only the direct parent is tried here; OnHidden later looks further up.
    if (!show && m_acceptFocus && manager && manager->GetFocusWindow() == this && m_parent &&
        m_parent->m_acceptFocus)
        manager->SetFocusWindow(m_parent);

    if (fadeTime <= 0) {
        // Nothing is reset and no event fires when the visibility already matches.
        if (m_visible == show) return;
        m_fadeDuration = 0;
        m_alpha = 255;
        m_fadeFrom = 0;
        m_fadeStart = 0;
        if (show) {
            OnShown();
            m_fadeTo = 255;
        } else {
            OnHidden();
            m_fadeTo = 0;
        }
        return;
    }
    uint32_t now = CurrentRealTime();
    if (manager && InPage()) {
        // A page shows the key or click that changed it in the frame after:
        // the fade counts from the frame before that input, though never
        // from so far back that it would end unseen.
        const uint32_t unseenBefore = now > uint32_t(fadeTime) ? now - uint32_t(fadeTime) + 1 : 1;
        // With now 1000 and a fade of 200, unseenBefore is 801. A fade clock of 990 is used as it
        // is; one of 500 is raised to 801, which leaves the fade a last moment at 1001. The outer
        // min keeps the start from lying after now.
        now = std::min(now, std::max(manager->GetFadeClock(), unseenBefore));
    }
    if (show) {
        // A second call during a fade in the same direction must not start it again.
        if (m_fadeDuration > 0 && m_fadeTo == 255) return;
        // A start of 0 means that no fade is running, so this one begins fully transparent.
        // Otherwise it turns round from the current alpha: a fade-out caught at 128 goes from 128
        // back to 255.
        if (m_fadeStart == 0) m_alpha = 0;
        OnShown();
        m_fadeTo = 255;
    } else {
        if (m_fadeDuration > 0 && m_fadeTo == 0) return;
        if (m_fadeStart == 0) m_alpha = 255;
        m_fadeTo = 0;
    }
    // 0 means no fade: a clock that reads 0 starts the fade at 1.
    m_fadeStart = now != 0 ? now : 1;
    m_fadeDuration = fadeTime;
    m_fadeFrom = m_alpha;
    // hidingEvent marks the start of a timed hide and hideEvent its end; an immediate hide fires
    // only hideEvent.
    if (!show && m_visible) {
        VyEventArg arg;
        arg.window = this;
        FireEventHandlers(hidingEvent, &arg);
    }
}

// A window with this flag is deaf to the mouse from OnShown until Render has painted it. Clearing
// the flag also ends a wait in progress, so the window answers at once.
void CVyWindow::SetWaitsToBeDrawn(bool waits)
{
    m_waitsToBeDrawn = waits;
    if (!waits) m_undrawn = false;
}

// The flag counts for the whole subtree: a child of a waiting window has its fade timed like the
// page itself.
bool CVyWindow::InPage() const
{
    for (const CVyWindow* window = this; window; window = window->m_parent)
        if (window->m_waitsToBeDrawn) return true;
    return false;
}

void CVyWindow::OnShown()
{
    DispatchScope scope;
    // The state is set before showEvent fires, so a handler already finds the window visible.
    m_visible = true;
    if (m_waitsToBeDrawn) m_undrawn = true;
    VyEventArg arg;
    arg.window = this;
    FireEventHandlers(showEvent, &arg);
    if (m_scaleToViewPort) {
        const CVyWindowManager* manager = GetWindowManager();
        if (manager) ApplyViewPortScale(manager->GetScreenWidth(), manager->GetScreenHeight());
    }
}

void CVyWindow::OnHidden()
{
    DispatchScope scope;
    m_visible = false;
    CVyWindowManager* manager = GetWindowManager();
    if (manager && manager->GetFocusWindow() == this) {
        // Climbs to the nearest ancestor that accepts the focus; when there is none, ancestor ends
        // as null and no window has the focus.
        CVyWindow* ancestor = m_parent;
        while (ancestor && !ancestor->m_acceptFocus) ancestor = ancestor->m_parent;
        manager->SetFocusWindow(ancestor);
    }
    // Unlike showEvent this passes a null argument, which matters to a handler bound to both.
    FireEventHandlers(hideEvent, static_cast<VyEventArg*>(nullptr));
}

// ---- Frame ------------------------------------------------------------------

void CVyWindow::Update(uint32_t time)
{
    DispatchScope scope;
    m_lastUpdateTime = time;
    OnUpdate(time);

    if (m_fadeDuration > 0) {
        // The test is strict, so a fade from 1000 lasting 200 still reaches its target alpha at
        // 1200 and ends in the first frame after that.
        if (m_fadeStart + static_cast<uint32_t>(m_fadeDuration) < time) {
            const bool hide = m_fadeTo == 0;
            // All fade fields are reset before OnHidden, so a hideEvent handler that calls Show
            // starts from a clean state. Alpha returns to 255 also after hiding, ready for a later
            // show without a fade.
            m_fadeDuration = 0;
            m_alpha = 255;
            m_fadeStart = 0;
            if (hide) OnHidden();
        } else if (time < m_fadeStart) {
            // Show reads its own clock, which can be ahead of this frame's time; the unsigned
            // subtraction below would then wrap to a huge value.
            m_alpha = m_fadeFrom;
        } else {
            // Fading from 255 to 0 over 200, after 50: -255 * 50 / 200 truncates to -63, so alpha
            // is 192. The casts keep the product signed, since the time difference is unsigned.
            m_alpha = m_fadeFrom + static_cast<int32_t>(static_cast<int64_t>(m_fadeTo - m_fadeFrom) *
                                                        static_cast<int64_t>(time - m_fadeStart) / m_fadeDuration);
        }
    }

    for (size_t i = 0; i < m_children.size();) {
        CVyWindow* child = m_children[i];
        // Hidden children are skipped with all they contain, so their OnUpdate does not run and
        // their fades stand still.
        if (child->m_visible) child->Update(time);
        i = IndexAfter(i, child);
    }
    // OnUpdate, a hideEvent handler or a child may have closed this window; it must not start a
    // tooltip any more.
    if (m_closing) return;

    CVyWindowManager* manager = GetWindowManager();
    if (!manager) return;
    const VyLib::IntPos pointer = manager->GetMousePos();
    m_mouseX = pointer.x;
    m_mouseY = pointer.y;
    if (PointInRect(m_mouseX, m_mouseY, m_absRect)) {
        const int32_t dx = m_mouseX - m_hoverPos.x, dy = m_mouseY - m_hoverPos.y;
        // A squared distance of 4 allows a drift of 2 pixels from where the hover began: (2,0)
        // still counts, while (2,1) gives 5 and starts the wait again. A start of 0 means that no
        // wait is running.
        if (m_hoverStart != 0 && dx * dx + dy * dy <= 4) {
            if (time - m_hoverStart > m_toolTipTime) {
                // With the start cleared, the next frame begins a new wait, so the event repeats
                // while the pointer rests.
                m_hoverStart = 0;
                VyEventArg arg;
                arg.window = this;
                FireEventHandlers(hoverForAWhileEvent, &arg);
                // The handler just called may have closed this window, so the flag is tested
                // again.
                if (!m_toolTip.empty() && !m_closing) manager->ShowTooltip(m_toolTip, this);
            }
        } else {
            m_hoverPos = pointer;
            // 0 is reserved for "not waiting", so a clock that reads 0 is stored as 1.
            m_hoverStart = time != 0 ? time : 1;
        }
    } else {
        m_hoverStart = 0;
    }
}

void CVyWindow::Render()
{
    DispatchScope scope;
    CGraphicsManager* graphics = GetGraphicsManager();
    // Both answers are kept in locals because a paint handler may change the scale or alpha, and
    // the pops at the end must match the pushes made here.
    const bool scaled = m_scaleX != 1.0f || m_scaleY != 1.0f;
    const bool faded = m_alpha != 255;
    if (graphics) {
        if (scaled) graphics->PushScale(m_scaleX, m_scaleY);
        if (faded) graphics->PushAlpha(static_cast<float>(m_alpha) * (1.0f / 255.0f));
        if (m_drawLayer > 0) graphics->SetDrawLayer(m_drawLayer);
    }
    // The first paint that can be seen lets the window take the mouse; a fade's opening frame at
    // alpha 0 does not count.
    if (m_undrawn && (graphics ? graphics->GetAlpha() > 0.0f : m_alpha > 0)) m_undrawn = false;
    VyEventArg arg;
    arg.window = this;
    FireEventHandlers(paintEvent, &arg);
    // Top-most children, and a child that holds a shown question, are drawn
    // after the others.
    for (size_t i = m_children.size(); i-- > 0;) {
        // A paint handler may have removed children, which can leave i past the new end. The walk
        // runs backward because the front-most child stands first and has to be painted last.
        if (i >= m_children.size()) continue;
        CVyWindow* child = m_children[i];
        // ShowsModal also counts a question that is fading out, so it stays above its siblings
        // until it is gone.
        if (child->m_visible && child->m_layer != 0 && !child->ShowsModal()) child->Render();
    }
    for (size_t i = m_children.size(); i-- > 0;) {
        if (i >= m_children.size()) continue;
        CVyWindow* child = m_children[i];
        if (child->m_visible && (child->m_layer == 0 || child->ShowsModal())) child->Render();
    }
    // Fires inside the same scale and alpha as the children, so that what it draws lies over them
    // and fades with them.
    FireEventHandlers(afterSubWndPaintEvent, &arg);
    if (graphics) {
        if (faded) graphics->PopAlpha();
        if (scaled) graphics->PopScale();
    }
}

void CVyWindow::NotifyScreenResize(int32_t width, int32_t height)
{
    DispatchScope scope;
    if (m_scaleToViewPort) ApplyViewPortScale(width, height);
    OnScreenResize(width, height);
    for (size_t i = 0; i < m_children.size();) {
        CVyWindow* child = m_children[i];
        // Hidden children are told as well, so their scale is right when they are shown later.
        child->NotifyScreenResize(width, height);
        i = IndexAfter(i, child);
    }
}

// ---- Mouse -----------------------------------------------------------------

void CVyWindow::OnMouseMove(VyMouseEventArg* arg) { DispatchMouse(MouseKind::Move, arg); }
void CVyWindow::OnMouseWheel(VyMouseEventArg* arg) { DispatchMouse(MouseKind::Wheel, arg); }
void CVyWindow::OnMousePress(VyMouseEventArg* arg)
{
    // A new click: the windows its press reaches remember its number.
    if (arg && arg->button >= 0 && arg->button < 3) ++s_pressCount[arg->button];
    DispatchMouse(MouseKind::Press, arg);
}
void CVyWindow::OnMouseRelease(VyMouseEventArg* arg) { DispatchMouse(MouseKind::Release, arg); }

// One counter for each button, shared by all windows. Children are entered through DispatchMouse
// and not OnMousePress, so a click passed down the tree is counted once. 0 means that no press has
// happened yet.
uint32_t CVyWindow::s_pressCount[3] = {0, 0, 0};

// If press 7 of a button reached this window, m_pressTaken holds 7 and the release that follows
// finds the counter still at 7. A later press that misses this window raises the counter to 8, and
// the answer turns false.
bool CVyWindow::TookPressOf(const VyMouseEventArg* arg) const
{
    if (!arg || arg->button < 0 || arg->button >= 3) return false;
    const uint32_t press = s_pressCount[arg->button];
    return press != 0 && m_pressTaken[arg->button] == press;
}

// Tells whether the child keeps the event from what lies under it. The caller samples wasFadingOut
// before dispatching, because the press handler may itself start the fade.
bool CVyWindow::Covers(MouseKind kind, const VyMouseEventArg* arg, bool wasFadingOut) const
{
    if (m_undrawn) return false;
    if (!wasFadingOut) return true;
    // Fading out it holds nothing, but the click whose press it took (the
    // click that closed it) ends on it.
    return kind == MouseKind::Release && TookPressOf(arg);
}

// Input uses this form, in which a question fading out no longer counts; painting uses ShowsModal,
// in which it still does.
bool CVyWindow::HoldsModal() const { return HoldsModal(false); }

bool CVyWindow::ShowsModal() const { return HoldsModal(true); }

bool CVyWindow::HoldsModal(bool fadingOutCounts) const
{
    // A hidden window ends the search for its whole subtree, so a modal window under a hidden
    // parent does not count.
    if (!m_visible || (!fadingOutCounts && IsFadingOut())) return false;
    if (m_modal) return true;
    for (const CVyWindow* child : m_children)
        if (child->HoldsModal(fadingOutCounts)) return true;
    return false;
}

// Follows the first child that holds a modal window at each level and stops at the first modal
// one. When a question contains another, the outer one is returned.
CVyWindow* CVyWindow::FindHeldModal()
{
    if (!HoldsModal()) return nullptr;
    CVyWindow* window = this;
    while (!window->m_modal) {
        CVyWindow* next = nullptr;
        for (CVyWindow* child : window->m_children)
            if (child->HoldsModal()) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        window = next;
    }
    return window;
}

void CVyWindow::BringToFront()
{
    if (!m_parent) return;
    // This overwrites orders given through SetZOrder, so that exactly one sibling leads. The
    // window rises only within its layer, because CompareZOrder looks at the layer first.
    for (CVyWindow* sibling : m_parent->m_children) sibling->m_order = 0;
    m_order = 1;
    if (CVyWindowManager* manager = GetWindowManager()) manager->RequestSort();
}

// Offers the event to one top-most child, else to the ordinary children, and then to this window's
// own handlers. A handler stops it by clearing continueFlag. The argument must not be null, and
// its coordinates are changed on the way down and put back before returning.
void CVyWindow::DispatchMouse(MouseKind kind, VyMouseEventArg* arg)
{
    // Not seen yet: not there for the mouse.
    if (m_undrawn) return;
    DispatchScope scope;
    CVyWindowManager* manager = GetWindowManager();
    const bool press = kind == MouseKind::Press;
    const bool takesPress = press && arg->button >= 0 && arg->button < 3 && !IsFadingOut();
    // A locked window swallows the event: no child and no mouse handler hears it. Only a press has
    // an effect, taking the focus and, for button 0, firing lockPressAnyKeyEvent.
    if (m_inputLocked) {
        if (press) {
            if (takesPress) m_pressTaken[arg->button] = s_pressCount[arg->button];
            if (m_acceptFocus && m_visible && PointInRect(m_mouseX, m_mouseY, m_absRect) && manager)
                manager->SetFocusWindow(this);
            if (arg->button == 0) {
                VyEventArg lockArg;
                lockArg.window = this;
                FireEventHandlers(lockPressAnyKeyEvent, &lockArg);
            }
        }
        return;
    }
    if (IsFadingOut()) return;
    if (takesPress) m_pressTaken[arg->button] = s_pressCount[arg->button];

    const int32_t receivedX = arg->x, receivedY = arg->y;
    // Children are laid out in unscaled units: at a scale of 2 a received x of 300 becomes 150.
    // Since arg is shared with siblings and ancestors, the received values have to be restored on
    // each way out.
    arg->x = static_cast<int32_t>(static_cast<float>(receivedX) / m_scaleX);
    arg->y = static_cast<int32_t>(static_cast<float>(receivedY) / m_scaleY);
    m_mouseX = arg->x;
    m_mouseY = arg->y;
    // Each window on the click's path does this, so the whole chain rises and not only the
    // innermost one.
    if (press) BringToFront();

    // A window closed by a handler hears nothing more: its remaining
    // children are skipped, and so are its own handlers and the focus.
    bool topMostTook = false, childHeldPoint = false, stopped = false;
    // Plain counting is enough here, because no handler runs before the single dispatch, and the
    // loop ends right after it.
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (!arg->continueFlag || m_closing) {
            stopped = true;
            break;
        }
        CVyWindow* child = m_children[i];
        if (!child->m_visible) continue;
        // A child that holds a shown question is top-most too, and takes the
        // event wherever the pointer is: the question decides what it does.
        const bool holds = child->HoldsModal();
        if (child->m_layer != 0 && !holds) continue;
        // A top-most child that fades out (a question just answered) takes
        // nothing: the click goes to the windows it stood over. The release
        // of the click that closed it ends there.
        const bool fading = child->IsFadingOut();
        if (!child->Covers(kind, arg, fading)) continue;
        if (fading) arg->continueFlag = false;
        const bool inside = PointInRect(m_mouseX, m_mouseY, child->m_absRect);
        childHeldPoint = childHeldPoint || inside;
        if (inside || child->m_captureMouseOutside || holds) child->DispatchMouse(kind, arg);
        // Set even when the pointer is outside the child and it was not called: a shown top-most
        // child keeps the event from its ordinary siblings and from this window's own handlers.
        topMostTook = true;
        break;
    }
    if (!topMostTook && !stopped) {
        // A click or a wheel step goes to the front-most child under the
        // pointer and to no child beneath it: a board that takes the press
        // of a click also covers its release (also once that press has
        // closed it), whatever lies under it. A child that fades out covers
        // nothing else. Moves still reach every child under the pointer,
        // front to back.
        const bool clickLike = kind != MouseKind::Move;
        bool covered = false;
        for (size_t i = 0; i < m_children.size();) {
            if (!arg->continueFlag || m_closing) {
                stopped = true;
                break;
            }
            CVyWindow* child = m_children[i];
            if (child->m_visible && child->m_layer != 0) {
                const bool inside = PointInRect(m_mouseX, m_mouseY, child->m_absRect);
                // Read before the dispatch, since a press that closes the child would otherwise
                // make it look as if it had been fading already, and the press would fall through
                // to the windows beneath.
                const bool fading = child->IsFadingOut();
                const bool covers = inside && child->Covers(kind, arg, fading);
                childHeldPoint = childHeldPoint || covers;
                const bool beneath = clickLike && inside && covered;
                // A child that captures the mouse outside itself still gets the event then,
                // because only a child under the pointer can count as beneath another.
                if (!beneath && (inside || child->m_captureMouseOutside)) child->DispatchMouse(kind, arg);
                // The release of the click whose press closed it ends on it:
                // no window beneath and no ancestor hears it.
                if (!beneath && covers && fading) arg->continueFlag = false;
                covered = covered || covers;
            }
            i = IndexAfter(i, child);
        }
    }
    // Only the coordinates are restored; this window's handlers and the focus are left alone.
    if (m_closing) {
        arg->x = receivedX;
        arg->y = receivedY;
        return;
    }
    // A stopped press goes on, because it may still have to give the focus at the end; the block
    // in between is skipped for it.
    if (stopped && !press) {
        arg->x = receivedX;
        arg->y = receivedY;
        return;
    }

    if (!stopped) {
        // A left press on the strip of kCaptionHeight at the top begins a drag, unless a child
        // lies at that point. lButtonPressEvent below still fires.
        if (press && !childHeldPoint && m_caption && arg->button == 0 && m_absRect.left <= m_mouseX &&
            m_mouseX < m_absRect.right && m_absRect.top <= m_mouseY && m_mouseY < m_absRect.top + kCaptionHeight &&
            manager)
            manager->SetDragWindow(this);
        if (!topMostTook) {
            switch (kind) {
            case MouseKind::Move:
                // The flag is tested again because the last child may have cleared it, in which
                // case the loop ended without setting stopped.
                if (arg->continueFlag) FireEventHandlers(mouseMoveEvent, arg);
                break;
            case MouseKind::Wheel:
                FireEventHandlers(mouseWheelEvent, arg);
                break;
            case MouseKind::Release:
                if (arg->continueFlag) {
                    if (arg->button == 0) FireEventHandlers(lButtonReleaseEvent, arg);
                    else if (arg->button == 1) FireEventHandlers(rButtonReleaseEvent, arg);
                    else if (arg->button == 2) FireEventHandlers(mButtonReleaseEvent, arg);
                }
                break;
            case MouseKind::Press:
                if (arg->continueFlag) {
                    if (arg->button == 0) {
                        FireEventHandlers(lButtonPressEvent, arg);
                        const uint32_t now = CurrentRealTime();
                        // The distance uses the received coordinates, so the tolerance does not
                        // change with this window's scale. The second press fires
                        // lButtonPressEvent first and then doubleClickEvent.
                        const int32_t dx = receivedX - m_lastPressPos.x, dy = receivedY - m_lastPressPos.y;
                        // No earlier press yet: never a double click.
                        if (m_lastPressTime != 0 && now < m_lastPressTime + kDoubleClickTime &&
                            dx * dx + dy * dy <= kDoubleClickDistance * kDoubleClickDistance)
                            FireEventHandlers(doubleClickEvent, arg);
                        // Stored after a double click too, so a third quick press at the same spot
                        // counts as another one.
                        m_lastPressTime = now != 0 ? now : 1;
                        m_lastPressPos = VyLib::IntPos(receivedX, receivedY);
                    } else if (arg->button == 1) {
                        FireEventHandlers(rButtonPressEvent, arg);
                    } else if (arg->button == 2) {
                        FireEventHandlers(mButtonPressEvent, arg);
                    }
                }
                break;
            }
        }
    }
    arg->x = receivedX;
    arg->y = receivedY;

    // The children have finished by now, so the innermost window that accepts the focus takes it,
    // and its ancestors then find it given. A focus that is already held is not moved here.
    if (press && m_acceptFocus && manager && !manager->GetFocusWindow() && m_visible &&
        PointInRect(m_mouseX, m_mouseY, m_absRect))
        manager->SetFocusWindow(this);
}

// ---- Keys ------------------------------------------------------------------

bool CVyWindow::OnKeyPress(uint8_t key)
{
    // Only this window's handlers run: the key goes neither to children nor to the parent, and the
    // result is true whatever the handlers do.
    DispatchScope scope;
    VyKeyEventArg arg;
    arg.key = key;
    arg.window = this;
    FireEventHandlers(keyPressEvent, &arg);
    return true;
}

bool CVyWindow::OnKeyRelease(uint8_t key)
{
    DispatchScope scope;
    VyKeyEventArg arg;
    arg.key = key;
    arg.window = this;
    FireEventHandlers(keyReleaseEvent, &arg);
    return true;
}

void CVyWindow::OnChar(int32_t character)
{
    DispatchScope scope;
    VyEventArg arg;
    arg.window = this;
    // The character travels in param, so charEvent can use the plain event argument and be bound
    // through BindEvent.
    arg.param = character;
    FireEventHandlers(charEvent, &arg);
}

// ---- Properties and binding -------------------------------------------------

void CVyWindow::ReportBadValue(const std::string& name, const std::string& value, const char* expected)
{
    if (g_layoutPlace.file) {
        LogLine("Layout %s, row %d, column %d: property \"%s\" has the value \"%s\", expected %s; kept as it was",
                g_layoutPlace.file->c_str(), g_layoutPlace.row, g_layoutPlace.column, name.c_str(), value.c_str(),
                expected);
    } else {
        LogLine("Window property \"%s\" has the value \"%s\", expected %s; kept as it was", name.c_str(),
                value.c_str(), expected);
    }
}

// Writes out and returns true for whatever text it gets. " 1 " is true because spaces are trimmed,
// while "true" is read as false and logged.
bool CVyWindow::ParseBool(const std::string& name, const std::string& value, bool& out)
{
    const std::string t = Trim(value);
    if (t == "1") {
        out = true;
        return true;
    }
    // Anything but "1" is false, as layouts have always been read; a value
    // other than "0" is most likely a typo, so it is reported.
    out = false;
    if (t != "0") ReportBadValue(name, value, "0 or 1 (read as 0)");
    return true;
}

// Splits at commas and hands each piece to ParseInt, so "1, 2" is accepted while "1,,3,4" fails on
// its empty piece. out needs room for count values and is written only when all of them are good.
bool CVyWindow::ParseIntList(const std::string& name, const std::string& value, int32_t* out, size_t count)
{
    std::vector<int32_t> values;
    size_t start = 0;
    for (;;) {
        const size_t comma = value.find(',', start);
        int32_t v = 0;
        if (!ParseInt(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start), v)) {
            // An empty list cannot match count, so a bad number and a wrong number of values share
            // the report below.
            values.clear();
            break;
        }
        values.push_back(v);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (values.size() != count) {
        ReportBadValue(name, value, count == 4 ? "four integers left,top,right,bottom" : "two integers x,y");
        return false;
    }
    std::copy(values.begin(), values.end(), out);
    return true;
}

// False means only that the name is unknown. A bad value has already been reported and still gives
// true, or LoadLayoutElement would log it a second time as an unknown property.
bool CVyWindow::SetProperty(const std::string& name, const std::string& value)
{
    if (name == "WndName") {
        m_name = value;
    } else if (name == "WndRect") {
        int32_t v[4];
        // Goes through SetRect rather than writing m_rect, so that the absolute rectangles of the
        // subtree follow and the events fire.
        if (ParseIntList(name, value, v, 4)) SetRect(v[0], v[1], v[2], v[3]);
    } else if (name == "WndPos") {
        int32_t v[2];
        if (ParseIntList(name, value, v, 2)) MoveTo(v[0], v[1]);
    } else if (name == "AcceptFocus") {
        ParseBool(name, value, m_acceptFocus);
    } else if (name == "Visible") {
        // Sets the flag directly, without Show: no event fires and no fade starts.
        ParseBool(name, value, m_visible);
    } else if (name == "Caption") {
        ParseBool(name, value, m_caption);
    } else if (name == "CaptureMouseOutsideWindow") {
        ParseBool(name, value, m_captureMouseOutside);
    } else if (name == "WindowScaleToViewPort") {
        ParseBool(name, value, m_scaleToViewPort);
    } else if (name == "ToolTip") {
        m_toolTip = value;
    } else if (name == "ToolTipTime") {
        int32_t v = 0;
        // A negative number has to be refused, since the cast to unsigned would turn it into a
        // very long wait.
        if (ParseInt(value, v) && v >= 0) m_toolTipTime = static_cast<uint32_t>(v);
        else ReportBadValue(name, value, "a non-negative decimal integer");
    } else {
        return false;
    }
    return true;
}

// Names are matched exactly. On false, for an unknown name or a null handler, nothing was added to
// a list. The three binding methods differ by the argument type that their events carry.
bool CVyWindow::BindMouseEvent(const std::string& eventName, VyEventHandlerBase<VyMouseEventArg>* handler)
{
    EventHandlerList<VyMouseEventArg>* list = nullptr;
    if (eventName == "OnMouseMoveEvent") list = &mouseMoveEvent;
    else if (eventName == "OnLButtonPressEvent") list = &lButtonPressEvent;
    else if (eventName == "OnLButtonReleaseEvent") list = &lButtonReleaseEvent;
    else if (eventName == "OnRButtonPressEvent") list = &rButtonPressEvent;
    else if (eventName == "OnRButtonReleaseEvent") list = &rButtonReleaseEvent;
    else if (eventName == "OnMouseWheelEvent") list = &mouseWheelEvent;
    else if (eventName == "OnDoubleClickEvent") list = &doubleClickEvent;
    if (!list || !handler) return false;
    list->PushBack(handler);
    return true;
}

bool CVyWindow::BindKeyEvent(const std::string& eventName, VyEventHandlerBase<VyKeyEventArg>* handler)
{
    EventHandlerList<VyKeyEventArg>* list = nullptr;
    if (eventName == "OnKeyPressEvent") list = &keyPressEvent;
    else if (eventName == "OnKeyReleaseEvent") list = &keyReleaseEvent;
    if (!list || !handler) return false;
    list->PushBack(handler);
    return true;
}

// Handlers bound to OnHideEvent, OnResizeEvent or OnMoveWindowEvent are called here with a null
// argument.
bool CVyWindow::BindEvent(const std::string& eventName, VyEventHandlerBase<VyEventArg>* handler)
{
    EventHandlerList<VyEventArg>* list = nullptr;
    if (eventName == "OnPaintEvent") list = &paintEvent;
    else if (eventName == "OnAfterSubWndPaintEvent") list = &afterSubWndPaintEvent;
    else if (eventName == "OnCharEvent") list = &charEvent;
    else if (eventName == "OnShowEvent") list = &showEvent;
    else if (eventName == "OnHideEvent") list = &hideEvent;
    else if (eventName == "OnGetFocusEvent") list = &getFocusEvent;
    else if (eventName == "OnLoseFocusEvent") list = &loseFocusEvent;
    else if (eventName == "OnResizeEvent") list = &resizeEvent;
    else if (eventName == "OnMoveWindowEvent") list = &moveWindowEvent;
    else if (eventName == "OnLockPressAnyKeyEvent") list = &lockPressAnyKeyEvent;
    else if (eventName == "OnHoverForAWhileEvent") list = &hoverForAWhileEvent;
    if (!list || !handler) return false;
    list->PushBack(handler);
    return true;
}

// childFound separates the two causes of a failed binding: a child without such an event, or no
// child of that name.
void LogMissingChild(const CVyWindow* parent, const std::string& childName, const std::string& eventName,
                     bool childFound)
{
    if (childFound) {
        LogLine("Window \"%s\": child \"%s\" has no event \"%s\"", parent->GetName().c_str(), childName.c_str(),
                eventName.c_str());
    } else {
        LogLine("Window \"%s\": no child \"%s\" to bind \"%s\" to", parent->GetName().c_str(), childName.c_str(),
                eventName.c_str());
    }
}

// ---- Layout files ------------------------------------------------------------

bool CVyWindow::LoadLayout(const std::string& path)
{
    // Each failure below returns before LoadLayoutElement, so on false the window is as it was.
    // Unknown properties and types are only logged, and the result is still true.
    DispatchScope scope;
    CPackFileSystem* files = GetPackFileSystem();
    std::string text;
    if (!files || !files->ReadWholeFile(path, text)) {
        LogLine("Layout %s: cannot be read: %s", path.c_str(), files ? files->GetLastError().c_str() : "no files");
        return false;
    }
    TiXmlDocument document;
    std::string refusal;
    if (!ParseXmlText(document, text, refusal)) {
        LogLine("Layout %s: %s", path.c_str(), refusal.c_str());
        return false;
    }
    if (document.Error()) {
        LogLine("Layout %s, row %d, column %d: %s", path.c_str(), document.ErrorRow(), document.ErrorCol(),
                document.ErrorDesc());
        return false;
    }
    const TiXmlNode* first = document.FirstChild();
    const TiXmlNode* second = first ? first->NextSibling() : nullptr;
    // The first node is taken to be the XML declaration and the second has to be the root element,
    // so even a comment between them makes the load fail. The root's tag is not checked: it stands
    // for this window.
    if (!second || !second->ToElement()) {
        LogLine("Layout %s: no root element after the XML declaration", path.c_str());
        return false;
    }
    // A handler or an OnCreate may load another layout during this one; restoring the place lets
    // the outer load go on reporting its own file. It also keeps the pointer to path from
    // outliving this call.
    const LayoutPlace saved = g_layoutPlace;
    g_layoutPlace.file = &path;
    LoadLayoutElement(second->ToElement());
    g_layoutPlace = saved;
    return true;
}

// An element with a value attribute is a property of this window: WndPos with "10,20" moves it.
// One without is a child, with the tag as its type. Elements take effect in document order.
void CVyWindow::LoadLayoutElement(const TiXmlElement* element)
{
    const std::string* file = g_layoutPlace.file;
    static const std::string kNoFile = "(no file)";
    for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* value = e->Attribute("value");
        const std::string tag = e->ValueStr();
        if (value) {
            // ReportBadValue reads the place from here, so it has to be set before SetProperty
            // parses the value.
            g_layoutPlace.row = e->Row();
            g_layoutPlace.column = e->Column();
            if (!SetProperty(tag, value)) {
                LogLine("Layout %s, row %d, column %d: unknown property \"%s\" of a window; ignored",
                        (file ? file : &kNoFile)->c_str(), e->Row(), e->Column(), tag.c_str());
            }
            continue;
        }
        CVyWindow* child = CVyWindowManager::CreateWindowByType(tag);
        if (!child) {
            LogLine("Layout %s, row %d, column %d: unknown window type \"%s\"; skipped with its content",
                    (file ? file : &kNoFile)->c_str(), e->Row(), e->Column(), tag.c_str());
            continue;
        }
        // The child is linked before its content is read, so that its WndRect is at once resolved
        // against this window's absolute position. This window owns it.
        AddChild(child, true);
        child->LoadLayoutElement(e);
        // Runs after the child's whole content is in place, so inner windows get their OnCreate
        // before the window that contains them.
        child->OnCreate();
    }
}
