#include "game/flow/ZOLTApplication.h"

#include <OGRE/OgreLogManager.h>

#include <vector>

#include "engine/ConfigFile.h"
#include "engine/CursorManager.h"
#include "engine/WindowCursorDevice.h"
#include "game/flow/GameConfig.h"
#include "engine/EngineAdapter.h"
#include "engine/LogSystem.h"
#include "platform/MainWindow.h"

namespace {

CZOLTApplication* g_zoltApplication = nullptr;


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
    g_zoltApplication = this;
    // Not yet built, so skipped: the window factory, the window manager and
    // the screenshot key handler registered with it.
    m_gameConfig.reset(new CGameConfig);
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
}

CZOLTApplication::~CZOLTApplication()
{
    // Not yet built, so skipped (each deleted only when it exists): the
    // window factory and the window manager before the cursor manager; the
    // script manager, the script command object, and the schedule, event,
    // AI-factory, combat-director, mission, attack and bullet managers after
    // the game configuration.
    m_cursorManager.reset();
    m_cursorDevice.reset();
    m_gameConfig.reset();
    if (g_zoltApplication == this) g_zoltApplication = nullptr;
}

void CZOLTApplication::Init()
{
    // Not yet built, so skipped: the script manager and its command object,
    // the options, the effect limit "MaxAutoEffectCount", the three fonts and
    // the font adjustment, the global objects of the game configuration
    // (cursor manager, dialog board, shared windows, save manager, records,
    // loading bar), and the title screen with its first phase.
    int32_t fullScreen = 0;
    m_gameConfig->GetSettingFile().GetInt("FullScreen", fullScreen);
    m_popupStyle = fullScreen == 1 ? 1 : 0;
    m_fullScreen = fullScreen == 1;
    if (Ogre::LogManager::getSingletonPtr()) Ogre::LogManager::getSingleton().setLogDetail(Ogre::LL_LOW);

    // Of the game configuration's global objects, the cursor manager exists
    // already: the cursors of the registry's "CursorFile", showing cursor 0
    // as the title screen will.
    std::string cursorTable;
    if (m_gameConfig->GetResourceFile().GetStringTo("CursorFile", cursorTable) && GetMainWindow()) {
        m_cursorDevice.reset(new CWindowCursorDevice(*GetMainWindow()));
        m_cursorManager.reset(new CCursorManager(cursorTable, *m_cursorDevice));
        m_cursorManager->SetCursor(0);
    }
}

void CZOLTApplication::OnFrame()
{
    if (m_cursorManager) m_cursorManager->Refresh();
    // The music step and the dialog board join here.
}

void CZOLTApplication::OnKeyPressed(int32_t keyCode)
{
    if (keyCode == kPrintScreenKey && m_engineAdapter) m_engineAdapter->SaveScreenshot(nullptr);
}
