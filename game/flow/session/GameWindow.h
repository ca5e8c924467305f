// CGameWindow: the screen of a running game (screen id 8).
//
// The loading screen makes it and runs its load step, which makes the game
// area and the drag-and-drop manager and reports its progress to the
// loading bar. Each frame it moves the dragged icon to the mouse, passes the
// mouse position to the game area and runs the game area's frame; it draws
// the game (or, while a map change waits, the map-switch screen, after which
// the change may run) and the dragged icon over everything; it routes mouse
// and keys to the game area; EndGame leaves for the game-over or the title
// screen. The in-game windows join as they are built: so far the main menu,
// its page frame and the system menu, which the load step creates and the
// window deletes itself (they are its children, not owned by the tree).
//
// The story: the load step reads the dialog tables and makes the tips with
// their trigger windows; the dialog board of the game configuration is a
// child for the window's life (a click the window does not take advances
// it), and the window is the story machinery's host (CGameStoryHost).
//
// Main thread only.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"
#include "game/flow/session/services/GameServices.h"
#include "gui/VyWindow.h"

class CDragDropManager;
struct SlotWriteResult;
enum class SaveFailure : int32_t;
class CGameArea;
class CGameStoryHost;
class CGameMissionHost;
class CGameMissionWindow;
class CGameHudHost;
class CRoleStateWindow;
class CTipsManager;
class CGameMainMenu;
class CGameSystemWindow;
class CIconMessageBoxSubWindow;
class CMainMenuSubWindow;
class CGameItemWindow;
class CGameEquipWindow;
class CGameEquipSkillWindow;
class CSkillWindowHost;
class CSpriteAnim;
class CGamePagesHost;
class CGameMiniMap;
class CPartnerListWindow;
class CPartnerProfileWindow;
class CGameSoulListWindow;
class CGameSoulBindingWindow;
class CGameShopWindow;
class CQuantityConfirmSubWindow;
class CComposeShopWindow;
class CComposeWindow;
class CGameCompoundWindow;

class CGameWindow : public CVyWindow {
public:
    static constexpr int32_t kScreenId = 8;
    static constexpr int32_t kBlackCover = -2;

    explicit CGameWindow(const CGameServices& services = GetGameServices());
    ~CGameWindow() override;

    void LoadStep();
    void OnUpdate(uint32_t time) override;
    void OnScreenResize(int32_t width, int32_t height) override;
    void EndGame(int32_t result);
    // Opens the page of main-menu button `button` (false when it is locked);
    // -1 closes an open page (false when none is open).
    bool OpenMainMenu(int32_t button);
    // The save statue's way into the system menu: main-menu buttons 1 to 6
    // are locked and the system page opens, its save/load window in save
    // mode (or, with `load`, in load mode).
    void ResetMainMenu(bool load);

    // The loading picture of the next map switch: -1 a random one of the
    // registry's "LoadingImageCount", -2 a black cover, 0 none, 1..n that one.
    void LoadLoadingImage(int32_t choice);
    int32_t GetLoadingImageChoice() const { return m_loadingImage; }

    void SetZoom(float value);
    void SetZoomLimit(float limit);
    float GetZoomValue() const { return m_zoom; }
    float GetZoomFactor() const { return m_zoom * m_zoomLimit; }
    // The map's view rectangle at zoom factor f on a w x h screen.
    static VyLib::IntRect ZoomViewRect(int32_t w, int32_t h, float f);

    // The HUD, the minimap and the main menu shown or hidden with the fade
    // (each only when its visibility differs).
    void SetHideUI(bool show, float fadeMs);
    bool IsUIShown() const { return m_uiShown; }
    CTipsManager* GetTipsManager() const { return m_tips.get(); }

    void SetBaseColour(int32_t r, int32_t g, int32_t b);
    void SetColourScale(int32_t r, int32_t g, int32_t b);
    void GetBaseColour(int32_t& r, int32_t& g, int32_t& b) const;
    void GetColourScale(int32_t& r, int32_t& g, int32_t& b) const;
    // The tint of the game's 2-D drawing.
    uint32_t GetCurrentColour() const;

    // A notice for the player: a text, icon entries (icon id -1: none) and a
    // sound (-1: none), shown in the icon message box one after another.
    struct IconMessage {
        struct Entry {
            int32_t iconId = -1;
            int32_t count = -1;
            std::string caption;
        };
        std::string text;
        std::vector<Entry> entries;
        int32_t soundId = -1;
    };
    // Queues a message with one entry (count = the spare value); shown at
    // once when it is the only one.
    void PushIconMessage(const std::string& text, int32_t iconId, const std::string& caption, int32_t soundId,
                         int32_t spare);
    void PushIconMessage(IconMessage message);
    size_t GetIconMessageCount() const { return m_iconMessages.size(); }
    // The message the box shows or waits to show; null when none waits.
    const IconMessage* GetFrontIconMessage() const
    {
        return m_iconMessages.empty() ? nullptr : &m_iconMessages.front();
    }
    CIconMessageBoxSubWindow* GetIconMessageBox() const { return m_iconMessageBox; }

    // One of its windows stands over the screen point and takes the mouse
    // there (the HUD's panels, the minimap, the main menu, a notice, a
    // page...), or a question holds the mouse wherever it is: what lies on
    // the map beneath is not under the pointer. A window that fades out
    // covers nothing; the game window itself is the ground.
    bool IsWindowAt(int32_t x, int32_t y) const;
    CGameArea* GetGameArea() const { return m_area.get(); }
    CGameMainMenu* GetMainMenu() const { return m_mainMenu; }
    CMainMenuSubWindow* GetMainMenuPage() const { return m_mainMenuPage; }
    CGameSystemWindow* GetSystemWindow() const { return m_systemWindow; }
    CGameMissionWindow* GetMissionWindow() const { return m_missionWindow; }
    // The hero's belongings: inventory, equipment page, equipment-skill book.
    CGameItemWindow* GetItemWindow() const { return m_itemWindow; }
    CGameEquipWindow* GetEquipWindow() const { return m_equipWindow; }
    CGameEquipSkillWindow* GetEquipSkillWindow() const { return m_equipSkillWindow; }
    // The main menu's page windows by their row in the page frame
    // (CMainMenuSubWindow::Row); null for a row without a window.
    static constexpr int32_t kPageRows = 12;
    CVyWindow* GetPageWindow(int32_t row) const;
    // The HUD (a child for the whole game) and what it reads the game through.
    CRoleStateWindow* GetRoleStateWindow() const { return m_hud; }
    int32_t GetLoadResult() const { return m_loadResult; }
    // The minimap and the partner and soul pages (children for the whole game).
    CGameMiniMap* GetMiniMap() const { return m_miniMap; }
    CPartnerListWindow* GetPartnerListWindow() const { return m_partnerList; }
    CPartnerProfileWindow* GetPartnerProfileWindow() const { return m_partnerProfile; }
    CGameSoulListWindow* GetSoulListWindow() const { return m_soulList; }
    CGameSoulBindingWindow* GetSoulBindingWindow() const { return m_soulBinding; }

    // The trade windows (GameWindowTrade.cpp): shop, quantity dialog,
    // compose shop and dialog, compound window.
    CGameShopWindow* GetShopWindow() const { return m_shopWindow; }
    CQuantityConfirmSubWindow* GetQuantityDialog() const { return m_quantityDialog; }
    CComposeShopWindow* GetComposeShopWindow() const { return m_composeShop; }
    CComposeWindow* GetComposeWindow() const { return m_composeWindow; }
    CGameCompoundWindow* GetCompoundWindow() const { return m_compoundWindow; }
    // The script's "EnterShop": false when the shop code has no record.
    bool EnterShop(int32_t shopCode);
    void EnterComposeWindow();

private:
    void OnPaint(VyEventArg* arg);
    void OnAfterSubWndPaint(VyEventArg* arg);
    void OnShow(VyEventArg* arg);
    void OnPress(VyMouseEventArg* arg);
    void OnRelease(VyMouseEventArg* arg);
    void OnKeyDown(VyKeyEventArg* arg);
    void OnKeyUp(VyKeyEventArg* arg);
    void CreateInGameWindows();
    // The 22 windows that raise tips as they show, by their index.
    void RegisterTipWindows();
    // The minimap, over the pages' host; the pages' host goes with it.
    void CreateMiniMap();
    void DeletePageWindows();
    // The page windows' registry: the window becomes a hidden child of the
    // game window on the pages' draw layer, owned by it, and the page frame
    // (made after the pages) shows it in the row's places. A row outside
    // the frame's or one taken already is refused: the window is deleted
    // and null returned.
    template <class W>
    W* AddPage(int32_t row, W* window)
    {
        return AddPageWindow(row, window) ? window : nullptr;
    }
    bool AddPageWindow(int32_t row, CVyWindow* window);
    void OnMainMenuOpened(VyEventArg* arg);
    void OnMainMenuClosed(VyEventArg* arg);
    void OnMainMenuHidden(VyEventArg* arg);
    // Button 2 (partners) is locked unless the hero has a partner.
    void LockPartnerButton();
    bool InRenderArea(int32_t x, int32_t y) const;
    // Shows the front message when the dialog board is idle and the player
    // may act; otherwise hides a visible box.
    void ShowIconMessage();
    // A manual save waiting in the save manager is written in the
    // background; once its file is on the disk the player hears and reads
    // that it was (TellWrittenSaves, every frame of play).
    void SavePendingSlot();
    void TellWrittenSaves();
    // The notice (and, once saved, the sound) of a save of the player's.
    void TellSave(const SlotWriteResult& done);
    std::vector<int32_t> m_savesToTell;
    static constexpr int32_t kSavedSound = 3004, kSavedText = 10078;
    // The notices of a save that was not written: no room on the disk, a
    // save folder that may not be written, any other failure.
    static constexpr int32_t kNotSavedNoRoomText = 10079, kNotSavedReadOnlyText = 10080, kNotSavedText = 10081;
    // A write of the cross-game records that failed (a title or picture
    // collected, a script's write) is told the same way, once while its
    // notice waits: no room, a folder that may not be written, any other.
    void TellRecordsNotSaved(SaveFailure failure);
    static constexpr int32_t kRecordsNotSavedNoRoomText = 10082, kRecordsNotSavedReadOnlyText = 10083,
                             kRecordsNotSavedText = 10084;
    void OnIconMessageClosed(VyEventArg* arg);
    // What the hero gained, as icon messages (GameWindowIconMessages.cpp).
    void ConnectIconMessageHandlers();
    void OnPrescriptionLearned(VyEventArg* arg);
    void OnEquipSkillGained(VyEventArg* arg);
    void OnItemsStacked(VyEventArg* arg);
    // The trade windows (GameWindowTrade.cpp).
    void CreateTradeWindows();
    void DestroyTradeWindows();
    bool OnTradeKey(uint8_t key);
    void OnCompoundObtained(VyEventArg* arg);
    void OnCompoundBonus(VyEventArg* arg);
    void OnCompoundRefused(VyEventArg* arg);
    void OnComposeResult(VyEventArg* arg);

    CGameServices m_services;
    std::unique_ptr<CGameArea> m_area;
    CGameMainMenu* m_mainMenu = nullptr;
    CMainMenuSubWindow* m_mainMenuPage = nullptr;
    CGameSystemWindow* m_systemWindow = nullptr;
    CGameMissionWindow* m_missionWindow = nullptr;
    CVyWindow* m_pages[kPageRows] = {};   // the registry's pages: owned; children
    // Of the registry's pages, those the game reaches by their type.
    CGameItemWindow* m_itemWindow = nullptr;
    CGameEquipWindow* m_equipWindow = nullptr;
    CGameEquipSkillWindow* m_equipSkillWindow = nullptr;
    std::unique_ptr<CSkillWindowHost> m_skillHost;
    std::unique_ptr<CDragDropManager> m_drag;
    int32_t m_loadResult = 0;
    int32_t m_loadingImage = 0;
    VyLib::IntRect m_viewRect;
    float m_zoom = 1.0f;
    float m_zoomLimit = 1.0f;
    int32_t m_colour[3] = {255, 255, 255};
    int32_t m_baseColour[3] = {255, 255, 255};
    int32_t m_colourScale[3] = {255, 255, 255};
    std::shared_ptr<CSpriteAnim> m_loadingSprite;
    bool m_imageSetsLoaded = false;
    CIconMessageBoxSubWindow* m_iconMessageBox = nullptr;   // owned; a child
    std::deque<IconMessage> m_iconMessages;
    bool m_uiShown = true;
    std::unique_ptr<CGameStoryHost> m_storyHost;
    std::unique_ptr<CGameMissionHost> m_missionHost;
    std::unique_ptr<CTipsManager> m_tips;
    // The HUD: created first of the in-game windows, deleted by the window.
    std::unique_ptr<CGameHudHost> m_hudHost;
    CRoleStateWindow* m_hud = nullptr;
    // The partner and soul pages and the minimap: created by the load step,
    // deleted by the window; they read the game through the pages host.
    std::unique_ptr<CGamePagesHost> m_pagesHost;
    CPartnerListWindow* m_partnerList = nullptr;
    CPartnerProfileWindow* m_partnerProfile = nullptr;
    CGameSoulListWindow* m_soulList = nullptr;
    CGameSoulBindingWindow* m_soulBinding = nullptr;
    CGameMiniMap* m_miniMap = nullptr;
    // The trade windows: owned, children.
    CGameShopWindow* m_shopWindow = nullptr;
    CQuantityConfirmSubWindow* m_quantityDialog = nullptr;
    CComposeShopWindow* m_composeShop = nullptr;
    CComposeWindow* m_composeWindow = nullptr;
    CGameCompoundWindow* m_compoundWindow = nullptr;
};
