/*
 * Builds the camera and lights for a model's own small scene, and controls when its texture is
 * rendered. CRenderOnDraw keeps the watched target inactive; Wake() activates it, and the callback
 * after its update deactivates it again, so one wake gives one update.
 */
#include "engine/graphics/PreviewScene.h"

#include <OGRE/OgreCamera.h>
#include <OGRE/OgreLight.h>
#include <OGRE/OgreRenderTarget.h>
#include <OGRE/OgreSceneManager.h>
#include <OGRE/OgreSceneNode.h>

namespace PreviewScene {

void SetUpCamera(Ogre::Camera* camera, Ogre::SceneNode* node, int width, int height, float distance)
{
    node->attachObject(camera);
    node->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);
    camera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
    camera->setFOVy(Ogre::Radian(Ogre::Math::HALF_PI));
    // The division is between integers, so height must be at least 2: OGRE refuses a near distance
    // of zero.
    camera->setNearClipDistance(Ogre::Real(height / 2));
    camera->setAspectRatio(Ogre::Real(width) / Ogre::Real(height));
    // One unit per texel, as the main camera has one per pixel.
    camera->setOrthoWindow(Ogre::Real(width), Ogre::Real(height));
    camera->setFarClipDistance(30000000);
    // 0.5773503 is the tangent of 30 degrees: for a distance of 100 the camera stands at (0, -100,
    // 57.7). The position must be set before lookAt(), which derives the direction from it.
    node->setPosition(0, -distance, distance * 0.5773503f);
    node->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);
}

void AddLights(Ogre::SceneManager* sceneManager)
{
    const struct {
        const char* name;
        Ogre::Light::LightTypes type;
        Ogre::Vector3 position;
    } kLights[2] = {{"MainLight", Ogre::Light::LT_DIRECTIONAL, {-1000, -1000, 1000}},
                    {"SubLight", Ogre::Light::LT_SPOTLIGHT, {1500, 1500, 1500}}};
    for (const auto& l : kLights) {
        // The names are fixed and OGRE rejects a duplicate, so this can run only once per scene
        // manager.
        Ogre::Light* light = sceneManager->createLight(l.name);
        light->setType(l.type);
        light->setDiffuseColour(1, 1, 1);
        light->setSpecularColour(0, 0, 0);
        light->setCastShadows(false);
        Ogre::SceneNode* node = sceneManager->getRootSceneNode()->createChildSceneNode();
        node->attachObject(light);
        node->setPosition(l.position);
        // The negated unit position points from the light to the origin, where the camera looks
        // too.
        node->setDirection(-l.position.normalisedCopy(), Ogre::Node::TS_WORLD);
    }
}

void CRenderOnDraw::Watch(Ogre::RenderTarget* target)
{
    // The previous target is reactivated because, without this listener, nothing here would wake
    // it again.
    if (m_target) {
        m_target->removeListener(this);
        m_target->setActive(true);
    }
    m_target = target;
    if (!m_target) return;
    m_target->setActive(false);
    m_target->addListener(this);
}

void CRenderOnDraw::Wake() const
{
    if (m_target) m_target->setActive(true);
}

void CRenderOnDraw::postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) { event.source->setActive(false); }

} // namespace PreviewScene
