#include "game/flow/app/ZOLTApplication.h"

#include <OGRE/OgreLogManager.h>

#include <string>
#include <vector>

#include "Source/Video/MoviePlayer.h"
#include "effects/effect/EffectManager.h"
#include "effects/particles/ParticleManager.h"
#include "engine/files/ConfigFile.h"
#include "engine/app/CursorManager.h"
#include "engine/audio/AudioManager.h"
#include "effects/objects/MeshFactory.h"
#include "engine/graphics/GraphicsManager.h"
#include "gui/FontFace.h"
#include "gui/editor/GuiEditorSwitch.h"
#include "game/map/editor/MapEditorSwitch.h"
#include "game/flow/session/services/GameLife.h"
#include "game/flow/session/GameWindow.h"
#include "game/flow/frontend/LoadingGameVyWindow.h"
#include "game/data/RoleDataLuaProxy.h"
#include "game/flow/commands/LuaEventExecutor.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "game/flow/app/ZOLTWindowFactory.h"
#include "gui/VyWindowManager.h"
#include "engine/app/WindowCursorDevice.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/records/SaveManager.h"
#include "engine/app/EngineAdapter.h"
#include "engine/files/LogSystem.h"
#include "platform/MainWindow.h"
#include "platform/MessageBox.h"
#include "script/DialogBoard.h"
#include "script/LuaScriptManager.h"

namespace {

CZOLTApplication* g_zoltApplication = nullptr;

// The text of a start-up failure, thrown as a C string: it must outlive the
// throw, up to the entry point's message box.
std::string g_startFailure;

// The running game's screen, made when it does not exist yet.
CGameWindow* GameWindow()
{
    CVyWindowManager* windows = GetWindowManager();
    return dynamic_cast<CGameWindow*>(windows ? windows->GetScreen(CZOLTWindowFactory::kGame) : nullptr);
}

} // namespace

CZOLTApplication* GetVyApplication() { return g_zoltApplication; }

void CZOLTApplication::ChooseSizeFromModes(const std::vector<Sys::DisplayMode>& modes, int32_t& width,
                                           int32_t& height)
{
    for (const Sys::DisplayMode& mode : modes) {
        if (mode.height == 768 && (mode.width == 1024 || mode.width == 1280)) {
            width = mode.width;
            height = 768;
        }
    }
}

CZOLTApplication::CZOLTApplication()
{
    // The engine layer's particle manager, after the graphics facade.
    SetParticleManager(std::make_unique<CParticleManager>());
    // The effect manager lives for the whole run, across games and maps.
    SetEffectManager(std::make_unique<CEffectManager>());
    g_zoltApplication = this;
    // The window's frame and the task list name the game.
    m_windowTitle = kWindowTitle;
    m_windowFactory.reset(new CZOLTWindowFactory);
    auto* windowManager = new CVyWindowManager(m_windowFactory.get());
    m_windowManager.reset(windowManager);
    AddKeyEventHandler(windowManager->globalKeyHandlers, this, &CZOLTApplication::OnKeyPressed);
    // A picture taken of a screen leaves it as it was (the score screen
    // leaves on any key, a notice closes on one).
    windowManager->ReserveKey(kPrintScreenKey);
    m_gameConfig.reset(new CGameConfig);
    // The layout editor's state lives for the whole run; players never see
    // the editor unless the settings give them its key.
    m_guiEditorSwitch.reset(new CGuiEditorSwitch);
    m_mapEditorSwitch.reset(new CMapEditorSwitch);
    std::string connectionTable;
    if (m_gameConfig->GetResourceFile().GetStringTo("MapConnectDataFile", connectionTable))
        m_mapEditorSwitch->SetConnectionTablePath(connectionTable);
    // Glyphs read the adjustment when they load and draw, so the values
    // Init takes from the settings reach every glyph.
    CFontFace::SetFontAdjust(GetFontAdjust());
    // A size past any screen was refused when the settings were read: it
    // counts as missing here, and Init tells the player once a window exists.
    const CConfigFile& settings = m_gameConfig->GetSettingFile();
    const bool hasWidth = settings.GetInt("ApplicationWidth", m_requestedWidth);
    const bool hasHeight = settings.GetInt("ApplicationHeight", m_requestedHeight);
    if (!hasWidth || !hasHeight) {
        ChooseSizeFromModes(Sys::ListDisplayModes(), m_requestedWidth, m_requestedHeight);
    }
    int32_t fullScreen = 0;
    settings.GetInt("FullScreen", fullScreen);
    m_fullScreen = fullScreen == 1;
    settings.GetInt("FSAA", m_antiAliasing);
    int32_t layoutEditor = 0;
    settings.GetInt("LayoutEditor", layoutEditor);
    m_layoutEditorKey = layoutEditor == 1;
}

CZOLTApplication::~CZOLTApplication()
{
    // The window manager goes before its factory: deleting its screens may
    // still reach it.
    m_windowManager.reset();
    m_windowFactory.reset();
    m_guiEditorSwitch.reset();
    m_mapEditorSwitch.reset();
    CLoadingGameVyWindow::SetGameLoadStep(nullptr);
    CLoadingGameVyWindow::SetGameHandOver(nullptr);
    CSaveManager::SetRebuildCheck(nullptr);
    m_cursorManager.reset();
    m_cursorDevice.reset();
    // The game configuration writes the options, with the size and
    // full-screen flag of this run, and the records.
    if (m_gameConfig) m_gameConfig->SetDisplayForSave(m_requestedWidth, m_requestedHeight, m_fullScreen);
    m_gameConfig.reset();
    if (m_scriptManager) {
        m_scriptManager.reset();
        LogLine("Script manager stopped");
    }
    m_eventExecutor.reset();
    // The managers a game area makes and leaves for the next game, each
    // deleted only when it exists.
    DeleteLastingGameManagers();
    CFontFace::SetFontAdjust(nullptr);
    if (g_zoltApplication == this) g_zoltApplication = nullptr;
}

void CZOLTApplication::Init()
{
    // Not yet built, so skipped: of the game configuration's global objects
    // the save/load and collection windows.
    m_scriptManager.reset(new CLuaScriptManager);
    CRoleDataLuaProxy::InstallScriptClasses();
    m_eventExecutor.reset(new CLuaEventExecutor);
    // Every script state but the formula one reaches the command object.
    m_scriptManager->SetInterfaceRegistrar(
        [](lua_State* state, int32_t) { CLuaEventExecutor::RegisterInterface(state); });
    // The loading screen runs the game window's load step and hands it the
    // loading picture (the front end lies below the running game, so it is
    // handed both here).
    CLoadingGameVyWindow::SetGameLoadStep([](CLoadingBar&) {
        if (CGameWindow* game = GameWindow()) game->LoadStep();
    });
    CLoadingGameVyWindow::SetGameHandOver([](int32_t loadingImageIndex) {
        if (CGameWindow* game = GameWindow()) game->LoadLoadingImage(loadingImageIndex);
    });
    // The save/load window refuses a slot the game cannot be rebuilt from
    // before any game starts.
    CSaveManager::SetRebuildCheck(&CSaveManager::CheckRebuild);
    LogLine("Script manager started");
    m_gameConfig->SetEngineAdapter(m_engineAdapter.get());
    m_gameConfig->LoadOptions();
    for (const char* key : {"ApplicationWidth", "ApplicationHeight"}) {
        const std::string refused = m_gameConfig->GetRefusedSetting(key);
        if (!refused.empty())
            Sys::ShowMessageBox(refused + ". The window takes its size from the display instead.", std::string(),
                                Sys::MessageBoxButtons::Ok, Sys::MessageBoxIcon::Warning);
    }
    const CConfigFile& settings = m_gameConfig->GetSettingFile();
    int32_t fullScreen = 0;
    settings.GetInt("FullScreen", fullScreen);
    m_popupStyle = fullScreen == 1 ? 1 : 0;
    m_fullScreen = fullScreen == 1;
    int32_t autoEffects = 30;
    settings.GetInt("MaxAutoEffectCount", autoEffects);
    if (CEffectManager* effects = GetEffectManager()) effects->SetMaxAutoEffects(autoEffects);

    // The three interface fonts have nothing to fall back on: without their
    // settings, or a font file usable at their sizes, the program stops with
    // a message.
    static const char* const kFontNames[3] = {"BaseSmallTextType", "BaseTextType", "BaseBigTextType"};
    static const char* const kFontSizes[3] = {"FontType0", "FontType1", "FontType2"};
    std::string fontFile;
    if (!m_gameConfig->GetResourceFile().GetStringTo("FontFile", fontFile)) {
        g_startFailure = m_gameConfig->MissingKeyMessage("FontFile");
        throw g_startFailure.c_str();
    }
    CGraphicsManager* graphics = GetGraphicsManager();
    graphics->SetFontFactory(CFontFace::Create);
    for (int n = 0; n < 3; ++n) {
        const std::string refused = m_gameConfig->GetRefusedSetting(kFontSizes[n]);
        if (!refused.empty()) {
            g_startFailure = refused + ".";
            throw g_startFailure.c_str();
        }
        int32_t size = 0;
        if (!settings.GetInt(kFontSizes[n], size)) {
            // The file may hold it where the reading never came.
            g_startFailure = "A font size setting (FontType0 to FontType2) is missing";
            const std::string why = settings.WhyMissing(kFontSizes[n]);
            if (!why.empty()) g_startFailure += " (" + why + ")";
            throw g_startFailure.c_str();
        }
        // A font file that opens at no size (or not at all) would leave the
        // game without text: the start stops and the player is told.
        if (!graphics->LoadFont(kFontNames[n], fontFile, size)) {
            g_startFailure = "The font file " + fontFile + " (the registry's FontFile) cannot be used at size " +
                             std::to_string(size) + " (the setting " + kFontSizes[n] +
                             "): it does not open as a font, or has no usable glyphs at that size.";
            throw g_startFailure.c_str();
        }
    }
    settings.GetInt("FontFixX", m_fontAdjust[0]);
    settings.GetInt("FontFixY", m_fontAdjust[1]);
    settings.GetInt("FontIntervalX", m_fontAdjust[2]);
    graphics->SetDefaultFont("BaseSmallTextType");
    graphics->SetFontSlot(0, "BaseBigTextType");
    graphics->SetFontSlot(1, "BaseTextType");
    graphics->SetFontSlot(2, "BaseSmallTextType");
    if (Ogre::LogManager::getSingletonPtr()) Ogre::LogManager::getSingleton().setLogDetail(Ogre::LL_LOW);
    // Meshes of the facade's cache are the 3-D objects layer's.
    VyLib::InstallMeshFactory(*graphics);

    // The cursors of the registry's "CursorFile", showing cursor 0 as the
    // title screen will; then the game configuration's global objects.
    std::string cursorTable;
    if (m_gameConfig->GetResourceFile().GetStringTo("CursorFile", cursorTable) && GetMainWindow()) {
        m_cursorDevice.reset(new CWindowCursorDevice(*GetMainWindow()));
        m_cursorManager.reset(new CCursorManager(cursorTable, *m_cursorDevice));
        m_cursorManager->SetCursor(0);
    }
    m_gameConfig->SetMoviePlayerMaker([] { return std::make_shared<CMoviePlayer>(); });
    m_gameConfig->CreateGlobalObjects();
    // The title screen, through the factory, starting with the warning movie.
    GetWindowManager()->SetActiveScreen(CZOLTWindowFactory::kTitle);
    if (auto* title = dynamic_cast<CTitleVyWindow*>(GetWindowManager()->FindScreen(CZOLTWindowFactory::kTitle)))
        title->SetState(CTitleVyWindow::kWarningMovie);
    // Only a start that got here writes the player's files at exit.
    m_gameConfig->MarkStarted();
}

void CZOLTApplication::OnFrame()
{
    if (m_cursorManager) m_cursorManager->Refresh();
    if (m_gameConfig) m_gameConfig->UpdateMusic();
    if (m_gameConfig)
        if (CDialogBoard* board = m_gameConfig->GetDialogBoard()) board->Update();
}

void CZOLTApplication::OnKeyPressed(VyKeyEventArg* arg)
{
    if (arg && arg->key == kPrintScreenKey && m_engineAdapter) m_engineAdapter->SaveScreenshot(nullptr);
    if (arg && arg->key == kLayoutEditorKey && m_layoutEditorKey && m_guiEditorSwitch) m_guiEditorSwitch->Toggle();
    if (arg && arg->key == kMapEditorKey && m_layoutEditorKey && m_mapEditorSwitch) m_mapEditorSwitch->Toggle();
}

CVyWindowManager* CZOLTApplication::GetWindowManager() const
{
    return static_cast<CVyWindowManager*>(m_windowManager.get());
}
