/*
 * Collects sprite records in the list of the current layer and draws each list when OGRE's render
 * queue reaches the group tied to it. SpriteBlt only stores a record; the two render-queue
 * callbacks choose a list and hand it to RenderBuffer, which fills the shared vertex buffer, sets
 * the fixed-function state, issues the draw calls and empties the list. Init has to run before a
 * frame is rendered, because it registers the listener that starts all drawing. m_blendMode
 * mirrors the blending last set in the render system, so that it is changed only between batches
 * that differ.
 */
#include "engine/graphics/Ogre2dManager.h"

#include <OGRE/OgreCamera.h>
#include <OGRE/OgreHardwareBufferManager.h>
#include <OGRE/OgreRenderQueue.h>
#include <OGRE/OgreRenderSystem.h>
#include <OGRE/OgreRoot.h>
#include <OGRE/OgreSceneManager.h>
#include <OGRE/OgreTextureManager.h>
#include <OGRE/OgreTextureUnitState.h>
#include <OGRE/OgreViewport.h>

#include <algorithm>

namespace {

// This is the stride of the vertex buffer, so the elements declared in CreateBuffer have to match
// the layout of SpriteVertex byte for byte.
constexpr size_t kVertexSize = sizeof(SpriteVertex);

} // namespace

Ogre2dManager::Ogre2dManager() = default;

Ogre2dManager::~Ogre2dManager()
{
    // OGRE's RenderOperation does not delete its vertex data, so the manager owns it and frees it
    // itself.
    if (m_renderOp.vertexData) {
        delete m_renderOp.vertexData;
        m_renderOp.vertexData = nullptr;
    }
    m_buffer.reset();
    // The scene manager given to Init must still be alive here.
    if (m_sceneManager) m_sceneManager->removeRenderQueueListener(this);
}

void Ogre2dManager::Init(Ogre::SceneManager* sceneManager)
{
    m_layer = 0;
    m_sceneManager = sceneManager;
    sceneManager->addRenderQueueListener(this);
    // Group 40 holds no object; asking for it makes it exist, so that its
    // events (and layer 1) fire every frame.
    sceneManager->getRenderQueue()->getQueueGroup(40);
    // A list that outgrows this room keeps its larger capacity, because lists are emptied with
    // clear().
    for (auto& layer : m_layers) layer.reserve(256);
}

void Ogre2dManager::SpriteBlt(uint32_t texture, double x1, double y1, double x2, double y2, double tx1, double ty1,
                              double tx2, double ty2, uint32_t colour, double angle, float depth, uint8_t blendMode)
{
    // A layer outside 0 to 6 drops the sprite silently, so a wrong SetLayer shows up as missing
    // pictures.
    if (m_layer < 0 || m_layer >= kLayerCount) return;
    // Only layer 2 is drawn with depth testing, so the caller's depth counts only there.
    const float z = m_layer == 2 ? depth : -1.0f;
    m_layers[m_layer].push_back(SpriteRecord{x1, y1, x2, y2, tx1, ty1, tx2, ty2, z, angle, colour, blendMode, texture});
}

void Ogre2dManager::ClearLists()
{
    for (auto& layer : m_layers) layer.clear();
}

size_t Ogre2dManager::GetBufferVertexCount() const { return m_buffer ? m_buffer->getNumVertices() : 0; }

void Ogre2dManager::renderQueueStarted(Ogre::uint8 queueGroupId, const Ogre::String& invocation, bool&)
{
    // A named invocation is a special pass, such as the one for shadows. Drawing in it would use
    // up the lists before the normal pass, since RenderBuffer empties what it draws.
    if (!invocation.empty()) return;
    switch (queueGroupId) {
    case 0: RenderBuffer(m_layers[0], false); break;
    case 40: RenderBuffer(m_layers[1], false); break;
    case 95: RenderBuffer(m_layers[2], true); break;
    default: break;
    }
}

void Ogre2dManager::renderQueueEnded(Ogre::uint8 queueGroupId, const Ogre::String& invocation, bool&)
{
    if (!invocation.empty()) return;
    if (queueGroupId == 95) {
        // Layers 3, 4 and 5 are drawn one after the other in the same state:
        // as one list, in that order, a HUD's pictures on several of them
        // share draw calls.
        std::vector<SpriteRecord>& joined = m_layers[3];
        // The copied lists are emptied at once, or their sprites would join layer 3 again in the
        // next frame. With 10, 4 and 2 sprites in layers 3, 4 and 5, RenderBuffer gets 16, the
        // last two on top.
        for (int layer = 4; layer <= 5; ++layer) {
            joined.insert(joined.end(), m_layers[layer].begin(), m_layers[layer].end());
            m_layers[layer].clear();
        }
        RenderBuffer(joined, false);
    } else if (queueGroupId == 100) {
        RenderBuffer(m_layers[6], false);
    }
}

// Replaces the buffer and its vertex data without keeping the old contents; RenderBuffer calls it
// before it writes the vertices of a list.
void Ogre2dManager::CreateBuffer(size_t vertexCount)
{
    if (m_renderOp.vertexData) delete m_renderOp.vertexData;
    m_buffer.reset();
    auto* data = new Ogre::VertexData();
    Ogre::VertexDeclaration* decl = data->vertexDeclaration;
    size_t offset = 0;
    // The offsets come out as 0 for the position, 12 for the colour and 16 for the texture
    // coordinates, 24 bytes in all.
    decl->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    offset += Ogre::VertexElement::getTypeSize(Ogre::VET_FLOAT3);
    decl->addElement(0, offset, Ogre::VET_COLOUR_ABGR, Ogre::VES_DIFFUSE);
    offset += Ogre::VertexElement::getTypeSize(Ogre::VET_COLOUR_ABGR);
    decl->addElement(0, offset, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
    m_buffer = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
        kVertexSize, vertexCount, Ogre::HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE, false);
    data->vertexBufferBinding->setBinding(0, m_buffer);
    data->vertexStart = 0;
    m_renderOp.vertexData = data;
    m_renderOp.operationType = Ogre::RenderOperation::OT_TRIANGLE_LIST;
    m_renderOp.useIndexes = false;
    m_renderOp.indexData = nullptr;
}

// The render system's fixed-function matrix calls are marked deprecated in
// this engine version, but they are exactly the state this batcher needs and
// the GL fixed-function path still honours them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// Texture unit 0 multiplies the texture by the vertex colour in `channel`.
void ModulateTextureByVertexColour(Ogre::RenderSystem* rs, Ogre::LayerBlendType channel)
{
    Ogre::LayerBlendModeEx blend;
    blend.blendType = channel;
    blend.operation = Ogre::LBX_MODULATE;
    blend.source1 = Ogre::LBS_TEXTURE;
    blend.source2 = Ogre::LBS_DIFFUSE;
    rs->_setTextureBlendMode(0, blend);
}

} // namespace

void Ogre2dManager::PrepareForRender(bool depth)
{
    Ogre::RenderSystem* rs = Ogre::Root::getSingleton().getRenderSystem();
    // The vertices are already in clip coordinates, so all three matrices must leave them
    // unchanged.
    rs->_setWorldMatrix(Ogre::Matrix4::IDENTITY);
    rs->_setViewMatrix(Ogre::Matrix4::IDENTITY);
    rs->_setProjectionMatrix(Ogre::Matrix4::IDENTITY);
    rs->setLightingEnabled(false);
    rs->_setFog(Ogre::FOG_NONE);
    if (rs->isGpuProgramBound(Ogre::GPT_VERTEX_PROGRAM)) rs->unbindGpuProgram(Ogre::GPT_VERTEX_PROGRAM);
    if (rs->isGpuProgramBound(Ogre::GPT_FRAGMENT_PROGRAM)) rs->unbindGpuProgram(Ogre::GPT_FRAGMENT_PROGRAM);
    rs->setShadingType(Ogre::SO_GOURAUD);
    rs->_setPolygonMode(Ogre::PM_SOLID);
    rs->_setCullingMode(Ogre::CULL_NONE);
    // Less-or-equal lets a later sprite cover an earlier one of the same depth.
    if (depth) rs->_setDepthBufferParams(true, true, Ogre::CMPF_LESS_EQUAL);
    else rs->_setDepthBufferParams(false, false);
    rs->_setAlphaRejectSettings(Ogre::CMPF_ALWAYS_PASS, 0, false);

    rs->_setTextureCoordSet(0, 0);
    rs->_setTextureCoordCalculation(0, Ogre::TEXCALC_NONE);
    rs->_setTextureMatrix(0, Ogre::Matrix4::IDENTITY);
    Ogre::Sampler sampler;
    sampler.setFiltering(Ogre::FO_LINEAR, Ogre::FO_LINEAR, Ogre::FO_POINT);
    sampler.setAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
    rs->_setSampler(0, sampler);
    ModulateTextureByVertexColour(rs, Ogre::LBT_COLOUR);
    ModulateTextureByVertexColour(rs, Ogre::LBT_ALPHA);
    rs->_disableTextureUnitsFrom(1);

    rs->_setSceneBlending(Ogre::SBF_SOURCE_ALPHA, Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
    // Must agree with the blending set just above, because RenderBuffer compares its first batch
    // with it.
    m_blendMode = 0;
}

void Ogre2dManager::RenderBuffer(std::vector<SpriteRecord>& list, bool depth)
{
    if (list.empty()) return;
    Ogre::RenderSystem* rs = Ogre::Root::getSingleton().getRenderSystem();
    Ogre::Viewport* viewport = rs->_getViewport();
    // The list is kept when the viewport shows no overlays, so its sprites wait for a later
    // viewport or for ClearLists.
    if (!viewport || !viewport->getOverlaysEnabled()) return;

    // Each sprite takes two triangles, six vertices: 100 sprites need 600 and get the minimum of
    // 1000, 200 sprites need 1200.
    size_t needed = std::max(list.size() * 6, kMinimumVertices);
    if (!m_buffer || m_buffer->getNumVertices() < needed) CreateBuffer(needed);

    void* memory = m_buffer->lock(Ogre::HardwareBuffer::HBL_DISCARD);
    FillSpriteVertices(list, static_cast<SpriteVertex*>(memory), m_batches,
                       static_cast<int32_t>(viewport->getActualWidth()),
                       static_cast<int32_t>(viewport->getActualHeight()), m_merge ? &m_work : nullptr);
    m_buffer->unlock();

    PrepareForRender(depth);
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    size_t start = 0;
    for (const SpriteBatch& batch : m_batches) {
        // The start moves on before the texture is looked up, so that a skipped batch does not
        // shift the vertices of those after it.
        const size_t first = start;
        start += batch.vertexCount;
        if (batch.blendMode != m_blendMode) {
            if (batch.blendMode == 1) rs->_setSceneBlending(Ogre::SBF_ONE, Ogre::SBF_ONE);
            else rs->_setSceneBlending(Ogre::SBF_SOURCE_ALPHA, Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
            m_blendMode = batch.blendMode;
        }
        Ogre::TexturePtr texture = Ogre::static_pointer_cast<Ogre::Texture>(textures.getByHandle(batch.texture));
        if (!texture) continue;   // the surface went away after it was drawn
        rs->_setTexture(0, true, texture);
        m_renderOp.vertexData->vertexStart = first;
        m_renderOp.vertexData->vertexCount = batch.vertexCount;
        rs->_render(m_renderOp);
        ++m_batchCount;
    }
    list.clear();

    // Layers are drawn in the middle of the scene, so the camera's matrices are put back for the
    // objects that follow.
    if (m_camera) {
        rs->_setViewMatrix(m_camera->getViewMatrix(true));
        rs->_setProjectionMatrix(m_camera->getProjectionMatrixRS());
    }
}

#pragma GCC diagnostic pop
