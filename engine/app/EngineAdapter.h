// The program's view of the 3-D engine: set-up into the main window, one
// frame per call, screenshots and thumbnails, camera target, shadows and
// ambient colour. The requested video mode is set before Setup; the viewport
// size is what the application uses as its render size. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "platform/MainWindow.h"

namespace VyLib {
class COgreDisplay;
}

class CEngineAdapter {
public:
    virtual ~CEngineAdapter() = default;
    virtual bool Setup(Sys::NativeWindow parentWindow) = 0;
    // Reacts to the main window's messages; the result is always false.
    virtual bool OnWindowMessage(const Sys::WindowMessage& message) = 0;
    // Null writes "screenshot_<n>.png", n counting from 1 in each run.
    virtual void SaveScreenshot(const char* fileName) = 0;
    // A scaled copy of the current frame, 32-bit ARGB (alpha in the top byte),
    // rows top to bottom. Nothing changes when the frame cannot be read.
    virtual void CaptureImage(uint32_t* pixels, int32_t width, int32_t height) { (void)pixels; (void)width; (void)height; }
    virtual bool RenderOneFrame() = 0;
    virtual void Resize(int32_t width, int32_t height) { (void)width; (void)height; }
    virtual void OnDisplayModeChanged() {}
    virtual float GetDepthAt(int32_t x, int32_t y) { (void)x; (void)y; return -1.0f; }
    virtual void SetCameraTarget(int32_t x, int32_t y) { (void)x; (void)y; }
    virtual void SetShadowsEnabled(bool on) { (void)on; }
    virtual bool IsShadowsEnabled() { return false; }
    // Sprites of one texture that do not cover each other share a draw call
    // across others (on), or only consecutive ones do (off).
    virtual void SetSpriteBatchMerging(bool on) { (void)on; }
    virtual void SetAmbientLight(int32_t red, int32_t green, int32_t blue) = 0;
    // An engine exception in a frame or an option change: the player sees
    // it in a message box and the program runs on without the feature
    // that failed.
    virtual void OnEngineException(const std::string& description) { (void)description; }

    void SetVideoMode(int32_t width, int32_t height, int32_t colourDepth, int32_t antiAliasing)
    {
        m_requestedWidth = width;
        m_requestedHeight = height;
        m_colourDepth = colourDepth;
        m_antiAliasing = antiAliasing;
    }
    int32_t GetViewportWidth() const { return m_viewportWidth; }
    int32_t GetViewportHeight() const { return m_viewportHeight; }

protected:
    int32_t m_requestedWidth = 0;
    int32_t m_requestedHeight = 0;
    int32_t m_colourDepth = 0;
    int32_t m_antiAliasing = 0;
    int32_t m_viewportWidth = 0;
    int32_t m_viewportHeight = 0;
    int32_t m_screenshotCounter = 0;
    VyLib::COgreDisplay* m_display = nullptr;
};

// The fixed view of the scene: the camera looks down at 30 degrees, so one
// pixel of screen height covers two units of ground depth.
constexpr float kTan30 = 0.57735f;
constexpr float kHalf = 0.5f;
constexpr float kScreenToGroundY = 2.0f;
constexpr float kCos30 = 0.866025f;
constexpr float kInvCos30 = 1.154701f;
