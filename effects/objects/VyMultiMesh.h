// A 3-D object made of part meshes (body and equipment pieces) that move,
// turn, animate and tint together. One part, the main part, carries the
// skeleton and the objects hung on bones; the multi-mesh's own attachment
// table mirrors the main part's, so that they move to a new main part.
// Parts come from the graphics facade's mesh cache as copies of their own.
// Empty slots (left by SetPart beyond the end or by RemovePart) are skipped.
// Main thread only.
#pragma once
#include <string>
#include <vector>

#include "effects/objects/Vy3DObj.h"

namespace VyLib {

class CVyMesh;

class CVyMultiMesh : public CVy3DObj {
public:
    CVyMultiMesh();
    ~CVyMultiMesh() override;

    // The slot takes a copy of the mesh file (the slot's old part hands its
    // running animation on); false, the slot unchanged, when the mesh cannot
    // be had.
    bool SetPart(const std::string& meshFile, int32_t index);
    // The slot takes a 3-D object made elsewhere (false for none).
    bool SetPartObject(const std::shared_ptr<CVy3DObj>& part, int32_t index);
    // False for a slot outside the parts or the main part. Trailing empty
    // slots are trimmed.
    bool RemovePart(int32_t index);
    std::shared_ptr<CVy3DObj> GetPart(int32_t index) const;
    Ogre::Entity* GetPartEntity(int32_t index) const;
    size_t GetPartCount() const { return m_parts.size(); }
    int32_t GetMainPart() const { return m_mainPart; }
    // Moves the bone attachments onto another part, which becomes the main part.
    void SetMainPart(int32_t index);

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
    void SetAnimationSpeed(float factor) override;
    void PauseAnimations(bool paused) override;
    bool IsAnimationDone() override;
    float GetAnimationLength(const char* name) override;
    float GetAnimationTime(const char* name) override;
    void SetAnimationTime(const char* name, float seconds) override;
    void FreezeAnimations(bool frozen) override;
    bool HasAnimation(const char*) override { return true; }
    int32_t GetObjectKind() const override { return 1; }
    Ogre::Entity* GetEntity() const override;
    Ogre::SceneNode* GetSceneNode() const override;
    bool GetBonePosition(const std::string& bone, float* x, float* y, float* z) override;
    bool GetRootBonePosition(float* x, float* y, float* z) override;
    void GetDrawnBoxes(std::vector<Ogre::AxisAlignedBox>& out) const override;
    void DetachFromBone(const std::string& bone) override;
    void AttachToBone(const std::string& bone, const std::shared_ptr<CVy3DObj>& object) override;
    void SetTint(float r, float g, float b, int32_t mode) override;
    void GetTint(float* r, float* g, float* b, int32_t* mode) const override;
    void SetDiffuse(float r, float g, float b, float a) override;
    void GetDiffuse(float* r, float* g, float* b, float* a) const override;

private:
    CVy3DObj* Main() const;
    template <class F>
    void ForEachPart(F f) const
    {
        for (const auto& part : m_parts)
            if (part) f(*part);
    }

    std::vector<std::shared_ptr<CVy3DObj>> m_parts;
    int32_t m_mainPart = 0;
};

} // namespace VyLib
