// The 2-D drawing surface below the graphics facade, and the pictures it
// draws.
//
// CDisplay owns the display-wide drawing state (alpha, global colour, blend
// mode, mirror, clip rectangle, scale) and turns each draw into one sprite of
// the current draw layer (0..6). The state persists until a caller changes
// it. The clip rectangle is copied: callers need not keep theirs alive.
// CSurface is a picture of known size and pixel kind; writers lock it, write
// every pixel they need (the lock discards the old contents) and unlock.
// Main thread only.
#pragma once
#include <cstdint>
#include <functional>

#include "engine/math/IntGeometry.h"

namespace VyLib {

class CDisplay;
class CCharacter;

// Pixel kinds of surfaces.
enum SurfaceKind : int32_t {
    kSurfaceA8R8G8B8 = 0,
    kSurfaceR8G8B8 = 1,
    kSurfaceR5G6B5 = 2,
    kSurfaceDXT5 = 3,
};

// Hands on the next `rows` rows of a picture: width x rows pixels of 4
// bytes, red, green, blue and alpha; false when it cannot.
using PixelRowSource = std::function<bool(int32_t rows, uint8_t* pixels)>;

class CSurface {
public:
    virtual ~CSurface() = default;
    // Kept for the interface's shape; nothing calls it.
    virtual bool Reserved(int32_t, int32_t) { return true; }
    virtual bool LoadPixels(CDisplay* display, int32_t width, int32_t height, const uint8_t* colour,
                            const uint8_t* alpha) = 0;
    virtual bool Init(CDisplay* display, int32_t width, int32_t height) = 0;
    // The picture taken from `rows` a block of rows at a time, as LoadPixels
    // takes its colour and alpha; by default gathered whole and handed to
    // LoadPixels.
    virtual bool LoadPixelRows(CDisplay* display, int32_t width, int32_t height, const PixelRowSource& rows);
    virtual void* Lock() = 0;
    virtual void Unlock() = 0;
    virtual int32_t GetPitch() = 0;
    // A picture of 3-byte pixels (the byte order of LoadPixels without
    // alpha, rows of `width`) written into the rectangle at (x, y), opaque;
    // the rest of the surface is kept. False, with nothing written, when the
    // rectangle leaves the surface or the surface cannot take a part.
    virtual bool LoadPixelsAt(int32_t, int32_t, int32_t, int32_t, const uint8_t*) { return false; }

    bool Create(CDisplay* display, int32_t width, int32_t height, int32_t kind);
    bool CreateWithPixels(CDisplay* display, int32_t width, int32_t height, const uint8_t* colour,
                          const uint8_t* alpha, int32_t kind);
    int32_t GetBytesPerPixel() const;
    int32_t GetPitchInPixels();
    void Fill(uint32_t colour);
    // Bresenham, both ends included, the segment clipped to the surface
    // (an end below it lands on the last row); a segment with x1 == x2
    // draws nothing.
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
    // Fill and DrawLine under one lock: a lock discards the previous
    // contents, so a line drawn after a separate fill would stand on
    // undefined pixels.
    void FillAndDrawLine(uint32_t background, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetKind() const { return m_kind; }

protected:
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_kind = kSurfaceA8R8G8B8;

private:
    void FillLocked(uint8_t* bytes, uint32_t colour);
    void DrawLineLocked(uint32_t* pixels, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
};

// The segment cut to 0 <= x < width, 0 <= y <= height, ends rounded to the
// nearest pixel and an end on row `height` moved to the last row. False
// when nothing of it lies on the surface.
bool ClipLineToSurface(int32_t width, int32_t height, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);

class CDisplay {
public:
    virtual ~CDisplay() = default;
    // The first argument has no effect; it is kept for the interface's shape.
    virtual bool SetArea(int32_t unused, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual bool DrawSurface(int32_t x, int32_t y, CSurface* surface, const IntRect* source, float scaleX,
                             float scaleY, uint32_t colour, float depth) = 0;
    virtual bool DrawSurfaceRotated(double angle, int32_t x, int32_t y, CSurface* surface, const IntRect* source,
                                    float scaleX, float scaleY, uint32_t colour, float depth) = 0;
    virtual bool CreateSurfaceFromTexture(CSurface*& out, uint32_t textureHandle, const char* name, bool share);
    virtual bool CreateSurfaceFromPixels(CSurface*& out, int32_t width, int32_t height, const uint8_t* colour,
                                         const uint8_t* alpha, const char* name, int32_t kind) = 0;
    virtual bool CreateSurface(CSurface*& out, int32_t width, int32_t height, const char* name, int32_t kind) = 0;
    virtual bool LoadSurface(CSurface*& out, const char* fileName) = 0;
    virtual bool LoadSurfaceFromMemory(CSurface*& out, const void* bytes, int32_t size, const char* name);
    // Character views: only a display over the 3-D engine makes them.
    virtual CCharacter* CreateCharacter(const char* name, int32_t a, int32_t b, int32_t c, int32_t d);
    virtual void SetDrawLayer(int32_t layer) = 0;

    void SetDrawFlag(uint8_t blendMode) { m_blendMode = blendMode; }
    uint8_t GetDrawFlag() const { return m_blendMode; }
    void SetDrawValue(float alpha) { m_alpha = alpha; }
    float GetDrawValue() const { return m_alpha; }
    // Copies the rectangle; null switches clipping off.
    void SetClipRect(const IntRect* rect);
    const IntRect* GetClipRect() const { return m_hasClip ? &m_clip : nullptr; }
    void SetGlobalColor(uint32_t colour) { m_globalColour = colour; }
    uint32_t GetGlobalColor() const { return m_globalColour; }
    void SetMirror(bool mirror) { m_mirror = mirror; }
    bool GetMirror() const { return m_mirror; }
    void SetScale(float sx, float sy) { m_scaleX = sx; m_scaleY = sy; }
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }
    // The area's size: as set, then the viewport's size of the last draw.
    int32_t GetAreaWidth() const { return m_areaWidth; }
    int32_t GetAreaHeight() const { return m_areaHeight; }
    void SetColorKey(uint32_t key, bool enabled) { m_colourKey = key; m_colourKeyEnabled = enabled; }
    uint32_t GetColorKey() const { return m_colourKey; }
    bool IsColorKeyEnabled() const { return m_colourKeyEnabled; }

    // Scales position and size by the display's scale, then draws rotated.
    bool DrawRotated(double angle, int32_t x, int32_t y, CSurface* surface, const IntRect* source, float scaleX,
                     float scaleY, uint32_t colour, float depth);

protected:
    int32_t m_areaX = 0;
    int32_t m_areaY = 0;
    int32_t m_areaWidth = 0;
    int32_t m_areaHeight = 0;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    uint32_t m_globalColour = 0xffffffff;
    uint32_t m_colourKey = 0;
    bool m_colourKeyEnabled = false;
    uint8_t m_blendMode = 0;
    bool m_mirror = false;
    float m_alpha = 1.0f;
    IntRect m_clip;
    bool m_hasClip = false;
};

// One sprite in clip coordinates as the display hands it to a batcher.
struct SpriteQuad {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;       // top-left, bottom-right; -1..1, y up
    double tx1 = 0, ty1 = 0, tx2 = 0, ty2 = 0;   // texture coordinates of the same corners
    uint32_t colour = 0xffffffff;
};

// The screen-space arithmetic of a plain draw, kept apart from the engine so
// that it can be checked without one: alpha and global colour applied to
// the colour, the clip rectangle applied to destination and source, and the
// result converted to clip coordinates of a viewport of the given size with
// the render system's texel offsets (in pixels). False when nothing is left.
struct DrawState {
    float alpha = 1.0f;
    uint32_t globalColour = 0xffffffff;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    const IntRect* clip = nullptr;
    bool mirror = false;
    // Rotated draws take position and colour as given (the caller scaled
    // them) and centre the viewport without the display's scale.
    bool rotated = false;
};
bool ComputeSpriteQuad(const DrawState& state, int32_t x, int32_t y, int32_t surfaceWidth, int32_t surfaceHeight,
                       const IntRect* source, float scaleX, float scaleY, uint32_t colour, int32_t viewportWidth,
                       int32_t viewportHeight, double texelOffsetX, double texelOffsetY, SpriteQuad& out);

} // namespace VyLib
