/*
 * Shows one mesh file as an engine entity on a scene node of its own. Load checks the files, then
 * creates both; after that, position, scale and turns go to the node, animation calls to m_player,
 * which works on the entity's animation states, and colours to the sub-entities' materials. The
 * entity may leave its node to hang on a bone of another object. Materials copied for a clone or a
 * tint are listed in m_materialCopies and removed with the entity. Without a model, colours, scale
 * and orientation are only stored.
 */
#include "effects/objects/VyMesh.h"

#include <OGRE/OgreAnimationState.h>
#include <OGRE/OgreBone.h>
#include <OGRE/OgreEntity.h>
#include <OGRE/OgreMaterial.h>
#include <OGRE/OgreMaterialManager.h>
#include <OGRE/OgreMesh.h>
#include <OGRE/OgreMeshManager.h>
#include <OGRE/OgreResourceGroupManager.h>
#include <OGRE/OgrePass.h>
#include <OGRE/OgreRoot.h>
#include <OGRE/OgreSceneManager.h>
#include <OGRE/OgreSceneNode.h>
#include <OGRE/OgreSkeletonInstance.h>
#include <OGRE/OgreSkeletonManager.h>
#include <OGRE/OgreSubEntity.h>
#include <OGRE/OgreTagPoint.h>
#include <OGRE/OgreTechnique.h>

#include <set>
#include <string>

#include "effects/objects/MaterialTint.h"
#include "effects/objects/MeshFileCheck.h"
#include "engine/files/LogSystem.h"

namespace VyLib {
namespace {

int32_t g_materialCounter = 0;

Ogre::MaterialPtr CopyMaterial(const Ogre::MaterialPtr& material)
{
    return material->clone("matName_matRole" + std::to_string(g_materialCounter++));
}

// Takes the entity off whatever holds it: a bone of another entity or a node.
void DetachFromHolder(Ogre::Entity* entity)
{
    if (!entity->isAttached()) return;
    if (entity->isParentTagPoint()) {
        // A bone holds the entity through a tag point, which has to be taken down by the entity
        // owning the bone. The cast holds because isParentTagPoint was true.
        auto* tag = static_cast<Ogre::TagPoint*>(entity->getParentNode());
        tag->getParentEntity()->detachObjectFromBone(entity);
    } else if (Ogre::SceneNode* node = entity->getParentSceneNode()) {
        node->detachObject(entity);
    }
}

// A mesh the engine has not read yet is looked at first, with its skeleton:
// the engine's own readers trust what they find. A skeleton that does not
// exist is left to the engine, which loads the mesh without bones. Empty
// when the files may be read, else why not.
std::string UnreadableMesh(const std::string& resource)
{
    const Ogre::String& anyGroup = Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME;
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    Ogre::MeshPtr loaded = Ogre::MeshManager::getSingleton().getByName(resource, anyGroup);
    if (loaded && loaded->isLoaded()) return std::string();
    MeshFileFacts facts;
    if (!IsWholeMeshFile(groups.openResource(resource, anyGroup)->getAsString(), &facts))
        return "the file is cut off, damaged or not a mesh";
    if (facts.skeleton.empty()) return std::string();
    int bones = 0;
    Ogre::SkeletonPtr skeleton = Ogre::SkeletonManager::getSingleton().getByName(facts.skeleton, anyGroup);
    if (skeleton && skeleton->isLoaded()) {
        bones = skeleton->getNumBones();
    } else {
        if (!groups.resourceExistsInAnyGroup(facts.skeleton)) return std::string();
        if (!IsWholeSkeletonFile(groups.openResource(facts.skeleton, anyGroup)->getAsString(), &bones))
            return "its skeleton " + facts.skeleton + " is cut off, damaged or not a skeleton";
    }
    // Bone numbers start at 0: with 40 bones the highest allowed is 39, and 40 is refused.
    if (facts.highestBone >= bones)
        return "a vertex is bound to bone " + std::to_string(facts.highestBone) + " but its skeleton " +
               facts.skeleton + " has " + std::to_string(bones) + " bones";
    return std::string();
}

// Once for each file: a mesh that does not load is asked for again with
// every role made from it.
void ReportUnloadable(const std::string& file, const std::string& why)
{
    static std::set<std::string> reported;
    if (reported.insert(file).second) LogLine("Mesh %s does not load: %s", file.c_str(), why.c_str());
}

} // namespace

int32_t CVyMesh::GetMaterialCopyCount() { return g_materialCounter; }

CVyMesh::CVyMesh(Ogre::SceneManager* scene)
{
    SetScene(scene ? scene : FindMainScene());
}

// Attachments are let go before the entity whose bones they hang on; the loop ends because
// DetachFromBone erases each entry it is given.
CVyMesh::~CVyMesh()
{
    // Once the engine has shut its scene down, its objects are gone with it.
    if (!SceneAlive()) return;
    while (!m_attachments.empty()) DetachFromBone(m_attachments.begin()->first);
    ReleaseEntity();
}

void CVyMesh::ReleaseEntity()
{
    // The player's states belong to the entity.
    m_player.Clear();
    if (m_entity) {
        DetachFromHolder(m_entity);
        m_entity->detachAllObjectsFromBone();
        m_sceneManager->destroyEntity(m_entity);
        m_entity = nullptr;
    }
    // The copies go after the entity that used them. The material manager would otherwise keep
    // them for good.
    for (const Ogre::MaterialPtr& copy : m_materialCopies) Ogre::MaterialManager::getSingleton().remove(copy);
    m_materialCopies.clear();
    if (m_node) {
        m_sceneManager->destroySceneNode(m_node);
        m_node = nullptr;
    }
}

bool CVyMesh::Load(const std::string& fileName)
{
    // Loading again drops the old model first, so after a failure the object has no model rather
    // than its former one.
    if (m_entity || m_node) {
        // Objects hung on the old entity's bones go back to their own nodes.
        for (auto& attached : m_attachments)
            if (Ogre::Entity* entity = attached.second->GetEntity()) {
                DetachFromHolder(entity);
                if (Ogre::SceneNode* node = attached.second->GetSceneNode()) node->attachObject(entity);
            }
        m_attachments.clear();
        ReleaseEntity();
    }
    m_fileName = fileName;
    // A fresh number for each load keeps the entity name unique, which the engine demands within a
    // scene.
    m_number = TakeObjectNumber();
    m_turnAngle = 0.0f;
    if (fileName.empty() || fileName == "null" || !m_sceneManager) return false;

    m_entityName = fileName + std::to_string(m_number);
    try {
        const std::string why = UnreadableMesh(fileName + ".mesh");
        if (!why.empty()) {
            ReportUnloadable(fileName + ".mesh", why);
            return false;
        }
        m_node = m_sceneManager->getRootSceneNode()->createChildSceneNode();
        m_entity = m_sceneManager->createEntity(m_entityName, fileName + ".mesh");
        const Ogre::MeshPtr& mesh = m_entity->getMesh();
        if (!mesh->isPreparedForShadowVolumes()) mesh->prepareForShadowVolume();
        m_node->attachObject(m_entity);
        // SetPosition does not move the node in this mode, so the height is set here once: -204
        // for a 256 x 256 texture.
        if (m_renderToTexture) m_node->setPosition(0, PreviewFootHeight(), 0);
        for (size_t i = 0; i < m_entity->getNumSubEntities(); ++i) {
            const Ogre::MaterialPtr& material = m_entity->getSubEntity(i)->getMaterial();
            // These settings go to the material itself, not a copy, so they reach whatever else
            // uses it.
            material->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
            material->setAmbient(1, 1, 1);
        }
    } catch (const Ogre::Exception& e) {
        ReportUnloadable(fileName + ".mesh", e.getDescription());
        if (m_entity) m_sceneManager->destroyEntity(m_entity);
        if (m_node) m_sceneManager->destroySceneNode(m_node);
        m_entity = nullptr;
        m_node = nullptr;
        return false;
    }
    return true;
}

uint32_t CVyMesh::ClockNow() const { return ClockTime(m_useGameClock); }

uint32_t CVyMesh::GetCurrentTime() const { return m_player.CurrentTime(ClockNow()); }

void CVyMesh::SetPosition(int32_t x, int32_t y, float z)
{
    if (m_renderToTexture)
        DrawRenderTexture(x, y);
    else if (m_node)
        m_node->setPosition(Ogre::Real(x), Ogre::Real(y), z);
}

void CVyMesh::Update(uint32_t timeMs) { m_player.Update(timeMs, m_animationSpeed); }

void CVyMesh::SetScale(float s)
{
    if (m_node) m_node->setScale(s, s, s);
    m_scale = s;
}

void CVyMesh::Rotate(float ax, float ay, float az, float angle, bool local)
{
    // Counted even without a node. Turns of 0.5 and 0.3 about z add up to 0.8, which ResetTurn
    // hands back here as -0.8, bringing the sum to 0 again.
    if (ax == 0.0f && ay == 0.0f) m_turnAngle += angle;
    if (!m_node) return;
    m_node->rotate(Ogre::Vector3(ax, ay, az), Ogre::Radian(angle),
                   local ? Ogre::Node::TS_LOCAL : Ogre::Node::TS_WORLD);
    m_orientation = m_node->getOrientation();
}

void CVyMesh::ResetTurn(bool local) { Rotate(0, 0, 1, -m_turnAngle, local); }

// The copy gets its own entity, node and number in the same scene. Scale, orientation and
// attachments are not carried over.
std::shared_ptr<CVy3DObj> CVyMesh::Clone()
{
    if (!m_entity) return nullptr;
    auto copy = std::make_shared<CVyMesh>(m_sceneManager);
    copy->m_number = TakeObjectNumber();
    copy->m_fileName = m_fileName;
    copy->m_player.CopyFrom(m_player, nullptr);
    copy->m_useGameClock = m_useGameClock;
    copy->m_entityName = m_fileName + std::to_string(copy->m_number);
    try {
        copy->m_node = m_sceneManager->getRootSceneNode()->createChildSceneNode();
        copy->m_entity = m_entity->clone(copy->m_entityName);
        for (size_t i = 0; i < copy->m_entity->getNumSubEntities(); ++i) {
            Ogre::SubEntity* sub = copy->m_entity->getSubEntity(i);
            // Own materials keep a later tint or diffuse colour of the copy from reaching the
            // original.
            Ogre::MaterialPtr materialCopy = CopyMaterial(sub->getMaterial());
            copy->m_materialCopies.push_back(materialCopy);
            sub->setMaterial(materialCopy);
        }
        copy->m_node->attachObject(copy->m_entity);
    } catch (const Ogre::Exception&) {
        // Dropping the copy runs its destructor, which releases whatever had been made so far.
        return nullptr;
    }
    // The engine clones the animation states as they stand; they are switched off so the copy does
    // not start in the middle of the source's animation.
    if (Ogre::AnimationStateSet* states = copy->m_entity->getAllAnimationStates())
        for (auto& state : states->getAnimationStates()) state.second->setEnabled(false);
    copy->SetDiffuse(1, 1, 1, 1);
    return copy;
}

void CVyMesh::SetQueryFlags(uint32_t mask)
{
    if (m_entity) m_entity->setQueryFlags(mask);
}

void CVyMesh::SetVisible(bool visible)
{
    // While hung on another object's bone the entity is not under this object's node, so both are
    // set.
    if (m_entity) m_entity->setVisible(visible);
    if (m_node) m_node->setVisible(visible, true);
}

void CVyMesh::SetOrientation(const Ogre::Quaternion& q)
{
    m_orientation = q;
    if (!m_node) return;
    // The old orientation is replaced, not added to. m_turnAngle is left alone, so ResetTurn still
    // takes back the turns counted before.
    m_node->resetOrientation();
    m_node->rotate(q, Ogre::Node::TS_LOCAL);
}

void CVyMesh::PlayAnimation(const char* name, bool loop, int32_t blendMs, float speed, bool gameClock)
{
    // Set before the time is read, so that the animation starts on the clock it will run on.
    m_useGameClock = gameClock;
    const uint32_t now = GetCurrentTime();
    Ogre::AnimationStateSet* states = m_entity ? m_entity->getAllAnimationStates() : nullptr;
    m_player.Play(states, name ? name : "", loop, blendMs, speed, now);
    CVy3DObj::PlayAnimation(name, loop, blendMs, speed, gameClock);
}

void CVyMesh::StopAnimations(int32_t blendMs) { m_player.Stop(blendMs); }

void CVyMesh::PauseAnimations(bool paused) { m_player.Pause(paused, ClockNow()); }

bool CVyMesh::HasAnimation(const char* name)
{
    // A missing entity, a null name and an unknown name are all caught here, so the accessors
    // below can ask the engine for the state, which throws on an unknown name.
    Ogre::AnimationStateSet* states = m_entity ? m_entity->getAllAnimationStates() : nullptr;
    return states && name && states->hasAnimationState(name);
}

float CVyMesh::GetAnimationLength(const char* name)
{
    return HasAnimation(name) ? m_entity->getAnimationState(name)->getLength() : 0.0f;
}

float CVyMesh::GetAnimationTime(const char* name)
{
    return HasAnimation(name) ? m_entity->getAnimationState(name)->getTimePosition() : 0.0f;
}

void CVyMesh::SetAnimationTime(const char* name, float seconds)
{
    if (HasAnimation(name)) m_entity->getAnimationState(name)->setTimePosition(seconds);
}

bool CVyMesh::PositionOf(const Ogre::Vector3& bonePosition, float* x, float* y, float* z) const
{
    // The bone's position is relative to the entity: it is scaled, turned and moved by this
    // object's own node, even while the entity hangs elsewhere. One scale factor is enough because
    // SetScale sets all three alike. A bone at (0, 0, 50), scale 2, no turn, node at (100, 200, 0)
    // gives (100, 200, 100). The callers check m_entity, and m_node exists whenever it does.
    const Ogre::Vector3 p =
        m_node->getOrientation() * (bonePosition * m_node->getScale().x) + m_node->getPosition();
    if (x) *x = p.x;
    if (y) *y = p.y;
    if (z) *z = p.z;
    return true;
}

bool CVyMesh::GetBonePosition(const std::string& bone, float* x, float* y, float* z)
{
    if (!m_entity || !m_entity->hasSkeleton() || !m_entity->getSkeleton()->hasBone(bone)) return false;
    return PositionOf(m_entity->getSkeleton()->getBone(bone)->_getDerivedPosition(), x, y, z);
}

bool CVyMesh::GetRootBonePosition(float* x, float* y, float* z)
{
    if (!m_entity || !m_entity->hasSkeleton() || m_entity->getSkeleton()->getRootBones().empty()) return false;
    return PositionOf(m_entity->getSkeleton()->getRootBones()[0]->_getDerivedPosition(), x, y, z);
}

void CVyMesh::DetachFromBone(const std::string& bone)
{
    auto found = m_attachments.find(bone);
    if (found == m_attachments.end()) return;
    Ogre::Entity* attached = found->second->GetEntity();
    // The object may have been hung somewhere else since, so it is taken off only while it still
    // hangs on this entity. It is not put back on its own node.
    if (m_entity && attached && attached->isParentTagPoint() &&
        static_cast<Ogre::TagPoint*>(attached->getParentNode())->getParentEntity() == m_entity)
        m_entity->detachObjectFromBone(attached);
    m_attachments.erase(found);
}

void CVyMesh::AttachToBone(const std::string& bone, const std::shared_ptr<CVy3DObj>& object)
{
    Ogre::Entity* attached = object ? object->GetEntity() : nullptr;
    // Covers a missing model on either side, an unknown bone and an entity hung on itself. The
    // entry AttachObject has just recorded is erased again.
    if (!m_entity || !attached || !m_entity->hasSkeleton() || !m_entity->getSkeleton()->hasBone(bone) ||
        attached == m_entity) {
        m_attachments.erase(bone);
        return;
    }
    // The engine accepts only one parent for an entity, so the old holder must let go first.
    DetachFromHolder(attached);
    try {
        m_entity->attachObjectToBone(bone, attached);
    } catch (const Ogre::Exception&) {
        // An object that cannot hang here goes back to its own node.
        if (Ogre::SceneNode* node = object->GetSceneNode()) node->attachObject(attached);
        m_attachments.erase(bone);
    }
}

// Works in two steps. A pass with one texture unit gets a material copy of its own and a tint
// unit; then passes with two units are coloured. A later call finds two units already and only
// changes the colour, so copies do not pile up. Passes with no unit or more than two keep their
// look.
void CVyMesh::SetTint(float r, float g, float b, int32_t mode)
{
    if (m_entity) {
        for (size_t i = 0; i < m_entity->getNumSubEntities(); ++i) {
            Ogre::SubEntity* sub = m_entity->getSubEntity(i);
            Ogre::Pass* pass = FirstPass(sub->getMaterial());
            if (!pass || pass->getNumTextureUnitStates() != 1) continue;
            Ogre::MaterialPtr copy = CopyMaterial(sub->getMaterial());
            m_materialCopies.push_back(copy);
            sub->setMaterial(copy);
            AddTintUnit(*FirstPass(copy));
        }
        for (size_t i = 0; i < m_entity->getNumSubEntities(); ++i) {
            Ogre::Pass* pass = FirstPass(m_entity->getSubEntity(i)->getMaterial());
            if (pass && pass->getNumTextureUnitStates() == 2) SetTintColour(*pass, r, g, b, mode);
        }
    }
    // Stored even when no entity could be tinted, so GetTint returns what was last asked for.
    m_tintR = r;
    m_tintG = g;
    m_tintB = b;
    m_tintMode = mode;
}

void CVyMesh::GetTint(float* r, float* g, float* b, int32_t* mode) const
{
    if (r) *r = m_tintR;
    if (g) *g = m_tintG;
    if (b) *b = m_tintB;
    if (mode) *mode = m_tintMode;
}

void CVyMesh::SetDiffuse(float r, float g, float b, float a)
{
    // Writes into the materials in use; one that was not copied by Clone or SetTint is shared, so
    // other objects using it change as well.
    if (m_entity)
        for (size_t i = 0; i < m_entity->getNumSubEntities(); ++i)
            m_entity->getSubEntity(i)->getMaterial()->setDiffuse(r, g, b, a);
    m_diffuseR = r;
    m_diffuseG = g;
    m_diffuseB = b;
    m_diffuseA = a;
}

void CVyMesh::GetDiffuse(float* r, float* g, float* b, float* a) const
{
    if (r) *r = m_diffuseR;
    if (g) *g = m_diffuseG;
    if (b) *b = m_diffuseB;
    if (a) *a = m_diffuseA;
}

void CVyMesh::CopyAnimationState(const CVyMesh& source)
{
    // The player is tied to this entity's own states, since the source's belong to the source's
    // entity; without an entity there are none to tie.
    m_player.CopyFrom(source.m_player, m_entity ? m_entity->getAllAnimationStates() : nullptr);
}

} // namespace VyLib
