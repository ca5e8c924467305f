// IRoleModel: what a role does with its 3-D model, in the 3-D object's own
// terms (position in map pixels and a height, radians, milliseconds). The
// program installs the loader that gives a role its model by name (an own
// copy of the mesh from the graphics facade); without a loader no model
// loads and no role can be created.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class IRoleModel {
public:
    virtual ~IRoleModel() = default;
    virtual void SetPosition(int32_t x, int32_t y, float z) = 0;
    virtual void Update(uint32_t timeMs) = 0;
    virtual void SetScale(float scale) = 0;
    virtual void Rotate(float ax, float ay, float az, float angle, bool local) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void PlayAnimation(const char* name, bool loop, int32_t blendMs, float speed) = 0;
    virtual void PauseAnimations(bool paused) = 0;
    virtual bool IsAnimationDone() = 0;
    virtual float GetAnimationLength(const char* name) = 0;
    virtual void SetAnimationTime(const char* name, float seconds) = 0;
    virtual void FreezeAnimations(bool hold) = 0;
    // Without a name: the model's reference point. False when it cannot tell.
    virtual bool GetBonePosition(const std::string& bone, float* x, float* y, float* z) = 0;
    virtual void SetTint(float r, float g, float b, float weight) = 0;
    virtual void SetDiffuse(float r, float g, float b, float a) = 0;
    virtual void GetDiffuse(float* r, float* g, float* b, float* a) const = 0;
    virtual void SetQueryFlags(uint32_t mask) = 0;
    virtual void AttachToBone(const std::string& bone, const std::shared_ptr<IRoleModel>& model) = 0;
};

using RoleModelLoader = std::function<std::shared_ptr<IRoleModel>(const std::string& name)>;
void SetRoleModelLoader(RoleModelLoader loader);
// Null when no loader is installed or the model does not load.
std::shared_ptr<IRoleModel> LoadRoleModel(const std::string& name);
