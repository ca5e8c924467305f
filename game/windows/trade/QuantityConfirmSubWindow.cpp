/*
 * Asks for a count on a modal board with nine buttons. Every button click arrives at one handler,
 * which either reports an answer or changes the quantity; a changed quantity goes through one
 * clamp, and then the button states are worked out afresh from the range. Range, price, styles and
 * note come from the owner. An answer only fires resultEvent and leaves the window showing, so the
 * owner has to listen to it and hide the window.
 */
#include "game/windows/trade/QuantityConfirmSubWindow.h"

#include <algorithm>

#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/ImageRecord.h"
#include "game/windows/WindowSound.h"
#include "gui/ButtonSubWindow.h"
#include "gui/ScreenPlacement.h"

namespace {

constexpr int32_t kDigitStep = 681, kFirstAdd = 682, kFirstReduce = 683, kOkAt = 684, kCancelAt = 685, kMaxAt = 686;
constexpr int32_t kMaxSound = 3066, kAddSound = 3064, kReduceSound = 3065;
constexpr int32_t kLimitNoteStyle = 324;
constexpr uint8_t kEscapeKey = 1;
// Index i matches m_add[i] and m_reduce[i]: ones, tens, hundreds. A further place value also needs
// kDigitButtons raised and the button list in the constructor extended.
constexpr int32_t kPlaceValues[CQuantityConfirmSubWindow::kDigitButtons] = {1, 10, 100};

CButtonSubWindow* MakeButton(const char* name, const std::string& image, VyLib::IntPos at)
{
    // No size is given, so the button takes that of its default image. The other states are found
    // by suffix: ShopOKBtn, ShopOKBtnHover, ShopOKBtnDown.
    return new CButtonSubWindow(name, image, image + "Hover", image + "Down", at.x, at.y, true, "Default");
}

VyLib::IntPos Offset(VyLib::IntPos a, VyLib::IntPos b, int32_t times)
{
    return VyLib::IntPos(a.x + b.x * times, a.y + b.y * times);
}

} // namespace

CQuantityConfirmSubWindow::CQuantityConfirmSubWindow()
{
    SetTopMost(true);
    SetAcceptFocus(false);
    SetCaptureMouseOutside(true);
    // A question: while it shows, no page key or game key acts behind it.
    SetModal(true);
    const CGraphicsManager* graphics = GetGraphicsManager();
    m_board = graphics ? graphics->FindImage("ShopQuantityBack") : nullptr;
    // The window's size is taken from the board once, here; SetBoardImage later changes the
    // picture but not the size.
    SetRect(0, 0, m_board ? m_board->GetWidth() : 0, m_board ? m_board->GetHeight() : 0);

    m_ok = MakeButton("OK", "ShopOKBtn", UIPosition(kOkAt));
    m_cancel = MakeButton("Cancel", "ShopCancelBtn", UIPosition(kCancelAt));
    m_max = MakeButton("Max", "ShopMaxBtn", UIPosition(kMaxAt));
    const VyLib::IntPos step = UIPosition(kDigitStep);
    for (int32_t i = 0; i < kDigitButtons; ++i) {
        // Button i stands i steps from the first: with the first at (100, 50) and a step of (-20,
        // 0), the hundreds button lands at (60, 50).
        m_add[size_t(i)] = MakeButton("Add", "ShopUPBtn", Offset(UIPosition(kFirstAdd), step, i));
        m_reduce[size_t(i)] = MakeButton("Reduce", "ShopDownBtn", Offset(UIPosition(kFirstReduce), step, i));
    }
    for (CButtonSubWindow* button : {m_ok, m_cancel, m_max, m_add[0], m_add[1], m_add[2], m_reduce[0], m_reduce[1],
                                     m_reduce[2]}) {
        AddChild(button, true);
        AddEventHandler(button->buttonClickEvent, this, &CQuantityConfirmSubWindow::OnClick);
    }
    AddEventHandler(paintEvent, this, &CQuantityConfirmSubWindow::OnPaint);
    AddEventHandler(showEvent, this, &CQuantityConfirmSubWindow::OnShow);
    AddMouseEventHandler(rButtonReleaseEvent, this, &CQuantityConfirmSubWindow::OnRightRelease);
    AddKeyEventHandler(keyPressEvent, this, &CQuantityConfirmSubWindow::OnKey);
    UpdateButtons();
}

CQuantityConfirmSubWindow::~CQuantityConfirmSubWindow() = default;

int32_t CQuantityConfirmSubWindow::SetQuantity(int32_t value)
{
    // std::clamp requires a low bound not above the high one, hence the inner max. Button states
    // are not touched here, so the callers follow with UpdateButtons, and OnShow does it for a
    // quantity set while hidden.
    m_quantity = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    return m_quantity;
}

void CQuantityConfirmSubWindow::SetRange(int32_t minimum, int32_t maximum)
{
    if (maximum > kMostQuantity) maximum = kMostQuantity;
    // A range left empty after the cap is dropped whole: SetRange(1, 0) keeps the former limits,
    // quantity and button states.
    if (maximum < minimum) return;
    m_minimum = minimum;
    m_maximum = maximum;
    SetQuantity(m_quantity);
    UpdateButtons();
}

void CQuantityConfirmSubWindow::SetBoardImage(const ImageRecord* image)
{
    if (image) m_board = image;
}

void CQuantityConfirmSubWindow::SetBoardImage(const std::string& name)
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    SetBoardImage(graphics ? graphics->FindImage(name) : nullptr);
}

void CQuantityConfirmSubWindow::UpdateButtons()
{
    m_ok->SetEnabled(m_maximum >= m_minimum && m_quantity >= m_minimum && m_quantity <= m_maximum);
    m_max->SetEnabled(m_minimum < m_maximum && m_quantity < m_maximum);
    for (int32_t i = 0; i < kDigitButtons; ++i) {
        const int32_t v = kPlaceValues[i];
        // With range 1 to 250 and quantity 195, the tens digit is 9, so adding ten is off although
        // 205 would fit; adding a hundred is off because 295 exceeds 250. All three reduce buttons
        // are on, since 194, 185 and 95 are not below 1.
        const int32_t digit = (m_quantity / v) % 10;
        m_reduce[size_t(i)]->SetEnabled(digit > 0 && m_quantity - v >= m_minimum);
        m_add[size_t(i)]->SetEnabled(digit != 9 && m_quantity + v <= m_maximum);
    }
}

void CQuantityConfirmSubWindow::FireResult(int32_t ok)
{
    VyEventArg arg;
    arg.window = this;
    arg.param = ok;
    resultEvent.Fire(&arg);
}

void CQuantityConfirmSubWindow::OnClick(VyEventArg* arg)
{
    if (!arg) return;
    // The button's OnRelease copies this flag back into the mouse event that caused the click.
    arg->continueFlag = false;
    if (arg->window == m_ok) {
        FireResult(1);
        return;
    }
    if (arg->window == m_cancel) {
        FireResult(0);
        return;
    }
    if (arg->window == m_max) {
        SetQuantity(m_maximum);
        UpdateButtons();
        PlayWindowSound(kMaxSound);
        return;
    }
    for (int32_t i = 0; i < kDigitButtons; ++i) {
        if (arg->window == m_add[size_t(i)]) {
            SetQuantity(m_quantity + kPlaceValues[i]);
            UpdateButtons();
            PlayWindowSound(kAddSound);
            return;
        }
        if (arg->window == m_reduce[size_t(i)]) {
            SetQuantity(m_quantity - kPlaceValues[i]);
            UpdateButtons();
            PlayWindowSound(kReduceSound);
            return;
        }
    }
}

void CQuantityConfirmSubWindow::OnShow(VyEventArg*) { UpdateButtons(); }

void CQuantityConfirmSubWindow::OnRightRelease(VyMouseEventArg* arg)
{
    if (arg) arg->continueFlag = false;
    FireResult(0);
}

void CQuantityConfirmSubWindow::OnKey(VyKeyEventArg* arg)
{
    // Hide fades the window out over kFadeTime; the fade test keeps a further Escape during that
    // time from firing a second answer.
    if (arg && arg->key == kEscapeKey && IsVisible() && !IsFadingOut()) FireResult(0);
}

void CQuantityConfirmSubWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    if (m_board) graphics->DrawImage(m_board, m_absRect.left, m_absRect.top, 0xffffffff);
    if (m_quantityStyle != -1) {
        if (m_digitPrefix.empty())
            graphics->DrawStyledText(m_quantityStyle, m_absRect.left, m_absRect.top, m_quantity);
        else
            graphics->DrawNumberStyled(m_quantityStyle, m_quantity, m_digitPrefix, m_absRect.left, m_absRect.top);
    }
    // The total is 64-bit because 999 units at 3,000,000 make 2,997,000,000, more than an int32_t
    // holds. Style -1 draws no total.
    if (m_totalStyle != -1) graphics->DrawStyledText(m_totalStyle, m_absRect.left, m_absRect.top, GetTotal());
    if (IsLimitNoteShown())
        graphics->DrawStyledText(kLimitNoteStyle, m_absRect.left, m_absRect.top, m_limitNote.c_str());
}
