// The engine adapter over OGRE 1.12 with its OpenGL (fixed-function) render
// system: the root from "plugins.cfg" (the engine log "Ogre.log"), resource
// locations from "resources.cfg", a render window inside the main window,
// the fixed scene every map shares (camera "PlayerCam" looking down at 30
// degrees with one world unit per pixel, spotlight "MainLight", the invisible
// shadow plane), and the 2-D display, which it owns. Destruction deletes the
// display, the frame listener, the shadow plane and the root, in that order.
#pragma once
#include <OGRE/OgreFrameListener.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app/EngineAdapter.h"

namespace Ogre {
class Camera;
class Light;
class LogManager;
class RenderWindow;
class Root;
class SceneManager;
class SceneNode;
} // namespace Ogre
class Ogre2dManager;
class CShadowReceiverPlane;

class COgreFrameListener : public Ogre::FrameListener {
public:
    explicit COgreFrameListener(Ogre::RenderWindow* window) : m_window(window) {}
    bool frameStarted(const Ogre::FrameEvent& event) override;
    bool frameEnded(const Ogre::FrameEvent& event) override;

    void SetDebugText(const std::string& text) { m_debugText = text; }
    const std::string& GetDebugText() const { return m_debugText; }

private:
    Ogre::RenderWindow* m_window;
    std::string m_debugText;
};

class COgreEngineAdapter : public CEngineAdapter {
public:
    COgreEngineAdapter();
    ~COgreEngineAdapter() override;

    bool Setup(Sys::NativeWindow parentWindow) override;
    bool OnWindowMessage(const Sys::WindowMessage& message) override;
    void SaveScreenshot(const char* fileName) override;
    void CaptureImage(uint32_t* pixels, int32_t width, int32_t height) override;
    bool RenderOneFrame() override;
    float GetDepthAt(int32_t x, int32_t y) override;
    void SetCameraTarget(int32_t x, int32_t y) override;
    void SetShadowsEnabled(bool on) override;
    bool IsShadowsEnabled() override { return m_shadowsEnabled; }
    void SetSpriteBatchMerging(bool on) override;
    void SetAmbientLight(int32_t red, int32_t green, int32_t blue) override;
    // Shows "An exception has occured!" with the description, once for each
    // description in a run (a fault that comes back every frame must not
    // bury the player in boxes). Shadows are the one feature of the frame
    // that can fail for want of the engine's own media: they go off.
    void OnEngineException(const std::string& description) override;

    void SetLightAndPlaneVisible(bool visible);
    void HideScene();
    void ShowScene();

    // The engine's own window inside the main window (0 before Setup).
    Sys::NativeWindow GetRenderWindowHandle() const;
    // Why Setup failed, for the log and the message of the entry point.
    const std::string& GetError() const { return m_error; }

    Ogre::RenderWindow* GetRenderWindow() const { return m_renderWindow; }
    Ogre::SceneManager* GetSceneManager() const { return m_sceneManager; }
    Ogre::Camera* GetCamera() const { return m_camera; }
    Ogre2dManager* GetSpriteBatcher() const { return m_spriteBatcher; }
    VyLib::COgreDisplay* GetDisplay() const { return m_display; }
    const std::string& GetDebugText() const;

private:
    void BuildScene();
    void ReadViewport();

    std::unique_ptr<Ogre::LogManager> m_logManager;
    std::unique_ptr<Ogre::Root> m_root;
    Ogre::Camera* m_camera = nullptr;
    Ogre::SceneNode* m_cameraNode = nullptr;
    Ogre::SceneManager* m_sceneManager = nullptr;
    std::unique_ptr<COgreFrameListener> m_frameListener;
    Ogre::RenderWindow* m_renderWindow = nullptr;
    Ogre2dManager* m_spriteBatcher = nullptr;
    std::vector<uint32_t> m_captureRows;    // the band of the frame CaptureImage reads
    std::vector<uint16_t> m_captureSums;    // the band's bytes summed down its rows
    std::unique_ptr<CShadowReceiverPlane> m_shadowPlane;
    Ogre::Light* m_mainLight = nullptr;
    Ogre::SceneNode* m_lightNode = nullptr;
    Sys::NativeWindow m_parentWindow = 0;
    bool m_shadowsEnabled = false;
    bool m_planeShown = true;
    std::string m_error;
    std::set<std::string> m_reportedExceptions;
};
