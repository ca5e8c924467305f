// The 2-D display and its surfaces over OGRE.
//
// COgreDisplay turns each draw into one sprite of its batcher (which it owns)
// on the current layer. COgreSurface keeps its pixels in an OGRE texture of
// the group "General" and removes that texture when it is destroyed (while
// the texture manager still exists). Creating operations store the new
// surface in their out parameter, or null with the result false.
#pragma once
#include <memory>

#include "engine/graphics/Display.h"

namespace Ogre {
class SceneManager;
}
class Ogre2dManager;

namespace VyLib {

class COgreSurface : public CSurface {
public:
    COgreSurface() = default;
    ~COgreSurface() override;

    bool LoadPixels(CDisplay* display, int32_t width, int32_t height, const uint8_t* colour,
                    const uint8_t* alpha) override;
    bool Init(CDisplay* display, int32_t width, int32_t height) override;
    // Decoded and uploaded a block of rows at a time: no whole-picture buffer.
    bool LoadPixelRows(CDisplay* display, int32_t width, int32_t height, const PixelRowSource& rows) override;
    void* Lock() override;
    void Unlock() override;
    int32_t GetPitch() override;
    bool LoadPixelsAt(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* colour) override;

    uint32_t GetTextureHandle() const { return m_texture; }
    void SetTexture(uint32_t handle, int32_t width, int32_t height, int32_t kind);

private:
    uint32_t m_texture = 0;
    int32_t m_lockPitch = 0;
};

class COgreDisplay : public CDisplay {
public:
    explicit COgreDisplay(Ogre::SceneManager* sceneManager);
    ~COgreDisplay() override;

    bool SetArea(int32_t unused, int32_t x, int32_t y, int32_t width, int32_t height) override;
    bool DrawSurface(int32_t x, int32_t y, CSurface* surface, const IntRect* source, float scaleX, float scaleY,
                     uint32_t colour, float depth) override;
    bool DrawSurfaceRotated(double angle, int32_t x, int32_t y, CSurface* surface, const IntRect* source,
                            float scaleX, float scaleY, uint32_t colour, float depth) override;
    bool CreateSurfaceFromTexture(CSurface*& out, uint32_t textureHandle, const char* name, bool share) override;
    bool CreateSurfaceFromPixels(CSurface*& out, int32_t width, int32_t height, const uint8_t* colour,
                                 const uint8_t* alpha, const char* name, int32_t kind) override;
    bool CreateSurface(CSurface*& out, int32_t width, int32_t height, const char* name, int32_t kind) override;
    bool LoadSurface(CSurface*& out, const char* fileName) override;
    bool LoadSurfaceFromMemory(CSurface*& out, const void* bytes, int32_t size, const char* name) override;
    void SetDrawLayer(int32_t layer) override;
    // A view of the model, made with the outline flag, the outline's
    // thickness and the texture size; the model's id is 0.
    CCharacter* CreateCharacter(const char* name, int32_t outline, int32_t thickness, int32_t width,
                                int32_t height) override;

    Ogre2dManager* GetSpriteBatcher() { return m_batcher.get(); }

private:
    bool Draw(const DrawState& state, double angle, int32_t x, int32_t y, CSurface* surface, const IntRect* source,
              float scaleX, float scaleY, uint32_t colour, float depth);
    bool MakeTexture(COgreSurface* surface, int32_t width, int32_t height, const char* name, int32_t kind);

    std::unique_ptr<Ogre2dManager> m_batcher;
};

} // namespace VyLib
