/*
 * Turns raw mouse events into button events and a picture that follows the button's state. Moves,
 * presses and releases set the state to normal, hover or down, and painting picks the image from
 * it; a disabled button ignores the mouse until SetEnabled(true). Images are looked up by name
 * when OnCreate runs, so names have to be in place before it. The hover start time links OnMove,
 * which sets it, with OnUpdate, which fires the long-hover event.
 */
#include "gui/ButtonSubWindow.h"

#include "engine/text/Font.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/ImageRecord.h"
#include "gui/VyWindowManager.h"

namespace {

const ImageRecord* Find(const std::string& name, const std::string& set)
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return graphics && !name.empty() ? graphics->FindImage(name, set.c_str()) : nullptr;
}

} // namespace

CButtonSubWindow::CButtonSubWindow(const std::string& name, const std::string& defaultImage,
                                   const std::string& hoverImage, const std::string& downImage, int32_t x,
                                   int32_t y, bool visible, const std::string& imageSet)
{
    // Only the position is set, so the size is still open when Setup reaches OnCreate, which then
    // takes it from the default image.
    MoveTo(x, y);
    Setup(name, defaultImage, hoverImage, downImage, visible, imageSet);
}

CButtonSubWindow::CButtonSubWindow(const std::string& name, const std::string& defaultImage,
                                   const std::string& hoverImage, const std::string& downImage,
                                   const VyLib::IntRect& rect, bool visible, const std::string& imageSet)
{
    SetRect(rect);
    Setup(name, defaultImage, hoverImage, downImage, visible, imageSet);
}

void CButtonSubWindow::Setup(const std::string& name, const std::string& defaultImage, const std::string& hoverImage,
                             const std::string& downImage, bool visible, const std::string& imageSet)
{
    m_name = name;
    m_defaultImageName = defaultImage;
    m_hoverImageName = hoverImage;
    m_downImageName = downImage;
    m_imageSetName = imageSet;
    m_visible = visible;
    OnCreate();
}

CButtonSubWindow::~CButtonSubWindow()
{
    // The handlers were added with this object as their target, so they are taken off before it
    // goes; the flag limits this to a button whose OnCreate ran.
    if (m_subscribed) {
        RemoveEventHandler(paintEvent, this, &CButtonSubWindow::OnPaint);
        RemoveEventHandler(lButtonPressEvent, this, &CButtonSubWindow::OnPress);
        RemoveEventHandler(mouseMoveEvent, this, &CButtonSubWindow::OnMove);
        RemoveEventHandler(lButtonReleaseEvent, this, &CButtonSubWindow::OnRelease);
    }
}

bool CButtonSubWindow::SetProperty(const std::string& name, const std::string& value)
{
    // The base class gets the first chance at a name. The image properties below only store text;
    // the pictures change when OnCreate next looks them up.
    if (CVyWindow::SetProperty(name, value)) return true;
    if (name == "DefaultImage") m_defaultImageName = value;
    else if (name == "HoverImage") m_hoverImageName = value;
    else if (name == "DownImage") m_downImageName = value;
    else if (name == "DisableImage") m_disableImageName = value;
    else if (name == "ImageSetName") m_imageSetName = value;
    else if (name == "WindowText") m_windowText = value;
    else return false;
    return true;
}

bool CButtonSubWindow::BindEvent(const std::string& eventName, VyEventHandlerBase<VyEventArg>* handler)
{
    if (CVyWindow::BindEvent(eventName, handler)) return true;
    EventHandlerList<VyEventArg>* list = nullptr;
    if (eventName == "OnButtonClickEvent") list = &buttonClickEvent;
    else if (eventName == "OnButtonPressEvent") list = &buttonPressEvent;
    else if (eventName == "OnButtonHoverEvent") list = &buttonHoverEvent;
    else if (eventName == "OnButtonHoverForAWhileEvent") list = &buttonHoverForAWhileEvent;
    // An unknown event name or a null handler binds nothing and returns false.
    if (!list || !handler) return false;
    list->PushBack(handler);
    return true;
}

void CButtonSubWindow::OnCreate()
{
    m_captureMouseOutside = true;
    m_defaultImage = Find(m_defaultImageName, m_imageSetName);
    m_hoverImage = Find(m_hoverImageName, m_imageSetName);
    m_downImage = Find(m_downImageName, m_imageSetName);
    // Without a disabled image of its own the button shares the default one; GetDrawColor
    // recognises that by comparing the two pointers and darkens it.
    m_disableImage = m_disableImageName.empty() ? m_defaultImage : Find(m_disableImageName, m_imageSetName);
    // The image gives the size only when both sides are zero; a rectangle of 100 x 0 stays as it
    // was given.
    if (m_rect.Width() == 0 && m_rect.Height() == 0 && m_defaultImage)
        Resize(m_defaultImage->GetWidth(), m_defaultImage->GetHeight());
    // A second OnCreate (code that builds a button and a layout that names
    // it) must not subscribe twice.
    if (!m_subscribed) {
        AddEventHandler(paintEvent, this, &CButtonSubWindow::OnPaint);
        AddMouseEventHandler(lButtonPressEvent, this, &CButtonSubWindow::OnPress);
        AddMouseEventHandler(mouseMoveEvent, this, &CButtonSubWindow::OnMove);
        AddMouseEventHandler(lButtonReleaseEvent, this, &CButtonSubWindow::OnRelease);
        m_subscribed = true;
    }
}

void CButtonSubWindow::SetStateImage(int32_t state, const std::string& imageName, const std::string& imageSet)
{
    // A name that is not found stores null, and that state then paints no image. The stored names
    // do not change, so a later OnCreate brings their images back.
    const ImageRecord* image = Find(imageName, imageSet);
    switch (state) {
    case kNormal: m_defaultImage = image; break;
    case kHover: m_hoverImage = image; break;
    case kDown: m_downImage = image; break;
    case kDisabled: m_disableImage = image; break;
    default: break;
    }
}

void CButtonSubWindow::SetEnabled(bool enabled)
{
    if (!enabled) m_state = kDisabled;
    else if (m_state == kDisabled) m_state = kNormal;
}

bool CButtonSubWindow::IsInside() const
{
    // Right and bottom edges are outside: with left 10 and right 30, x from 10 to 29 counts, so
    // two buttons that touch never both claim a pixel.
    return m_absRect.left <= m_mouseX && m_mouseX < m_absRect.right && m_absRect.top <= m_mouseY &&
           m_mouseY < m_absRect.bottom;
}

void CButtonSubWindow::OnMove(VyMouseEventArg* arg)
{
    if (m_state == kDisabled) return;
    if (!IsInside()) {
        // The leave event fires once, on the first move outside, because the state is normal
        // afterwards.
        if (m_state != kNormal) {
            VyEventArg leave;
            leave.window = this;
            FireEventHandlers(buttonLeaveEvent, &leave);
        }
        m_state = kNormal;
        return;
    }
    const CVyWindowManager* manager = GetWindowManager();
    // While the left button is held, a move inside shows the down image and starts no hover.
    if (manager && manager->IsLeftButtonDown()) {
        m_state = kDown;
        return;
    }
    if (m_state != kHover) {
        if (arg) arg->hoverWindow = this;
        const uint32_t now = CurrentGameTime();
        // Zero means that no hover is being timed, so a hover starting at time 0 is recorded as 1.
        m_hoverStart = now != 0 ? now : 1;
        VyEventArg hover;
        hover.window = this;
        FireEventHandlers(buttonHoverEvent, &hover);
    }
    m_state = kHover;
}

void CButtonSubWindow::OnPress(VyMouseEventArg* arg)
{
    if (m_state == kDisabled || !arg || arg->button != 0 || !IsInside()) return;
    // The state is set before the event fires, so a handler that disables the button has the last
    // word.
    m_state = kDown;
    VyEventArg press;
    press.window = this;
    FireEventHandlers(buttonPressEvent, &press);
    arg->continueFlag = press.continueFlag;
}

void CButtonSubWindow::OnRelease(VyMouseEventArg* arg)
{
    if (m_state == kDisabled || !arg || arg->button != 0 || !IsInside()) return;
    // Set before the click fires, for the same reason: in the quantity dialog, a click on Max
    // disables Max from within its own handler, and setting hover afterwards would enable it
    // again.
    m_state = kHover;
    VyEventArg click;
    click.window = this;
    FireEventHandlers(buttonClickEvent, &click);
    arg->continueFlag = click.continueFlag;
}

void CButtonSubWindow::OnUpdate(uint32_t)
{
    if (m_state != kHover) {
        m_hoverStart = 0;
        return;
    }
    if (m_hoverStart != 0 && CurrentGameTime() - m_hoverStart > kHoverForAWhileTime) {
        // Clearing the start time makes the event fire once per hover; a new one needs the pointer
        // to enter again.
        m_hoverStart = 0;
        VyEventArg arg;
        arg.window = this;
        FireEventHandlers(buttonHoverForAWhileEvent, &arg);
    }
}

const ImageRecord* CButtonSubWindow::GetStateImage() const
{
    switch (m_state) {
    case kDown: return m_downImage;
    case kHover: return m_hoverImage;
    case kDisabled: return m_disableImage;
    default: return m_defaultImage;
    }
}

uint32_t CButtonSubWindow::GetDrawColor() const
{
    // Keeps the alpha and forces red, green and blue to 0x66 whatever the colour was: 0x80ffffff
    // becomes 0x80666666. A disabled image of its own is drawn in the plain colour.
    if (m_state == kDisabled && m_disableImage == m_defaultImage) return (m_color & 0xff666666u) | 0x666666u;
    return m_color;
}

void CButtonSubWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    const ImageRecord* image = GetStateImage();
    if (image) graphics->DrawImage(image, m_absRect.left, m_absRect.top, GetDrawColor());
    if (!m_windowText.empty()) {
        // The glyphs, from their highest reach to their lowest, are centred:
        // a line's baseline lies a whole cell below its top, so centring the
        // cell would set the text low, its descenders past short buttons.
        const CFont* font = graphics->GetCurrentFont();
        const int32_t centre = (m_absRect.top + m_absRect.bottom) / 2;
        // For a button from 100 to 130 the centre is 115; with ascent 14, descent 4 and cell
        // height 20, top is 115 + 5 - 20 = 100. The baseline is then at 120 and the glyphs span
        // 106 to 124, centred on 115.
        const int32_t top = font ? centre + (font->GetAscent() - font->GetDescent()) / 2 - font->GetCellHeight() : centre;
        graphics->DrawText((m_absRect.left + m_absRect.right) / 2, top, m_windowText.c_str(), 0xff000000, 0, 1);
    }
}
