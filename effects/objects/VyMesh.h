// One OGRE entity loaded from a ".mesh" resource on its own scene node (a
// child of the scene's root node), with the animation player, tint and
// diffuse colour, and objects hung on its bones.
//
// Engine names: the entity is file name + number ("%s%d"); tinting and
// cloning give each sub-entity a material copy "matName_matRole" + counter,
// once, never per frame, and give the copies back when the mesh goes. A
// tint adds a second texture unit ("roleColor_white.jpg", coordinate set 1)
// whose colour operation combines the tint colour with the texture: mode 0
// modulate, 1 modulate x2, 2 modulate x4, 3 add; (1, 1, 1) with mode 0
// shows the plain texture.
//
// Bad input: a missing or damaged mesh makes Load false (the object keeps
// no entity); unknown animation or bone names change nothing and read 0 or
// false. Nothing is logged here.
#pragma once
#include <OGRE/OgreMaterial.h>

#include <string>
#include <vector>

#include "effects/objects/AnimationPlayer.h"
#include "effects/objects/Vy3DObj.h"

namespace VyLib {

class CVyMesh : public CVy3DObj {
public:
    // The scene manager: the main scene "ExampleSMInstance" when null.
    explicit CVyMesh(Ogre::SceneManager* scene = nullptr);
    ~CVyMesh() override;

    // Loads file + ".mesh" into a new entity, replacing the old one; false
    // for "null", an empty name or a mesh the engine cannot make.
    bool Load(const std::string& fileName);
    const std::string& GetFileName() const { return m_fileName; }

    void SetPosition(int32_t x, int32_t y, float z) override;
    void Update(uint32_t timeMs) override;
    void SetScale(float s) override;
    void Rotate(float ax, float ay, float az, float angle, bool local) override;
    void ResetTurn(bool local) override;
    std::shared_ptr<CVy3DObj> Clone() override;
    void SetQueryFlags(uint32_t mask) override;
    void SetVisible(bool visible) override;
    void SetOrientation(const Ogre::Quaternion& q) override;
    void PlayAnimation(const char* name, bool loop, int32_t blendMs, float speed, bool gameClock) override;
    void StopAnimations(int32_t blendMs) override;
    void PauseAnimations(bool paused) override;
    bool IsAnimationDone() override { return m_player.IsDone(); }
    float GetAnimationLength(const char* name) override;
    float GetAnimationTime(const char* name) override;
    void SetAnimationTime(const char* name, float seconds) override;
    void FreezeAnimations(bool frozen) override { m_player.Freeze(frozen); }
    bool HasAnimation(const char* name) override;
    int32_t GetObjectKind() const override { return 0; }
    Ogre::Entity* GetEntity() const override { return m_entity; }
    Ogre::SceneNode* GetSceneNode() const override { return m_node; }
    bool GetBonePosition(const std::string& bone, float* x, float* y, float* z) override;
    bool GetRootBonePosition(float* x, float* y, float* z) override;
    void DetachFromBone(const std::string& bone) override;
    void AttachToBone(const std::string& bone, const std::shared_ptr<CVy3DObj>& object) override;
    void SetTint(float r, float g, float b, int32_t mode) override;
    void GetTint(float* r, float* g, float* b, int32_t* mode) const override;
    void SetDiffuse(float r, float g, float b, float a) override;
    void GetDiffuse(float* r, float* g, float* b, float* a) const override;

    // Takes over another mesh's animations (a replaced part of a multi-mesh
    // continues the running animation without a jump).
    void CopyAnimationState(const CVyMesh& source);
    // The game clock while the last PlayAnimation asked for it, else the real
    // clock; the pause time while paused.
    uint32_t GetCurrentTime() const;
    const CAnimationPlayer& GetAnimationPlayer() const { return m_player; }

    // The number of materials tinting and cloning have copied so far.
    static int32_t GetMaterialCopyCount();

private:
    uint32_t ClockNow() const;
    void ReleaseEntity();
    bool PositionOf(const Ogre::Vector3& bonePosition, float* x, float* y, float* z) const;

    CAnimationPlayer m_player;
    std::string m_fileName;
    bool m_useGameClock = true;
    Ogre::Entity* m_entity = nullptr;
    Ogre::SceneNode* m_node = nullptr;
    std::string m_entityName;
    // Material copies this mesh made (tint, clone); given back with it.
    std::vector<Ogre::MaterialPtr> m_materialCopies;
    float m_tintR = 1.0f, m_tintG = 1.0f, m_tintB = 1.0f;
    int32_t m_tintMode = 0;
    float m_diffuseR = 1.0f, m_diffuseG = 1.0f, m_diffuseB = 1.0f, m_diffuseA = 1.0f;
};

} // namespace VyLib
