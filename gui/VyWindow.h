// CVyWindow: the base of every screen, control and in-game window.
//
// A window owns the children it was given as owned (it deletes them), its
// event lists and every handler in them. It keeps `absRect` equal
// to `rect` shifted by the parent's absolute corner through every move,
// resize and re-parenting, and `children` sorted by layer, then order, both
// descending: input walks the list front to back, drawing back to front,
// layer 0 (top-most) in a pass of its own. A press, release or wheel step
// reaches only the front-most child under the pointer (and children that
// capture the mouse outside themselves and are not under it): a click taken
// by a window on top never reaches a window beneath it. A child that fades
// out takes nothing and covers nothing: a click goes on to the windows it
// stands over, but for the release of a press it took: the release of the
// click that closed it ends on it, heard by no other window and no
// ancestor. A shown modal window
// (a question) holds every window above it up to the screen: each of them
// stands in front of its siblings as a top-most child does, for the mouse
// and for drawing, and hands it the mouse wherever the pointer is, so that
// nothing else acts on a click while it asks; the window manager gives it
// the keys too. Once it fades out (answered) it holds nothing, though it is
// drawn in front until it is gone. A page (a window that waits to be
// drawn) takes nothing and covers nothing from the moment it is shown until
// a frame has drawn it where it can be seen: a click the player made before
// he could see it goes to what he saw. The fades of a page, and of the
// windows in it, that a key or a click starts count from the frame before
// that input (CVyWindowManager::GetFadeClock): the frame after it shows the
// page as far as the time since then allows, however slow the frames, not
// as it stood before the key. It draws nothing itself: paint
// handlers do, in screen coordinates. Properties come from layout files
// (XML read through the pack file system); every value is checked, and a bad
// one is logged with the file, row and column and leaves the field as it was.
// A window that is destroyed tells the window manager, so that no focus,
// drag or tooltip reference outlives it. An owned child taken out while an
// event is being dispatched (a button that closes its panel) leaves the tree
// at once, hears nothing more, and is deleted when the outermost dispatch
// ends (see DispatchScope). Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"
#include "gui/EventHandler.h"

class TiXmlElement;

class CVyWindow {
public:
    CVyWindow();
    virtual ~CVyWindow();
    CVyWindow(const CVyWindow&) = delete;
    CVyWindow& operator=(const CVyWindow&) = delete;

    virtual void OnScreenResize(int32_t width, int32_t height);
    virtual void OnUpdate(uint32_t time);
    // True when the name is known (a bad value is logged and still answers
    // true). Subclasses ask the base first, then try their own names.
    // The Bind operations append the handler to the named list and take it
    // over; on false (an unknown name) it stays the caller's.
    virtual bool SetProperty(const std::string& name, const std::string& value);
    virtual bool BindMouseEvent(const std::string& eventName, VyEventHandlerBase<VyMouseEventArg>* handler);
    virtual bool BindKeyEvent(const std::string& eventName, VyEventHandlerBase<VyKeyEventArg>* handler);
    virtual bool BindEvent(const std::string& eventName, VyEventHandlerBase<VyEventArg>* handler);
    virtual void OnCreate();

    // ---- Tree and geometry.
    // A child that has a parent leaves it first; ownership goes with it.
    void AddChild(CVyWindow* child, bool owned);
    // Takes the child out of the tree; an owned child is deleted.
    void RemoveChild(CVyWindow* child);
    CVyWindow* FindChild(const std::string& name) const;
    CVyWindow* GetParent() const { return m_parent; }
    const VyLib::IntRect& GetRect() const { return m_rect; }
    const VyLib::IntRect& GetAbsRect() const { return m_absRect; }
    std::string GetName() const { return m_name; }
    VyLib::IntPos GetMousePos() const { return VyLib::IntPos(m_mouseX, m_mouseY); }
    const std::vector<CVyWindow*>& GetChildren() const { return m_children; }

    void MoveTo(int32_t x, int32_t y);
    void Resize(int32_t width, int32_t height);
    void SetRect(const VyLib::IntRect& rect);
    void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetTopMost(bool topMost);
    void SetLayer(int32_t layer);
    void SetZOrder(int32_t order);
    int32_t GetLayer() const { return m_layer; }
    int32_t GetZOrder() const { return m_order; }
    static bool CompareZOrder(const CVyWindow* a, const CVyWindow* b);
    void SortChildren();
    void SetDisplayParam(int32_t drawLayer);
    void SetInputLocked(bool locked) { m_inputLocked = locked; }
    void SetAcceptFocus(bool accept) { m_acceptFocus = accept; }
    bool AcceptsFocus() const { return m_acceptFocus; }
    void SetCaptureMouseOutside(bool capture) { m_captureMouseOutside = capture; }
    // A modal window holds its ancestors while it is visible (see above).
    void SetModal(bool modal) { m_modal = modal; }
    bool IsModal() const { return m_modal; }
    // This window is visible and is, or holds in its visible subtree, a
    // modal window that asks: neither fading out. A question that fades
    // out once answered holds nothing.
    bool HoldsModal() const;
    // The same, a question fading out included: it is still drawn in front
    // until it is gone.
    bool ShowsModal() const;
    // The asking modal window this window's subtree holds (this window
    // itself when it is one), following the front-most child that holds
    // one; null when it holds none. The window manager gives it the keys.
    CVyWindow* FindHeldModal();
    void SetToolTip(const std::string& text) { m_toolTip = text; }
    const std::string& GetToolTip() const { return m_toolTip; }
    uint32_t GetToolTipTime() const { return m_toolTipTime; }

    // ---- Visibility.
    void Show(bool show, int32_t fadeTime);
    void OnShown();
    void OnHidden();
    bool IsVisible() const { return m_visible; }
    int32_t GetAlpha() const { return m_alpha; }
    bool IsFadingOut() const { return m_fadeDuration > 0 && m_fadeTo == 0; }
    // The window is a page: once shown it takes no mouse event until a
    // frame has drawn it at an alpha above 0 (its own and its ancestors'),
    // and its fades and those of the windows in it follow the input that
    // starts them (see above).
    void SetWaitsToBeDrawn(bool waits);
    // Shown, and not drawn since (only a window that waits to be drawn).
    bool IsWaitingToBeDrawn() const { return m_undrawn; }
    bool ScalesToViewPort() const { return m_scaleToViewPort; }
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }

    // ---- Frame and input.
    void Update(uint32_t time);
    void Render();
    void NotifyScreenResize(int32_t width, int32_t height);
    void OnMouseMove(VyMouseEventArg* arg);
    void OnMouseWheel(VyMouseEventArg* arg);
    void OnMousePress(VyMouseEventArg* arg);
    void OnMouseRelease(VyMouseEventArg* arg);
    bool OnKeyPress(uint8_t key);
    bool OnKeyRelease(uint8_t key);
    void OnChar(int32_t character);

    // ---- Dispatch.
    // While one of these lives, windows taken out with RemoveChild are
    // deleted only when the outermost one ends. Every operation of a window
    // that fires handlers holds one, and so does the window manager around
    // each notification and frame.
    class DispatchScope {
    public:
        DispatchScope();
        ~DispatchScope();
        DispatchScope(const DispatchScope&) = delete;
        DispatchScope& operator=(const DispatchScope&) = delete;
    };
    // Taken out of its tree during a dispatch and waiting to be deleted.
    bool IsClosing() const { return m_closing; }

    // ---- Layout files.
    // False (and a log line) when the file is missing or not a layout.
    bool LoadLayout(const std::string& path);
    void LoadLayoutElement(const TiXmlElement* element);

    // The event lists, public so that other objects can subscribe.
    EventHandlerList<VyEventArg> paintEvent;
    EventHandlerList<VyEventArg> afterSubWndPaintEvent;
    EventHandlerList<VyEventArg> charEvent;
    EventHandlerList<VyEventArg> showEvent;
    EventHandlerList<VyEventArg> hideEvent;
    // Fired (with `window` = this) when a visible window starts to fade
    // out: it is still drawn, but takes nothing more. A window that holds
    // what is not its own (the hero's items) gives it back here, not at
    // the hide event the fade's end fires.
    EventHandlerList<VyEventArg> hidingEvent;
    EventHandlerList<VyEventArg> getFocusEvent;
    EventHandlerList<VyEventArg> loseFocusEvent;
    EventHandlerList<VyEventArg> resizeEvent;
    EventHandlerList<VyEventArg> moveWindowEvent;
    EventHandlerList<VyMouseEventArg> mouseMoveEvent;
    EventHandlerList<VyMouseEventArg> lButtonPressEvent;
    EventHandlerList<VyMouseEventArg> lButtonReleaseEvent;
    EventHandlerList<VyMouseEventArg> rButtonPressEvent;
    EventHandlerList<VyMouseEventArg> rButtonReleaseEvent;
    EventHandlerList<VyMouseEventArg> mouseWheelEvent;
    EventHandlerList<VyMouseEventArg> doubleClickEvent;
    EventHandlerList<VyKeyEventArg> keyPressEvent;
    EventHandlerList<VyKeyEventArg> keyReleaseEvent;
    EventHandlerList<VyEventArg> lockPressAnyKeyEvent;
    EventHandlerList<VyMouseEventArg> mButtonPressEvent;
    EventHandlerList<VyMouseEventArg> mButtonReleaseEvent;
    EventHandlerList<VyEventArg> hoverForAWhileEvent;

    static constexpr uint32_t kDoubleClickTime = 300;
    static constexpr int32_t kDoubleClickDistance = 4;
    static constexpr int32_t kCaptionHeight = 40;
    static constexpr uint32_t kDefaultToolTipTime = 600;

protected:
    // The window goes in front of its siblings (order 1, theirs 0) at the
    // next sort: what a press does, and what a board that opens over its
    // siblings does to take their clicks.
    void BringToFront();
    // Logs a bad property value with the layout file's place when one is
    // being read.
    static void ReportBadValue(const std::string& name, const std::string& value, const char* expected);
    // Strict parsers for property values: false (nothing written) on a
    // malformed value.
    static bool ParseBool(const std::string& name, const std::string& value, bool& out);
    static bool ParseIntList(const std::string& name, const std::string& value, int32_t* out, size_t count);

    int32_t m_layer = 2;
    int32_t m_order = 0;
    int32_t m_drawLayer = -1;
    int32_t m_mouseX = 0;
    int32_t m_mouseY = 0;
    uint32_t m_lastUpdateTime = 0;
    bool m_acceptFocus = false;
    bool m_caption = false;
    bool m_visible = true;
    bool m_inputLocked = false;
    bool m_captureMouseOutside = false;
    bool m_modal = false;
    std::vector<CVyWindow*> m_children;
    std::vector<CVyWindow*> m_ownedChildren;
    std::string m_name;
    VyLib::IntRect m_rect;
    VyLib::IntRect m_absRect;
    CVyWindow* m_parent = nullptr;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    bool m_scaleToViewPort = false;
    int32_t m_alpha = 255;
    uint32_t m_fadeStart = 0;
    int32_t m_fadeDuration = 0;
    int32_t m_fadeFrom = 0;
    int32_t m_fadeTo = 0;
    uint32_t m_lastPressTime = 0;
    VyLib::IntPos m_lastPressPos;
    VyLib::IntPos m_hoverPos;
    uint32_t m_hoverStart = 0;
    std::string m_toolTip;
    uint32_t m_toolTipTime = kDefaultToolTipTime;
    bool m_closing = false;
    bool m_waitsToBeDrawn = false;
    bool m_undrawn = false;
    // The press of each button this window took last, by the number of the
    // press (counted over all windows as presses come in).
    uint32_t m_pressTaken[3] = {0, 0, 0};
    static uint32_t s_pressCount[3];

private:
    // Takes the child out of this window's lists without deleting it; true
    // when this window owned it.
    bool TakeChild(CVyWindow* child);
    // HoldsModal, with or without a modal window that fades out.
    bool HoldsModal(bool fadingOutCounts) const;
    // This window or one of its ancestors waits to be drawn.
    bool InPage() const;
    enum class MouseKind { Move, Wheel, Press, Release };
    void DispatchMouse(MouseKind kind, VyMouseEventArg* arg);
    // Whether this window took the press of the click whose release the
    // argument carries (its last press of that button is the latest one).
    bool TookPressOf(const VyMouseEventArg* arg) const;
    // Stands in front of the windows beneath it for this event, given
    // whether it faded out when the event reached it.
    bool Covers(MouseKind kind, const VyMouseEventArg* arg, bool wasFadingOut) const;
    // The index after `child`, which was at `at` before a handler ran: the
    // handler may have taken it or an earlier sibling out of the list.
    size_t IndexAfter(size_t at, const CVyWindow* child) const;
    void ApplyViewPortScale(int32_t width, int32_t height);
};

// Binds a member of the parent's class to the named event of the descendant
// called childName (depth first). False, with a log line, when no descendant
// has the name or the child does not know the event; nothing is stored then.
template <class T>
bool BindChildEvent(T* parent, const std::string& childName, const std::string& eventName,
                    void (T::*member)(VyEventArg*));
template <class T>
bool BindChildMouseEvent(T* parent, const std::string& childName, const std::string& eventName,
                         void (T::*member)(VyMouseEventArg*));
template <class T>
bool BindChildKeyEvent(T* parent, const std::string& childName, const std::string& eventName,
                       void (T::*member)(VyKeyEventArg*));

void LogMissingChild(const CVyWindow* parent, const std::string& childName, const std::string& eventName,
                     bool childFound);

template <class T, class Arg, class BindFn>
bool BindChildEventImpl(T* parent, const std::string& childName, const std::string& eventName,
                        void (T::*member)(Arg*), BindFn bind)
{
    CVyWindow* child = parent->FindChild(childName);
    if (!child) {
        LogMissingChild(parent, childName, eventName, false);
        return false;
    }
    auto* handler = new VyEventHandler<T, Arg>(parent, member);
    if (!(child->*bind)(eventName, handler)) {
        delete handler;
        LogMissingChild(parent, childName, eventName, true);
        return false;
    }
    return true;
}

template <class T>
bool BindChildEvent(T* parent, const std::string& childName, const std::string& eventName,
                    void (T::*member)(VyEventArg*))
{
    return BindChildEventImpl(parent, childName, eventName, member, &CVyWindow::BindEvent);
}

template <class T>
bool BindChildMouseEvent(T* parent, const std::string& childName, const std::string& eventName,
                         void (T::*member)(VyMouseEventArg*))
{
    return BindChildEventImpl(parent, childName, eventName, member, &CVyWindow::BindMouseEvent);
}

template <class T>
bool BindChildKeyEvent(T* parent, const std::string& childName, const std::string& eventName,
                       void (T::*member)(VyKeyEventArg*))
{
    return BindChildEventImpl(parent, childName, eventName, member, &CVyWindow::BindKeyEvent);
}
