/*
 * Renders 3D character models in an OGRE scene of their own, into a texture whose surface is
 * handed to the CCharacter base. The constructor builds scene and camera first, because the render
 * target needs the camera. AddModel stores a model under its id and makes it m_current; scaling,
 * turning, head material and animation then act on that one model. PlayAnimation marks which
 * animations fade in or out, and OnUpdate carries the fades and the time forward. m_number goes
 * into the names of scene, texture, entities and outline meshes, so several characters can exist
 * side by side.
 */
#include "engine/graphics/VyOgreCharacter.h"

#include <OGRE/OgreAnimationState.h>
#include <OGRE/OgreCamera.h>
#include <OGRE/OgreEntity.h>
#include <OGRE/OgreHardwarePixelBuffer.h>
#include <OGRE/OgreLight.h>
#include <OGRE/OgreMaterialManager.h>
#include <OGRE/OgreMesh.h>
#include <OGRE/OgreMeshManager.h>
#include <OGRE/OgreRenderTexture.h>
#include <OGRE/OgreRoot.h>
#include <OGRE/OgreSceneManager.h>
#include <OGRE/OgreSceneNode.h>
#include <OGRE/OgreSubEntity.h>
#include <OGRE/OgreSubMesh.h>
#include <OGRE/OgreTechnique.h>
#include <OGRE/OgreTextureManager.h>
#include <OGRE/OgreViewport.h>

#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/PreviewScene.h"

namespace VyLib {
namespace {

// Black whatever the lights: the outline's material unless the data brings
// its own.
void EnsureOutlineMaterial()
{
    auto& materials = Ogre::MaterialManager::getSingleton();
    // The material is shared by name, so the first outline makes it and later ones find it.
    if (materials.resourceExists(CVyOgreCharacter::kOutlineMaterial, Ogre::RGN_DEFAULT)) return;
    Ogre::MaterialPtr material = materials.create(CVyOgreCharacter::kOutlineMaterial, Ogre::RGN_DEFAULT);
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setAmbient(0, 0, 0);
    pass->setDiffuse(0, 0, 0, 1);
    pass->setSpecular(0, 0, 0, 1);
    pass->setSelfIllumination(0, 0, 0);
}

// Swaps the last two indices of each triangle, so (0, 1, 2) becomes (0, 2, 1) and faces the other
// way. With back faces culled, the enlarged copy then shows its far side as a rim and does not
// cover the model. The indices are taken as a triangle list.
void ReverseWinding(Ogre::IndexData* indices)
{
    if (!indices || !indices->indexBuffer || indices->indexCount < 3) return;
    Ogre::HardwareIndexBufferSharedPtr buffer = indices->indexBuffer;
    const bool wide = buffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT;
    void* data = buffer->lock(Ogre::HardwareBuffer::HBL_NORMAL);
    const size_t triangles = indices->indexCount / 3;
    for (size_t t = 0; t < triangles; ++t) {
        const size_t i = indices->indexStart + t * 3;
        if (wide) std::swap(static_cast<uint32_t*>(data)[i + 1], static_cast<uint32_t*>(data)[i + 2]);
        else std::swap(static_cast<uint16_t*>(data)[i + 1], static_cast<uint16_t*>(data)[i + 2]);
    }
    buffer->unlock();
}

// Whether the sub-mesh has its own positions and normals in one buffer.
bool CanInflate(const Ogre::SubMesh* sub)
{
    // Inflate works on the sub-mesh's own vertexData, so one that uses the shared vertices is
    // turned down.
    if (sub->useSharedVertices || !sub->vertexData) return false;
    const Ogre::VertexDeclaration* declaration = sub->vertexData->vertexDeclaration;
    const Ogre::VertexElement* position = declaration->findElementBySemantic(Ogre::VES_POSITION);
    const Ogre::VertexElement* normal = declaration->findElementBySemantic(Ogre::VES_NORMAL);
    // Inflate locks a single buffer and reads both elements as three floats; any other layout
    // would make it write to the wrong place.
    return position && normal && position->getSource() == normal->getSource() &&
           position->getType() == Ogre::VET_FLOAT3 && normal->getType() == Ogre::VET_FLOAT3;
}

// Pushes each vertex out along its normal by thickness, in the mesh's own units. The sub-mesh must
// have passed CanInflate, as the elements are not tested again here.
void Inflate(Ogre::VertexData* vertices, float thickness)
{
    const Ogre::VertexDeclaration* declaration = vertices->vertexDeclaration;
    const Ogre::VertexElement* position = declaration->findElementBySemantic(Ogre::VES_POSITION);
    const Ogre::VertexElement* normal = declaration->findElementBySemantic(Ogre::VES_NORMAL);
    Ogre::HardwareVertexBufferSharedPtr buffer = vertices->vertexBufferBinding->getBuffer(position->getSource());
    auto* base = static_cast<unsigned char*>(buffer->lock(Ogre::HardwareBuffer::HBL_NORMAL));
    base += vertices->vertexStart * buffer->getVertexSize();
    for (size_t v = 0; v < vertices->vertexCount; ++v, base += buffer->getVertexSize()) {
        float* p = nullptr;
        float* n = nullptr;
        position->baseVertexPointerToElement(base, &p);
        normal->baseVertexPointerToElement(base, &n);
        Ogre::Vector3 direction(n[0], n[1], n[2]);
        // Unit length makes the rim equally thick whatever the normal's length: (0, 0, 2) with
        // thickness 1.5 moves the vertex 1.5 along z. OGRE leaves a zero normal as it is, so that
        // vertex stays put.
        direction.normalise();
        p[0] += direction.x * thickness;
        p[1] += direction.y * thickness;
        p[2] += direction.z * thickness;
    }
    buffer->unlock();
}

} // namespace

// Members are initialised in the order they are declared, so m_number has to be declared before
// m_renderTargetName, which is built from it.
CVyOgreCharacter::CVyOgreCharacter(bool outline, float outlineThickness, int32_t width, int32_t height)
    : CCharacter(outline, outlineThickness, width, height), m_number(TakePreviewNumber()),
      m_renderTargetName("CharacterRenderTarget" + std::to_string(m_number))
{
    BuildScene();
    CreateRenderTexture();
}

CVyOgreCharacter::~CVyOgreCharacter()
{
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    if (!root) return;
    // The viewport of the render target refers to m_camera, so the texture goes before the scene
    // that owns the camera.
    ReleaseTexture();
    std::vector<std::string> clones;
    for (auto& entry : m_models)
        if (entry.second.outlineEntity) clones.push_back(entry.second.meshName + std::to_string(m_number) + "clone");
    // This frees the nodes and entities. The cloned meshes belong to the global mesh manager and
    // would outlive the scene, so they are removed by name once no entity here uses them.
    if (m_sceneManager) root->destroySceneManager(m_sceneManager);
    for (const std::string& clone : clones) Ogre::MeshManager::getSingleton().remove(clone, Ogre::RGN_DEFAULT);
}

void CVyOgreCharacter::BuildScene()
{
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    if (!root) return;
    // OGRE refuses a second scene manager of the same name, so the number is part of it.
    const std::string number = std::to_string(m_number);
    m_sceneManager =
        root->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "OgreCharaterScene" + number);
    m_sceneManager->setAmbientLight(Ogre::ColourValue(1, 1, 1, 1));
    m_camera = m_sceneManager->createCamera("OgreCharaterCamara" + number);
    Ogre::SceneNode* cameraNode = m_sceneManager->getRootSceneNode()->createChildSceneNode();
    PreviewScene::SetUpCamera(m_camera, cameraNode, GetWidth(), GetHeight(), 1000);
    PreviewScene::AddLights(m_sceneManager);
}

// Takes the users away before the texture itself: first the render target's watcher, then the
// base's hold on the surface, then surfaces no longer in use. The manager's entry goes last, which
// frees the name for CreateRenderTexture.
void CVyOgreCharacter::ReleaseTexture()
{
    if (!IsTextureCreated()) return;
    m_renderOnDraw.Watch(nullptr);
    TextureReleased();
    if (CGraphicsManager* graphics = GetGraphicsManager()) graphics->ReleaseUnusedSurfaces();
    auto& textures = Ogre::TextureManager::getSingleton();
    if (Ogre::TexturePtr texture = textures.getByName(m_renderTargetName, Ogre::RGN_DEFAULT)) textures.remove(texture);
}

void CVyOgreCharacter::CreateRenderTexture()
{
    if (!m_camera || GetWidth() <= 0 || GetHeight() <= 0) return;
    // createManual throws when the name is already taken, so an earlier texture has to go first.
    ReleaseTexture();
    m_camera->setNearClipDistance(Ogre::Real(GetHeight() / 2));
    m_camera->setAspectRatio(Ogre::Real(GetWidth()) / Ogre::Real(GetHeight()));
    // The window is as large as the texture, so under an orthographic projection one world unit
    // across the view covers one pixel.
    m_camera->setOrthoWindow(Ogre::Real(GetWidth()), Ogre::Real(GetHeight()));
    std::shared_ptr<CSurface> surface;
    try {
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
            m_renderTargetName, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, static_cast<unsigned>(GetWidth()),
            static_cast<unsigned>(GetHeight()), 0, Ogre::PF_A8R8G8B8, Ogre::TU_RENDERTARGET);
        Ogre::RenderTexture* target = texture->getBuffer()->getRenderTarget();
        Ogre::Viewport* viewport = target->addViewport(m_camera);
        viewport->setOverlaysEnabled(false);
        viewport->setClearEveryFrame(true);
        // Alpha 0 leaves the pixels around the model transparent.
        viewport->setBackgroundColour(Ogre::ColourValue(0, 0, 0, 0));
        m_renderOnDraw.Watch(target);
        if (CGraphicsManager* graphics = GetGraphicsManager())
            surface = graphics->LoadSurface(m_renderTargetName, static_cast<uint32_t>(texture->getHandle()), true);
    } catch (const Ogre::Exception&) {
        // The exception may come after the watch was set, so it is dropped here before the local
        // texture reference is gone.
        m_renderOnDraw.Watch(nullptr);
        return;
    }
    TextureMade(std::move(surface));
}

void CVyOgreCharacter::Draw(int32_t x, int32_t y, CDisplay* display)
{
    // The view drawn this frame is rendered in it.
    if (display && IsTextureCreated()) m_renderOnDraw.Wake();
    CCharacter::Draw(x, y, display);
}

// The states live in the entities, so they are disabled before their records go; otherwise they
// would keep posing the model with nothing left to fade them. A later PlayAnimation then starts
// from time 0 and weight 0.
void CVyOgreCharacter::DisableAll(Model& model)
{
    for (auto& entry : model.animations) {
        if (entry.second.state) entry.second.state->setEnabled(false);
        if (entry.second.outlineState) entry.second.outlineState->setEnabled(false);
    }
    model.animations.clear();
}

// Removes the entities but keeps the node, which AddModel uses again. meshName must still be the
// old mesh's name, as the clone to remove is found by it.
void CVyOgreCharacter::DestroyEntities(Model& model)
{
    for (Ogre::Entity* entity : {model.entity, model.outlineEntity}) {
        if (!entity) continue;
        model.node->detachObject(entity);
        m_sceneManager->destroyEntity(entity);
    }
    if (model.outlineEntity)
        Ogre::MeshManager::getSingleton().remove(model.meshName + std::to_string(m_number) + "clone", Ogre::RGN_DEFAULT);
    model.entity = nullptr;
    model.outlineEntity = nullptr;
    model.headSubEntity = nullptr;
    // These records point to states that went with the entities, so they are dropped without being
    // disabled first.
    model.animations.clear();
}

Ogre::Entity* CVyOgreCharacter::MakeOutline(const std::string& mesh)
{
    Ogre::MeshPtr original = Ogre::MeshManager::getSingleton().load(mesh + ".mesh", Ogre::RGN_AUTODETECT);
    // Tested before cloning, so a mesh that cannot be inflated leaves nothing to clean up; the
    // model is then shown without an outline.
    for (const Ogre::SubMesh* sub : original->getSubMeshes())
        if (!CanInflate(sub)) return nullptr;
    // Mesh "a" of character number 3 gives "a3clone". DestroyEntities and the destructor build the
    // same name to remove the clone, so all three must agree.
    const std::string cloneName = mesh + std::to_string(m_number) + "clone";
    // The vertices and indices are changed in a copy, as the loaded mesh is shared with other
    // entities made from it.
    Ogre::MeshPtr clone = original->clone(cloneName);
    for (Ogre::SubMesh* sub : clone->getSubMeshes()) {
        ReverseWinding(sub->indexData);
        Inflate(sub->vertexData, OutlineThickness());
    }
    EnsureOutlineMaterial();
    Ogre::Entity* outline = m_sceneManager->createEntity(cloneName, clone);
    outline->setMaterialName(kOutlineMaterial);
    return outline;
}

bool CVyOgreCharacter::AddModel(const std::string& mesh, int32_t id)
{
    if (!m_sceneManager || mesh.empty()) return false;
    Model& model = m_models[id];
    // An id in use has its model replaced. This comes before meshName changes, because
    // DestroyEntities needs the old name.
    if (model.entity) DestroyEntities(model);
    model.meshName = mesh;
    if (!model.node) model.node = m_sceneManager->getRootSceneNode()->createChildSceneNode();
    try {
        model.entity = m_sceneManager->createEntity(mesh + std::to_string(m_number), mesh + ".mesh");
        model.node->attachObject(model.entity);
        // The model's feet stand on the draw origin's row: the camera looks
        // down at 30 degrees, so a step along y shows as half a step up.
        const float y = float(GetHeight() / 2 - static_cast<int32_t>(float(GetHeight()) * 0.9f)) * 2.0f;
        // A height of 200 gives y = (100 - 180) * 2 = -160, which shows 80 rows below the centre,
        // at row 180.
        model.node->setPosition(0, y, 0);
        for (size_t i = 0; i < model.entity->getNumSubEntities(); ++i) {
            Ogre::SubEntity* sub = model.entity->getSubEntity(i);
            // The first sub-entity whose material name contains "lian" is the one SetHeadMaterial
            // changes; without a match the pointer stays null and that method does nothing.
            if (sub->getMaterialName().find("lian") != std::string::npos) {
                model.headSubEntity = sub;
                break;
            }
        }
        if (HasOutline()) {
            model.outlineEntity = MakeOutline(mesh);
            if (model.outlineEntity) model.node->attachObject(model.outlineEntity);
        }
    } catch (const Ogre::Exception&) {
        // The entity is null when its own creation failed, and set when the outline's did.
        if (model.entity) {
            model.node->detachObject(model.entity);
            m_sceneManager->destroyEntity(model.entity);
        }
        m_sceneManager->destroySceneNode(model.node);
        // m_current may point into the map entry erased next, when the current model was being
        // replaced; it would dangle otherwise. A failed replacement therefore leaves no model
        // under this id.
        if (m_current == &model) m_current = nullptr;
        m_models.erase(id);
        return false;
    }
    SelectModel(id);
    return true;
}

bool CVyOgreCharacter::SelectModel(int32_t id)
{
    auto found = m_models.find(id);
    if (found == m_models.end()) return false;
    Model& next = found->second;
    // Selecting the model that is already current also stops its animations.
    DisableAll(next);
    if (m_current && m_current != &next) {
        m_current->node->setVisible(false, true);
        // The new model takes over the direction the old one faced, so a turn made by the user of
        // this class survives the switch. Scale is not carried over.
        next.node->setOrientation(m_current->node->getOrientation());
        DisableAll(*m_current);
    }
    m_current = &next;
    m_current->node->setVisible(true, true);
    m_currentId = id;
    return true;
}

// True when no animation runs. OGRE wraps the time of a looping state below its length, so a loop
// counts as not done, and animations still fading out are counted too.
bool CVyOgreCharacter::IsAnimationDone() const
{
    if (!m_current) return true;
    for (const auto& entry : m_current->animations)
        if (entry.second.state->getTimePosition() < entry.second.state->getLength()) return false;
    return true;
}

void CVyOgreCharacter::SetScale(float scale)
{
    if (m_current) m_current->node->setScale(scale, scale, scale);
}

// Turns add up: each is applied to the present orientation, about the node's own axes, with the
// angle in radians.
void CVyOgreCharacter::TurnModel(float ax, float ay, float az, float angle)
{
    if (m_current) m_current->node->rotate(Ogre::Vector3(ax, ay, az), Ogre::Radian(angle), Ogre::Node::TS_LOCAL);
}

// Starts a crossfade: the named animation fades in while the others of the current model fade out
// over the same blend time. A name the entity does not know changes nothing, so what was playing
// goes on.
void CVyOgreCharacter::PlayAnimation(const char* name, bool loop, int32_t blendMs, float speed)
{
    if (!m_current || !name || !m_current->entity->hasAnimationState(name)) return;
    // -1 selects the default blend of 400 ms.
    const float blend = blendMs == -1 ? 400.0f : float(blendMs);
    for (auto& entry : m_current->animations) {
        if (entry.first == name) continue;
        entry.second.fadingOut = true;
        entry.second.fadingIn = false;
        entry.second.blendTime = blend;
    }
    auto found = m_current->animations.find(name);
    // Looked up before operator[] below, which inserts a missing entry and would make each
    // animation seem known.
    const bool fresh = found == m_current->animations.end();
    Animation& animation = m_current->animations[name];
    if (fresh) {
        animation.name = name;
        animation.state = m_current->entity->getAnimationState(name);
        animation.state->setTimePosition(0);
        if (m_current->outlineEntity && m_current->outlineEntity->hasAnimationState(name)) {
            animation.outlineState = m_current->outlineEntity->getAnimationState(name);
            animation.outlineState->setTimePosition(0);
        }
        // Only a new record starts at 0. One called back while fading out at weight 0.6 rises from
        // 0.6 and keeps its time position, so the pose does not jump.
        animation.weight = 0.0f;
    }
    animation.fadingOut = false;
    animation.fadingIn = true;
    animation.blendTime = blend;
    animation.speed = speed;
    for (Ogre::AnimationState* state : {animation.state, animation.outlineState}) {
        if (!state) continue;
        state->setLoop(loop);
        state->setEnabled(true);
        state->setWeight(animation.weight);
    }
}

// Advances time and weights by the elapsed milliseconds. The outline's states get the same time
// and weight as the model's, which keeps the two in the same pose.
void CVyOgreCharacter::OnUpdate()
{
    if (!m_current) return;
    const float elapsed = float(GetElapsed());
    for (auto it = m_current->animations.begin(); it != m_current->animations.end();) {
        Animation& a = it->second;
        // addTime wants seconds: 16 ms at speed 2 advances the animation by 0.032 s.
        const float seconds = a.speed * elapsed * 0.001f;
        a.state->addTime(seconds);
        if (a.outlineState) a.outlineState->addTime(seconds);
        if (a.fadingOut) {
            // At speed 1 and a blend of 400, an update of 100 ms takes off 0.25. A blend under 1
            // ms skips the division and ends the animation at once.
            if (a.blendTime >= 1.0f) a.weight -= elapsed * a.speed / a.blendTime;
            if (a.blendTime < 1.0f || a.weight <= 0.0f) {
                a.state->setEnabled(false);
                if (a.outlineState) a.outlineState->setEnabled(false);
                // erase returns the next entry, so the loop continues without the increment at its
                // end.
                it = m_current->animations.erase(it);
                continue;
            }
        } else if (a.fadingIn) {
            // A blend time of 0 or less gives full weight in one update; otherwise 100 ms of 400
            // adds 0.25, and the sum is capped at 1.
            a.weight += a.blendTime <= 0.0f ? 1.0f : elapsed / a.blendTime;
            if (a.weight >= 1.0f) {
                a.weight = 1.0f;
                a.fadingIn = false;
            }
        }
        a.state->setWeight(a.weight);
        if (a.outlineState) a.outlineState->setWeight(a.weight);
        ++it;
    }
}

void CVyOgreCharacter::SetHeadMaterial(const std::string& suffix)
{
    if (!m_current || !m_current->headSubEntity) return;
    // Mesh "a", name "b" and suffix "c" give "a/b-tou-c". If no such material exists, the head
    // keeps the one it has.
    std::string material = m_current->meshName + "/" + GetName() + "-tou";
    if (!suffix.empty()) material += "-" + suffix;
    if (Ogre::MaterialManager::getSingleton().resourceExists(material, Ogre::RGN_DEFAULT))
        m_current->headSubEntity->setMaterialName(material);
}

// These pointers stay owned by the scene and go stale when AddModel replaces the model or the
// character is destroyed.
Ogre::Entity* CVyOgreCharacter::GetEntity() const { return m_current ? m_current->entity : nullptr; }
Ogre::Entity* CVyOgreCharacter::GetOutlineEntity() const { return m_current ? m_current->outlineEntity : nullptr; }
Ogre::SceneNode* CVyOgreCharacter::GetNode() const { return m_current ? m_current->node : nullptr; }

float CVyOgreCharacter::GetAnimationWeight(const std::string& name) const
{
    if (!m_current) return -1.0f;
    auto found = m_current->animations.find(name);
    // -1 means the animation has no record; 0 is a real weight, held by one that has just been
    // started.
    return found == m_current->animations.end() ? -1.0f : found->second.weight;
}

} // namespace VyLib
