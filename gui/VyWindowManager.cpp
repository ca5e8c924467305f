/*
 * Carries input and frames from OIS to the active screen. Update captures the devices, which makes
 * OIS call the key and mouse listeners below; these feed the active screen, or the window that
 * holds the keys, and only then are queued screens deleted, children sorted and the screen
 * updated. Render draws the screen and then the tooltip. Focus, drag and tooltip owner are plain
 * pointers shared by these steps, and ForgetWindow clears them when a window dies. Frame, input
 * and screen-switch entry points hold a DispatchScope, so a window removed by a handler outlives
 * the calls still running on it.
 */
#include "gui/VyWindowManager.h"

#include <algorithm>

#include <ois/OISException.h>
#include <ois/OISInputManager.h>
#include <ois/OISJoyStick.h>

#include <string>

#include "engine/files/CodePage.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "gui/ButtonSubWindow.h"
#include "gui/EditBoxSubWindow.h"
#include "gui/ListBoxSubWindow.h"
#include "gui/MessageBoxSubWindow.h"
#include "gui/ImageFrame.h"
#include "gui/RichTextBoard.h"
#include "gui/ScrollBarSubWindow.h"
#include "gui/VyWindow.h"
#include "gui/VyWindowFactory.h"

namespace {

// The button keeps its OIS number: left is 0, right 1, middle 2.
VyMouseEventArg ButtonArg(OIS::MouseButtonID button, int32_t x, int32_t y)
{
    VyMouseEventArg arg;
    arg.button = static_cast<int32_t>(button);
    arg.x = x;
    arg.y = y;
    return arg;
}

} // namespace

CVyWindowManager* GetWindowManager() { return CVyWindowManager::GetSingletonPtr(); }

CVyWindowManager::CVyWindowManager(CVyWindowFactory* factory) : m_factory(factory) {}

CVyWindowManager::~CVyWindowManager()
{
    // Screens first: their windows tell the manager as they go.
    for (auto& entry : m_screens) {
        CVyWindow* screen = entry.second;
        // The slot is emptied before the delete, so ForgetWindow, called while the screen dies,
        // finds nothing to match. It only nulls slots and never erases them, which keeps this
        // loop's iterator valid.
        entry.second = nullptr;
        delete screen;
    }
    m_screens.clear();
    if (m_inputSystem) {
        // The input system made these devices, so they go back to it before it is destroyed
        // itself.
        if (m_mouse) m_inputSystem->destroyInputObject(m_mouse);
        if (m_keyboard) m_inputSystem->destroyInputObject(m_keyboard);
        if (m_joystick) m_inputSystem->destroyInputObject(m_joystick);
        OIS::InputManager::destroyInputSystem(m_inputSystem);
    }
    m_mouse = nullptr;
    m_keyboard = nullptr;
    m_joystick = nullptr;
    m_inputSystem = nullptr;
}

// ---- Input set-up ------------------------------------------------------------

bool CVyWindowManager::InitInput(Sys::NativeWindow window, int32_t width, int32_t height)
{
    // A second call changes nothing: the devices and the mouse area of the first stay in use.
    if (m_inputSystem) return true;
    OIS::ParamList params;
    params.insert(std::make_pair(std::string("WINDOW"), std::to_string(window)));
    // Shared with the rest of the desktop: never grab or hide the pointer,
    // never grab the keyboard.
    params.insert(std::make_pair(std::string("x11_mouse_grab"), std::string("false")));
    params.insert(std::make_pair(std::string("x11_mouse_hide"), std::string("false")));
    params.insert(std::make_pair(std::string("x11_keyboard_grab"), std::string("false")));
    params.insert(std::make_pair(std::string("XAutoRepeatOn"), std::string("true")));
    try {
        m_inputSystem = OIS::InputManager::createInputSystem(params);
        // The true asks for buffered input: events are reported through the listener callbacks
        // during capture, not just kept as state.
        m_keyboard = static_cast<OIS::Keyboard*>(m_inputSystem->createInputObject(OIS::OISKeyboard, true));
        m_mouse = static_cast<OIS::Mouse*>(m_inputSystem->createInputObject(OIS::OISMouse, true));
    } catch (const OIS::Exception& e) {
        LogLine("Input could not be set up: %s", e.eText);
        // The mouse is made last, so when something threw there is at most a keyboard to give
        // back. If the input system itself could not be made, nothing is.
        if (m_inputSystem) {
            if (m_keyboard) m_inputSystem->destroyInputObject(m_keyboard);
            OIS::InputManager::destroyInputSystem(m_inputSystem);
        }
        m_inputSystem = nullptr;
        m_keyboard = nullptr;
        m_mouse = nullptr;
        return false;
    }
    try {
        if (m_inputSystem->getNumberOfDevices(OIS::OISJoyStick) > 0)
            m_joystick = static_cast<OIS::JoyStick*>(m_inputSystem->createInputObject(OIS::OISJoyStick, true));
    } catch (const OIS::Exception&) {
        m_joystick = nullptr;   // no joystick is no fault
    }
    m_mouse->setEventCallback(this);
    m_keyboard->setEventCallback(this);
    // With this translation event.text holds a Unicode code point, which keyPressed turns into GBK
    // bytes.
    m_keyboard->setTextTranslation(OIS::Keyboard::Unicode);
    // OIS declares width and height mutable, so they can be set through the const state. It keeps
    // the absolute pointer position within them.
    const OIS::MouseState& state = m_mouse->getMouseState();
    state.width = width;
    state.height = height;
    return true;
}

// ---- Screens -------------------------------------------------------------------

CVyWindow* CVyWindowManager::FindScreen(int32_t id) const
{
    // Only looks: it creates nothing, and answers null both for an unknown id and for a slot that
    // holds null.
    auto it = m_screens.find(id);
    return it == m_screens.end() ? nullptr : it->second;
}

CVyWindow* CVyWindowManager::GetScreen(int32_t id)
{
    auto it = m_screens.find(id);
    // A slot that holds null is an answer too, so a factory that failed for an id is asked, and
    // logged, once. The factory is asked again only after the slot was erased through the destroy
    // queue.
    if (it != m_screens.end()) return it->second;
    CVyWindow* screen = m_factory ? m_factory->CreateWindow(id) : nullptr;
    if (!screen) LogLine("Screen %d: the window factory made none", id);
    m_screens[id] = screen;
    return screen;
}

CVyWindow* CVyWindowManager::GetActiveScreen() const { return FindScreen(m_activeScreenId); }

CVyWindow* CVyWindowManager::SetActiveScreen(int32_t id)
{
    CVyWindow::DispatchScope scope;
    if (id == m_activeScreenId) return GetActiveScreen();
    // The id -1 activates nothing: the current screen stays and no event fires.
    if (id == -1) return nullptr;
    if (CVyWindow* old = GetActiveScreen()) old->OnHidden();
    CVyWindow* screen = GetScreen(id);
    // Set before OnShown, so that a show handler asking for the active screen gets the new one.
    // The id is taken even when no screen could be made; GetActiveScreen is null then, and its
    // callers test for that.
    m_activeScreenId = id;
    if (screen) {
        screen->OnShown();
        const VyLib::IntRect& rect = screen->GetRect();
        // A screen that was inactive during SetScreenSize missed the new size and catches up here.
        if (!screen->ScalesToViewPort() && (rect.Width() != m_screenWidth || rect.Height() != m_screenHeight))
            screen->Resize(m_screenWidth, m_screenHeight);
    }
    // Keys go to the screen itself until a press moves the focus. No focus event fires for this
    // change.
    m_focusWindow = screen;
    return screen;
}

bool CVyWindowManager::QueueScreenDestroy(int32_t id)
{
    // The delete waits for Update, as the caller may be running inside a handler of that screen.
    // An id queued twice does no harm: the second finds no slot and is dropped.
    if (id == m_activeScreenId) return false;
    m_destroyQueue.push_back(id);
    return true;
}

bool CVyWindowManager::AddScreen(int32_t id, CVyWindow* screen)
{
    // The manager takes the screen over only on true. An id whose slot holds null counts as taken.
    if (!screen || m_screens.count(id) != 0) return false;
    m_screens[id] = screen;
    return true;
}

CVyWindow* CVyWindowManager::CreateWindowByType(const std::string& typeName)
{
    // Names match exactly, case included. The new window has no parent yet and belongs to the
    // caller.
    if (typeName == "Window") return new CVyWindow;
    if (typeName == "Button") return new CButtonSubWindow;
    if (typeName == "ScrollBar") return new CScrollBarSubWindow;
    if (typeName == "EditBox") return new CEditBoxSubWindow;
    if (typeName == "MessageBox") return new CMessageBoxSubWindow;
    if (typeName == "ListBox") return new CListBoxSubWindow;
    return nullptr;
}

// The window may be half destroyed by now, so its address is only compared and nothing is called
// on it.
void CVyWindowManager::ForgetWindow(const CVyWindow* window)
{
    if (!window) return;
    if (m_focusWindow == window) m_focusWindow = nullptr;
    if (m_previousFocus == window) m_previousFocus = nullptr;
    if (m_dragWindow == window) m_dragWindow = nullptr;
    if (m_tooltipOwner == window) HideTooltip();
    for (auto& entry : m_screens) {
        // A screen deleted by someone else must not be deleted again.
        if (entry.second == window) entry.second = nullptr;
    }
}

// ---- Tooltip ------------------------------------------------------------------

void CVyWindowManager::SetTooltipFrame(const std::string& prefix)
{
    // Each call replaces the frame, while the board is made once and kept. ShowTooltip does
    // nothing until this has run.
    m_tooltipFrame.reset(new CImageFrame(prefix, 1));
    if (!m_tooltipBoard) {
        m_tooltipBoard.reset(new CRichTextBoard);
        m_tooltipBoard->SetTextColor(0xffffffff);
    }
}

VyLib::IntRect CVyWindowManager::PlaceTooltip(const VyLib::IntRect& owner, int32_t w, int32_t h,
                                              int32_t screenWidth)
{
    const int32_t cx = (owner.left + owner.right) / 2;
    // Centred above the owner with 3 pixels of margin at each side. An owner from (100, 50) to
    // (140, 70) and text of 60 by 20 give cx 120 and a box from (87, 28) to (153, 49).
    VyLib::IntRect box(cx - w / 2 - 3, owner.top - h - 2, cx + w / 2 + 3, owner.top - 1);
    // The right edge is checked last and so wins: a box wider than the screen ends flush right
    // with its left part outside.
    if (box.left < 0) box = box.Offset(-box.left, 0);
    if (box.right > screenWidth) box = box.Offset(screenWidth - box.right, 0);
    // No room above, so it goes below at the same height. With top 10, bottom 30 and h 20 the top
    // would be -12; the box then runs from 31 to 52.
    if (box.top < 0) {
        box.top = owner.bottom + 1;
        box.bottom = owner.bottom + h + 2;
    }
    return box;
}

void CVyWindowManager::ShowTooltip(const std::string& text, CVyWindow* window)
{
    if (!m_tooltipBoard || !window) return;
    // A repeated call for the same window and text keeps the layout and the place worked out the
    // first time.
    if (window == m_tooltipOwner && text == m_tooltipText) return;
    m_tooltipText = text;
    // The text must be set before Measure, since the size, and from it the place, depends on it.
    m_tooltipBoard->SetText(text);
    const VyLib::IntPos size = m_tooltipBoard->Measure();
    m_tooltipRect = PlaceTooltip(window->GetAbsRect(), size.x, size.y, m_screenWidth);
    m_tooltipBoard->SetRect(m_tooltipRect);
    if (m_tooltipFrame) {
        m_tooltipFrame->SetRect(VyLib::IntRect(m_tooltipRect.left - 1, m_tooltipRect.top, m_tooltipRect.right,
                                               m_tooltipRect.bottom));
    }
    m_tooltipOwner = window;
}

void CVyWindowManager::HideTooltip()
{
    m_tooltipText.clear();
    if (m_tooltipBoard) m_tooltipBoard->Clear();
    // Without an owner Render draws no tooltip, and the next ShowTooltip for the same window is
    // not taken for a repeat.
    m_tooltipOwner = nullptr;
}

// ---- Per frame -----------------------------------------------------------------

void CVyWindowManager::Update(uint32_t time)
{
    CVyWindow::DispatchScope scope;
    {
        // Keeps the flag true just while the devices are captured; the destructor resets it even
        // when an exception leaves the block.
        struct Delivering {
            explicit Delivering(bool& on) : flag(on) { flag = true; }
            ~Delivering() { flag = false; }
            bool& flag;
        } delivering(m_deliveringInput);
        // The listeners run inside these calls, so the keys of a frame are handled before its
        // mouse events.
        if (m_keyboard) m_keyboard->capture();
        if (m_mouse) m_mouse->capture();
        if (m_joystick) m_joystick->capture();
    }
    // Must stay after the capture: until here GetFadeClock hands out the time of the frame before.
    // With frames at 1000 and 1200, a fade started by a key in the second counts from 1000 and is
    // 200 along at its first update.
    m_frameTime = time;

    // Ids that name no screen are dropped; the active screen is never
    // deleted (it stays queued until another screen is active).
    std::vector<int32_t> keep;
    for (int32_t id : m_destroyQueue) {
        if (id == m_activeScreenId) {
            keep.push_back(id);
            continue;
        }
        auto it = m_screens.find(id);
        if (it == m_screens.end()) continue;
        CVyWindow* screen = it->second;
        // Erased before the delete, so that code run by the dying screen no longer finds it under
        // its id.
        m_screens.erase(it);
        delete screen;
    }
    m_destroyQueue.swap(keep);

    // After input and deletions, so the update walks the children in their final order.
    SortIfAsked();
    if (CVyWindow* screen = GetActiveScreen()) screen->Update(time);
}

// While input is being delivered this is the time of the last frame, otherwise the real clock. A
// frame time of 0 counts as no frame yet.
uint32_t CVyWindowManager::GetFadeClock() const
{
    if (m_deliveringInput && m_frameTime != 0) return m_frameTime;
    return CurrentRealTime();
}

void CVyWindowManager::SortIfAsked()
{
    // Sorting waits for these calls, made before the tree is walked, so a request from a handler
    // does not reorder a list in mid-walk.
    if (!m_needsSort) return;
    if (CVyWindow* screen = GetActiveScreen()) screen->SortChildren();
    m_needsSort = false;
}

void CVyWindowManager::Render()
{
    CVyWindow::DispatchScope scope;
    if (CVyWindow* screen = GetActiveScreen()) screen->Render();
    // Drawn after the screen, so the tooltip lies over every window.
    if (m_tooltipBoard && m_tooltipOwner) {
        if (m_tooltipFrame) m_tooltipFrame->Draw(m_tooltipFrame->GetRect(), 0xffffffff, 0, 4);
        m_tooltipBoard->Draw();
    }
}

void CVyWindowManager::SetScreenSize(int32_t width, int32_t height)
{
    CVyWindow::DispatchScope scope;
    m_screenWidth = width;
    m_screenHeight = height;
    if (CVyWindow* screen = GetActiveScreen()) {
        // A screen that scales to the view port is not resized here; it learns the new size from
        // the notification alone.
        if (!screen->ScalesToViewPort()) screen->Resize(width, height);
        screen->NotifyScreenResize(width, height);
        if (m_mouse) {
            const OIS::MouseState& state = m_mouse->getMouseState();
            state.width = width;
            state.height = height;
        }
    }
}

void CVyWindowManager::OnChar(int32_t character)
{
    CVyWindow::DispatchScope scope;
    if (m_inputLocked) return;
    if (CVyWindow* target = GetKeyWindow()) target->OnChar(character);
}

// Looked up afresh for each key and character, so a change of focus or a new question counts at
// once. With a question open, a focus on the screen behind it yields the question, and a focus on
// a box inside it yields that box. Null when nothing has the focus.
CVyWindow* CVyWindowManager::GetKeyWindow() const
{
    CVyWindow* screen = GetActiveScreen();
    CVyWindow* question = screen ? screen->FindHeldModal() : nullptr;
    if (!question) return m_focusWindow;
    // A focus inside the question (a box to type in) keeps its keys.
    for (CVyWindow* window = m_focusWindow; window; window = window->GetParent())
        if (window == question) return m_focusWindow;
    return question;
}

void CVyWindowManager::SendMouseMove(int32_t x, int32_t y)
{
    // Only the screen hears this move: the stored pointer position, a drag and the tooltip stay as
    // they are.
    if (CVyWindow* screen = GetActiveScreen()) {
        VyMouseEventArg arg;
        arg.x = x;
        arg.y = y;
        screen->OnMouseMove(&arg);
    }
}

// ---- Input listeners -------------------------------------------------------------

bool CVyWindowManager::keyPressed(const OIS::KeyEvent& event)
{
    CVyWindow::DispatchScope scope;
    if (m_inputLocked) return false;
    VyKeyEventArg arg;
    arg.key = static_cast<uint8_t>(event.key);
    // Global handlers hear reserved keys as well. A reserved key then stops at the next line, so
    // no window gets it or its character.
    FireEventHandlers(globalKeyHandlers, &arg);
    if (m_reservedKeys.test(arg.key)) return true;
    // A question holds the keys as it holds the mouse: it hears them, and
    // the focus window nothing.
    if (CVyWindow* target = GetKeyWindow()) target->OnKeyPress(static_cast<uint8_t>(event.key));
    // Characters follow their key, as GBK bytes one at a time (a double-byte
    // character arrives as its lead byte, then its trail byte).
    const uint32_t code = event.text;
    // Zero means the key makes no character, as with an arrow or a function key.
    if (code == 0) return true;
    // ASCII is the same in GBK and needs no conversion.
    if (code < 0x80) {
        OnChar(static_cast<int32_t>(code));
    } else if (code <= 0xFFFF && (code < 0xD800 || code > 0xDFFF)) {
        // U+4E2D becomes the bytes D6 D0 and so two OnChar calls. Surrogates and codes above FFFF
        // do not fit one UTF-16 unit and are dropped.
        const std::string bytes = WideToGbk(std::u16string(1, static_cast<char16_t>(code)));
        // The cast keeps the value in 0 to 255: where char is signed, D6 would otherwise arrive as
        // -42.
        for (char byte : bytes) OnChar(static_cast<uint8_t>(byte));
    }
    return true;
}

bool CVyWindowManager::keyReleased(const OIS::KeyEvent& event)
{
    CVyWindow::DispatchScope scope;
    if (m_inputLocked) return false;
    // The window did not hear the press of a reserved key, so it does not hear the release either.
    if (m_reservedKeys.test(static_cast<uint8_t>(event.key))) return true;
    if (CVyWindow* target = GetKeyWindow()) target->OnKeyRelease(static_cast<uint8_t>(event.key));
    return true;
}

void CVyWindowManager::TakeMousePoint(const OIS::MouseEvent& event)
{
    int32_t x = event.state.X.abs, y = event.state.Y.abs;
    // The pointer source may replace the OIS position, but only for events that carry a device;
    // others keep the coordinates they came with.
    if (event.device && m_pointerSource && m_pointerSource(x, y)) {
        // Kept inside the screen as the input library keeps its own.
        if (event.state.width > 0) x = std::clamp(x, 0, event.state.width);
        if (event.state.height > 0) y = std::clamp(y, 0, event.state.height);
    }
    m_mouseX = x;
    m_mouseY = y;
}

bool CVyWindowManager::mouseMoved(const OIS::MouseEvent& event)
{
    CVyWindow::DispatchScope scope;
    if (m_inputLocked) return false;
    // The whole mask is taken from the device, which also brings in presses and releases that
    // passed while input was locked.
    m_buttonsDown = static_cast<uint32_t>(event.state.buttons);
    // Read before TakeMousePoint overwrites them; the drag needs the difference.
    const int32_t oldX = m_mouseX, oldY = m_mouseY;
    TakeMousePoint(event);
    SortIfAsked();
    const int32_t dx = m_mouseX - oldX, dy = m_mouseY - oldY;
    // The window moves by the pointer's step, not to its position, so the grabbed point stays
    // under the pointer: from (100, 100) to (105, 97) shifts it by (5, -3).
    if (m_dragWindow) m_dragWindow->SetRect(m_dragWindow->GetRect().Offset(dx, dy));
    if (CVyWindow* screen = GetActiveScreen()) {
        VyMouseEventArg arg;
        arg.x = m_mouseX;
        arg.y = m_mouseY;
        screen->OnMouseMove(&arg);
        if (event.state.Z.rel != 0) {
            // Filled in only after the move was delivered, so the move handlers do not see the
            // wheel step.
            arg.wheel = event.state.Z.rel;
            // The move may have deleted nothing, but a handler may have
            // switched screens: feed the screen that is active now.
            if (CVyWindow* now = GetActiveScreen()) now->OnMouseWheel(&arg);
        }
    }
    // Tested after the handlers ran, as they may have hidden the tooltip or moved its owner. Right
    // and bottom edges count as outside.
    if (m_tooltipOwner) {
        const VyLib::IntRect& r = m_tooltipOwner->GetAbsRect();
        if (!(r.left <= m_mouseX && m_mouseX < r.right && r.top <= m_mouseY && m_mouseY < r.bottom)) HideTooltip();
    }
    return true;
}

bool CVyWindowManager::mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID button)
{
    CVyWindow::DispatchScope scope;
    if (m_inputLocked) return false;
    // One bit for each button: left 1, right 2, middle 4.
    m_buttonsDown |= 1u << static_cast<uint32_t>(button);
    TakeMousePoint(event);
    SortIfAsked();
    m_previousFocus = m_focusWindow;
    // Cleared so that a window claiming the focus during the press can be told from one that
    // merely had it. The old focus sits in a member, not a local, to be within reach of
    // ForgetWindow.
    m_focusWindow = nullptr;
    if (CVyWindow* screen = GetActiveScreen()) {
        VyMouseEventArg arg = ButtonArg(button, m_mouseX, m_mouseY);
        screen->OnMousePress(&arg);
    }
    // A handler of this press may have deleted the old focus window:
    // ForgetWindow then cleared m_previousFocus.
    if (m_focusWindow && m_focusWindow != m_previousFocus) {
        if (m_previousFocus) FireEventHandlers(m_previousFocus->loseFocusEvent, static_cast<VyEventArg*>(nullptr));
        // Tested again because a lose-focus handler may have destroyed the window that just got
        // the focus.
        if (m_focusWindow) FireEventHandlers(m_focusWindow->getFocusEvent, static_cast<VyEventArg*>(nullptr));
    }
    m_previousFocus = nullptr;
    return true;
}

bool CVyWindowManager::mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID button)
{
    CVyWindow::DispatchScope scope;
    if (m_inputLocked) return false;
    // Done before the drag check, whose early return would otherwise leave the bit set.
    m_buttonsDown &= ~(1u << static_cast<uint32_t>(button));
    TakeMousePoint(event);
    // The left release that ends a drag is used up here and no window hears it. Releases of other
    // buttons during a drag go on to the screen.
    if (m_dragWindow && button == OIS::MB_Left) {
        m_dragWindow = nullptr;
        return true;
    }
    SortIfAsked();
    if (CVyWindow* screen = GetActiveScreen()) {
        VyMouseEventArg arg = ButtonArg(button, m_mouseX, m_mouseY);
        screen->OnMouseRelease(&arg);
    }
    return true;
}

// The state as of the last capture, whether or not input is locked or the key reserved. False
// without a keyboard.
bool CVyWindowManager::IsKeyDown(uint8_t key) const
{
    return m_keyboard && m_keyboard->isKeyDown(static_cast<OIS::KeyCode>(key));
}
