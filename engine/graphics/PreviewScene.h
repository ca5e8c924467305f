// The private scene of a model drawn into a texture (a character view, a
// 3-D object's preview): an orthographic camera looking down at the model
// at 30 degrees with one unit per texel, and a white directional and spot
// light without shadows.
#pragma once

namespace Ogre {
class Camera;
class SceneManager;
class SceneNode;
}

namespace PreviewScene {

// The camera on `node`, `distance` units in front of the origin (down the
// y axis) and raised to 30 degrees, looking at it.
void SetUpCamera(Ogre::Camera* camera, Ogre::SceneNode* node, int width, int height, float distance);
void AddLights(Ogre::SceneManager* sceneManager);

} // namespace PreviewScene
