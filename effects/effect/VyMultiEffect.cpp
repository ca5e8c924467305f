/*
 * Runs one effect instance: a mesh with its own material copy, a track of colour, alpha and scale,
 * and named elements hung on the mesh's bones. Build and Clone both make the mesh first and the
 * elements after it. An attach method puts the mesh's entity on a node or bone, Play sets the
 * start time and shows the first frame, and Update must then be called with times of the same
 * clock. m_elements owns the elements, while m_fileOrder points to them in file order; AddElement
 * keeps the two in step.
 */
#include "effects/effect/VyMultiEffect.h"

#include <OGRE/OgreCamera.h>
#include <OGRE/OgreEntity.h>
#include <OGRE/OgreSceneManager.h>
#include <OGRE/OgreException.h>
#include <OGRE/OgreMaterialManager.h>
#include <OGRE/OgrePass.h>
#include <OGRE/OgreSceneNode.h>
#include <OGRE/OgreSkeletonInstance.h>
#include <OGRE/OgreSubEntity.h>
#include <OGRE/OgreTagPoint.h>
#include <OGRE/OgreTechnique.h>

#include <algorithm>
#include <cmath>

#include "effects/effect/Vy3DEffectObj.h"
#include "effects/objects/Vy3DObj.h"
#include "effects/objects/VyMesh.h"
#include "effects/objects/VyMultiMesh.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"

namespace VyLib {

namespace {

// How much nearer the camera each place in the file sets an element: far
// more than the rounding of a squared distance to the camera, far less than
// a pixel (a unit is a pixel).
constexpr float kLayerStep = 0.1f;

// Process-wide numbering of the effects' material copies.
uint64_t g_effectMaterialCounter = 0;

// Whether every pass of the material blends by the lit diffuse alpha, so
// that a diffuse alpha of 0 draws nothing at all.
bool FadesByDiffuseAlpha(const Ogre::Material& material)
{
    // Judges by the first technique alone. A material without passes counts as not fading, which
    // leaves the mesh drawn.
    const Ogre::Technique* technique = material.getNumTechniques() > 0 ? material.getTechnique(0) : nullptr;
    if (!technique || technique->getNumPasses() == 0) return false;
    for (const Ogre::Pass* pass : technique->getPasses()) {
        // With lighting on, source-alpha blending takes its alpha from the diffuse colour. An
        // unlit pass, tracked vertex colours or a shader may take it from elsewhere, so a single
        // such pass makes the answer no.
        if (pass->getSourceBlendFactor() != Ogre::SBF_SOURCE_ALPHA ||
            pass->getDestBlendFactor() != Ogre::SBF_ONE_MINUS_SOURCE_ALPHA || !pass->getLightingEnabled() ||
            (pass->getVertexColourTracking() & Ogre::TVC_DIFFUSE) != 0 || pass->hasVertexProgram() ||
            pass->hasFragmentProgram())
            return false;
    }
    return true;
}

// An object of kind 1 is a multi mesh and has no single entity, so its part 0 stands for the
// whole.
Ogre::Entity* EntityOf(CVy3DObj* object)
{
    if (!object) return nullptr;
    if (object->GetObjectKind() == 1) return static_cast<CVyMultiMesh*>(object)->GetPartEntity(0);
    return object->GetEntity();
}

// The mesh's engine objects exist only while the scene that made them does.
Ogre::Entity* LiveEntity(const std::shared_ptr<CVyMesh>& mesh)
{
    if (!mesh || !mesh->GetEntity() || !mesh->GetSceneManager()) return nullptr;
    return CVy3DObj::FindMainScene() == mesh->GetSceneManager() ? mesh->GetEntity() : nullptr;
}

void RemoveMaterial(const std::string& name)
{
    // Does nothing for an instance that never made a copy, or once the material manager is gone,
    // so destructors may call it at exit.
    if (name.empty() || !Ogre::MaterialManager::getSingletonPtr()) return;
    Ogre::MaterialManager::getSingleton().remove(name, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
}

} // namespace

CVyMultiEffect::CVyMultiEffect() = default;

// The order matters. The entity is detached while the mesh still holds it, the elements go before
// the mesh because their engine objects hang on its bones, and the material copy goes after the
// entity that used it.
CVyMultiEffect::~CVyMultiEffect()
{
    Stop(-1);
    Detach();
    m_fileOrder.clear();
    m_elements.clear();
    m_mesh.reset();
    RemoveMaterial(m_materialCopy);
}

CVy3DEffectObj* CVyMultiEffect::FindElement(const std::string& name) const
{
    auto found = m_elements.find(name);
    return found == m_elements.end() ? nullptr : found->second.get();
}

void CVyMultiEffect::TakeMesh()
{
    CGraphicsManager* gm = GetGraphicsManager();
    // m_mesh stays null without a graphics manager or when the file names no mesh, so the other
    // methods test it before use.
    m_mesh = gm && !m_meshFile.empty() ? gm->GetMesh(m_meshFile, true) : nullptr;
    if (!m_mesh) return;
    ApplyRotation();
}

void CVyMultiEffect::BuildMesh()
{
    TakeMesh();
    ApplyMaterial();
    if (!m_mesh || !m_mesh->GetEntity() || !m_mesh->GetSceneNode()) return;
    m_nodeTarget = m_mesh->GetSceneNode();
    // Taken off its node, the entity does not show until one of the attach methods hangs it
    // somewhere. m_nodeTarget remembers the node.
    if (m_mesh->GetEntity()->getParentSceneNode() == m_nodeTarget) m_nodeTarget->detachObject(m_mesh->GetEntity());
}

void CVyMultiEffect::ApplyRotation()
{
    if (!m_mesh) return;
    Ogre::Vector3 axis(m_rotateX, m_rotateY, m_rotateZ);
    // A zero axis cannot be normalised, so the turn goes about Z: axis (0, 0, 0) with 90 degrees
    // is a quarter turn in the picture plane.
    if (axis.squaredLength() <= 0.0f) axis = Ogre::Vector3::UNIT_Z;
    m_mesh->SetOrientation(Ogre::Quaternion(Ogre::Degree(m_rotateAngle), axis.normalisedCopy()));
}

// An empty path succeeds and leaves an instance with no mesh and no elements. A file that cannot
// be read changes nothing but the creation time.
bool CVyMultiEffect::Load(const std::string& path)
{
    // Taken from the real clock whatever clock the effect plays on, because the cache counts an
    // instance's age in real time.
    m_createdAt = CVy3DObj::ClockTime(false);
    if (path.empty()) return true;
    EffectFileData data;
    if (!ReadEffectFile(path, data)) return false;
    Build(path, data);
    return true;
}

void CVyMultiEffect::Build(const std::string& path, const EffectFileData& data)
{
    m_createdAt = CVy3DObj::ClockTime(false);
    m_path = path;
    m_name = data.name;
    m_meshFile = data.meshFile;
    m_rotateX = data.rotateX;
    m_rotateY = data.rotateY;
    m_rotateZ = data.rotateZ;
    m_rotateAngle = data.rotateAngle;
    m_materialName = data.materialName;
    // Has to come before the elements: trails take the mesh in their constructor, and AddElement
    // hangs billboards and particle systems on its skeleton.
    BuildMesh();
    if (!m_mesh && !m_meshFile.empty())
        LogLine("Effect %s: the mesh \"%s\" does not load; the effect shows its elements only", path.c_str(),
                m_meshFile.c_str());
    m_alphaKeys = data.alphaKeys;
    m_timeLength = data.timeLength;
    m_bindType = data.bindType;
    if (m_bindType == 1) m_boneName = data.boneName;
    m_actionName = data.actionName;

    for (const SubEffectData& sub : data.subEffects) {
        std::unique_ptr<CVy3DEffectObj> element;
        switch (sub.type) {
        case kSubEffectBillboard: {
            auto b = std::make_unique<CVyBillboard>(sub.name, sub.boneName, this);
            b->SetParams(sub.billboard);
            b->Bind(this);
            b->SetKeys(sub.billboardKeys);
            element = std::move(b);
            break;
        }
        case kSubEffectParticle: {
            auto p = std::make_unique<CVyParticle>(sub.name, sub.boneName, this, sub.particle.templateName);
            // Set before Bind, which switches the emitters to this state.
            p->SetEmitting(sub.particle.emitting);
            if (sub.particle.influx) {
                p->AddCenterForce();
                p->SetCenterForceStrength(sub.particle.influxSpeed);
            }
            p->Bind(this);
            p->SetKeys(sub.particleKeys);
            // The longest emitter of all particle elements is kept for IsFinishedWithEmitters.
            m_emitterLength = std::max(m_emitterLength, p->GetEmitterLength());
            element = std::move(p);
            break;
        }
        case kSubEffectTrail: {
            auto t = std::make_unique<CVyTrailEffect>(sub.name, sub.boneName, this);
            t->Bind(this);
            t->SetKeys(sub.trailKeys);
            element = std::move(t);
            break;
        }
        case kSubEffectFragment: {
            auto f = std::make_unique<CVySubFragEffect>(sub.name, sub.boneName, this);
            f->Bind(this);
            f->SetKeys(sub.fragKeys);
            element = std::move(f);
            break;
        }
        // An element of another type is passed over and takes no place in the file order.
        default: continue;
        }
        AddElement(std::move(element));
    }
}

// Hangs the element on its bone and takes ownership under its name. Elements named A, B, A leave
// the order B, A, the second A having replaced the first.
void CVyMultiEffect::AddElement(std::unique_ptr<CVy3DEffectObj> element)
{
    HangOnBone(*element);
    const std::string name = element->GetName();
    std::unique_ptr<CVy3DEffectObj>& slot = m_elements[name];
    // A later element of the same name takes the place of the earlier one.
    if (slot) m_fileOrder.erase(std::find(m_fileOrder.begin(), m_fileOrder.end(), slot.get()));
    // The raw pointer is taken before the move empties the argument. The assignment below destroys
    // a replaced element, whose entry has already left m_fileOrder.
    m_fileOrder.push_back(element.get());
    slot = std::move(element);
}

// Elements on one bone would lie equally far from the camera, and their drawing order would be
// left to chance. Each is moved towards the camera by its place in the file, so later ones are
// drawn over earlier ones: place 3 moves by 0.3 units. The bones and the node turn, so this is
// worked out anew on each Update, and setPosition replaces the last shift instead of adding to it.
void CVyMultiEffect::LayerElements()
{
    if (m_fileOrder.size() < 2) return;
    Ogre::SceneManager* scene = CVy3DObj::FindMainScene();
    if (!scene || scene->getCameras().empty()) return;
    // The scene's first camera is taken as the one that views the effect.
    const Ogre::Vector3 towardsCamera = -scene->getCameras().begin()->second->getDerivedDirection();
    for (size_t place = 1; place < m_fileOrder.size(); ++place) {
        Ogre::MovableObject* object = m_fileOrder[place]->GetBoneObject();
        // Only an object on a bone has a tag point that can be shifted. One hung straight on the
        // node stays where it is.
        if (!object || !object->isParentTagPoint()) continue;
        auto* tag = static_cast<Ogre::TagPoint*>(object->getParentNode());
        Ogre::Node* bone = tag->getParent();
        Ogre::Node* holder = tag->getParentEntity() ? tag->getParentEntity()->getParentNode() : nullptr;
        if (!bone || !holder) continue;
        // The tag point lies in the bone's space, the bone in the holder's.
        const Ogre::Vector3 inHolder =
            holder->convertWorldToLocalDirection(towardsCamera * (kLayerStep * float(place)), true);
        // Both conversions take the scale into account, so the shift keeps its length in the
        // world: under a node of scale 2, a shift of 0.1 becomes 0.05 in the node's space.
        const Ogre::Vector3 inBone = bone->convertWorldToLocalDirection(inHolder, true);
        // A scale of 0 (an effect shrunk to nothing) leaves no direction.
        if (std::isfinite(inBone.x) && std::isfinite(inBone.y) && std::isfinite(inBone.z)) tag->setPosition(inBone);
    }
}

void CVyMultiEffect::HangOnBone(CVy3DEffectObj& element)
{
    Ogre::MovableObject* object = element.GetBoneObject();
    if (!object || !m_mesh) return;
    Ogre::Entity* entity = m_mesh->GetEntity();
    if (!entity) return;
    // The engine throws when an object cannot be attached. The element then stays unattached, and
    // the rest of the effect goes on loading.
    try {
        if (entity->hasSkeleton() && entity->getSkeleton()->hasBone(element.GetBoneName())) {
            entity->attachObjectToBone(element.GetBoneName(), object);
            return;
        }
    } catch (const Ogre::Exception& e) {
        LogLine("Effect %s: element %s: %s", m_path.c_str(), element.GetName().c_str(), e.getDescription().c_str());
        return;
    }
    // Without that bone the element shows at the mesh's own place.
    LogLine("Effect %s: element %s: the mesh has no bone \"%s\"", m_path.c_str(), element.GetName().c_str(),
            element.GetBoneName().c_str());
    // Attaching an object that already hangs somewhere would throw, hence the test.
    if (m_mesh->GetSceneNode() && !object->isAttached()) m_mesh->GetSceneNode()->attachObject(object);
}

// ApplyValues writes colours straight into the entity's materials. Without a copy of its own,
// every instance that shares the material would change colour and fade along with this one.
void CVyMultiEffect::ApplyMaterial()
{
    if (!m_mesh || !m_mesh->GetEntity() || m_mesh->GetEntity()->getNumSubEntities() == 0) return;
    Ogre::Entity* entity = m_mesh->GetEntity();
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr source =
        materials.getByName(m_materialName, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    // A name that is not found falls back to the material the mesh came with on its first part.
    if (!source) source = entity->getSubEntity(0)->getMaterial();
    if (!source) return;
    // One copy for the whole entity (an earlier copy of this instance goes).
    const std::string previous = m_materialCopy;
    m_materialCopy = "matName_mat" + std::to_string(g_effectMaterialCounter++);
    Ogre::MaterialPtr copy = source->clone(m_materialCopy);
    entity->setMaterial(copy);
    // Removed only now, after the entity has switched to the new copy. On the first call the name
    // is empty and nothing is removed.
    RemoveMaterial(previous);
}

// The caller owns the returned instance. It gets its own mesh, material copy and elements, has no
// start time, and does not move until Play.
CVyMultiEffect* CVyMultiEffect::Clone() const
{
    auto* c = new CVyMultiEffect;
    c->m_createdAt = CVy3DObj::ClockTime(false);
    c->m_name = m_name;
    c->m_path = m_path;
    c->m_meshFile = m_meshFile;
    c->m_rotateX = m_rotateX;
    c->m_rotateY = m_rotateY;
    c->m_rotateZ = m_rotateZ;
    c->m_rotateAngle = m_rotateAngle;
    c->m_materialName = m_materialName;
    // Reads the mesh file, rotation and material name, so these are copied above it. The elements
    // below need the finished mesh.
    c->BuildMesh();
    c->m_alphaKeys = m_alphaKeys;
    c->m_timeLength = m_timeLength;
    c->m_bindType = m_bindType;
    c->m_boneName = m_boneName;
    c->m_actionName = m_actionName;
    c->m_emitterLength = m_emitterLength;
    c->m_speed = m_speed;
    c->m_loop = m_loop;
    c->m_useGameClock = m_useGameClock;
    // Goes by file order and not by the map's name order, so that LayerElements gives the copies
    // the same places.
    for (const CVy3DEffectObj* element : m_fileOrder) {
        std::unique_ptr<CVy3DEffectObj> copy = element->Clone(c);
        // A cloned billboard has no private material and a cloned particle system has not had its
        // emitters set until this call.
        copy->Bind(c);
        c->AddElement(std::move(copy));
    }
    return c;
}

uint32_t CVyMultiEffect::GetCurrentTime() const { return CVy3DObj::ClockTime(m_useGameClock); }

void CVyMultiEffect::Play(bool loop, float speed, bool gameClock)
{
    if (m_mesh) m_mesh->PlayAnimation("effect", loop, 0, speed, gameClock);
    for (auto& [name, element] : m_elements) element->Play(loop, speed, gameClock);
    m_loop = loop;
    m_speed = speed;
    m_useGameClock = gameClock;
    m_playing = true;
    const uint32_t t = GetCurrentTime();
    // The alpha track is stepped from m_loopBase, while the finish tests measure from m_startTime.
    // Both begin at the same moment.
    m_loopBase = t;
    m_startTime = t;
    // Shows the first frame at once instead of the look left from before. It needs m_playing and
    // the loop base, so it comes last.
    Update(t);
}

void CVyMultiEffect::Update(uint32_t now)
{
    // After Stop neither the mesh nor the elements are stepped until the next Play.
    if (!m_playing) return;
    if (m_mesh) m_mesh->Update(now);
    AlphaKey values;
    if (AlphaTrackStep(m_alphaKeys, now, m_loopBase, m_speed, m_loop, m_playing, values)) ApplyValues(values, true);
    for (auto& [name, element] : m_elements) element->Update(now);
    // Comes last because it reads the bones and the node's scale, which the steps above may have
    // changed.
    LayerElements();
}

void CVyMultiEffect::ApplyValues(const AlphaKey& v, bool ambientToo)
{
    // Kept before the entity check, so the shown values are known without a live scene too.
    m_shown = v;
    Ogre::Entity* entity = LiveEntity(m_mesh);
    if (!entity) return;
    for (size_t i = 0; i < entity->getNumSubEntities(); ++i) {
        Ogre::SubEntity* sub = entity->getSubEntity(i);
        const Ogre::MaterialPtr& material = sub->getMaterial();
        if (!material) continue;
        if (ambientToo) material->setAmbient(v.r, v.g, v.b);
        material->setDiffuse(v.r, v.g, v.b, v.a);
        // Faded out wholly (a carrier of elements that shows nothing of its
        // own), the mesh takes no draw call; the elements on its bones show.
        sub->setVisible(v.a > 0.0f || !FadesByDiffuseAlpha(*material));
    }
    // Replaces the node's scale and does not multiply it, so a scale set on that node earlier is
    // lost when a key is applied.
    if (m_mesh->GetSceneNode()) m_mesh->GetSceneNode()->setScale(v.sx, v.sy, v.sz);
}

// Goes back to the beginning instead of freezing: the animation is set to time 0 and the first
// key's colour, alpha and scale are applied. A later use therefore does not begin with the last,
// perhaps wholly faded, look.
void CVyMultiEffect::Stop(int32_t blendMs)
{
    if (m_mesh) {
        m_mesh->StopAnimations(blendMs);
        m_mesh->SetAnimationTime("effect", 0.0f);
    }
    for (auto& [name, element] : m_elements) element->Stop();
    // The first key's colour comes back; the ambient keeps the last frame's.
    if (!m_alphaKeys.empty()) ApplyValues(m_alphaKeys.begin()->second, false);
    m_playing = false;
}

bool CVyMultiEffect::IsFinished() const
{
    // An instance played at speed 0 stands still and never ends.
    if (m_loop || !(m_speed > 0.0f)) return false;
    // A length of 2000 at speed 2 is over once more than 1000 ms have passed. The unsigned
    // difference stays right when the 32-bit clock wraps around.
    return double(GetCurrentTime() - m_startTime) > double(m_timeLength) / m_speed;
}

// Allows for emitters that start as late as the end of the track: with a length of 1000, an
// emitter of 500 and speed 1, the effect ends after 1500 ms. The sum is made in double, so it
// cannot overflow.
bool CVyMultiEffect::IsFinishedWithEmitters() const
{
    if (m_loop || !(m_speed > 0.0f)) return false;
    return double(GetCurrentTime() - m_startTime) > (double(m_emitterLength) + m_timeLength) / m_speed;
}

void CVyMultiEffect::Init(bool visible)
{
    if (m_mesh) m_mesh->SetVisible(visible);
    for (auto& [name, element] : m_elements) element->SetVisible(visible);
    m_visible = visible;
    // Puts a hidden effect far off the screen as well. SetPosition ignores this for an effect
    // bound to another object.
    if (!visible) SetPosition(-10000, -10000, 0.0f);
}

void CVyMultiEffect::Detach()
{
    // The entity leaves whatever holds it, read from the entity itself: the
    // object it was attached to may be gone by now.
    Ogre::Entity* entity = LiveEntity(m_mesh);
    if (entity && entity->isAttached()) entity->detachFromParent();
}

void CVyMultiEffect::AttachToOwnNode()
{
    // Undoes an earlier AttachTo, so the node no longer follows another object.
    ReturnToSceneRoot();
    // An entity can hang in one place only, and attachObject throws if it is still held elsewhere.
    Detach();
    m_bindType = 0;
    m_boneTarget = nullptr;
    m_nodeTarget = m_mesh ? m_mesh->GetSceneNode() : nullptr;
    if (m_nodeTarget && m_mesh->GetEntity()) m_nodeTarget->attachObject(m_mesh->GetEntity());
}

// The binding is recorded before the target is checked, so the bind type and bone name hold even
// when nothing could be attached. If the engine throws, for instance for an unknown bone, the
// entity stays detached and the mesh does not show.
void CVyMultiEffect::AttachToBone(const std::string& bone, CVy3DObj* object)
{
    Detach();
    m_bindType = 1;
    m_boundObject = object;
    m_boneTarget = EntityOf(object);
    m_nodeTarget = nullptr;
    m_boneName = bone;
    if (!m_boneTarget || !m_mesh || !m_mesh->GetEntity()) return;
    try {
        m_boneTarget->attachObjectToBone(bone, m_mesh->GetEntity());
    } catch (const Ogre::Exception& e) {
        LogLine("Effect %s: cannot hang on the bone \"%s\": %s", m_path.c_str(), bone.c_str(),
                e.getDescription().c_str());
    }
}

void CVyMultiEffect::AttachToNode(CVy3DObj* object)
{
    Detach();
    m_bindType = 2;
    m_boundObject = object;
    m_boneTarget = nullptr;
    // With a null object or another kind, m_nodeTarget keeps its earlier value, which after
    // BuildMesh is the mesh's own node, and the entity is hung there.
    if (object && (object->GetObjectKind() == 0 || object->GetObjectKind() == 1))
        m_nodeTarget = object->GetSceneNode();
    if (m_nodeTarget && m_mesh && m_mesh->GetEntity()) m_nodeTarget->attachObject(m_mesh->GetEntity());
}

// Moves the whole node under the object's node, where AttachToNode moves only the entity. The bind
// type stays as it was, and ReturnToSceneRoot undoes the move.
void CVyMultiEffect::AttachTo(CVy3DObj* object)
{
    if (!object || !m_nodeTarget) return;
    Ogre::SceneNode* parent = object->GetSceneNode();
    if (!parent || parent == m_nodeTarget) return;
    // A node can have one parent only, so it leaves the old one before addChild.
    if (m_nodeTarget->getParent()) m_nodeTarget->getParent()->removeChild(m_nodeTarget);
    m_boundObject = object;
    // The effect keeps its own size however the object is scaled.
    m_nodeTarget->setInheritScale(false);
    m_nodeTarget->setPosition(Ogre::Vector3::ZERO);
    parent->addChild(m_nodeTarget);
}

void CVyMultiEffect::ReturnToSceneRoot()
{
    Ogre::SceneNode* node = m_mesh ? m_mesh->GetSceneNode() : nullptr;
    if (!node) return;
    Ogre::SceneNode* root = node->getCreator()->getRootSceneNode();
    Ogre::Node* parent = node->getParent();
    // A node already under the root keeps its place and m_boundObject. One without a parent is
    // simply added to the root.
    if (parent == root) return;
    if (parent) parent->removeChild(node);
    root->addChild(node);
    m_boundObject = nullptr;
}

void CVyMultiEffect::SetPosition(int32_t x, int32_t y, float z)
{
    // A bound effect gets its place from its node or bone, so a position given here is ignored.
    if (m_bindType == 0 && m_mesh) m_mesh->SetPosition(x, y, z);
}

void CVyMultiEffect::SetScale(float s)
{
    if (m_mesh) m_mesh->SetScale(s);
}

void CVyMultiEffect::Rotate(float ax, float ay, float az, float angle, bool local)
{
    if (m_mesh) m_mesh->Rotate(ax, ay, az, angle, local);
}

void CVyMultiEffect::ResetTurn(bool local)
{
    if (m_mesh) m_mesh->ResetTurn(local);
}

Ogre::Quaternion CVyMultiEffect::GetOrientation() const
{
    return m_mesh ? m_mesh->GetOrientation() : Ogre::Quaternion::IDENTITY;
}

void CVyMultiEffect::SetOrientation(const Ogre::Quaternion& q)
{
    if (m_mesh) m_mesh->SetOrientation(q);
}

// The length of the mesh's "effect" animation, not the time length from the file, by which
// IsFinished goes.
float CVyMultiEffect::GetLength() const { return m_mesh ? m_mesh->GetAnimationLength("effect") : 0.0f; }

float CVyMultiEffect::GetAnimationTime() const { return m_mesh ? m_mesh->GetAnimationTime("effect") : 0.0f; }

void CVyMultiEffect::SetAnimationTime(float seconds)
{
    if (m_mesh) m_mesh->SetAnimationTime("effect", seconds);
}

void CVyMultiEffect::SetSpeed(float speed)
{
    if (m_mesh) m_mesh->SetAnimationSpeed(speed);
    for (auto& [name, element] : m_elements) element->SetSpeed(speed);
    // The start time stays, so IsFinished measures the whole run at the new speed. A 1000 ms
    // effect that is 600 ms in and goes from speed 1 to 2 has its end at 500 ms and counts as
    // finished at once.
    m_speed = speed;
}

} // namespace VyLib
