// The private scene of a model drawn into a texture (a character view, a
// 3-D object's preview): an orthographic camera looking down at the model
// at 30 degrees with one unit per texel, and a white directional and spot
// light without shadows; the texture is rendered only in the frames that
// draw its picture.
#pragma once
#include <OGRE/OgreRenderTargetListener.h>

namespace Ogre {
class Camera;
class RenderTarget;
class SceneManager;
class SceneNode;
}

namespace PreviewScene {

// The camera on `node`, `distance` units in front of the origin (down the
// y axis) and raised to 30 degrees, looking at it.
void SetUpCamera(Ogre::Camera* camera, Ogre::SceneNode* node, int width, int height, float distance);
void AddLights(Ogre::SceneManager* sceneManager);

// A preview's texture is rendered in the frames that draw its picture
// only: a window that is hidden, or shows something else, costs no draw
// calls for the preview it keeps. The render target waits inactive (the
// engine's frame passes it by); a draw of the picture wakes it for the
// frame being drawn (the engine renders textures before the window that
// shows them), and its update puts it back to sleep. The picture a texture
// keeps meanwhile is the last one drawn.
class CRenderOnDraw : public Ogre::RenderTargetListener {
public:
    CRenderOnDraw() = default;
    CRenderOnDraw(const CRenderOnDraw&) = delete;
    CRenderOnDraw& operator=(const CRenderOnDraw&) = delete;

    // The target to keep asleep (null: none); the one before is let go,
    // awake. Its owner lets go of a target before destroying it (or this):
    // the destruction of this touches no target, which may be gone already
    // with the engine.
    void Watch(Ogre::RenderTarget* target);
    // The target is rendered in the coming frame.
    void Wake() const;

    void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;

private:
    Ogre::RenderTarget* m_target = nullptr;
};

} // namespace PreviewScene
