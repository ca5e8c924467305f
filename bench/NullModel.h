// A model that draws nothing, for benchmarks that measure the roles' logic
// alone.
#pragma once
#include <OGRE/OgreQuaternion.h>

#include <cstdint>
#include <memory>
#include <string>

#include "effects/objects/Vy3DObj.h"

// Keeps no state of its own: the setters drop their arguments, so a value set here can't be read
// back.
class NullModel : public VyLib::CVy3DObj {
public:
    void SetPosition(int32_t, int32_t, float) override {}
    void Update(uint32_t) override {}
    void SetScale(float) override {}
    void Rotate(float, float, float, float, bool) override {}
    void ResetTurn(bool) override {}
    // Yields null, not a second NullModel, so a caller has to check before using the copy.
    std::shared_ptr<VyLib::CVy3DObj> Clone() override { return nullptr; }
    void SetQueryFlags(uint32_t) override {}
    void SetVisible(bool) override {}
    void SetOrientation(const Ogre::Quaternion&) override {}
    void PauseAnimations(bool) override {}
    int32_t GetObjectKind() const override { return 0; }
    // No Ogre object stands behind the model; this and GetSceneNode give null.
    Ogre::Entity* GetEntity() const override { return nullptr; }
    Ogre::SceneNode* GetSceneNode() const override { return nullptr; }
    void DetachFromBone(const std::string&) override {}
    void AttachToBone(const std::string&, const std::shared_ptr<VyLib::CVy3DObj>&) override {}
    void SetTint(float, float, float, int32_t) override {}
    // Writes to none of the pointers: the caller's variables keep their earlier values.
    void GetTint(float*, float*, float*, int32_t*) const override {}
    void SetDiffuse(float, float, float, float) override {}
    // Reports opaque white whatever SetDiffuse was given; all four pointers must be valid.
    void GetDiffuse(float* r, float* g, float* b, float* a) const override { *r = *g = *b = *a = 1.0f; }
};
