// The 3-D object of a role, scene object, mesh bullet or effect carrier:
// the operations the game uses on every 3-D object, plus what all of them
// share (scale, orientation, the turn about z since the last reset, the
// object's number and the objects hung on its bones).
//
// Positions are map or screen pixels (x, y) and a height z, angles radians,
// times milliseconds. Objects live in the scene manager "ExampleSMInstance"
// unless given another. Objects are shared through std::shared_ptr.
//
// Render-to-texture mode: the object lives in a private preview scene
// ("OgreCharaterScene%d", camera "OgreCharaterCamara%d" looking down at 30
// degrees, one unit per texel, two lights), is rendered into the texture
// "CharacterRenderTarget%d" in each frame that draws it and drawn as a 2-D
// picture: setting its position draws the texture with its texel (width / 2,
// 0.9 x height) at that point. Enter the mode before loading the model.
// Main thread only.
#pragma once
#include <OGRE/OgreQuaternion.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/PreviewScene.h"

namespace Ogre {
class AxisAlignedBox;
class Camera;
class Entity;
class SceneManager;
class SceneNode;
} // namespace Ogre

namespace VyLib {

class CSurface;

class CVy3DObj {
public:
    CVy3DObj();
    virtual ~CVy3DObj();
    CVy3DObj(const CVy3DObj&) = delete;
    CVy3DObj& operator=(const CVy3DObj&) = delete;

    virtual void SetPosition(int32_t x, int32_t y, float z) = 0;
    virtual void Update(uint32_t timeMs) = 0;
    virtual void SetScale(float s) = 0;
    virtual float GetScale() const { return m_scale; }
    // A turn about an axis whose x and y are both 0 counts into the turn
    // angle that ResetTurn takes back.
    virtual void Rotate(float ax, float ay, float az, float angle, bool local) = 0;
    virtual void ResetTurn(bool local) = 0;
    // A new object showing the same model; null when it cannot be made.
    virtual std::shared_ptr<CVy3DObj> Clone() = 0;
    virtual void SetQueryFlags(uint32_t mask) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual Ogre::Quaternion GetOrientation() const { return m_orientation; }
    virtual void SetOrientation(const Ogre::Quaternion& q) = 0;
    virtual void PlayAnimation(const char* name, bool loop, int32_t blendMs, float speed, bool gameClock);
    virtual void StopAnimations(int32_t) {}
    virtual void SetAnimationSpeed(float factor) { m_animationSpeed = factor; }
    virtual void PauseAnimations(bool paused) = 0;
    virtual bool IsAnimationDone() { return true; }
    virtual float GetAnimationLength(const char*) { return 0.0f; }
    virtual float GetAnimationTime(const char*) { return 0.0f; }
    virtual void SetAnimationTime(const char*, float) {}
    virtual void FreezeAnimations(bool) {}
    virtual bool HasAnimation(const char*) { return true; }
    // 0 a mesh, 1 a multi-mesh.
    virtual int32_t GetObjectKind() const = 0;
    virtual Ogre::Entity* GetEntity() const = 0;
    virtual Ogre::SceneNode* GetSceneNode() const = 0;
    virtual bool GetBonePosition(const std::string&, float*, float*, float*) { return false; }
    virtual bool GetRootBonePosition(float*, float*, float*) { return false; }
    // Appends the world boxes of what the object covers as it was last posed
    // (see DrawnBoxes.h); nothing while hidden or drawn as a picture.
    virtual void GetDrawnBoxes(std::vector<Ogre::AxisAlignedBox>& out) const;
    virtual void DetachFromBone(const std::string& bone) = 0;
    virtual void AttachToBone(const std::string& bone, const std::shared_ptr<CVy3DObj>& object) = 0;
    // Tint modes: 0 modulate, 1 modulate x2, 2 modulate x4, 3 add.
    virtual void SetTint(float r, float g, float b, int32_t mode) = 0;
    virtual void GetTint(float* r, float* g, float* b, int32_t* mode) const = 0;
    virtual void SetDiffuse(float r, float g, float b, float a) = 0;
    virtual void GetDiffuse(float* r, float* g, float* b, float* a) const = 0;

    // Hangs the object on the bone (replacing what hung there) and records it.
    void AttachObject(const std::string& bone, const std::shared_ptr<CVy3DObj>& object);
    const std::map<std::string, std::shared_ptr<CVy3DObj>>& GetAttachments() const { return m_attachments; }

    void EnterRenderToTextureMode();
    void SetRenderTextureSize(int32_t width, int32_t height);
    bool IsRenderToTexture() const { return m_renderToTexture; }
    const std::string& GetRenderTargetName() const { return m_renderTargetName; }
    int32_t GetDrawOriginX() const { return m_drawOriginX; }
    int32_t GetDrawOriginY() const { return m_drawOriginY; }
    const std::shared_ptr<CSurface>& GetSurface() const { return m_surface; }

    int32_t GetNumber() const { return m_number; }
    float GetTurnAngle() const { return m_turnAngle; }
    float GetAnimationSpeed() const { return m_animationSpeed; }
    Ogre::SceneManager* GetSceneManager() const { return m_sceneManager; }

    // The process-wide counter that numbers 3-D objects and their engine
    // names; each use takes the next value.
    static int32_t TakeObjectNumber();
    // The scene every 3-D object lives in; null while the engine has none.
    static Ogre::SceneManager* FindMainScene();
    // Whether the engine still has the scene under its name: a scene goes
    // with the engine's root, and engine objects made in it with it.
    static bool IsSceneAlive(const Ogre::SceneManager* scene, const std::string& name);
    // The game clock's or the real clock's time in ms; 0 without a graphics
    // facade. 3-D objects and effects run on one or the other.
    static uint32_t ClockTime(bool gameClock);

protected:
    friend class CVyMultiMesh;

    // The scene this object's engine objects live in, and whether the engine
    // still has it (it goes with the engine's root).
    void SetScene(Ogre::SceneManager* scene);
    bool SceneAlive() const;

    // Render-to-texture mode: draws the texture for the position.
    void DrawRenderTexture(int32_t x, int32_t y) const;
    // Where a model stands in the preview scene so that its feet meet the
    // draw origin.
    float PreviewFootHeight() const { return float(m_textureHeight / 2 - m_drawOriginY) * 2.0f; }

    std::map<std::string, std::shared_ptr<CVy3DObj>> m_attachments;
    float m_scale = 0.0f;
    Ogre::Quaternion m_orientation = Ogre::Quaternion::IDENTITY;
    float m_turnAngle = 0.0f;
    Ogre::SceneManager* m_sceneManager = nullptr;
    std::string m_sceneName;
    int32_t m_number = 0;
    float m_animationSpeed = 1.0f;
    bool m_renderToTexture = false;

private:
    void MakeRenderTexture();
    void ReleaseRenderTexture();
    void ReleasePreviewScene();

    Ogre::Camera* m_previewCamera = nullptr;
    Ogre::SceneNode* m_previewCameraNode = nullptr;
    Ogre::SceneManager* m_previewSceneManager = nullptr;
    std::string m_renderTargetName;
    int32_t m_drawOriginX = 0;
    int32_t m_drawOriginY = 0;
    int32_t m_textureWidth = 256;
    int32_t m_textureHeight = 256;
    bool m_textureCreated = false;
    std::shared_ptr<CSurface> m_surface;
    // Rendered in the frames that draw the picture only.
    PreviewScene::CRenderOnDraw m_renderOnDraw;
};

} // namespace VyLib
