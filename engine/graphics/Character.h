// A character view: a 3-D character model shown as a 2-D picture. The model
// lives in a private scene with its own camera, is rendered into a texture
// in each frame that draws it, and the texture is drawn through the 2-D
// display at a screen point. One view holds several models under integer ids and shows one of
// them at a time. The display's factory makes views
// (CDisplay::CreateCharacter); the graphics facade keeps them by name and
// updates them once per frame on the game clock. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/graphics/Display.h"

namespace VyLib {

// Names of preview scenes, cameras and render targets carry a number that is
// unique in the process, shared by character views and the 3-D objects that
// render into a texture.
int32_t TakePreviewNumber();

class CCharacter {
public:
    CCharacter() = default;
    CCharacter(bool outline, float outlineThickness, int32_t width, int32_t height)
        : m_outline(outline), m_outlineThickness(outlineThickness), m_width(width), m_height(height)
    {
    }
    virtual ~CCharacter() = default;
    CCharacter(const CCharacter&) = delete;
    CCharacter& operator=(const CCharacter&) = delete;

    // Draws the texture so that the draw origin lands on (x, y).
    virtual void Draw(int32_t x, int32_t y, CDisplay* display)
    {
        if (!display || !m_surface) return;
        display->DrawSurface(x - m_drawOriginX, y - m_drawOriginY, m_surface.get(), nullptr, 1.0f, 1.0f,
                             0xffffffff, -1.0f);
    }
    // False (and nothing changes) for an id that is not loaded.
    virtual bool SelectModel(int32_t) { return false; }
    virtual bool IsAnimationDone() const { return true; }
    virtual void SetScale(float) {}
    // Turns the current model by angle (radians) about the axis, locally.
    virtual void TurnModel(float, float, float, float) {}
    virtual bool AddModel(const std::string&, int32_t) { return false; }
    // blendMs -1 cross-fades over 400 ms; other negative values switch at the
    // next step.
    virtual void PlayAnimation(const char*, bool, int32_t, float) {}
    virtual void CreateRenderTexture() {}
    virtual void SetHeadMaterial(const std::string&) {}

    bool LoadModel(const std::string& mesh, int32_t id)
    {
        const bool added = AddModel(mesh, id);
        m_name = mesh;
        m_turnAngle = 0.0f;
        return added;
    }
    void Rotate(float ax, float ay, float az, float angle)
    {
        m_turnAngle += angle;
        TurnModel(ax, ay, az, angle);
    }
    void ResetTurn() { Rotate(0, 0, 1, -m_turnAngle); }
    // Stores the time and the difference to the previous one, then steps the
    // animations. The graphics facade calls it once per frame.
    void Update(uint32_t time)
    {
        m_elapsed = time - m_time;
        m_time = time;
        OnUpdate();
    }
    // Takes effect at the next CreateRenderTexture.
    void SetSize(int32_t width, int32_t height)
    {
        m_width = width;
        m_height = height;
    }
    IntPos GetDrawOrigin() const { return IntPos(m_drawOriginX, m_drawOriginY); }
    uint32_t GetTime() const { return m_time; }
    uint32_t GetElapsed() const { return m_elapsed; }
    float GetTurnAngle() const { return m_turnAngle; }
    const std::string& GetName() const { return m_name; }
    bool HasOutline() const { return m_outline; }
    bool IsTextureCreated() const { return m_textureCreated; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }

protected:
    // The animation step, with GetElapsed().
    virtual void OnUpdate() {}
    // The texture exists now: the draw origin is its bottom centre, a tenth
    // of the height above the bottom edge.
    void TextureMade(std::shared_ptr<CSurface> surface)
    {
        m_surface = std::move(surface);
        m_textureCreated = true;
        m_drawOriginX = m_width / 2;
        m_drawOriginY = static_cast<int32_t>(static_cast<float>(m_height) * 0.9f);
    }
    void TextureReleased()
    {
        m_surface.reset();
        m_textureCreated = false;
    }
    float OutlineThickness() const { return m_outlineThickness; }

private:
    int32_t m_drawOriginX = 0;
    int32_t m_drawOriginY = 0;
    bool m_outline = false;
    float m_outlineThickness = 0.0f;
    uint32_t m_time = 0;
    uint32_t m_elapsed = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::string m_name;
    float m_turnAngle = 0.0f;
    bool m_textureCreated = false;
    std::shared_ptr<CSurface> m_surface;
};

} // namespace VyLib
