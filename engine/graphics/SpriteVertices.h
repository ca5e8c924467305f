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
// shape.
//
// Batches: consecutive sprites of one texture and blend mode form one
// batch (one draw call). With merging, a sprite may also join an earlier
// batch of its texture and blend mode when it overlaps no sprite drawn
// between that batch and itself: what lies where sprites overlap is drawn
// in the order the sprites were added, so the picture is the same, with
// fewer draw calls when a layer interleaves pictures of a few textures
// (a HUD's frames, digits, icons and texts) that do not cover each other.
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
    // What its sprites cover, in clip coordinates (kept while merging).
    double left = 0, right = 0, bottom = 0, top = 0;
};

// The merging fill's per-sprite workspace, kept by the caller from frame to
// frame so that nothing is allocated once it has grown.
struct SpriteBatchWork {
    std::vector<uint32_t> runStart;  // each batch's run of sprites: its first
    std::vector<uint32_t> runEnd;    // and the one after its last
    std::vector<bool> measured;      // each batch's extent is known
    std::vector<uint32_t> batchOf;   // the batch of each sprite once batches take later sprites
    std::vector<size_t> next;        // where each batch's next vertex goes
    // How many batches back a sprite looks for one of its texture.
    static constexpr size_t kLookBack = 32;
};

// Writes six vertices a sprite (room for them is the caller's) and cuts the
// list into batches, in the order they are to be drawn: each batch's
// vertices are contiguous, from the first batch's on. Returns the vertices
// written. The viewport's size is the one the sprites are drawn into.
// Without `merge` a batch is a run of consecutive sprites; with it, sprites
// join earlier batches as above.
size_t FillSpriteVertices(const std::vector<SpriteRecord>& list, SpriteVertex* vertices,
                          std::vector<SpriteBatch>& batches, int32_t viewportWidth, int32_t viewportHeight,
                          SpriteBatchWork* merge = nullptr);
