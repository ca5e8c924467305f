// A character view on OGRE: a scene of its own ("OgreCharaterScene<n>")
// with an orthographic camera 30 degrees above the ground and two lights,
// rendered into the texture "CharacterRenderTarget<n>" in each frame that
// draws the view.
//
// With the outline on, each model gets a copy of its mesh turned inside out
// (every triangle's winding reversed) and pushed out along the normals by
// the outline thickness, in the black material "celShading/black": only the
// rim of the copy shows around the model. A model whose positions and
// normals do not lie together in a sub-mesh's own first vertex buffer cannot
// be inflated that way; it is shown without an outline.
//
// Main thread only; the engine's root must exist.
#pragma once
#include <map>
#include <string>

#include "engine/graphics/Character.h"
#include "engine/graphics/PreviewScene.h"

namespace Ogre {
class AnimationState;
class Camera;
class Entity;
class SceneManager;
class SceneNode;
class SubEntity;
} // namespace Ogre

namespace VyLib {

class CVyOgreCharacter : public CCharacter {
public:
    static constexpr const char* kOutlineMaterial = "celShading/black";

    CVyOgreCharacter(bool outline, float outlineThickness, int32_t width, int32_t height);
    ~CVyOgreCharacter() override;

    void Draw(int32_t x, int32_t y, CDisplay* display) override;
    bool SelectModel(int32_t id) override;
    bool IsAnimationDone() const override;
    void SetScale(float scale) override;
    void TurnModel(float ax, float ay, float az, float angle) override;
    bool AddModel(const std::string& mesh, int32_t id) override;
    void PlayAnimation(const char* name, bool loop, int32_t blendMs, float speed) override;
    void CreateRenderTexture() override;
    void SetHeadMaterial(const std::string& suffix) override;

    int32_t GetNumber() const { return m_number; }
    int32_t GetCurrentId() const { return m_currentId; }
    const std::string& GetRenderTargetName() const { return m_renderTargetName; }
    Ogre::SceneManager* GetSceneManager() const { return m_sceneManager; }
    // The shown model's entity and its outline (null when none).
    Ogre::Entity* GetEntity() const;
    Ogre::Entity* GetOutlineEntity() const;
    Ogre::SceneNode* GetNode() const;
    // The weight of a playing animation, -1 when it is not playing.
    float GetAnimationWeight(const std::string& name) const;

protected:
    void OnUpdate() override;

private:
    struct Animation {
        Ogre::AnimationState* state = nullptr;
        Ogre::AnimationState* outlineState = nullptr;
        float weight = 0.0f;
        bool fadingOut = false;
        bool fadingIn = false;
        float blendTime = 0.0f;
        float speed = 1.0f;
        std::string name;
    };
    struct Model {
        Ogre::Entity* outlineEntity = nullptr;
        Ogre::Entity* entity = nullptr;
        Ogre::SceneNode* node = nullptr;
        Ogre::SubEntity* headSubEntity = nullptr;
        std::map<std::string, Animation> animations;
        std::string meshName;
    };

    void BuildScene();
    void ReleaseTexture();
    void DestroyEntities(Model& model);
    // The inside-out, inflated copy of the model's mesh; null when the mesh
    // cannot be inflated.
    Ogre::Entity* MakeOutline(const std::string& mesh);
    static void DisableAll(Model& model);

    Ogre::Camera* m_camera = nullptr;
    Ogre::SceneManager* m_sceneManager = nullptr;
    int32_t m_number = 0;
    std::string m_renderTargetName;
    std::map<int32_t, Model> m_models;
    Model* m_current = nullptr;
    int32_t m_currentId = -1;
    PreviewScene::CRenderOnDraw m_renderOnDraw;
};

} // namespace VyLib
