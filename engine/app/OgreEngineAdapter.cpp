#include "engine/app/OgreEngineAdapter.h"

#include <OGRE/Ogre.h>
#include <OGRE/OgreConfigFile.h>
#include <OGRE/OgreRenderWindow.h>
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/app/ShadowReceiverPlane.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/Ogre2dManager.h"
#include "engine/graphics/OgreDisplay.h"
#include "engine/graphics/OgrePackArchive.h"
#include "platform/MessageBox.h"

namespace {

// The design names Direct3D 9; on this platform the fixed-function OpenGL
// render system plays its part (the sprite batcher needs fixed function).
const char* const kRenderSystemName = "OpenGL Rendering Subsystem";

} // namespace

bool COgreFrameListener::frameStarted(const Ogre::FrameEvent&) { return !m_window->isClosed(); }

bool COgreFrameListener::frameEnded(const Ogre::FrameEvent&)
{
    // The statistics overlay of the design is not built: the engine's
    // overlay component is not part of this program, and the overlay stays
    // hidden in any case.
    return true;
}

COgreEngineAdapter::COgreEngineAdapter() = default;

COgreEngineAdapter::~COgreEngineAdapter()
{
    if (m_display && GetGraphicsManager() && GetGraphicsManager()->GetDisplay() == m_display)
        GetGraphicsManager()->SetDisplay(nullptr);
    delete m_display;
    m_display = nullptr;
    m_spriteBatcher = nullptr;
    if (m_root && m_frameListener) m_root->removeFrameListener(m_frameListener.get());
    m_frameListener.reset();
    if (m_shadowPlane) m_shadowPlane->detachFromParent();
    m_shadowPlane.reset();
    m_root.reset();
    m_logManager.reset();
}

bool COgreEngineAdapter::Setup(Sys::NativeWindow parentWindow)
{
    m_parentWindow = parentWindow;
    try {
        // The engine's log goes to "Ogre.log" only, not to the console.
        m_logManager = std::make_unique<Ogre::LogManager>();
        m_logManager->createLog("Ogre.log", true, false, false);
        m_root = std::make_unique<Ogre::Root>("plugins.cfg", "ogre.cfg", "Ogre.log");

        // The game's archives are read through the pack file system and its limits.
        VyLib::RegisterPackArchives();
        Ogre::ConfigFile resources;
        resources.load("resources.cfg", "\t:=", true);
        for (const auto& section : resources.getSettingsBySection())
            for (const auto& setting : section.second)
                Ogre::ResourceGroupManager::getSingleton().addResourceLocation(
                    setting.second, VyLib::PackArchiveTypeFor(setting.first), section.first);

        Ogre::RenderSystem* renderSystem = nullptr;
        for (Ogre::RenderSystem* candidate : m_root->getAvailableRenderers())
            if (candidate->getName() == kRenderSystemName) {
                renderSystem = candidate;
                break;
            }
        if (!renderSystem) {
            m_error = std::string("no \"") + kRenderSystemName + "\" in plugins.cfg";
            return false;
        }
        m_root->setRenderSystem(renderSystem);
        renderSystem->setConfigOption("Full Screen", "No");
        renderSystem->setConfigOption("VSync", "No");
        char mode[64];
        std::snprintf(mode, sizeof(mode), "%d x %d", m_requestedWidth, m_requestedHeight);
        try {
            renderSystem->setConfigOption("Video Mode", mode);
        } catch (const Ogre::Exception&) {
            // Only full-screen windows use the video mode; ours never is.
        }
        m_root->initialise(false, "Some Window Title");

        Ogre::NameValuePairList parameters;
        parameters["parentWindowHandle"] = std::to_string(parentWindow);
        parameters["FSAA"] = std::to_string(m_antiAliasing);
        parameters["vsync"] = "false";
        m_renderWindow = m_root->createRenderWindow("My sub render window", static_cast<unsigned>(m_requestedWidth),
                                                    static_cast<unsigned>(m_requestedHeight), false, &parameters);
        Ogre::TextureManager::getSingleton().setDefaultNumMipmaps(0);
        if (m_antiAliasing > 1) {
            Ogre::MaterialManager::getSingleton().setDefaultTextureFiltering(Ogre::TFO_ANISOTROPIC);
            Ogre::MaterialManager::getSingleton().setDefaultAnisotropy(16);
        } else {
            Ogre::MaterialManager::getSingleton().setDefaultTextureFiltering(Ogre::TFO_BILINEAR);
        }

        m_sceneManager = m_root->createSceneManager("OctreeSceneManager", "ExampleSMInstance");
        m_camera = m_sceneManager->createCamera("PlayerCam");
        m_cameraNode = m_sceneManager->getRootSceneNode()->createChildSceneNode();
        m_cameraNode->attachObject(m_camera);
        // The camera's "up" stays in the plane of the ground's y axis, so the
        // ground's +y is the screen's top whatever the target.
        m_cameraNode->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);

        Ogre::Viewport* viewport = m_renderWindow->addViewport(m_camera, 0, 0, 0, 1, 1);
        viewport->setBackgroundColour(Ogre::ColourValue(0, 0, 0, 1));
        m_camera->setAspectRatio(Ogre::Real(viewport->getActualWidth()) / Ogre::Real(viewport->getActualHeight()));

        // Every group but the engine's own: its shadow programs take a tenth
        // of a second to prepare and wait until shadows are first switched on.
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        for (const std::string& group : groups.getResourceGroups())
            if (group != Ogre::RGN_INTERNAL && !groups.isResourceGroupInitialised(group))
                groups.initialiseResourceGroup(group);
        BuildScene();

        m_frameListener = std::make_unique<COgreFrameListener>(m_renderWindow);
        m_root->addFrameListener(m_frameListener.get());
    } catch (const Ogre::Exception& e) {
        m_error = e.getFullDescription();
        return false;
    }
    return true;
}

void COgreEngineAdapter::ReadViewport()
{
    Ogre::Viewport* viewport = m_renderWindow->getViewport(0);
    m_viewportWidth = viewport->getActualWidth();
    m_viewportHeight = viewport->getActualHeight();
}

void COgreEngineAdapter::BuildScene()
{
    ReadViewport();
    Ogre::Animation::setDefaultInterpolationMode(Ogre::Animation::IM_LINEAR);
    Ogre::Animation::setDefaultRotationInterpolationMode(Ogre::Animation::RIM_LINEAR);

    m_sceneManager->setAmbientLight(Ogre::ColourValue(1, 1, 1, 1));
    m_sceneManager->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
    m_sceneManager->setShadowColour(Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1));

    // One world unit per pixel: the orthographic window is the viewport.
    m_camera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
    m_camera->setFOVy(Ogre::Radian(Ogre::Math::HALF_PI));
    m_camera->setNearClipDistance(Ogre::Real(m_viewportHeight / 2));
    m_camera->setFarClipDistance(6000);
    m_camera->setOrthoWindow(Ogre::Real(m_viewportWidth), Ogre::Real(m_viewportHeight));
    m_cameraNode->setPosition(0, -1000, 1000 * kTan30);
    m_cameraNode->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);

    m_mainLight = m_sceneManager->createLight("MainLight");
    m_mainLight->setType(Ogre::Light::LT_SPOTLIGHT);
    m_mainLight->setSpotlightRange(Ogre::Degree(22), Ogre::Degree(22), 1.0f);
    m_mainLight->setDiffuseColour(Ogre::ColourValue::White);
    m_mainLight->setSpecularColour(Ogre::ColourValue::Black);
    m_mainLight->setCastShadows(false);
    m_lightNode = m_sceneManager->getRootSceneNode()->createChildSceneNode();
    m_lightNode->attachObject(m_mainLight);
    const Ogre::Vector3 lightPosition(400, -400, 600);
    m_lightNode->setPosition(lightPosition);
    m_lightNode->setDirection(-lightPosition.normalisedCopy(), Ogre::Node::TS_WORLD);

    Ogre::Plane plane(Ogre::Vector3::UNIT_Z, 0);
    const Ogre::MeshPtr planeMesh = Ogre::MeshManager::getSingleton().createPlane(
        "Myplane", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, plane, 150000, 150000, 10, 10, true, 1,
        5, 5, Ogre::Vector3::UNIT_X, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY,
        Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true, true);
    m_shadowPlane = std::make_unique<CShadowReceiverPlane>("plane", planeMesh);
    // A copy of the engine's plain white when the ground's material is missing,
    // so that making it transparent below changes no other object.
    Ogre::MaterialPtr planeMaterial = Ogre::MaterialManager::getSingleton().getByName("Examples/Rockwall");
    if (!planeMaterial) planeMaterial = Ogre::MaterialManager::getSingleton().getByName("BaseWhite")->clone("ShadowPlane");
    planeMaterial->load();
    m_shadowPlane->setMaterial(planeMaterial);
    m_shadowPlane->setVisible(false);
    m_shadowPlane->setCastShadows(false);
    m_sceneManager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3::ZERO)->attachObject(m_shadowPlane.get());

    const bool renderToTexture =
        m_root->getRenderSystem()->getCapabilities()->hasCapability(Ogre::RSC_HWRENDER_TO_TEXTURE);
    m_sceneManager->setShadowTextureSize(renderToTexture ? 1024 : 512);
    m_sceneManager->setShadowTextureCount(2);
    m_sceneManager->setShadowTexturePixelFormat(Ogre::PF_X8R8G8B8);

    // The plane only darkens where modulative shadows fall on it.
    planeMaterial->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    planeMaterial->setDiffuse(0, 0, 0, 0);

    Ogre::RenderQueue* queue = m_sceneManager->getRenderQueue();
    queue->getQueueGroup(95)->setShadowsEnabled(false);
    queue->getQueueGroup(0)->setShadowsEnabled(false);
    queue->getQueueGroup(40)->setShadowsEnabled(false);
    m_shadowPlane->setRenderQueueGroup(60);

    m_display = new VyLib::COgreDisplay(m_sceneManager);
    m_display->SetArea(0, 0, 0, m_viewportWidth, m_viewportHeight);
    if (GetGraphicsManager()) GetGraphicsManager()->SetDisplay(m_display);
    m_spriteBatcher = m_display->GetSpriteBatcher();
    m_spriteBatcher->SetCamera(m_camera);
}

bool COgreEngineAdapter::OnWindowMessage(const Sys::WindowMessage& message)
{
    if (message.type != Sys::WindowMessage::Size || !m_camera || !m_renderWindow) return false;
    try {
        if (message.width > 0 && message.height > 0)
            m_renderWindow->resize(static_cast<unsigned>(message.width), static_cast<unsigned>(message.height));
        m_renderWindow->windowMovedOrResized();
    } catch (const Ogre::Exception& e) {
        OnEngineException(e.getFullDescription());
        return false;
    }
    ReadViewport();
    if (m_viewportHeight == 0) return false;
    m_camera->setNearClipDistance(Ogre::Real(m_viewportHeight / 2));
    m_camera->setAspectRatio(Ogre::Real(m_viewportWidth) / Ogre::Real(m_viewportHeight));
    m_camera->setOrthoWindow(Ogre::Real(m_viewportWidth), Ogre::Real(m_viewportHeight));
    RenderOneFrame();
    return false;
}

void COgreEngineAdapter::SaveScreenshot(const char* fileName)
{
    if (!m_renderWindow) return;
    std::string name;
    if (fileName) {
        name = fileName;
    } else {
        ++m_screenshotCounter;
        name = "screenshot_" + std::to_string(m_screenshotCounter) + ".png";
    }
    try {
        m_renderWindow->writeContentsToFile(name);
        if (m_frameListener) m_frameListener->SetDebugText("Saved: " + name);
    } catch (const Ogre::Exception&) {
    }
}

void COgreEngineAdapter::CaptureImage(uint32_t* pixels, int32_t width, int32_t height)
{
    // Each pixel of the image is the mean of the frame's pixels under it.
    // The frame is read one image row's band of rows at a time into memory
    // kept from capture to capture, a few pages: a whole frame's worth of
    // fresh memory costs several times the read itself to map. Nothing
    // touches the disk.
    if (!m_renderWindow || !pixels || width <= 0 || height <= 0) return;
    const uint32_t frameWidth = m_renderWindow->getWidth();
    const uint32_t frameHeight = m_renderWindow->getHeight();
    if (frameWidth == 0 || frameHeight == 0) return;
    const auto w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    // The frame columns under image column x: [first[x], first[x + 1]),
    // at least one.
    std::vector<size_t> first(w + 1);
    for (size_t x = 0; x <= w; ++x) first[x] = x * frameWidth / w;
    const size_t rowBytes = size_t(frameWidth) * 4;
    std::vector<uint32_t> image(w * h);
    std::vector<uint32_t> cells(w * 4);
    try {
        for (size_t y = 0; y < h; ++y) {
            const size_t top = y * frameHeight / h;
            const size_t bottom = std::max(top + 1, (y + 1) * frameHeight / h);
            const size_t rows = bottom - top;
            m_captureRows.resize(rows * frameWidth);
            Ogre::PixelBox band(frameWidth, static_cast<uint32_t>(rows), 1, Ogre::PF_A8R8G8B8, m_captureRows.data());
            m_renderWindow->copyContentsToMemory(
                Ogre::Box(0, static_cast<uint32_t>(top), frameWidth, static_cast<uint32_t>(bottom)), band);
            std::fill(cells.begin(), cells.end(), 0u);
            const auto* bytes = reinterpret_cast<const uint8_t*>(m_captureRows.data());
            // Down the rows every byte alike (16-bit sums hold 257 rows),
            // then across each cell's columns channel by channel.
            for (size_t done = 0; done < rows; done += 256) {
                const size_t chunk = std::min<size_t>(256, rows - done);
                m_captureSums.assign(rowBytes, 0);
                uint16_t* sums = m_captureSums.data();
                for (size_t r = 0; r < chunk; ++r, bytes += rowBytes) {
                    const __m128i zero = _mm_setzero_si128();
                    size_t i = 0;
                    for (; i + 16 <= rowBytes; i += 16) {
                        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
                        auto* s = reinterpret_cast<__m128i*>(sums + i);
                        _mm_storeu_si128(s, _mm_add_epi16(_mm_loadu_si128(s), _mm_unpacklo_epi8(v, zero)));
                        _mm_storeu_si128(s + 1, _mm_add_epi16(_mm_loadu_si128(s + 1), _mm_unpackhi_epi8(v, zero)));
                    }
                    for (; i < rowBytes; ++i) sums[i] = static_cast<uint16_t>(sums[i] + bytes[i]);
                }
                for (size_t x = 0; x < w; ++x) {
                    __m128i total = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&cells[x * 4]));
                    for (size_t col = first[x], to = std::max(col + 1, first[x + 1]); col < to; ++col) {
                        const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(sums + col * 4));
                        total = _mm_add_epi32(total, _mm_unpacklo_epi16(four, _mm_setzero_si128()));
                    }
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(&cells[x * 4]), total);
                }
            }
            auto* out = reinterpret_cast<uint8_t*>(image.data() + y * w);
            for (size_t x = 0; x < w; ++x) {
                const auto count = static_cast<uint32_t>((std::max(first[x] + 1, first[x + 1]) - first[x]) * rows);
                for (size_t c = 0; c < 4; ++c) out[x * 4 + c] = static_cast<uint8_t>((cells[x * 4 + c] + count / 2) / count);
            }
        }
    } catch (const Ogre::Exception&) {
        return;
    }
    std::memcpy(pixels, image.data(), image.size() * sizeof(uint32_t));
}

bool COgreEngineAdapter::RenderOneFrame()
{
    if (!m_root) return false;
    bool result = false;
    try {
        result = m_root->renderOneFrame();
    } catch (const Ogre::Exception& e) {
        if (m_spriteBatcher) m_spriteBatcher->ClearLists();
        OnEngineException(e.getFullDescription());
        return false;
    }
    if (m_spriteBatcher) m_spriteBatcher->ClearLists();
    return result;
}

float COgreEngineAdapter::GetDepthAt(int32_t x, int32_t y)
{
    if (!m_camera) return -1.0f;
    // The depth the render system stores for the ground point under (x, y):
    // a layer-2 sprite drawn with it sorts against the 3-D objects as if it
    // stood there.
    const Ogre::Vector3 ground(Ogre::Real(x - m_viewportWidth / 2),
                               Ogre::Real((m_viewportHeight / 2 - y) * kScreenToGroundY), 0);
    const Ogre::Vector4 clip =
        m_camera->getProjectionMatrixRS() * (m_camera->getViewMatrix(true) * Ogre::Vector4(ground));
    return clip.w != 0 ? clip.z / clip.w : clip.z;
}

void COgreEngineAdapter::SetCameraTarget(int32_t x, int32_t y)
{
    if (!m_cameraNode) return;
    const Ogre::Real gx = Ogre::Real(x - m_viewportWidth / 2);
    const Ogre::Real gy = Ogre::Real((m_viewportHeight / 2 - y) * kScreenToGroundY);
    m_cameraNode->setPosition(gx, gy - 2000, 2000 * kTan30);
    m_cameraNode->lookAt(Ogre::Vector3(gx, gy, 0), Ogre::Node::TS_WORLD);
    m_lightNode->setPosition(gx - 1600 + 80, gy - 1600 - 80, 5020);
    m_lightNode->setDirection(Ogre::Vector3(1600, 1600, -5020).normalisedCopy(), Ogre::Node::TS_WORLD);
}

void COgreEngineAdapter::SetSpriteBatchMerging(bool on)
{
    if (m_spriteBatcher) m_spriteBatcher->SetMergeBatches(on);
}

void COgreEngineAdapter::SetShadowsEnabled(bool on)
{
    if (!m_sceneManager) return;
    try {
        if (on) {
            Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
            if (!groups.isResourceGroupInitialised(Ogre::RGN_INTERNAL)) groups.initialiseResourceGroup(Ogre::RGN_INTERNAL);
            if (m_planeShown) m_shadowPlane->setVisible(true);
            m_mainLight->setCastShadows(true);
            m_sceneManager->setShadowTechnique(Ogre::SHADOWTYPE_TEXTURE_MODULATIVE);
        } else {
            m_shadowPlane->setVisible(false);
            m_mainLight->setCastShadows(false);
            m_sceneManager->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
        }
        m_shadowsEnabled = on;
    } catch (const Ogre::Exception& e) {
        m_shadowsEnabled = true;   // half switched: off again, as after a failed frame
        OnEngineException(e.getFullDescription());
    }
}

void COgreEngineAdapter::OnEngineException(const std::string& description)
{
    if (m_reportedExceptions.insert(description).second) {
        Sys::ShowMessageBox(description, "An exception has occured!", Sys::MessageBoxButtons::Ok,
                            Sys::MessageBoxIcon::Error);
    }
    // The engine half-builds its shadow materials before it throws and
    // crashes on the next try: shadows stay off for the rest of the run
    // unless the player switches them on again.
    if (m_shadowsEnabled) {
        LogLine("Shadows are switched off after the engine's exception");
        m_shadowsEnabled = false;
        try {
            if (m_shadowPlane) m_shadowPlane->setVisible(false);
            if (m_mainLight) m_mainLight->setCastShadows(false);
            if (m_sceneManager) m_sceneManager->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
        } catch (const Ogre::Exception&) {
        }
    }
}

void COgreEngineAdapter::SetAmbientLight(int32_t red, int32_t green, int32_t blue)
{
    if (!m_sceneManager) return;
    const Ogre::ColourValue colour(red * 0.003921569f, green * 0.003921569f, blue * 0.003921569f, 1.0f);
    m_sceneManager->setAmbientLight(colour);
    m_mainLight->setDiffuseColour(colour);
}

void COgreEngineAdapter::SetLightAndPlaneVisible(bool visible)
{
    m_planeShown = visible;
    if (!m_mainLight) return;
    m_mainLight->setVisible(visible);
    m_shadowPlane->setVisible(visible && m_shadowsEnabled);
}

// The whole scene is left out of the frames by the scene's visibility mask,
// never by the objects' own visibility: what was hidden before (a role's
// other model, an idle effect, the shadow plane with shadows off) stays
// hidden when the scene shows again, and what is made meanwhile waits too.
void COgreEngineAdapter::HideScene()
{
    if (m_sceneManager) m_sceneManager->setVisibilityMask(0);
}

void COgreEngineAdapter::ShowScene()
{
    if (m_sceneManager) m_sceneManager->setVisibilityMask(0xFFFFFFFF);
}

Sys::NativeWindow COgreEngineAdapter::GetRenderWindowHandle() const
{
    if (!m_renderWindow) return 0;
    unsigned long handle = 0;
    m_renderWindow->getCustomAttribute("WINDOW", &handle);
    return handle;
}

const std::string& COgreEngineAdapter::GetDebugText() const
{
    static const std::string kNone;
    return m_frameListener ? m_frameListener->GetDebugText() : kNone;
}
