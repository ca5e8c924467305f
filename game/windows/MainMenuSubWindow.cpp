/*
 * Drives the main menu's page frame from one table of window positions. ShowPage is the centre: it
 * compares the open page's column with the wanted one, then fades or slides the page windows by
 * the difference. It starts the two movers, OnUpdate advances them, and OnPaint draws the portrait
 * and the page's word image at the place they have reached. Button clicks, the close button and
 * right releases all end in ShowPage, while OnHideFrame tidies up after a hide from whatever
 * source. The page number, the moving window and the portrait flag are the state these steps
 * share.
 */
#include "game/windows/MainMenuSubWindow.h"

#include <string>

#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/text/IntPattern.h"
#include "game/flow/config/GameConfig.h"
#include "game/windows/GameMainMenu.h"
#include "game/windows/WindowSound.h"
#include "game/windows/belongings/BelongingsWiring.h"
#include "gui/ButtonSubWindow.h"
#include "gui/DragDropManager.h"
#include "gui/ScreenPlacement.h"
#include "gui/VyWindowManager.h"

// Any two pages have at most one row in common, which is why a single window mover is enough. A
// new entry that gave two pages a second common row would leave two windows competing for that
// mover.
const int32_t MainMenuPageTable[12][8] = {
    {-1, 322, 323, -1, -1, -1, -1, -1},    // equipment
    {-1, -1, 324, 326, -1, 335, -1, -1},   // inventory
    {-1, -1, 325, -1, 332, -1, -1, -1},    // equipment-skill book
    {-1, -1, -1, 329, -1, -1, -1, -1},     // compound
    {-1, -1, -1, 327, -1, -1, -1, -1},     // soul list
    {-1, -1, -1, 328, -1, -1, -1, -1},     // soul binding
    {-1, -1, -1, -1, 330, -1, -1, -1},     // skill tree
    {-1, -1, -1, -1, 331, -1, -1, -1},     // skill set
    {-1, -1, -1, -1, -1, 336, -1, -1},     // partner profile
    {-1, -1, -1, -1, -1, 337, -1, -1},     // partner list
    {-1, -1, -1, -1, -1, -1, 333, -1},     // missions
    {-1, -1, -1, -1, -1, -1, -1, 334},     // system menu
};

namespace {

constexpr int32_t kButtonOfPage[CMainMenuSubWindow::kPageCount] = {-1, 6, 5, 4, 3, 2, 1, 0};
constexpr const char* kPortraitSet = "MainRolePortrait";

// A UI position taken relative to the screen centre.
VyLib::IntPos FromCentre(int32_t id)
{
    // The screen size is read on each call, so a result holds for the current resolution. On a
    // 1280 x 720 screen an offset of (-100, 50) gives (540, 410).
    const VyLib::IntPos size = ScreenSize(), offset = UIPosition(id);
    return VyLib::IntPos(size.x / 2 + offset.x, size.y / 2 + offset.y);
}

// The registry's portrait file: a name with one "%d", formatted with 0. A
// name with any other conversion gives no file.
std::string PortraitFile()
{
    const CGameConfig* config = GetGameConfig();
    std::string format;
    if (!config || !config->GetResourceFile().GetStringTo("RolePortraitFile", format)) return std::string();
    std::string file;
    return FormatIntPattern(format, 0, file) ? file : std::string();
}

void SetupMover(CMover2D& mover)
{
    mover.SetMoveType(CMover2D::kAccelerate);
    // The top speed of the accelerating profile, in pixels a second.
    mover.SetMaxSpeed(10000);
}

// A slide counts from where the pages' fades count from (a key's slide
// from the frame before the key), so that a page's windows arrive together.
void StartMove(CMover2D& mover, const VyLib::IntPos& from, const VyLib::IntPos& to)
{
    mover.SetStart(from.x, from.y);
    mover.SetEnd(to.x, to.y);
    mover.SetDuration(CMainMenuSubWindow::kMoveTime);
    const CVyWindowManager* windows = GetWindowManager();
    mover.Start(windows ? windows->GetFadeClock() : CurrentRealTime());
}

} // namespace

CMainMenuSubWindow::CMainMenuSubWindow()
{
    SetAcceptFocus(false);
    SetCaptureMouseOutside(true);
    // Its close button, as the pages, takes no click before it is seen.
    SetWaitsToBeDrawn(true);
    SetupMover(m_windowMover);
    SetupMover(m_portraitMover);

    const VyLib::IntPos close = FromCentre(338);
    m_closeButton = new CButtonSubWindow("MainMenuClose", "ShopCloseBtn", "ShopCloseBtnHover", "ShopCloseBtnDown",
                                         close.x, close.y, true, "Default");
    AddChild(m_closeButton, false);
    AddEventHandler(m_closeButton->buttonClickEvent, this, &CMainMenuSubWindow::OnCloseClick);

    const std::string portrait = PortraitFile();
    if (CGraphicsManager* graphics = GetGraphicsManager(); graphics && !portrait.empty()) {
        // The name is kept only after a successful load, so the destructor unloads just what was
        // loaded here. The image lookup below runs either way, and a null result simply leaves the
        // portrait undrawn.
        if (graphics->LoadImageSet(portrait, kPortraitSet)) m_portraitFile = portrait;
        m_portrait = graphics->FindImage("image1", kPortraitSet);
    }

    const VyLib::IntPos size = ScreenSize();
    OnScreenResize(size.x, size.y);
    AddEventHandler(showEvent, this, &CMainMenuSubWindow::OnShowFrame);
    AddEventHandler(hideEvent, this, &CMainMenuSubWindow::OnHideFrame);
    AddEventHandler(paintEvent, this, &CMainMenuSubWindow::OnPaint);
    AddMouseEventHandler(rButtonReleaseEvent, this, &CMainMenuSubWindow::OnRightRelease);
}

CMainMenuSubWindow::~CMainMenuSubWindow()
{
    // The stored pointers are used here, so a page window must outlive the frame or have its row
    // set to null before it is destroyed.
    for (CVyWindow* window : m_rows)
        if (window) RemoveMouseHandler(window);
    RemoveChild(m_closeButton);
    delete m_closeButton;
    if (CGraphicsManager* graphics = GetGraphicsManager(); graphics && !m_portraitFile.empty())
        graphics->UnloadImageSet(m_portraitFile, kPortraitSet);
}

void CMainMenuSubWindow::RemoveMouseHandler(CVyWindow* window)
{
    RemoveEventHandler(window->rButtonReleaseEvent, this, &CMainMenuSubWindow::OnRightRelease);
}

void CMainMenuSubWindow::SetRowWindow(int32_t row, CVyWindow* window)
{
    // The old window's handler goes first, so setting the same window twice still leaves one
    // handler on it. The row is not checked here: SetPageWindow tests its range and the named
    // setters pass constants.
    if (m_rows[row]) RemoveMouseHandler(m_rows[row]);
    m_rows[row] = window;
    if (!window) return;
    AddMouseEventHandler(window->rButtonReleaseEvent, this, &CMainMenuSubWindow::OnRightRelease);
    // A page takes no click before the player has seen it: a click made
    // with its key (or before a slow frame drew it) is the game's.
    window->SetWaitsToBeDrawn(true);
}

void CMainMenuSubWindow::OnScreenResize(int32_t, int32_t) { SetRect(0, 0, 0, 0); }

void CMainMenuSubWindow::OpenPageOfButton(int32_t index)
{
    ShowPage(index >= 0 && index < CGameMainMenu::kButtonCount ? 7 - index : 0);
}

void CMainMenuSubWindow::OnMainMenuButton(VyEventArg* arg)
{
    if (arg) OpenPageOfButton(arg->param);
}

// Asking for the open page, or for one out of range, becomes a close. The table is read with the
// old m_page as the "from" column, so m_page changes only after the loop; handlers of openedEvent
// therefore still see page 0.
void CMainMenuSubWindow::ShowPage(int32_t page)
{
    if (page < 0 || page >= kPageCount || page == m_page) page = 0;
    // Closing a frame that is closed (or already closing) changes nothing.
    if (page == 0 && m_page == 0) return;
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    LogLine("Main menu: page %d", page);
    const VyLib::IntPos size = ScreenSize();

    if (m_page == 1 && page != 0) {
        // The target is one screen width to the right of the centred position: at 1280 wide, 3 *
        // 1280 / 2 = 1920 = 640 + 1280. OnUpdate relies on this end lying beyond the right edge to
        // drop the portrait.
        const VyLib::IntPos out = UIPosition(321);
        StartMove(m_portraitMover, GetPortraitPosition(), VyLib::IntPos(out.x + 3 * size.x / 2, out.y + size.y / 2));
    }

    if (page == 0) {
        for (CVyWindow* window : m_rows)
            if (window && window->IsVisible()) window->Show(false, kFadeTime);
        // Cleared before the frame is hidden, so that OnHideFrame finds page 0 and does not cut
        // the page windows' fades short with its own immediate hide.
        m_page = 0;
        Show(false, kFadeTime);
        PlayWindowSound(3017);
        TellClosed();
        return;
    }

    if (m_page == 0) {
        // Rearms TellClosed, which stays silent until an opening has passed here.
        m_closedTold = false;
        // Opened again while the last opening fades out: its portrait
        // belongs to page 1 alone.
        m_portraitVisible = false;
        Show(true, kFadeTime);
        VyEventArg arg;
        arg.window = this;
        openedEvent.Fire(&arg);
        PlayWindowSound(3015);
    }
    // From page 2 to page 3, row 0 (323 to -1) and row 2 fade out, row 1 slides from 324 to 326,
    // and rows 3 to 5 fade in. From page 0 the whole column is -1, so windows are placed and faded
    // in, without a slide.
    for (int32_t row = 0; row < kRowCount; ++row) {
        const int32_t from = MainMenuPageTable[row][m_page], to = MainMenuPageTable[row][page];
        CVyWindow* window = m_rows[row];
        if (from == to || !window) continue;
        if (from == -1) {
            // A slide of the page before the frame closed no longer takes
            // it to that page's place.
            if (window == m_movingWindow) {
                m_movingWindow = nullptr;
                m_windowMover.JumpToEnd();
            }
            const VyLib::IntPos at = FromCentre(to);
            window->MoveTo(at.x, at.y);
            window->Show(true, kFadeTime);
        } else if (to == -1) {
            window->Show(false, kFadeTime);
            if (window == m_movingWindow) {
                m_movingWindow = nullptr;
                m_windowMover.JumpToEnd();
            }
        } else {
            m_movingWindow = window;
            // Starting from the present rectangle lets a page change in the middle of a slide
            // carry on from where the window is, without a jump.
            const VyLib::IntRect& rect = window->GetRect();
            StartMove(m_windowMover, VyLib::IntPos(rect.left, rect.top), FromCentre(to));
        }
    }
    if (page == 1) {
        const VyLib::IntPos at = FromCentre(321);
        // Equal ends make the mover hold the portrait still, and replace a slide to the right that
        // may be under way when page 1 is opened again.
        StartMove(m_portraitMover, at, at);
        m_portraitVisible = true;
    }
    m_page = page;
    PlayWindowSound(3016);
    if (m_mainMenu) m_mainMenu->SetButtonBlink(kButtonOfPage[page], false);
}

void CMainMenuSubWindow::MoveCloseButton(const VyLib::IntPos& point)
{
    const int32_t x = ScreenSize().x == 1280 ? point.x + 128 : point.x;
    m_closeButton->MoveTo(x, point.y);
}

VyLib::IntPos CMainMenuSubWindow::GetPortraitPosition() const
{
    return VyLib::IntPos(static_cast<int32_t>(m_portraitMover.GetX()), static_cast<int32_t>(m_portraitMover.GetY()));
}

void CMainMenuSubWindow::OnUpdate(uint32_t)
{
    if (GetZOrder() == 1) SetZOrder(0);
    const uint32_t now = CurrentRealTime();
    if (m_portraitVisible) {
        if (m_portraitMover.IsMoving()) m_portraitMover.Update(now);
        // Being at rest is not enough to hide the portrait, since it also rests while it stands on
        // page 1; its x must lie past the screen's width too.
        if (!m_portraitMover.IsMoving() && m_portraitMover.GetX() > static_cast<float>(ScreenSize().x))
            m_portraitVisible = false;
    }
    if (m_movingWindow) {
        if (m_windowMover.IsMoving()) m_windowMover.Update(now);
        // The window is moved before the end of the slide is tested, so the last step still puts
        // it on its final place.
        m_movingWindow->MoveTo(static_cast<int32_t>(m_windowMover.GetX()), static_cast<int32_t>(m_windowMover.GetY()));
        if (!m_windowMover.IsMoving()) m_movingWindow = nullptr;
    }
    // The pages' cross-window wiring (the partner shown in the profile
    // joins with those windows).
    WireBelongingsPages(*this);
}

void CMainMenuSubWindow::OnCloseClick(VyEventArg* arg)
{
    if (arg && arg->window == m_closeButton) ShowPage(0);
}

// Repeats the placement at showing time, which follows a changed screen size and adds the
// 1280-wide shift that the constructor's position lacks.
void CMainMenuSubWindow::OnShowFrame(VyEventArg*) { MoveCloseButton(FromCentre(338)); }

void CMainMenuSubWindow::OnHideFrame(VyEventArg*)
{
    // The page is still set here when the frame was hidden without ShowPage; its windows then go
    // at once, with no fade. After a normal close only the movers and the portrait are left to
    // reset.
    if (m_page != 0) {
        for (CVyWindow* window : m_rows)
            if (window && window->IsVisible()) window->Show(false, 0);
        m_page = 0;
    }
    m_movingWindow = nullptr;
    m_windowMover.JumpToEnd();
    m_portraitMover.JumpToEnd();
    m_portraitVisible = false;
    TellClosed();
}

void CMainMenuSubWindow::TellClosed()
{
    if (m_closedTold) return;
    // Set before the event fires, so a handler that hides the frame again does not cause a second
    // closing event.
    m_closedTold = true;
    VyEventArg arg;
    arg.window = this;
    closedEvent.Fire(&arg);
}

void CMainMenuSubWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->SetDrawLayer(3);
    if (m_portraitVisible && m_portrait) {
        const VyLib::IntPos at = GetPortraitPosition();
        graphics->DrawImage(m_portrait, at.x, at.y, 0xffffffff);
    }
    // During a closing fade m_page is already 0, so the word disappears at once, while the
    // portrait of page 1 is drawn until OnHideFrame clears its flag.
    if (m_page != 0) {
        if (const ImageRecord* word = graphics->FindImage("MainMenuStateWord" + std::to_string(m_page))) {
            const VyLib::IntPos at = FromCentre(320);
            graphics->DrawImage(word, at.x, at.y, 0xffffffff);
        }
    }
    graphics->SetDrawLayer(4);
}

void CMainMenuSubWindow::OnRightRelease(VyMouseEventArg* arg)
{
    if (arg) arg->continueFlag = false;
    // Does nothing when the frame is already closed, for example on a release over a page still
    // fading out; the focus goes to the game window all the same.
    ShowPage(0);
    if (CVyWindowManager* windows = GetWindowManager())
        if (m_gameWindow) windows->SetFocusWindow(m_gameWindow);
}
