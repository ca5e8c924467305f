// The sprite batcher: every 2-D image of the program reaches the screen here
// as a textured quad already in clip coordinates.
//
// Seven layer lists, drawn while OGRE renders the frame at fixed points of
// its render-queue sequence: layer 0 at the start of group 0, layer 1 at the
// start of group 40, layer 2 at the start of group 95 with depth testing,
// layers 3, 4, 5 at the end of group 95 (one list, in that order, so that
// their sprites batch together), layer 6 at the end of group 100.
// Within a layer sprites keep the order they were added. One dynamic vertex
// buffer serves every layer and grows only when needed; consecutive sprites
// of one texture and blend mode are one draw call, and with merging (on
// unless switched off) a sprite also joins an earlier draw call of its
// texture and blend mode when no sprite drawn in between lies under it (the
// vertices are made by FillSpriteVertices, for the size of the viewport
// being drawn into). After warm-up nothing is allocated per frame. Main
// thread only.
#pragma once
#include <OGRE/OgreHardwareVertexBuffer.h>
#include <OGRE/OgreRenderOperation.h>
#include <OGRE/OgreRenderQueueListener.h>
#include <OGRE/OgreTexture.h>

#include <cstdint>
#include <vector>

#include "engine/graphics/SpriteVertices.h"

namespace Ogre {
class Camera;
class SceneManager;
} // namespace Ogre

class Ogre2dManager : public Ogre::RenderQueueListener {
public:
    static constexpr int kLayerCount = 7;
    static constexpr size_t kMinimumVertices = 1000;

    Ogre2dManager();
    ~Ogre2dManager() override;
    Ogre2dManager(const Ogre2dManager&) = delete;
    Ogre2dManager& operator=(const Ogre2dManager&) = delete;

    void renderQueueStarted(Ogre::uint8 queueGroupId, const Ogre::String& invocation, bool& skipThisInvocation) override;
    void renderQueueEnded(Ogre::uint8 queueGroupId, const Ogre::String& invocation, bool& repeatThisInvocation) override;

    void Init(Ogre::SceneManager* sceneManager);
    void SetCamera(Ogre::Camera* camera) { m_camera = camera; }
    void SetLayer(int32_t layer) { m_layer = layer; }
    // Off: a draw call is a run of consecutive sprites only.
    void SetMergeBatches(bool merge) { m_merge = merge; }
    bool GetMergeBatches() const { return m_merge; }
    int32_t GetLayer() const { return m_layer; }
    void SpriteBlt(uint32_t texture, double x1, double y1, double x2, double y2, double tx1, double ty1, double tx2,
                   double ty2, uint32_t colour, double angle, float depth, uint8_t blendMode);
    void ClearLists();

    // Draws one list now (the render system must be inside a frame).
    void RenderBuffer(std::vector<SpriteRecord>& list, bool depth);

    const std::vector<SpriteRecord>& GetLayer(int32_t layer) const { return m_layers[layer]; }
    size_t GetBufferVertexCount() const;
    // Draw calls issued since the counter was last reset (for measurements).
    size_t GetBatchCount() const { return m_batchCount; }
    void ResetBatchCount() { m_batchCount = 0; }

private:
    void CreateBuffer(size_t vertexCount);
    void PrepareForRender(bool depth);

    Ogre::SceneManager* m_sceneManager = nullptr;
    Ogre::RenderOperation m_renderOp;
    Ogre::HardwareVertexBufferSharedPtr m_buffer;
    std::vector<SpriteRecord> m_layers[kLayerCount];
    Ogre::Camera* m_camera = nullptr;
    int32_t m_layer = 0;
    uint8_t m_blendMode = 0;
    std::vector<SpriteBatch> m_batches;
    SpriteBatchWork m_work;
    bool m_merge = true;
    size_t m_batchCount = 0;
};
