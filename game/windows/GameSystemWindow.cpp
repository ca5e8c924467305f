#include "game/windows/GameSystemWindow.h"

#include <string>

#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/frontend/OptionWindow.h"
#include "game/flow/frontend/SaveLoadVyWindow.h"
#include "game/flow/frontend/CollectionWindow.h"
#include "game/windows/MainMenuSubWindow.h"
#include "game/windows/WindowSound.h"
#include "gui/ButtonSubWindow.h"
#include "gui/MessageBoxSubWindow.h"
#include "gui/ScreenPlacement.h"
#include "gui/VyWindowManager.h"

namespace {

bool CanSaveGame()
{
    const CGameStateController* controller = GetGameStateController();
    return controller && controller->CanSaveGame();
}

CButtonSubWindow* MakeButton(int32_t position, const char* name, const char* normal, const char* hover,
                             const char* down, const char* disabled)
{
    const VyLib::IntPos at = UIPosition(position);
    auto* button = new CButtonSubWindow(name, normal, hover, down, at.x, at.y, true, "Default");
    if (disabled) button->SetStateImage(CButtonSubWindow::kDisabled, disabled, "Default");
    return button;
}

void SetFaces(CButtonSubWindow* button, const std::string& normal, const std::string& hover)
{
    button->SetStateImage(CButtonSubWindow::kNormal, normal, "Default");
    button->SetStateImage(CButtonSubWindow::kHover, hover, "Default");
}

} // namespace

CGameSystemWindow::CGameSystemWindow()
{
    SetAcceptFocus(false);
    const CGraphicsManager* graphics = GetGraphicsManager();
    const ImageRecord* back = graphics ? graphics->FindImage("SystemWindowBack") : nullptr;
    SetRect(0, 0, back ? back->GetWidth() : 0, back ? back->GetHeight() : 0);

    m_exitButton = MakeButton(132, "exitGameActive", "ExitGameSysBtn", "ExitGameSysBtnHover", "ExitGameSysBtn", nullptr);
    m_optionButton = MakeButton(133, "OptionActive", "OptionSysBtn", "OptionSysBtnHover", "OptionSysBtnDown",
                                "OptionSysBtnDiable");
    m_loadButton = MakeButton(134, "LoadActvie", "LoadSysBtn", "LoadSysBtnHover", "LoadSysBtnDown", "LoadSysBtnDiable");
    m_saveButton = MakeButton(135, "SaveActive", "SaveSysBtn", "SaveSysBtnHover", "SaveSysBtnDown", "SaveSysBtnDiable");
    m_collectionButton = MakeButton(136, "CollectionActive", "CollectionSysBtn", "CollectionSysBtnHover",
                                    "CollectionSysBtnDown", "CollectionSysBtnDiable");
    for (CButtonSubWindow* button : {m_exitButton, m_optionButton, m_loadButton, m_saveButton, m_collectionButton}) {
        AddChild(button, false);
        AddEventHandler(button->buttonClickEvent, this, &CGameSystemWindow::OnClick);
    }
    const CGameConfig* config = GetGameConfig();
    m_saveLoadWindow = config ? config->GetSaveLoadWindow() : nullptr;
    // Without the collection window its button has nothing to open, and
    // without the save/load window neither have load and save.
    if (!config || !config->GetCollectionWindow()) m_collectionButton->SetState(CButtonSubWindow::kDisabled);
    if (!m_saveLoadWindow)
        for (CButtonSubWindow* button : {m_loadButton, m_saveButton}) button->SetState(CButtonSubWindow::kDisabled);

    m_optionWindow = config ? config->GetOptionWindow() : nullptr;
    // The windows the menu shows in its body take no click before the
    // player has seen them, as its page does (Save and a row clicked in one
    // go save nothing through a list not drawn yet).
    for (CVyWindow* hosted : {m_optionWindow, static_cast<CVyWindow*>(m_saveLoadWindow)})
        if (hosted) hosted->SetWaitsToBeDrawn(true);
    if (m_optionWindow) {
        m_optionWindow->Show(false, 0);
        AddChild(m_optionWindow, false);
    }
    if (m_saveLoadWindow) {
        m_saveLoadWindow->Show(false, 0);
        AddChild(m_saveLoadWindow, false);
        m_saveLoadWindow->SetCloseGameMenu([this] {
            if (m_closeMainMenu) m_closeMainMenu();
        });
    }

    m_confirmBox = new CMessageBoxSubWindow("", 2, "PublicMessageWindowBoard", true, true, "GamePublicOKBtn",
                                            "GamePublicCancelBtn");
    AddChild(m_confirmBox, false);
    const VyLib::IntPos boxAt = UIPosition(137), boxSize = UIPosition(138);
    m_confirmBox->SetRect(boxAt.x, boxAt.y, boxAt.x + boxSize.x, boxAt.y + boxSize.y);
    m_confirmBox->Show(false, 0);
    AddEventHandler(m_confirmBox->okEvent, this, &CGameSystemWindow::OnConfirm);
    AddEventHandler(m_confirmBox->cancelEvent, this, &CGameSystemWindow::OnCancel);
    m_confirmBox->SetDisplayParam(6);

    AddEventHandler(showEvent, this, &CGameSystemWindow::OnShowWindow);
    AddEventHandler(hideEvent, this, &CGameSystemWindow::OnHideWindow);
    AddMouseEventHandler(rButtonReleaseEvent, this, &CGameSystemWindow::OnRightRelease);
    // A press on the menu is the menu's: the game under it does not walk there.
    AddMouseEventHandler(lButtonPressEvent, this, &CGameSystemWindow::OnPress);
}

CGameSystemWindow::~CGameSystemWindow()
{
    // The hosted windows go back as they came (the title's list takes a
    // click at once, as it always did).
    for (CVyWindow* hosted : {m_optionWindow, static_cast<CVyWindow*>(m_saveLoadWindow)})
        if (hosted) hosted->SetWaitsToBeDrawn(false);
    // A title screen made while the game ended has taken the options window
    // already (it stays there, hidden); otherwise it leaves with the menu.
    if (m_optionWindow && m_optionWindow->GetParent() == this) RemoveChild(m_optionWindow);
    if (m_saveLoadWindow && m_saveLoadWindow->GetParent() == this) {
        m_saveLoadWindow->SetCloseGameMenu(nullptr);
        RemoveChild(m_saveLoadWindow);
    }
    // The collection window shown from here stands on the game's screen.
    if (const CGameConfig* config = GetGameConfig())
        if (CVyWindow* collection = config->GetCollectionWindow())
            if (collection->GetParent() && collection->GetParent() == config->GetGameWindow()) {
                collection->Show(false, 0);
                collection->GetParent()->RemoveChild(collection);
            }
    for (CVyWindow* child : {static_cast<CVyWindow*>(m_confirmBox), static_cast<CVyWindow*>(m_exitButton),
                             static_cast<CVyWindow*>(m_optionButton), static_cast<CVyWindow*>(m_loadButton),
                             static_cast<CVyWindow*>(m_saveButton), static_cast<CVyWindow*>(m_collectionButton)}) {
        RemoveChild(child);
        delete child;
    }
}

void CGameSystemWindow::Hide(CVyWindow* window, int32_t fadeTime)
{
    if (window && window->IsVisible()) window->Show(false, fadeTime);
}

void CGameSystemWindow::ShowButtons(bool show, int32_t fadeTime)
{
    for (CButtonSubWindow* button : {m_exitButton, m_optionButton, m_loadButton, m_saveButton, m_collectionButton})
        button->Show(show, fadeTime);
}

void CGameSystemWindow::SetMode(int32_t mode)
{
    if (mode < kLoadMode || mode > kOptionMode) return;
    if (mode == kOptionMode) {
        if (m_optionWindow && !m_optionWindow->IsVisible()) m_optionWindow->Show(true, kFadeTime);
        Hide(m_saveLoadWindow, kFadeTime);
        SetFaces(m_optionButton, "OptionSysBtnDown", "OptionSysBtnDown");
        SetFaces(m_loadButton, "LoadSysBtn", "LoadSysBtnHover");
        SetFaces(m_saveButton, "SaveSysBtn", "SaveSysBtnHover");
    } else {
        if (m_saveLoadWindow) {
            m_saveLoadWindow->SetSaveMode(mode == kSaveMode ? 1 : 0);
            if (!m_saveLoadWindow->IsVisible()) m_saveLoadWindow->Show(true, kFadeTime);
        }
        Hide(m_optionWindow, kFadeTime);
        SetFaces(m_optionButton, "OptionSysBtn", "OptionSysBtnHover");
        if (mode == kLoadMode) {
            SetFaces(m_loadButton, "LoadSysBtnDown", "LoadSysBtnDown");
            SetFaces(m_saveButton, "SaveSysBtn", "SaveSysBtnHover");
        } else {
            SetFaces(m_saveButton, "SaveSysBtnDown", "SaveSysBtnDown");
            SetFaces(m_loadButton, "LoadSysBtn", "LoadSysBtnHover");
        }
    }
    m_mode = mode;
    static const char* const kModeNames[] = {"load", "save", "options"};
    LogLine("System menu: %s", kModeNames[mode]);
}

void CGameSystemWindow::OnClick(VyEventArg* arg)
{
    if (!arg) return;
    arg->continueFlag = false;
    if (arg->window == m_exitButton) {
        CGraphicsManager* graphics = GetGraphicsManager();
        m_confirmBox->ShowMessage(graphics ? graphics->GetString(kExitTextId) : std::string());
    } else if (arg->window == m_optionButton) {
        SetMode(kOptionMode);
        PlayWindowSound(3056);
        if (m_pageFrame) m_pageFrame->MoveCloseButton(UIPosition(339));
        ShowButtons(false, 0);
    } else if (arg->window == m_loadButton) {
        SetMode(kLoadMode);
        PlayWindowSound(3056);
    } else if (arg->window == m_saveButton) {
        if (!CanSaveGame()) return;
        SetMode(kSaveMode);
        PlayWindowSound(3056);
    }
    if (arg->window == m_collectionButton) {
        PlayWindowSound(3056);
        OpenCollection();
    }
}

void CGameSystemWindow::OpenCollection()
{
    const CGameConfig* config = GetGameConfig();
    CVyWindow* collection = config ? config->GetCollectionWindow() : nullptr;
    CVyWindow* screen = config ? config->GetGameWindow() : nullptr;
    if (!collection || !screen) return;
    if (collection->GetParent() != screen) screen->AddChild(collection, false);
    collection->MoveTo((screen->GetRect().Width() - collection->GetRect().Width()) / 2,
                       (screen->GetRect().Height() - collection->GetRect().Height()) / 2);
    collection->Show(true, kFadeTime);
    collection->SetTopMost(true);
    if (CVyWindowManager* windows = GetWindowManager()) windows->SetFocusWindow(collection);
    LogLine("System menu: collection");
}

void CGameSystemWindow::OnConfirm(VyEventArg*)
{
    Hide(m_confirmBox, kFadeTime);
    Hide(m_saveLoadWindow, kFadeTime);
    Hide(m_optionWindow, kFadeTime);
    PlayWindowSound(3057);
    LogLine("System menu: exit to the title");
    if (m_endGame) m_endGame(0);
}

void CGameSystemWindow::OnCancel(VyEventArg*)
{
    Hide(m_confirmBox, kFadeTime);
    PlayWindowSound(3058);
}

void CGameSystemWindow::OnShowWindow(VyEventArg*)
{
    // The box draws over the pages whatever layer the game window gave the
    // menu's subtree.
    m_confirmBox->SetDisplayParam(6);
    if (m_confirmBox->IsVisible()) m_confirmBox->Show(false, 0);
    // While saving is allowed the menu opens in the save/load window's own
    // mode; otherwise the save button is disabled and a remembered save mode
    // becomes load. Without that window there is no save mode.
    int32_t mode = m_mode;
    if (m_saveLoadWindow && CanSaveGame()) {
        m_saveButton->SetState(CButtonSubWindow::kNormal);
        mode = m_saveLoadWindow->GetSaveMode() ? kSaveMode : kLoadMode;
    } else {
        m_saveButton->SetState(CButtonSubWindow::kDisabled);
        if (mode == kSaveMode) mode = kLoadMode;
    }
    SetMode(mode);
    ShowButtons(true, 100);
    ArrangeOrders();
}

void CGameSystemWindow::OnHideWindow(VyEventArg*)
{
    for (CVyWindow* window : {static_cast<CVyWindow*>(m_confirmBox), m_optionWindow,
                              static_cast<CVyWindow*>(m_saveLoadWindow)})
        Hide(window, 0);
    if (const CGameConfig* config = GetGameConfig()) Hide(config->GetCollectionWindow(), 0);
}

void CGameSystemWindow::OnRightRelease(VyMouseEventArg*)
{
    Show(false, kFadeTime);
    Hide(m_confirmBox, kFadeTime);
    Hide(m_saveLoadWindow, kFadeTime);
    Hide(m_optionWindow, kFadeTime);
}

void CGameSystemWindow::OnPress(VyMouseEventArg* arg)
{
    if (arg) arg->continueFlag = false;
}

void CGameSystemWindow::OnUpdate(uint32_t)
{
    if (GetZOrder() == 1) SetZOrder(0);
    ArrangeOrders();
}

void CGameSystemWindow::ArrangeOrders()
{
    const bool asking = m_confirmBox->IsVisible();
    for (CVyWindow* hosted : {static_cast<CVyWindow*>(m_saveLoadWindow), m_optionWindow}) {
        if (!hosted) continue;
        hosted->SetZOrder(asking ? 0 : 1);
        const VyLib::IntPos at = UIPosition(130);
        hosted->MoveTo(at.x, at.y);
    }
    if (asking) m_confirmBox->SetZOrder(1);
    // The buttons stand in the hosted windows' left column and are drawn
    // over them (a draw layer above): they stand in front of them for the
    // mouse too, as a click goes to the front-most window under the pointer.
    // A question of a hosted window (or the menu's own) holds the page: while
    // it shows, it stands in front of the buttons and takes every click.
    for (CButtonSubWindow* button : {m_exitButton, m_optionButton, m_loadButton, m_saveButton, m_collectionButton})
        if (button->GetZOrder() != kButtonOrder) button->SetZOrder(kButtonOrder);
}
