/*
 * Builds the button bar once in the constructor and from then on runs on events. A click is traced
 * back to its index by comparing the sending window with the stored button pointers, then changes
 * the selection and is passed on through the bar's own event. Selection swaps a button's normal
 * picture, locking changes its state, and blinking is only a flag that the late paint handler
 * reads. The constructor, the resize and the blink drawing share one button step, so they must
 * change together.
 */
#include "game/windows/GameMainMenu.h"

#include <string>

#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/SpriteAnim.h"
#include "game/flow/session/GameStateController.h"
#include "gui/ButtonSubWindow.h"
#include "gui/DragDropManager.h"
#include "gui/ScreenPlacement.h"
#include "gui/VyWindowManager.h"

namespace {

// Numbered("MainBtn", 3) gives "MainBtn3"; the pictures must follow this naming.
std::string Numbered(const char* stem, int32_t index) { return stem + std::to_string(index); }

void CancelDrag()
{
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
}

} // namespace

CGameMainMenu::CGameMainMenu()
{
    SetAcceptFocus(false);
    SetCaptureMouseOutside(true);
    const int32_t step = UIPosition(71).x;
    for (int32_t i = 0; i < kButtonCount; ++i) {
        const std::string image = Numbered("MainBtn", i);
        auto* button = new CButtonSubWindow("", image, image, image, (6 - i) * step, -1, true, "Default");
        // The constructor got the plain picture for all three faces, so hover and down are
        // replaced here.
        button->SetStateImage(CButtonSubWindow::kHover, Numbered("MainBtnHover", i), "Default");
        button->SetStateImage(CButtonSubWindow::kDown, Numbered("MainBtnDown", i), "Default");
        m_buttons[i] = button;
        AddChild(button, false);
        AddEventHandler(button->buttonPressEvent, this, &CGameMainMenu::OnButtonPress);
        AddEventHandler(button->buttonClickEvent, this, &CGameMainMenu::OnButtonClick);
    }
    const VyLib::IntPos size = ScreenSize();
    // A virtual call in a constructor runs this class's own version, so the bar has its rectangle
    // before any resize arrives.
    OnScreenResize(size.x, size.y);
    AddEventHandler(paintEvent, this, &CGameMainMenu::OnPaint);
    AddEventHandler(afterSubWndPaintEvent, this, &CGameMainMenu::OnAfterChildrenPaint);
    if (CGraphicsManager* graphics = GetGraphicsManager()) {
        m_blinkSprite = graphics->CreateSprite(kBlinkSprite, false, 0);
        if (m_blinkSprite) m_blinkSprite->Play(-1);
    }
}

CGameMainMenu::~CGameMainMenu()
{
    // Each button leaves the child list before it is deleted, so the window keeps no dangling
    // pointer.
    for (CButtonSubWindow*& button : m_buttons) {
        RemoveChild(button);
        delete button;
        button = nullptr;
    }
    if (CGraphicsManager* graphics = GetGraphicsManager())
        if (m_blinkSprite) graphics->RemoveSprite(m_blinkSprite);
}

void CGameMainMenu::OnScreenResize(int32_t width, int32_t height)
{
    const VyLib::IntPos anchor = UIPosition(70);
    // With width 1024, an anchor of 60 and a step of 50 the left edge is 664; button 0, six steps
    // in, then starts at 964, the anchor's distance from the right.
    SetRect(width - anchor.x - 6 * UIPosition(71).x, height - anchor.y, width, height);
}

void CGameMainMenu::SelectButton(int32_t index)
{
    // An index outside 0..6, such as -1, clears the selection: the old button gets its plain
    // picture back and none is lit.
    if (index == m_selected) return;
    if (ValidIndex(m_selected))
        m_buttons[m_selected]->SetStateImage(CButtonSubWindow::kNormal, Numbered("MainBtn", m_selected), "Default");
    if (ValidIndex(index))
        m_buttons[index]->SetStateImage(CButtonSubWindow::kNormal, Numbered("MainBtnDown", index), "Default");
    m_selected = index;
}

void CGameMainMenu::SetButtonLocked(int32_t index, bool locked)
{
    if (!ValidIndex(index) || m_locked[index] == locked) return;
    m_locked[index] = locked;
    CButtonSubWindow* button = m_buttons[index];
    if (locked) {
        // The state is touched only when it disagrees with the lock, so unlocking does not disturb
        // a button that is not disabled.
        if (button->GetState() != CButtonSubWindow::kDisabled) button->SetState(CButtonSubWindow::kDisabled);
    } else if (button->GetState() == CButtonSubWindow::kDisabled) {
        button->SetState(CButtonSubWindow::kNormal);
    }
}

bool CGameMainMenu::IsButtonLocked(int32_t index) const { return !ValidIndex(index) || m_locked[index]; }

void CGameMainMenu::SetButtonBlink(int32_t index, bool on)
{
    if (ValidIndex(index)) m_blink[index] = on;
}

bool CGameMainMenu::IsButtonBlinking(int32_t index) const { return ValidIndex(index) && m_blink[index]; }

CButtonSubWindow* CGameMainMenu::GetButton(int32_t index) const { return ValidIndex(index) ? m_buttons[index] : nullptr; }

void CGameMainMenu::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    const VyLib::IntPos size = ScreenSize();
    graphics->SetDrawLayer(4);
    graphics->DrawImageByName("MainMenuFrame", size.x, size.y, 0xffffffff);
}

void CGameMainMenu::OnAfterChildrenPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics || !m_blinkSprite) return;
    const int32_t step = UIPosition(71).x;
    const VyLib::IntPos offset = UIPosition(75);
    for (int32_t i = 0; i < kButtonCount; ++i) {
        if (!m_blink[i]) continue;
        // The sprite is drawn in screen coordinates, so the bar's corner is added. All blinking
        // buttons share one sprite and therefore one animation.
        graphics->DrawSprite(m_blinkSprite.get(), m_absRect.left + (6 - i) * step + offset.x, m_absRect.top + offset.y,
                             1.0f, 1.0f, 0xffffffff);
    }
}

void CGameMainMenu::OnButtonPress(VyEventArg* arg)
{
    CancelDrag();
    if (arg) arg->continueFlag = false;
}

void CGameMainMenu::OnButtonClick(VyEventArg* arg)
{
    if (!arg) return;
    const CGameStateController* controller = GetGameStateController();
    if (controller && controller->IsHalted()) return;
    int32_t index = -1;
    for (int32_t i = 0; i < kButtonCount; ++i)
        if (arg->window == m_buttons[i]) index = i;
    if (index < 0) return;
    // The selection changes before the event fires, so a listener already reads the new index from
    // GetSelectedButton. The event lives on the stack and must not be kept after the call.
    SelectButton(index);
    VyEventArg event;
    event.window = this;
    event.param = index;
    buttonEvent.Fire(&event);
    CancelDrag();
    arg->continueFlag = false;
}
