/*
 * Breaks a 3-D object's mesh into small manual meshes, then moves, turns and fades them until the
 * set's time is over. The constructor cuts the mesh through Build. The first Update only hands out
 * starting speeds; later ones apply the force fields and the fade until m_finished is set. Each
 * fragment hangs on two nodes, the inner one carrying its travel and the outer one its turn, under
 * one parent node placed where the target stood. All fragments share one cloned material, so
 * SetDiffuse and SetTint change them together.
 */
#include "effects/objects/ShatterEffect.h"

#include <OGRE/OgreEntity.h>
#include <OGRE/OgreHardwareBuffer.h>
#include <OGRE/OgreManualObject.h>
#include <OGRE/OgreMaterial.h>
#include <OGRE/OgreMaterialManager.h>
#include <OGRE/OgreMesh.h>
#include <OGRE/OgrePass.h>
#include <OGRE/OgreSceneManager.h>
#include <OGRE/OgreSceneNode.h>
#include <OGRE/OgreSubEntity.h>
#include <OGRE/OgreSubMesh.h>
#include <OGRE/OgreTechnique.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "effects/objects/LockedVertices.h"
#include "effects/objects/MaterialTint.h"
#include "effects/objects/Vy3DObj.h"
#include "engine/files/LogSystem.h"

namespace {

using VyLib::LockedVertices;

// The counters only grow, so each manual object and material gets a new name; Ogre refuses a name
// already in use.
int32_t g_fragMeshCounter = 0;
int32_t g_fragMaterialCounter = 0;

uint32_t GameTime() { return VyLib::CVy3DObj::ClockTime(true); }

// A time of the parameters scaled by the speed factor (0 without one).
uint32_t Scaled(int32_t ms, float speedFactor)
{
    // At factor 2 a time of 1000 ms comes after 500. The step through int64_t keeps a negative
    // time defined: it wraps, and adding it to the start gives a moment before the start.
    return speedFactor != 0.0f ? static_cast<uint32_t>(static_cast<int64_t>(float(ms) / speedFactor)) : 0u;
}

// Unlocks an index buffer when it goes.
struct IndexLock {
    explicit IndexLock(const Ogre::HardwareIndexBufferSharedPtr& b)
        : buffer(b), data(b->lock(Ogre::HardwareBuffer::HBL_READ_ONLY))
    {
    }
    ~IndexLock() { buffer->unlock(); }
    // Holding the pointer keeps the buffer alive until it is unlocked.
    Ogre::HardwareIndexBufferSharedPtr buffer;
    const void* data;
};

} // namespace

CShatterEffect::CShatterEffect(VyLib::CVy3DObj* target, const FragParam& params, float speedFactor,
                               int32_t mostFragments)
    : m_params(params), m_speedFactor(speedFactor)
{
    m_sceneManager = VyLib::CVy3DObj::FindMainScene();
    if (m_sceneManager) {
        m_sceneName = m_sceneManager->getName();
        m_parentNode = m_sceneManager->getRootSceneNode()->createChildSceneNode();
        // Without a target that has an entity nothing is cut, yet the clock below still starts and
        // the effect runs out in the usual way.
        Build(target, std::clamp(mostFragments, 0, kMostFragments));
    }
    m_startTime = m_lastUpdate = GameTime();
}

CShatterEffect::~CShatterEffect()
{
    // The name was copied in the constructor, so nothing here reads through the scene manager
    // before the scene is known to be alive.
    if (!VyLib::CVy3DObj::IsSceneAlive(m_sceneManager, m_sceneName)) return;
    for (auto& list : m_fragments)
        for (Fragment& f : list) {
            // Children go before their parents: mesh, inner node, outer node, and after the loop
            // the common parent. The material goes last, when no fragment uses it any more.
            m_sceneManager->destroyManualObject(f.mesh);
            m_sceneManager->destroySceneNode(f.innerNode);
            m_sceneManager->destroySceneNode(f.outerNode);
        }
    if (m_parentNode) m_sceneManager->destroySceneNode(m_parentNode);
    if (m_material) Ogre::MaterialManager::getSingleton().remove(m_material);
}

void CShatterEffect::Build(VyLib::CVy3DObj* target, int32_t mostFragments)
{
    Ogre::Entity* entity = target ? target->GetEntity() : nullptr;
    Ogre::SceneNode* targetNode = target ? target->GetSceneNode() : nullptr;
    if (!entity || entity->getNumSubEntities() == 0) return;
    const Ogre::MeshPtr& mesh = entity->getMesh();
    m_fragments.resize(mesh->getNumSubMeshes());

    m_materialName = "fragMatNameCounter" + std::to_string(g_fragMaterialCounter++);
    // A clone, so that fading and tinting the fragments leaves the object's own material alone.
    // The first sub-entity's material serves the fragments of every sub-mesh.
    m_material = entity->getSubEntity(0)->getMaterial()->clone(m_materialName);

    for (unsigned short i = 0; i < mesh->getNumSubMeshes() && i < entity->getNumSubEntities(); ++i) {
        Ogre::IndexData* indexData = mesh->getSubMesh(i)->indexData;
        Ogre::VertexData* vertexData = entity->getSubEntity(i)->getVertexDataForBinding();
        if (!indexData || !indexData->indexBuffer || !vertexData || m_params.fragNum <= 0) continue;
        const size_t indexCount = indexData->indexCount;
        const size_t triangles = indexCount / 3;
        int32_t count = m_params.fragNum;
        // A sub-mesh with fewer triangles than fragNum gives no fragments.
        if (triangles / static_cast<size_t>(count) == 0) continue;
        // The limit is for the whole object: what earlier sub-meshes used is no longer there for
        // later ones.
        const int32_t left = mostFragments - m_fragmentCount;
        if (count > left) {
            // Once for each mesh and source: the same set cuts the same way
            // every time it is used.
            static std::set<std::string> reported;
            if (reported.insert(entity->getMesh()->getName() + "|" + m_params.source).second)
                LogLine("Shatter of mesh %s (%s): %d fragments of sub-mesh %u are cut to %d",
                        entity->getMesh()->getName().c_str(), m_params.source.c_str(), count, unsigned(i),
                        std::max(left, 0));
            count = left;
        }
        if (count <= 0) break;
        // Worked out again from the cut count, so fewer fragments are larger ones. 120 triangles
        // in 50 fragments make 2 each, with 20 left over that go into none; cut to 30 fragments
        // they make 4 each.
        const size_t perFragment = triangles / static_cast<size_t>(count);

        const Ogre::HardwareIndexBufferSharedPtr& indexBuffer = indexData->indexBuffer;
        const bool wide = indexBuffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT;
        const size_t available = indexBuffer->getNumIndexes();
        const IndexLock indexLock(indexBuffer);
        const void* indices = indexLock.data;
        const auto indexAt = [&](size_t n) -> size_t {
            n += indexData->indexStart;
            // An index past the buffer becomes vertex 0 instead of a read beyond the locked
            // memory.
            if (n >= available) return 0;
            return wide ? static_cast<const uint32_t*>(indices)[n] : static_cast<const uint16_t*>(indices)[n];
        };
        {
            LockedVertices vertices(vertexData);
            const LockedVertices::Element positions = vertices.Find(Ogre::VES_POSITION);
            const LockedVertices::Element normals = vertices.Find(Ogre::VES_NORMAL);
            const LockedVertices::Element coordinates = vertices.Find(Ogre::VES_TEXTURE_COORDINATES);
            // Runs on across the fragments, so each takes up the triangles where the one before
            // stopped.
            size_t next = 0;
            for (int32_t j = 0; j < count; ++j) {
                Fragment f;
                f.mesh = m_sceneManager->createManualObject("fragMaunalMeshCounter" +
                                                            std::to_string(g_fragMeshCounter++));
                f.mesh->setCastShadows(false);
                f.mesh->begin(m_materialName, Ogre::RenderOperation::OT_TRIANGLE_LIST);
                const size_t stop = std::min(indexCount, next + 3 * perFragment);
                for (; next < stop; ++next) {
                    const size_t v = indexAt(next);
                    f.mesh->position(positions.At(v));
                    f.mesh->normal(normals.At(v));
                    const Ogre::Vector3 uv = coordinates.At(v);
                    f.mesh->textureCoord(uv.x, uv.y);
                }
                f.mesh->end();
                f.triangles = perFragment;
                f.outerNode = m_parentNode->createChildSceneNode();
                f.innerNode = f.outerNode->createChildSceneNode();
                f.innerNode->attachObject(f.mesh);
                m_fragments[i].push_back(f);
            }
            m_fragmentCount += count;
        }
    }
    if (targetNode) {
        // Copied once, so the fragments stay where the object stood even if it moves later.
        m_parentNode->setPosition(targetNode->getPosition());
        m_parentNode->setOrientation(targetNode->getOrientation());
        m_parentNode->setScale(targetNode->getScale());
    }
    SetDiffuse(1, 1, 1, 1);
    // Adding black changes nothing visible, but it puts the tint unit in place for the fade.
    SetTint(0, 0, 0, 3);
}

void CShatterEffect::Update()
{
    const uint32_t now = GameTime();
    // Elapsed time is multiplied by the factor while the set's times are divided by it: at factor
    // 2, a 16 ms step moves fragments as 32 ms would.
    const uint32_t dt = static_cast<uint32_t>(static_cast<uint64_t>(float(now - m_lastUpdate) * m_speedFactor));
    if (m_firstStep) {
        m_firstStep = false;
        // Done once, so that value alone sets a field's strength. A zero direction stays zero.
        for (FragForceField& field : m_params.forceFields) field.direction.normalise();
        if (m_params.type == 0 || m_params.type == 2) {
            if (m_params.type == 2) m_params.speedDir.normalise();
            for (auto& list : m_fragments)
                for (Fragment& f : list) {
                    // A set without spread moves every fragment at full speed.
                    const float q = m_params.rand > 0 ? float(std::rand() % m_params.rand) * 0.01f : 0.0f;
                    // With rand 21, q lies between 0 and 0.20 and the fragment keeps 80 to 100
                    // percent of both its speed and its turn.
                    const float share = 1.0f - q;
                    Ogre::Vector3 direction = m_params.speedDir;
                    if (m_params.type == 0) {
                        // Each part lies between -5 and 4. If all three are 0 the direction stays
                        // zero and the fragment gets no starting speed.
                        const int x = std::rand() % 10 - 5, y = std::rand() % 10 - 5, z = std::rand() % 10 - 5;
                        direction = Ogre::Vector3(float(x), float(y), float(z));
                        direction.normalise();
                    }
                    f.velocity = direction * share * m_params.speed;
                    f.angleSpeed = share * m_params.angleSpeed;
                }
        }
        return;
    }
    if (now > m_startTime + Scaled(m_params.endTime, m_speedFactor)) {
        m_finished = true;
        return;
    }
    for (const FragForceField& field : m_params.forceFields) {
        // A window includes its start and excludes its end, so two windows that meet never both
        // act at the same moment.
        if (now < m_startTime + Scaled(field.startTime, m_speedFactor) ||
            now >= m_startTime + Scaled(field.endTime, m_speedFactor))
            continue;
        for (auto& list : m_fragments)
            for (Fragment& f : list) {
                switch (field.shape) {
                case 0: {
                    // The inner node's position is measured from its outer node and starts at
                    // zero, so field.position is an offset in that same space. A fragment exactly
                    // on the point has no direction to be pushed in and is left out.
                    const Ogre::Vector3 d = f.innerNode->getPosition() - field.position;
                    if (d != Ogre::Vector3::ZERO) f.velocity += d.normalisedCopy() * field.value;
                    break;
                }
                case 1:
                case 2: f.velocity += field.direction * field.value; break;
                // Goes on to the next fragment, so a field of unknown shape neither moves nor
                // turns anything.
                default: continue;
                }
                // Speed is in units per second: 100 over 16 ms moves 1.6 units. The move belongs
                // to the field, so a fragment travels only while a window is open.
                f.innerNode->translate(f.velocity * float(dt) / 1000.0f);
                // Turning the outer node also swings the inner node's offset round the outer
                // origin, so a spinning fragment curves.
                if (field.shape == 1) f.outerNode->roll(Ogre::Degree(f.angleSpeed));
            }
    }
    const uint32_t fadeStart = m_startTime + static_cast<uint32_t>(m_params.endTime - m_params.fadeTime);
    if (m_params.fadeTime > 0 && now > fadeStart) {
        const float p = float(now - fadeStart) / float(m_params.fadeTime);
        // p runs from 0 to 1 over the fade. With fadeAlpha 0.2, alpha is 0.7 halfway and 0.2 at
        // the end, while the added colour grows from black to the full fade colour.
        SetDiffuse(1, 1, 1, m_params.fadeAlpha + 1 - p);
        SetTint(p * m_params.fadeColorR, p * m_params.fadeColorG, p * m_params.fadeColorB, 3);
    }
    m_lastUpdate = now;
}

void CShatterEffect::SetDiffuse(float r, float g, float b, float a)
{
    if (m_material) m_material->setDiffuse(r, g, b, a);
    // Kept with alpha first, unlike the parameters.
    m_diffuse[0] = a;
    m_diffuse[1] = r;
    m_diffuse[2] = g;
    m_diffuse[3] = b;
}

void CShatterEffect::SetTint(float r, float g, float b, int32_t mode)
{
    if (Ogre::Pass* pass = VyLib::FirstPass(m_material)) {
        // The unit is added on first use only; further calls find it and just change its colour.
        if (pass->getNumTextureUnitStates() < 2) VyLib::AddTintUnit(*pass);
        VyLib::SetTintColour(*pass, r, g, b, mode);
    }
    m_tint[0] = r;
    m_tint[1] = g;
    m_tint[2] = b;
    m_tintMode = mode;
}
