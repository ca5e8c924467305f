/*
 * Runs one game as a screen window: it owns the game area, the heads-up display, the menu pages,
 * the minimap and the tips, and passes mouse, keys, painting and notices between them. The
 * constructor binds handlers and creates the story and mission hosts; LoadStep must follow,
 * because the area and the in-game windows exist only from then on, which is why handlers test
 * their pointers. OnUpdate then drives the area, pending saves and the notice queue, while OnPaint
 * draws the map or the cover of a map change. Notices wait in one queue whose front message is the
 * one on screen. The page frame's events hold and release the game clock. The destructor takes
 * things down so that a host or page outlives whatever was given its pointer.
 */
#include "game/flow/session/GameWindow.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "engine/audio/AudioManager.h"
#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/SpriteAnim.h"
#include "engine/math/GameMath.h"
#include "game/data/GameDataManager.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameHudHost.h"
#include "game/flow/session/GamePagesHost.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/records/CollectionData.h"
#include "game/flow/session/services/CombatServices.h"
#include "game/flow/session/services/EffectServices.h"
#include "game/flow/session/services/GameLife.h"
#include "game/flow/session/services/GameServices.h"
#include "game/flow/session/services/HeroServices.h"
#include "game/flow/session/services/MapServices.h"
#include "game/flow/session/services/PlayServices.h"
#include "game/flow/session/services/RoleServices.h"
#include "game/flow/session/services/SaveServices.h"
#include "game/flow/session/services/ScreenServices.h"
#include "game/flow/session/services/StoryServices.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/frontend/CollectionWindow.h"
#include "game/flow/frontend/LoadingGameVyWindow.h"
#include "game/flow/frontend/OptionWindow.h"
#include "game/flow/frontend/SaveLoadVyWindow.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MainRole.h"
#include "game/windows/GameMainMenu.h"
#include "game/windows/GameMissionWindow.h"
#include "game/windows/GameSystemWindow.h"
#include "game/windows/IconMessageBoxSubWindow.h"
#include "game/windows/ItemInfoBoard.h"
#include "game/windows/hud/RoleStateWindow.h"
#include "game/windows/belongings/GameEquipSkillWindow.h"
#include "game/windows/belongings/GameEquipWindow.h"
#include "game/windows/belongings/GameItemWindow.h"
#include "game/windows/minimap/GameMiniMap.h"
#include "game/windows/partners/PartnerListWindow.h"
#include "game/windows/partners/PartnerProfileWindow.h"
#include "game/windows/souls/GameSoulBindingWindow.h"
#include "game/windows/souls/GameSoulListWindow.h"
#include "game/windows/MainMenuSubWindow.h"
#include "game/windows/skills/GameSkillSetWindow.h"
#include "game/windows/skills/GameSkillWindow.h"
#include "game/windows/skills/HeroSkillHost.h"
#include "game/windows/trade/ComposeShopWindow.h"
#include "game/windows/trade/GameCompoundWindow.h"
#include "game/windows/trade/GameShopWindow.h"
#include "gui/DragDropManager.h"
#include "gui/ScreenPlacement.h"
#include "gui/VyWindowManager.h"
#include "game/flow/session/GameMissionHost.h"
#include "game/flow/session/GameStoryHost.h"
#include "platform/HeapPolicy.h"
#include "script/DialogBoard.h"
#include "script/MissionManager.h"
#include "script/TipsManager.h"

namespace {

// These are keyboard scan codes, which name key positions and not characters: M is 0x32 here,
// while its ASCII code is 0x4D.
constexpr uint8_t kKeyEscape = 0x01;
constexpr uint8_t kKeyM = 0x32;
// The main-menu pages by key: T, Q, P, S, I, E, C open pages 0 to 6.
constexpr uint8_t kPageKeys[] = {0x14, 0x10, 0x19, 0x1F, 0x17, 0x12, 0x2E};
constexpr const char* kImageSetKeys[] = {"InGameGUIFile", "InGameGUINewFile"};
// This button's lock follows a control flag of the play state (LockPartnerButton), so code that
// unlocks the other buttons must leave it out.
constexpr int32_t kPartnerButton = 2;

// Null when there is no game configuration; callers then skip the work that needs file names. The
// pointer leads into the configuration's own object, so nothing here frees it.
const CConfigFile* Resources()
{
    const CGameConfig* config = GetGameConfig();
    return config ? &config->GetResourceFile() : nullptr;
}

} // namespace

CGameWindow::CGameWindow(const CGameServices& services) : m_services(services)
{
    const VyLib::IntPos size = ScreenSize();
    m_viewRect = VyLib::IntRect(0, 0, size.x, size.y);
    SetAcceptFocus(true);
    SetRect(m_viewRect);
    SetDisplayParam(4);
    // A hero whose death nothing reverses ends the game here.
    CMainRole::SetGameEndHandler([this](int32_t result) { EndGame(result); });
    // The handler is bound before LoadStep creates the main menu, so a blink asked for earlier
    // finds no menu and is dropped.
    CMainRole::SetMenuBlinkHandler([this](int32_t button) {
        if (m_mainMenu) m_mainMenu->SetButtonBlink(button, true);
    });
    // Titles and monster pictures collected during the game are announced
    // in its notice queue.
    if (CCollectionData* records = GetCollectionData()) {
        // The collected text becomes the message text and the attached string the caption of its
        // single entry; the icon id -1 means that no picture is looked up.
        records->SetNoticeSink([this](const std::string& text, const std::string& attached, int32_t sound) {
            PushIconMessage(text, -1, attached, sound, -1);
        });
        records->SetWriteFailureSink([this](SaveFailure failure) { TellRecordsNotSaved(failure); });
    }
    AddEventHandler(paintEvent, this, &CGameWindow::OnPaint);
    AddEventHandler(afterSubWndPaintEvent, this, &CGameWindow::OnAfterSubWndPaint);
    AddEventHandler(showEvent, this, &CGameWindow::OnShow);
    AddMouseEventHandler(lButtonPressEvent, this, &CGameWindow::OnPress);
    AddMouseEventHandler(rButtonPressEvent, this, &CGameWindow::OnPress);
    // Middle presses are bound but middle releases are not, so OnRelease has only buttons 0 and 1
    // to tell apart.
    AddMouseEventHandler(mButtonPressEvent, this, &CGameWindow::OnPress);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CGameWindow::OnRelease);
    AddMouseEventHandler(rButtonReleaseEvent, this, &CGameWindow::OnRelease);
    AddKeyEventHandler(keyPressEvent, this, &CGameWindow::OnKeyDown);
    AddKeyEventHandler(keyReleaseEvent, this, &CGameWindow::OnKeyUp);
    m_storyHost = std::make_unique<CGameStoryHost>(*this, m_services);
    m_missionHost = std::make_unique<CGameMissionHost>(*this, m_services);
    if (CDialogBoard* board = GetDialogBoard()) {
        AddChild(board, false);
        AddEventHandler(lockPressAnyKeyEvent, board, &CDialogBoard::OnGameWindowClick);
    }
}

CGameWindow::~CGameWindow()
{
    // These handlers and the sinks below captured this window. They are cleared before anything is
    // destroyed, so that a hero's death or a collected record can no longer call into it.
    CMainRole::SetGameEndHandler(nullptr);
    CMainRole::SetMenuBlinkHandler(nullptr);
    if (CCollectionData* records = GetCollectionData()) {
        records->SetNoticeSink(nullptr);
        records->SetWriteFailureSink(nullptr);
    }
    // The tips were given raw pointers to the in-game windows by RegisterTipWindows, so they go
    // before those windows are deleted.
    m_tips.reset();
    // A game that ends from an open main-menu page (the system menu's exit)
    // never hears the page close: the clock it held runs again.
    if (m_mainMenuPage && m_mainMenuPage->IsVisible()) m_services.play->HoldClock(m_mainMenuPage, false);
    // Nor is the picture of this game kept as they opened any next game's.
    m_services.saves->ForgetGamePicture();
    DestroyTradeWindows();
    // The in-game windows, in their order: the page frame first, the main
    // menu after the pages, the icon message box near the end.
    for (CVyWindow* window : {static_cast<CVyWindow*>(m_mainMenuPage), static_cast<CVyWindow*>(m_missionWindow),
                              static_cast<CVyWindow*>(m_systemWindow), static_cast<CVyWindow*>(m_mainMenu),
                              static_cast<CVyWindow*>(m_hud), static_cast<CVyWindow*>(m_iconMessageBox)}) {
        // A window pointer is null when the game closes before LoadStep got as far as creating it.
        // Each window leaves the child list before it is deleted, so the list never holds a dead
        // pointer.
        if (!window) continue;
        RemoveChild(window);
        delete window;
    }
    // The first three are second pointers to pages that m_pages owns: they are only cleared here,
    // and the loop below deletes the windows themselves. The other three were deleted by the loop
    // above.
    m_equipSkillWindow = nullptr;
    m_itemWindow = nullptr;
    m_equipWindow = nullptr;
    m_mainMenuPage = nullptr;
    m_missionWindow = nullptr;
    m_systemWindow = nullptr;
    // The pages of the registry, after the frame that shows them.
    for (CVyWindow*& window : m_pages) {
        if (!window) continue;
        RemoveChild(window);
        delete window;
        window = nullptr;
    }
    m_soulList = nullptr;
    m_soulBinding = nullptr;
    m_partnerProfile = nullptr;
    m_partnerList = nullptr;
    // Both skill pages were built on this host and are gone by now. The heads-up display and its
    // host further down follow the same order.
    m_skillHost.reset();
    m_mainMenu = nullptr;
    m_hud = nullptr;
    m_hudHost.reset();
    m_iconMessageBox = nullptr;
    // The minimap, and the host of the pages gone before it.
    DeletePageWindows();
    m_drag.reset();
    m_area.reset();
    // The board outlives the game.
    if (CDialogBoard* board = GetDialogBoard()) {
        lockPressAnyKeyEvent.Remove(board, &CDialogBoard::OnGameWindowClick);
        if (board->GetParent() == this) RemoveChild(board);
    }
    m_storyHost.reset();
    m_missionHost.reset();
    CGraphicsManager* graphics = GetGraphicsManager();
    const CConfigFile* resources = Resources();
    // The flag is set only after LoadStep has gone through the same key list, so a game closed
    // before that point does not unload sets it never loaded.
    if (m_imageSetsLoaded && graphics && resources) {
        for (const char* key : kImageSetKeys) {
            std::string file;
            if (resources->GetStringTo(key, file)) graphics->UnloadImageSet(file, "Default");
        }
    }
    m_loadingSprite.reset();
    // What the game alone used is freed now; the heap keeps its pages
    // unless told, and the next game's blocks would not fill all of them.
    Sys::ReturnFreeHeapPages();
    LogLine("Game window: closed");
}

// Does the whole load in one call, and the order matters: the image sets come before the notice
// boards that use their pictures, the area before its data, the in-game windows before the tips
// that watch them, and GameStart last, when everything it may reach is in place.
void CGameWindow::LoadStep()
{
    const CGameServices& m = m_services;
    m.play->ReportProgress(0.025f, "Loading the dialog tables", true);
    m.story->LoadDialogTables();
    m_area = std::make_unique<CGameArea>(m_services);
    ConnectIconMessageHandlers();
    m_storyHost->ConnectRoleDialogs();
    m.play->ReportProgress(0.12f, "Loading the basic interface", true);
    CGraphicsManager* graphics = GetGraphicsManager();
    const CConfigFile* resources = Resources();
    if (graphics && resources) {
        for (const char* key : kImageSetKeys) {
            std::string file;
            if (resources->GetStringTo(key, file)) graphics->LoadImageSet(file, "Default");
        }
        m_imageSetsLoaded = true;
    }
    // The notice boards' pictures are in the sets just loaded.
    if (CMissionManager* missions = GetMissionManager()) missions->BuildNoticeBoards();
    m_drag = std::make_unique<CDragDropManager>(0);
    m_drag->SetIconSize(38, 38);
    m_loadResult = m_area->LoadData();
    m.play->ReportProgress(0.58f, "Loading the game interface", true);
    CreateInGameWindows();
    m.play->ReportProgress(0.59f, "Loading the tips tool", true);
    m_tips = std::make_unique<CTipsManager>();
    m_tips->LoadTips();
    RegisterTipWindows();
    if (CDialogBoard* board = GetDialogBoard()) {
        const VyLib::IntPos size = ScreenSize();
        board->OnScreenResize(size.x, size.y);
    }
    m.play->ReportProgress(0.595f, "Starting the game...", true);
    // A button held while loading must not count as held on the map once the game starts.
    m_area->SetMouseHeld(false);
    m_area->GameStart();
    // A new game starts in the scene's plain light.
    if (m.saves->GetLoadSlot() == -1) SetBaseColour(255, 255, 255);
}

// The position in this table is the window number the tips use, so the order is fixed: m_miniMap
// is 3 and m_composeWindow is 21. Entries may be null. The pointers are copied as they stand, so
// this has to run after CreateInGameWindows. Too many entries would not compile, but a missing one
// in the middle would silently shift those after it.
void CGameWindow::RegisterTipWindows()
{
    const CGameConfig* config = GetGameConfig();
    CVyWindow* const windows[CTipsManager::kWindowCount] = {
        this,
        m_hud,
        m_mainMenu,
        m_miniMap,
        m_equipWindow,
        m_itemWindow,
        m_pages[CMainMenuSubWindow::kSkillRow],
        m_missionWindow,
        m_shopWindow,
        m_compoundWindow,
        m_soulList,
        m_soulBinding,
        m_equipSkillWindow,
        m_pages[CMainMenuSubWindow::kSkillSetRow],
        m_partnerList,
        m_partnerProfile,
        m_systemWindow,
        config ? config->GetSaveLoadWindow() : nullptr,
        config ? config->GetOptionWindow() : nullptr,
        config ? config->GetCollectionWindow() : nullptr,
        m_composeShop,
        m_composeWindow,
    };
    for (int32_t index = 0; index < CTipsManager::kWindowCount; ++index)
        m_tips->SetTriggerWindow(index, windows[index]);
}

void CGameWindow::OnUpdate(uint32_t time)
{
    CVyWindow::OnUpdate(time);
    if (m_drag) m_drag->MoveTo(m_mouseX, m_mouseY);
    if (m_tips) m_tips->Update();
    if (m_area) {
        m_area->SetMousePosition(m_mouseX, m_mouseY);
        m_area->Update();
    }
    // A new map: the minimap shows its picture.
    if (m_miniMap && m_pagesHost) {
        // The keys are compared on each update, so the picture is loaded only when the map differs
        // from the one bound. While no current map is reported the old picture stays.
        MiniMapInfo map;
        if (m_pagesHost->GetCurrentMap(map) && map.key != m_miniMap->GetBoundMap()) m_miniMap->LoadMapSprite();
    }
    // With the clock stopped, a requested slot stays pending and finished writes stay uncollected;
    // both are dealt with on the first update after it runs again. A save asked for from an open
    // page is therefore made once the pages let go of the clock.
    if (!m_services.play->IsClockStopped()) {
        LockPartnerButton();
        SavePendingSlot();
        TellWrittenSaves();
    }
    if (!m_iconMessageBox) return;
    const CGameServices& m = m_services;
    if (m.story->IsDialogOver() && m.play->CanAct()) {
        if (!m_iconMessages.empty() && !m_iconMessageBox->IsVisible()) ShowIconMessage();
    } else if (m_iconMessageBox->IsVisible()) {
        // Hiding does not take the message off the queue: it is still at the front, and the branch
        // above shows it again when the dialog is over and the player can act.
        m_iconMessageBox->Hide();
    }
}

// Shorthand for a message with one entry; spare is stored in that entry beside the icon id.
void CGameWindow::PushIconMessage(const std::string& text, int32_t iconId, const std::string& caption,
                                  int32_t soundId, int32_t spare)
{
    IconMessage message;
    message.text = text;
    message.entries.push_back(IconMessage::Entry{iconId, spare, caption});
    message.soundId = soundId;
    PushIconMessage(std::move(message));
}

void CGameWindow::PushIconMessage(IconMessage message)
{
    m_iconMessages.push_back(std::move(message));
    // Only a message that finds the queue empty is shown from here. Push A and it is shown; push B
    // while A is up and the size is 2, so B waits until OnIconMessageClosed removes A. If A cannot
    // be shown yet, OnUpdate tries again.
    if (m_iconMessages.size() == 1) ShowIconMessage();
}

// Puts the front message into the box without removing it; only closing the box removes it. During
// a dialog, or while the player cannot act, the box is hidden instead and the message keeps its
// place.
void CGameWindow::ShowIconMessage()
{
    if (!m_iconMessageBox || m_iconMessages.empty()) return;
    const CGameServices& m = m_services;
    if (!m.story->IsDialogOver() || !m.play->CanAct()) {
        if (m_iconMessageBox->IsVisible()) m_iconMessageBox->Hide();
        return;
    }
    const IconMessage& message = m_iconMessages.front();
    m_iconMessageBox->Clear();
    m_iconMessageBox->SetText(message.text);
    const CGameConfig* config = GetGameConfig();
    for (const IconMessage::Entry& entry : message.entries) {
        // A negative icon id, or a missing configuration, gives an entry without a picture; its
        // caption is still added. The save notices rely on this.
        const ImageRecord* icon = entry.iconId < 0 || !config ? nullptr : config->GetIconImage(entry.iconId);
        m_iconMessageBox->AddIcon(icon, entry.caption, entry.count);
    }
    // A box still up from the previous message is hidden at once, so that the new one gets a
    // fade-in of its own.
    if (m_iconMessageBox->IsVisible()) m_iconMessageBox->Show(false, 0);
    m_iconMessageBox->Show(true, CIconMessageBoxSubWindow::kFadeTime);
    if (message.soundId != -1)
        if (VyLib::CVyAudioManager* audio = GetAudioManager()) audio->PlaySound(message.soundId);
}

// The message being closed is the front one, so it is removed before the next is shown. The box
// itself sends this event, so it exists here.
void CGameWindow::OnIconMessageClosed(VyEventArg*)
{
    if (!m_iconMessages.empty()) m_iconMessages.pop_front();
    if (m_iconMessages.empty())
        m_iconMessageBox->Hide();
    else
        ShowIconMessage();
}

// Builds the windows in order of dependence: a host before the windows constructed on it, the
// registry's pages before the frame that takes them as rows, and the main menu before the frame
// that is linked to it.
void CGameWindow::CreateInGameWindows()
{
    m_hudHost = std::make_unique<CGameHudHost>(this, m_services);
    m_hud = new CRoleStateWindow(m_hudHost.get());
    AddChild(m_hud, false);
    m_hud->SetDisplayParam(4);
    if (CGameDataManager* data = CGameDataManager::GetSingletonPtr())
        if (CItemInfoBoard* board = data->GetItemInfoBoard()) board->Load();

    m_iconMessageBox = new CIconMessageBoxSubWindow;
    AddChild(m_iconMessageBox, false);
    m_iconMessageBox->SetDisplayParam(6);
    m_iconMessageBox->SetBoard("PublicMessageWindowBoard");
    AddEventHandler(m_iconMessageBox->closeEvent, this, &CGameWindow::OnIconMessageClosed);
    m_iconMessageBox->Show(false, 0);

    // The page windows, by the page registry (one line a page window),
    // hidden until a page or a shop shows them: the hero's belongings (the
    // equipment page, the inventory, the equipment-skill book), his skills,
    // souls and partners.
    m_equipWindow = AddPage(CMainMenuSubWindow::kEquipRow, new CGameEquipWindow());
    m_itemWindow = AddPage(CMainMenuSubWindow::kItemRow, new CGameItemWindow());
    m_equipSkillWindow = AddPage(CMainMenuSubWindow::kEquipSkillRow, new CGameEquipSkillWindow());
    // One host serves both skill pages, so it must be kept until both are deleted.
    m_skillHost = std::make_unique<CHeroSkillHost>();
    AddPage(CMainMenuSubWindow::kSkillRow, new CGameSkillWindow(m_skillHost.get()));
    AddPage(CMainMenuSubWindow::kSkillSetRow, new CGameSkillSetWindow(m_skillHost.get()));
    // Shared by the soul pages, the partner pages and, later, the minimap. That is why it is
    // released last among them, in DeletePageWindows.
    m_pagesHost = std::make_unique<CGamePagesHost>();
    m_soulList = AddPage(CMainMenuSubWindow::kSoulListRow, new CGameSoulListWindow(m_pagesHost.get()));
    m_soulBinding = AddPage(CMainMenuSubWindow::kSoulBindingRow, new CGameSoulBindingWindow(m_pagesHost.get()));
    // AddPageWindow deletes a window whose row it refuses, so a page pointer can be null after
    // this and is tested before use.
    if (m_soulList) m_soulList->SetConfirmBoxParent(this);
    m_partnerProfile =
        AddPage(CMainMenuSubWindow::kPartnerProfileRow, new CPartnerProfileWindow(m_pagesHost.get()));
    m_partnerList = AddPage(CMainMenuSubWindow::kPartnerListRow, new CPartnerListWindow(m_pagesHost.get()));
    if (m_partnerList) m_partnerList->SetProfileWindow(m_partnerProfile);

    m_mainMenu = new CGameMainMenu();
    AddChild(m_mainMenu, false);
    m_mainMenu->SetDisplayParam(4);

    m_systemWindow = new CGameSystemWindow();
    AddChild(m_systemWindow, false);
    m_systemWindow->SetDisplayParam(4);
    m_systemWindow->Show(false, 0);
    m_systemWindow->SetEndGame([this](int32_t result) { EndGame(result); });
    m_systemWindow->SetCloseMainMenu([this] { OpenMainMenu(-1); });

    m_missionWindow = new CGameMissionWindow();
    AddChild(m_missionWindow, false);
    m_missionWindow->SetDisplayParam(4);
    m_missionWindow->Show(false, 0);

    m_mainMenuPage = new CMainMenuSubWindow();
    AddChild(m_mainMenuPage, false);
    m_mainMenuPage->SetDisplayParam(5);
    // Hidden before its events are bound: a game does not start by resuming.
    m_mainMenuPage->Show(false, 0);
    m_mainMenuPage->SetGameWindow(this);
    m_mainMenuPage->SetMainMenu(m_mainMenu);
    AddEventHandler(m_mainMenuPage->openedEvent, this, &CGameWindow::OnMainMenuOpened);
    AddEventHandler(m_mainMenuPage->closedEvent, this, &CGameWindow::OnMainMenuClosed);
    AddEventHandler(m_mainMenuPage->hideEvent, this, &CGameWindow::OnMainMenuHidden);
    AddEventHandler(m_mainMenu->buttonEvent, m_mainMenuPage, &CMainMenuSubWindow::OnMainMenuButton);
    // The other pages join the frame as they are built.
    m_mainMenuPage->SetMissionWindow(m_missionWindow);
    m_mainMenuPage->SetSystemWindow(m_systemWindow);
    m_systemWindow->SetPageFrame(m_mainMenuPage);
    // The registry's pages take their rows.
    for (int32_t row = 0; row < kPageRows; ++row)
        if (m_pages[row]) m_mainMenuPage->SetPageWindow(row, m_pages[row]);
    CreateMiniMap();
    CreateTradeWindows();
}

void CGameWindow::CreateMiniMap()
{
    // The minimap is the last of the in-game windows.
    m_miniMap = new CGameMiniMap(m_pagesHost.get());
    AddChild(m_miniMap, false);
    m_miniMap->SetDisplayParam(4);
}

void CGameWindow::DeletePageWindows()
{
    if (m_miniMap) {
        RemoveChild(m_miniMap);
        delete m_miniMap;
    }
    m_miniMap = nullptr;
    // The minimap was the last window holding this host's pointer; the pages built on it were
    // deleted earlier in the destructor.
    m_pagesHost.reset();
}

// Asks the frame and not m_pages, because the mission and system windows are handed to the frame
// without an entry in m_pages. The result is null until the frame exists.
CVyWindow* CGameWindow::GetPageWindow(int32_t row) const
{
    return m_mainMenuPage ? m_mainMenuPage->GetRowWindow(row) : nullptr;
}

// Takes ownership whatever the outcome: on success the window belongs to m_pages until the
// destructor, and on a row that is out of range or already filled it is deleted, so the caller
// must not use it after false. A page starts hidden.
bool CGameWindow::AddPageWindow(int32_t row, CVyWindow* window)
{
    static_assert(kPageRows == CMainMenuSubWindow::kRowCount, "one registry entry per page-frame row");
    if (!window) return false;
    if (row < 0 || row >= kPageRows || m_pages[row]) {
        LogLine("Game window: no free page row %d for a page window", row);
        delete window;
        return false;
    }
    m_pages[row] = window;
    AddChild(window, false);
    window->SetDisplayParam(4);
    window->Show(false, 0);
    return true;
}

void CGameWindow::OnMainMenuOpened(VyEventArg*)
{
    // The pages stop the game from their opening to their closing, however
    // they opened (a key, the main menu, the HUD, the save statue, a
    // script): nothing else that resumes the clock meanwhile starts it.
    m_services.play->HoldClock(m_mainMenuPage, true);
    // The frame last drawn shows the game without the pages: it is the
    // picture of the saves made from them (the system page's list, the save
    // statue's) and of an autosave while they close.
    m_services.saves->KeepGamePicture();
    // The pages take the screen: the minimap steps aside while they are open.
    if (m_miniMap && m_miniMap->IsVisible()) m_miniMap->Show(false, CMainMenuSubWindow::kFadeTime);
}

void CGameWindow::OnMainMenuClosed(VyEventArg*)
{
    // The clock is held in the name of the page frame, so the release must pass the same pointer
    // that OnMainMenuOpened used.
    m_services.play->HoldClock(m_mainMenuPage, false);
    // A minimap still fading out counts as hidden (a page closed at once).
    if (m_miniMap && m_uiShown && (!m_miniMap->IsVisible() || m_miniMap->IsFadingOut()))
        m_miniMap->Show(true, CMainMenuSubWindow::kFadeTime);
    if (!m_mainMenu) return;
    m_mainMenu->SelectButton(-1);
    // Undoes the locks of ResetMainMenu. Button 0 is missing because it is not locked there, and
    // button 2 because LockPartnerButton sets it from the play state just below.
    for (int32_t button : {6, 5, 4, 3, 1}) m_mainMenu->SetButtonLocked(button, false);
    LockPartnerButton();
}

void CGameWindow::OnMainMenuHidden(VyEventArg*)
{
    // The frames drawn from now on show the game alone.
    m_services.saves->ForgetGamePicture();
}

void CGameWindow::SavePendingSlot()
{
    const int32_t slot = m_services.saves->GetPendingSaveSlot();
    if (slot == -1) return;
    // The file is written in the background: the player is told once it
    // is on the disk.
    // A save refused before any writing (the game holds more than a load
    // takes) is told at once: the slot keeps its last save.
    if (m_services.saves->SaveGame(slot))
        m_savesToTell.push_back(slot);
    else
        TellSave(SlotWriteResult{slot, false, SaveFailure::Other});
    // Cleared after a refusal too; otherwise the same save would be tried, and its failure
    // announced, on each update.
    m_services.saves->ClearPendingSaveSlot();
}

// Reports finished background writes for the saves the player asked for. SavePendingSlot notes the
// slot when a write is accepted, and the write's result is matched to it by slot number.
void CGameWindow::TellWrittenSaves()
{
    for (const SlotWriteResult& done : m_services.saves->TakeSlotWrites()) {
        // The autosave, or a save of an earlier game, is told nothing.
        const auto told = std::find(m_savesToTell.begin(), m_savesToTell.end(), done.slot);
        if (told == m_savesToTell.end()) continue;
        // Only one entry is removed for each result, so two saves to slot 3 that are both still
        // waiting get a notice each.
        m_savesToTell.erase(told);
        TellSave(done);
    }
}

void CGameWindow::TellSave(const SlotWriteResult& done)
{
    // A failed write keeps the slot's last save (and logs why).
    int32_t text = done.written ? kSavedText : kNotSavedText;
    if (!done.written && done.failure == SaveFailure::NoRoom) text = kNotSavedNoRoomText;
    if (!done.written && done.failure == SaveFailure::ReadOnly) text = kNotSavedReadOnlyText;
    // The sound is played here and not through the message, so it is heard at once even when the
    // notice has to wait behind others in the queue.
    if (done.written)
        if (VyLib::CVyAudioManager* audio = GetAudioManager()) audio->PlaySound(kSavedSound);
    const CDialogBoard* board = GetDialogBoard();
    IconMessage message;
    message.entries.push_back(IconMessage::Entry{-1, -1, board ? board->FormatDialogText(text) : std::string()});
    PushIconMessage(std::move(message));
}

// Queues a notice without a picture unless one with the same caption is already there. The message
// on screen is still in the queue and counts as well. A failure for another reason has a different
// text and is announced separately.
void CGameWindow::TellRecordsNotSaved(SaveFailure failure)
{
    int32_t text = kRecordsNotSavedText;
    if (failure == SaveFailure::NoRoom) text = kRecordsNotSavedNoRoomText;
    if (failure == SaveFailure::ReadOnly) text = kRecordsNotSavedReadOnlyText;
    const CDialogBoard* board = GetDialogBoard();
    const std::string caption = board ? board->FormatDialogText(text) : std::string();
    // Every collection while the disk stays full fails alike: one notice
    // of it waits at a time.
    for (const IconMessage& waiting : m_iconMessages)
        if (waiting.entries.size() == 1 && waiting.entries.front().caption == caption) return;
    IconMessage message;
    message.entries.push_back(IconMessage::Entry{-1, -1, caption});
    PushIconMessage(std::move(message));
}

// Runs on each update while the clock runs, so the button follows the flag soon after it changes.
// Without a controller the button is locked.
void CGameWindow::LockPartnerButton()
{
    const CGameStateController* controller = GetGameStateController();
    if (m_mainMenu) m_mainMenu->SetButtonLocked(kPartnerButton, !(controller && controller->GetControlFlag0()));
}

// Brings up the system page for loading or saving alone, with the other buttons locked until the
// page frame closes and OnMainMenuClosed frees them.
void CGameWindow::ResetMainMenu(bool load)
{
    if (!m_mainMenu || !m_mainMenuPage) return;
    // Starts at 1: button 0 opens the system page below, and OpenMainMenu refuses a locked button.
    for (int32_t button = 1; button < CGameMainMenu::kButtonCount; ++button) m_mainMenu->SetButtonLocked(button, true);
    const CGameConfig* config = GetGameConfig();
    // Mode 0 loads and 1 saves. It is set before the page is opened, because the page reads it
    // while showing.
    if (CSaveLoadVyWindow* saveLoad = config ? config->GetSaveLoadWindow() : nullptr) saveLoad->SetSaveMode(load ? 0 : 1);
    // The system page reads the save/load window's mode as it shows; when it
    // shows already it switches now (opening its page again would close it).
    if (m_systemWindow && m_systemWindow->IsVisible() && !m_systemWindow->IsFadingOut())
        m_systemWindow->SetMode(load ? CGameSystemWindow::kLoadMode : CGameSystemWindow::kSaveMode);
    else
        OpenMainMenu(0);
}

// With -1 it closes the open page and returns false when there was none, which the Escape key uses
// to decide whether to open one. With a button number it opens that button's page, and returns
// false when the button is locked or the menu does not exist yet.
bool CGameWindow::OpenMainMenu(int32_t button)
{
    if (!m_mainMenu || !m_mainMenuPage) return false;
    if (button == -1) {
        // A frame that fades out is closed already.
        if (!m_mainMenuPage->IsVisible() || m_mainMenuPage->IsFadingOut()) return false;
        m_mainMenu->SelectButton(-1);
        m_mainMenuPage->OpenPageOfButton(-1);
        return true;
    }
    if (m_mainMenu->IsButtonLocked(button)) return false;
    m_mainMenu->SelectButton(button);
    m_mainMenuPage->OpenPageOfButton(button);
    return true;
}

void CGameWindow::OnScreenResize(int32_t width, int32_t height)
{
    CVyWindow::OnScreenResize(width, height);
    if (!m_area) return;
    if (CZOLTMap* map = m_services.maps->GetCurrentMap()) {
        map->SetViewRect(VyLib::IntRect(0, 0, width, height));
        const VyLib::IntPos centre = map->GetMapPoint();
        map->SetViewCentre(centre.x, centre.y, true);
    }
}

// While a map change is pending, this paints a cover in place of the plain map. m_loadingImage
// tells which: a number above 0 is a loading picture, kBlackCover a black sheet, and 0 means none
// chosen. Once the change is over, the sprite is freed and the number returns to 0, so the next
// change chooses again.
void CGameWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!m_area || !graphics) return;
    if (m_area->IsMapChangePending()) {
        // Chosen on the first frame of a change and then kept, so a random picture does not switch
        // from frame to frame.
        if (m_loadingImage == 0) {
            m_services.play->ReportProgress(0.0f, "Switching map", false);
            LoadLoadingImage(-1);
        }
        if (m_loadingImage > 0) {
            graphics->SetDrawLayer(6);
            const SpriteFrame* frame = m_loadingSprite ? m_loadingSprite->GetCurrent() : nullptr;
            if (frame) {
                // Centred across the screen and aligned to its top: a picture 1024 wide on a
                // screen of 1280 starts at x 128.
                const int32_t x = (ScreenSize().x - frame->source.Width()) / 2;
                graphics->DrawSprite(m_loadingSprite.get(), x, 0, 1.0f, 1.0f, 0xffffffff);
            }
            m_services.play->DrawLoadingBar();
        } else if (m_loadingImage == kBlackCover) {
            m_area->Render();
            graphics->SetDrawLayer(6);
            const VyLib::IntPos size = ScreenSize();
            graphics->DrawImageByNameStretched("BlackBoard", VyLib::IntRect(0, 0, size.x, size.y), 0xffffffff);
        }
        // Told after the cover has been drawn, so the area learns that the change may proceed only
        // once this frame has been painted.
        m_area->SetMapReady();
    } else {
        m_loadingSprite.reset();
        const float f = GetZoomFactor();
        // The zoom and the colour apply to the area alone. Each push needs its pop, in reverse
        // order, or they would carry over into the windows painted afterwards.
        graphics->PushScale(f, f);
        graphics->PushColor(GetCurrentColour());
        m_loadingImage = 0;
        m_area->Render();
        graphics->PopColor();
        graphics->PopScale();
    }
    // The covers raise the layer to 6; it is set to 4 on both paths for what is painted next.
    graphics->SetDrawLayer(4);
}

void CGameWindow::OnAfterSubWndPaint(VyEventArg*)
{
    // Drawn after the child windows, so the dragged icon lies above them.
    if (m_drag) m_drag->Draw(0xffffffff);
}

void CGameWindow::OnShow(VyEventArg*)
{
    // Keys go to the window with the focus, so a game window just shown has to take it.
    if (CVyWindowManager* windows = GetWindowManager()) windows->SetFocusWindow(this);
}

// The right and bottom edges are excluded: on a screen 800 wide, x runs from 0 to 799.
bool CGameWindow::InRenderArea(int32_t x, int32_t y) const
{
    const VyLib::IntPos size = ScreenSize();
    return x >= 0 && x < size.x && y >= 0 && y < size.y;
}

// Tells whether a point belongs to the interface and not to the map. A modal window claims the
// whole screen, wherever it lies itself.
bool CGameWindow::IsWindowAt(int32_t x, int32_t y) const
{
    if (HoldsModal()) return true;
    for (const CVyWindow* child : GetChildren()) {
        // A window that is fading out no longer blocks the map, so a click right after closing a
        // page gets through.
        if (!child->IsVisible() || child->IsFadingOut()) continue;
        // The HUD and the minimap draw past their own rectangles.
        const bool over = child == m_hud       ? m_hud->Covers(x, y)
                          : child == m_miniMap ? m_miniMap->Covers(x, y)
                                               : PointInRect(x, y, child->GetAbsRect());
        if (over) return true;
    }
    return false;
}

void CGameWindow::OnPress(VyMouseEventArg* arg)
{
    // A press on one of its windows is that window's alone, whatever lies
    // on the map beneath.
    if (!m_area || !arg || !InRenderArea(arg->x, arg->y) || IsWindowAt(arg->x, arg->y)) return;
    if (arg->button == 0)
        m_area->OnLeftPress(arg->x, arg->y);
    else if (arg->button == 1)
        m_area->OnRightPress(arg->x, arg->y);
    else
        m_area->OnMiddlePress(arg->x, arg->y);
}

// Unlike a press, a release is not tested against the windows: a button pressed on the map and let
// go over a page must still end the hold in the area.
void CGameWindow::OnRelease(VyMouseEventArg* arg)
{
    if (!arg) return;
    if (m_area) {
        if (!InRenderArea(arg->x, arg->y))
            m_area->SetMouseHeld(false);
        else if (arg->button == 0)
            m_area->OnLeftRelease(arg->x, arg->y);
        else if (arg->button == 1)
            m_area->OnRightRelease(arg->x, arg->y);
    }
    // A right release closes an open page wherever the mouse is, and takes the focus back so that
    // keys reach the game again.
    if (arg->button == 1 && m_mainMenuPage && m_mainMenuPage->IsVisible()) {
        m_mainMenuPage->OpenPageOfButton(-1);
        if (CVyWindowManager* windows = GetWindowManager()) windows->SetFocusWindow(this);
    }
    if (m_drag) m_drag->CancelDrag(true);
}

// Offers the key to one taker after another and stops at the first: a visible notice, the story
// while the game is halted, the trade windows, the minimap, the menu pages, and last the area. A
// new key's place in this order decides what it can interrupt.
void CGameWindow::OnKeyDown(VyKeyEventArg* arg)
{
    if (!m_area || !arg) return;
    // A notice takes the key that puts it away; once put away, fading out,
    // it takes none.
    if (m_iconMessageBox && m_iconMessageBox->IsVisible() && !m_iconMessageBox->IsFadingOut()) {
        m_iconMessageBox->FireClose();
        return;
    }
    const uint8_t key = arg->key;
    const CGameServices& m = m_services;
    // While the game is halted all keys are swallowed except Escape in play state 2.
    if (m.play->IsHalted()) {
        // The game area skips the story.
        if (m.play->GetPlayState() == 2 && key == kKeyEscape) m_area->OnKeyPress(key);
        return;
    }
    if (OnTradeKey(key)) return;
    if (key == kKeyM) {
        if (m_miniMap && m_miniMap->IsVisible()) m_miniMap->SetExpanded(!m_miniMap->IsExpanded());
        return;
    }
    // On this one map Escape and the page keys are not used for the menu and go on to the area
    // like other keys.
    if (m.maps->GetCurrentMapId() != CGameArea::kHalfScaleMap) {
        // The main menu's pages; a locked page's key is taken all the same.
        if (key == kKeyEscape) {
            // The first call closes an open page; it fails when none is open, and then page 0 is
            // opened.
            if (!OpenMainMenu(-1)) OpenMainMenu(0);
            return;
        }
        const auto* page = std::find(std::begin(kPageKeys), std::end(kPageKeys), key);
        if (page != std::end(kPageKeys)) {
            // The place in kPageKeys is the button number: Q is the second entry and opens page 1.
            OpenMainMenu(static_cast<int32_t>(page - std::begin(kPageKeys)));
            return;
        }
    }
    m_area->OnKeyPress(key);
}

void CGameWindow::OnKeyUp(VyKeyEventArg*) {}

// Sets m_loadingImage and, for a picture, its sprite. A choice from 1 to count is taken as it is,
// -1 draws one at random, kBlackCover is kept, and other values become 0. With five pictures, -1
// gives 1 to 5 and 7 gives 0.
void CGameWindow::LoadLoadingImage(int32_t choice)
{
    const CConfigFile* resources = Resources();
    int32_t count = 0;
    // Without pictures there is no map-switch screen to choose: not even
    // the black cover.
    if (!resources || !resources->GetInt("LoadingImageCount", count) || count <= 0) {
        m_loadingImage = 0;
        return;
    }
    if (choice < 1 || choice > count) {
        if (choice == -1)
            choice = RandomInt(1, count);
        else if (choice != kBlackCover)
            choice = 0;
    }
    // Compared before the member is overwritten: the same picture chosen again keeps its sprite
    // and is not loaded a second time.
    const bool changed = choice != m_loadingImage;
    m_loadingImage = choice;
    if (!changed || choice < 1) return;
    std::string format;
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics || !resources->GetStringTo("LoadingImageFile", format)) return;
    m_loadingSprite = graphics->CreateSprite(CLoadingGameVyWindow::LoadingImageFile(format, choice), false, 0);
}

// Gives the part of the map seen at factor f, in screen units around the centre of the view. For
// 800 by 600 and f = 2 the half width 400 shrinks to 200, giving 200 to 600 across and 150 to 450
// down; at f = 0.5 it grows to -400 to 1200 across. It divides by f, so f must not be zero.
VyLib::IntRect CGameWindow::ZoomViewRect(int32_t w, int32_t h, float f)
{
    const float inv = 1.0f / f;
    const float hw = w / 2.0f;
    const float hh = h / 2.0f;
    return VyLib::IntRect(static_cast<int32_t>(hw - hw * inv), static_cast<int32_t>(hh - hh * inv),
                          static_cast<int32_t>(hw + hw * inv), static_cast<int32_t>(hh + hh * inv));
}

// Keeps the zoom asked for and applies it multiplied by m_zoomLimit, to the camera and the map's
// view rectangle together, so that both show the same extent.
void CGameWindow::SetZoom(float value)
{
    m_zoom = value;
    const float f = value * m_zoomLimit;
    // Written as a negation so that NaN is turned away along with zero and negative factors. The
    // value is stored all the same, and a later SetZoomLimit can bring it into effect.
    if (!(f > 0.0f)) return;
    // A larger factor narrows the angle: f = 1 gives 90 degrees and f = 2 about 53.
    m_services.screen->SetCameraFieldOfView(2.0f * std::atan(1.0f / f));
    if (CZOLTMap* map = m_services.maps->GetCurrentMap())
        map->SetViewRect(ZoomViewRect(m_viewRect.Width(), m_viewRect.Height(), f));
}

// The limit is a multiplier and not a cap: a zoom of 1.5 with a limit of 2 is shown at 3. The
// stored zoom is applied again so that the change takes effect at once.
void CGameWindow::SetZoomLimit(float limit)
{
    m_zoomLimit = limit;
    SetZoom(m_zoom);
}

// The argument is the visibility wanted: true shows the interface and false hides it. It is
// remembered in m_uiShown, so that closing a menu page does not bring back a minimap that a story
// has hidden.
void CGameWindow::SetHideUI(bool show, float fadeMs)
{
    m_uiShown = show;
    const int32_t fade = static_cast<int32_t>(fadeMs);
    // A window still fading out counts as hidden: the interface asked back
    // while it fades (a story skipped at once) must not end up hidden.
    for (CVyWindow* window : {static_cast<CVyWindow*>(m_hud), static_cast<CVyWindow*>(m_mainMenu),
                              static_cast<CVyWindow*>(m_miniMap)})
        if (window && (window->IsVisible() && !window->IsFadingOut()) != show) window->Show(show, fade);
}

// Sets the scene's light and the colour the area is drawn with. The drawn colour becomes the plain
// base; a scale set earlier counts again only at the next SetColourScale.
void CGameWindow::SetBaseColour(int32_t r, int32_t g, int32_t b)
{
    const int32_t c[3] = {std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)};
    m_services.screen->SetAmbientLight(c[0], c[1], c[2]);
    for (int i = 0; i < 3; ++i) m_baseColour[i] = m_colour[i] = c[i];
}

// Tints the base colour, with 255 leaving it unchanged: base 200 and scale 128 give 200 * 128 /
// 255 = 100. It works from the base and not from the last result, so repeated calls do not darken
// step by step.
void CGameWindow::SetColourScale(int32_t r, int32_t g, int32_t b)
{
    const int32_t s[3] = {std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        m_colourScale[i] = s[i];
        m_colour[i] = m_baseColour[i] * s[i] / 255;
    }
}

void CGameWindow::GetBaseColour(int32_t& r, int32_t& g, int32_t& b) const
{
    r = m_baseColour[0];
    g = m_baseColour[1];
    b = m_baseColour[2];
}

void CGameWindow::GetColourScale(int32_t& r, int32_t& g, int32_t& b) const
{
    r = m_colourScale[0];
    g = m_colourScale[1];
    b = m_colourScale[2];
}

// Packs the colour as opaque alpha, red, green, blue: 255, 128, 0 gives 0xffff8000. The setters
// keep each part within 0 to 255, so none spills into its neighbour.
uint32_t CGameWindow::GetCurrentColour() const
{
    return 0xff000000u + static_cast<uint32_t>(m_colour[0]) * 0x10000u + static_cast<uint32_t>(m_colour[1]) * 0x100u +
           static_cast<uint32_t>(m_colour[2]);
}

// The sign of the result picks the ending: above 0 runs the ending script, below 0 the game-over
// script, and both lead to the game-over screen; 0 leaves for the title.
void CGameWindow::EndGame(int32_t result)
{
    const CGameServices& m = m_services;
    // The scripts are called before the area exits the game, while its state is still there for
    // them.
    if (result > 0) m.story->CallScript(CGameArea::kTitleSlot, "EndGame");
    if (result < 0) m.story->CallScript(CGameArea::kTitleSlot, "GameOver");
    if (m_area) m_area->ExitGame();
    CVyWindowManager* windows = GetWindowManager();
    if (result != 0) {
        if (windows) windows->SetActiveScreen(4);
        m.screen->SetGameOverMode(result);
        return;
    }
    m.story->CallScript(CGameArea::kGlobalSlot, "ExitGameClearUp");
    if (windows) {
        windows->SetActiveScreen(0);
        // Queued and not done at once: the call can come from the system window, a child of this
        // one, and deleting here would destroy both while their code is still running.
        windows->QueueScreenDestroy(kScreenId);
    }
    m.screen->SetTitleState(2);
}
