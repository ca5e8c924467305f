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

#include <cmath>
#include <cstring>

namespace {

constexpr size_t kVertexSize = 24;

struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(Vertex) == kVertexSize, "the vertex format is 24 bytes");

// OGRE's GL colour element is ABGR: red in the lowest byte.
inline uint32_t ToAbgr(uint32_t argb)
{
    return (argb & 0xff00ff00u) | ((argb >> 16) & 0xffu) | ((argb & 0xffu) << 16);
}

} // namespace

Ogre2dManager::Ogre2dManager() = default;

Ogre2dManager::~Ogre2dManager()
{
    if (m_renderOp.vertexData) {
        delete m_renderOp.vertexData;
        m_renderOp.vertexData = nullptr;
    }
    m_buffer.reset();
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
    for (auto& layer : m_layers) layer.reserve(256);
}

void Ogre2dManager::SetScreenAspect(int32_t width, int32_t height)
{
    if (width > 0 && height > 0) m_aspect = static_cast<double>(height) / width;
}

void Ogre2dManager::SpriteBlt(uint32_t texture, double x1, double y1, double x2, double y2, double tx1, double ty1,
                              double tx2, double ty2, uint32_t colour, double angle, float depth, uint8_t blendMode)
{
    if (m_layer < 0 || m_layer >= kLayerCount) return;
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
        RenderBuffer(m_layers[3], false);
        RenderBuffer(m_layers[4], false);
        RenderBuffer(m_layers[5], false);
    } else if (queueGroupId == 100) {
        RenderBuffer(m_layers[6], false);
    }
}

void Ogre2dManager::CreateBuffer(size_t vertexCount)
{
    if (m_renderOp.vertexData) delete m_renderOp.vertexData;
    m_buffer.reset();
    auto* data = new Ogre::VertexData();
    Ogre::VertexDeclaration* decl = data->vertexDeclaration;
    size_t offset = 0;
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

size_t Ogre2dManager::FillVertices(const std::vector<SpriteRecord>& list, void* memory,
                                   std::vector<Batch>& batches) const
{
    batches.clear();
    auto* v = static_cast<Vertex*>(memory);
    const double k = m_aspect;
    for (const SpriteRecord& s : list) {
        // Corners: a top-left, b top-right, c bottom-left, d bottom-right.
        double ax = s.x1, ay = s.y1, bx = s.x2, by = s.y1, cx = s.x1, cy = s.y2, dx = s.x2, dy = s.y2;
        if (std::fabs(s.angle) >= 0.001) {
            // Rotate where one unit of x and one of y * k cover equal pixels,
            // so the picture keeps its proportions on a non-square screen.
            const double mx = (s.x1 + s.x2) / 2, my = (s.y1 + s.y2) * k / 2;
            const double cs = std::cos(s.angle), sn = std::sin(s.angle);
            auto rotate = [&](double& x, double& y) {
                const double px = x - mx, py = y * k - my;
                x = px * cs - py * sn + mx;
                y = (px * sn + py * cs + my) / k;
            };
            rotate(ax, ay);
            rotate(bx, by);
            rotate(cx, cy);
            rotate(dx, dy);
        }
        const uint32_t colour = ToAbgr(s.colour);
        const float z = s.z;
        const float u1 = static_cast<float>(s.tx1), v1 = static_cast<float>(s.ty1);
        const float u2 = static_cast<float>(s.tx2), v2 = static_cast<float>(s.ty2);
        // (x1, y2), (x2, y1), (x1, y1) and (x1, y2), (x2, y1), (x2, y2).
        *v++ = {static_cast<float>(cx), static_cast<float>(cy), z, colour, u1, v2};
        *v++ = {static_cast<float>(bx), static_cast<float>(by), z, colour, u2, v1};
        *v++ = {static_cast<float>(ax), static_cast<float>(ay), z, colour, u1, v1};
        *v++ = {static_cast<float>(cx), static_cast<float>(cy), z, colour, u1, v2};
        *v++ = {static_cast<float>(bx), static_cast<float>(by), z, colour, u2, v1};
        *v++ = {static_cast<float>(dx), static_cast<float>(dy), z, colour, u2, v2};

        if (batches.empty() || batches.back().texture != s.texture || batches.back().blendMode != s.blendMode)
            batches.push_back(Batch{s.texture, s.blendMode, 0});
        batches.back().vertexCount += 6;
    }
    return list.size() * 6;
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
    m_blendMode = 0;
}

void Ogre2dManager::RenderBuffer(std::vector<SpriteRecord>& list, bool depth)
{
    if (list.empty()) return;
    Ogre::RenderSystem* rs = Ogre::Root::getSingleton().getRenderSystem();
    Ogre::Viewport* viewport = rs->_getViewport();
    if (!viewport || !viewport->getOverlaysEnabled()) return;

    size_t needed = std::max(list.size() * 6, kMinimumVertices);
    if (!m_buffer || m_buffer->getNumVertices() < needed) CreateBuffer(needed);

    void* memory = m_buffer->lock(Ogre::HardwareBuffer::HBL_DISCARD);
    FillVertices(list, memory, m_batches);
    m_buffer->unlock();

    PrepareForRender(depth);
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    size_t start = 0;
    for (const Batch& batch : m_batches) {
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

    if (m_camera) {
        rs->_setViewMatrix(m_camera->getViewMatrix(true));
        rs->_setProjectionMatrix(m_camera->getProjectionMatrixRS());
    }
}

#pragma GCC diagnostic pop
