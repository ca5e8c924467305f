// The sprites of one draw layer and the vertices the sprite batcher makes
// of them, apart from the engine so that the arithmetic can be checked and
// measured without a render system.
//
// A sprite is a quad in clip coordinates (-1..1, y up) with the texture
// coordinates of its corners; it becomes six vertices, two triangles:
// (x1, y2), (x2, y1), (x1, y1) and (x1, y2), (x2, y1), (x2, y2). A sprite
// whose |angle| is 0.001 radians or more is first turned about its centre,
// counter-clockwise on the screen, measured in pixels of the viewport it is
// drawn into, so that a picture keeps its proportions on a viewport of any
// shape. Consecutive sprites of one texture and blend mode form one batch.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct SpriteRecord {
    double x1, y1, x2, y2;       // top-left and bottom-right corners
    double tx1, ty1, tx2, ty2;   // texture coordinates of the same corners
    float z;
    double angle;                // radians
    uint32_t colour;             // ARGB
    uint8_t blendMode;           // 0 alpha blending, 1 additive
    uint32_t texture;            // the engine's texture handle
};

// The vertex format: position, diffuse colour (ABGR: red in the lowest
// byte, as OGRE's GL colour element wants), texture coordinates.
struct SpriteVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(SpriteVertex) == 24, "the vertex format is 24 bytes");

struct SpriteBatch {
    uint32_t texture;
    uint8_t blendMode;
    uint32_t vertexCount;
};

// Writes six vertices a sprite (room for them is the caller's) and cuts the
// list into batches; returns the vertices written. The viewport's size is
// the one the sprites are drawn into.
size_t FillSpriteVertices(const std::vector<SpriteRecord>& list, SpriteVertex* vertices,
                          std::vector<SpriteBatch>& batches, int32_t viewportWidth, int32_t viewportHeight);
