/*
 * Provides what 3-D objects share whatever their model: the cached main scene, the two clocks, a
 * check that a scene still exists, the record of objects hung on bones, and the render-to-texture
 * picture. EnterRenderToTextureMode builds a private scene and camera and makes it the object's
 * scene, so a model loaded afterwards is created there; MakeRenderTexture then puts a texture
 * behind that camera. DrawRenderTexture wakes the target for the frame and draws its surface on
 * the display. m_textureCreated tells whether there is a texture to release or rebuild.
 */
#include "effects/objects/Vy3DObj.h"

#include <OGRE/OgreCamera.h>
#include <OGRE/OgreHardwarePixelBuffer.h>
#include <OGRE/OgreLight.h>
#include <OGRE/OgreRenderTexture.h>
#include <OGRE/OgreRoot.h>
#include <OGRE/OgreSceneManager.h>
#include <OGRE/OgreSceneNode.h>
#include <OGRE/OgreTextureManager.h>
#include <OGRE/OgreViewport.h>

#include "effects/objects/DrawnBoxes.h"
#include "engine/graphics/Character.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/PreviewScene.h"

namespace VyLib {

namespace {

const char* const kMainSceneName = "ExampleSMInstance";

// The main scene once found, forgotten as the engine destroys it (a scene
// made again under the name is looked up anew): every effect asks for it
// in every update, and a lookup by name cost more than the rest of an
// update of a small effect.
class MainSceneWatch : public Ogre::SceneManager::Listener {
public:
    Ogre::SceneManager* scene = nullptr;
    void sceneManagerDestroyed(Ogre::SceneManager* source) override
    {
        if (source == scene) scene = nullptr;
    }
};

MainSceneWatch& TheMainSceneWatch()
{
    // Never destroyed: a scene the engine ends after the program's statics
    // still tells it.
    static MainSceneWatch* const watch = new MainSceneWatch;
    return *watch;
}

} // namespace

// Shared with the character views, whose scenes and targets bear the same
// names.
int32_t CVy3DObj::TakeObjectNumber() { return TakePreviewNumber(); }

Ogre::SceneManager* CVy3DObj::FindMainScene()
{
    MainSceneWatch& watch = TheMainSceneWatch();
    if (watch.scene) return watch.scene;
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    if (!root || !root->hasSceneManager(kMainSceneName)) return nullptr;
    // Reached only while no scene is cached, so the watch is added once for each scene found.
    // Without the listener the pointer would dangle after the scene's end.
    watch.scene = root->getSceneManager(kMainSceneName);
    watch.scene->addListener(&watch);
    return watch.scene;
}

// m_number is declared ahead of m_renderTargetName, so it is already set when the name is built
// from it. The target keeps this name even when CVyMesh::Load takes a new number.
CVy3DObj::CVy3DObj()
    : m_number(TakeObjectNumber()), m_renderTargetName("CharacterRenderTarget" + std::to_string(m_number))
{
}

CVy3DObj::~CVy3DObj()
{
    // The derived destructor has run by now: CVyMesh destroys its entity and node there, while the
    // preview scene that owns them still exists.
    if (m_renderToTexture && m_textureCreated) ReleasePreviewScene();
}

void CVy3DObj::SetScene(Ogre::SceneManager* scene)
{
    // The name is kept beside the pointer because IsSceneAlive must look the scene up without
    // following a pointer that may be stale.
    m_sceneManager = scene;
    m_sceneName = scene ? scene->getName() : std::string();
}

bool CVy3DObj::IsSceneAlive(const Ogre::SceneManager* scene, const std::string& name)
{
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    // The pointer is only compared, never followed, so a stale one may be passed in. The
    // comparison also tells apart a different scene that now bears the name.
    return scene && root && root->hasSceneManager(name) && root->getSceneManager(name) == scene;
}

uint32_t CVy3DObj::ClockTime(bool gameClock)
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return 0;
    return gameClock ? static_cast<uint32_t>(graphics->GetGameTime()) : graphics->GetRealTime();
}

bool CVy3DObj::SceneAlive() const { return IsSceneAlive(m_sceneManager, m_sceneName); }

void CVy3DObj::ReleasePreviewScene()
{
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    if (!m_previewSceneManager || !root) return;
    // The texture goes first: its viewport renders through the preview camera, which is destroyed
    // with the scene.
    ReleaseRenderTexture();
    if (root->hasSceneManager("OgreCharaterScene" + std::to_string(m_number)))
        root->destroySceneManager(m_previewSceneManager);
    m_previewSceneManager = nullptr;
    m_previewCamera = nullptr;
    m_previewCameraNode = nullptr;
}

void CVy3DObj::EnterRenderToTextureMode()
{
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    if (!root) return;
    ReleasePreviewScene();
    m_renderToTexture = true;
    const std::string number = std::to_string(m_number);
    m_previewSceneManager = root->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME,
                                                     "OgreCharaterScene" + number);
    SetScene(m_previewSceneManager);
    m_previewSceneManager->setAmbientLight(Ogre::ColourValue(1, 1, 1, 1));

    m_previewCamera = m_previewSceneManager->createCamera("OgreCharaterCamara" + number);
    m_previewCameraNode = m_previewSceneManager->getRootSceneNode()->createChildSceneNode();
    PreviewScene::SetUpCamera(m_previewCamera, m_previewCameraNode, m_textureWidth, m_textureHeight, 10000);
    PreviewScene::AddLights(m_previewSceneManager);
    MakeRenderTexture();
}

void CVy3DObj::ReleaseRenderTexture()
{
    if (!m_textureCreated) return;
    // Watching stops and this object's hold on the surface ends before the texture under them is
    // removed.
    m_renderOnDraw.Watch(nullptr);
    m_surface.reset();
    if (CGraphicsManager* graphics = GetGraphicsManager()) graphics->ReleaseUnusedSurfaces();
    auto& textures = Ogre::TextureManager::getSingleton();
    if (Ogre::TexturePtr texture = textures.getByName(m_renderTargetName, Ogre::RGN_DEFAULT))
        textures.remove(texture);
    m_textureCreated = false;
}

void CVy3DObj::MakeRenderTexture()
{
    ReleaseRenderTexture();
    try {
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
            m_renderTargetName, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, static_cast<unsigned>(m_textureWidth),
            static_cast<unsigned>(m_textureHeight), 0, Ogre::PF_A8R8G8B8, Ogre::TU_RENDERTARGET);
        Ogre::RenderTexture* target = texture->getBuffer()->getRenderTarget();
        Ogre::Viewport* viewport = target->addViewport(m_previewCamera);
        viewport->setOverlaysEnabled(false);
        viewport->setClearEveryFrame(true);
        viewport->setBackgroundColour(Ogre::ColourValue(0, 0, 0, 0));
        m_renderOnDraw.Watch(target);
        if (CGraphicsManager* graphics = GetGraphicsManager())
            m_surface = graphics->LoadSurface(m_renderTargetName, static_cast<uint32_t>(texture->getHandle()), true);
    } catch (const Ogre::Exception&) {
        // After an engine error m_textureCreated stays false and m_surface empty, so
        // DrawRenderTexture draws nothing.
        m_renderOnDraw.Watch(nullptr);
        return;
    }
    m_textureCreated = true;
    // For 256 x 256 the origin is (128, 230), as 256 x 0.9 = 230.4 is cut to 230;
    // PreviewFootHeight then gives (128 - 230) x 2 = -204.
    m_drawOriginX = m_textureWidth / 2;
    m_drawOriginY = static_cast<int32_t>(float(m_textureHeight) * 0.9f);
}

void CVy3DObj::SetRenderTextureSize(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return;
    // Without a texture the size is only stored, for EnterRenderToTextureMode to use. With one, a
    // real change resizes the camera window to keep one unit per texel and builds the texture
    // anew.
    const bool changed = width != m_textureWidth || height != m_textureHeight;
    m_textureWidth = width;
    m_textureHeight = height;
    if (!m_textureCreated || !changed || !m_previewCamera) return;
    m_previewCamera->setNearClipDistance(Ogre::Real(height / 2));
    m_previewCamera->setAspectRatio(Ogre::Real(width) / Ogre::Real(height));
    m_previewCamera->setOrthoWindow(Ogre::Real(width), Ogre::Real(height));
    MakeRenderTexture();
}

void CVy3DObj::DrawRenderTexture(int32_t x, int32_t y) const
{
    CGraphicsManager* graphics = GetGraphicsManager();
    VyLib::CDisplay* display = graphics ? graphics->GetDisplay() : nullptr;
    if (!display || !m_surface) return;
    // The picture drawn this frame is rendered in it.
    m_renderOnDraw.Wake();
    // With the origin at (128, 230), a position of (400, 300) puts the picture's corner at (272,
    // 70).
    display->DrawSurface(x - m_drawOriginX, y - m_drawOriginY, m_surface.get(), nullptr, 1.0f, 1.0f, 0xffffffff,
                         -1.0f);
}

void CVy3DObj::PlayAnimation(const char*, bool, int32_t, float, bool)
{
    // Effects bound to animations have no user yet: nothing starts with one.
}

void CVy3DObj::GetDrawnBoxes(std::vector<Ogre::AxisAlignedBox>& out) const
{
    if (m_renderToTexture) return;
    if (const Ogre::Entity* entity = GetEntity()) AppendDrawnBoxes(*entity, out);
}

void CVy3DObj::AttachObject(const std::string& bone, const std::shared_ptr<CVy3DObj>& object)
{
    if (!object) return;
    if (m_attachments.count(bone)) DetachFromBone(bone);
    // Recorded before the call, because CVyMesh::AttachToBone erases the entry again when the
    // object cannot hang there; the other order would leave a false record.
    m_attachments[bone] = object;
    AttachToBone(bone, object);
}

} // namespace VyLib
