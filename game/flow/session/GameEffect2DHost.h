// CGameEffect2DHost: what the 2-D effect manager asks of the running game
// (the registry's tables, the screen, the fragment option, the current
// map, the game window's scene colour and zoom bound, the game area's
// shake, and the roles by run-time id), answered by the game's managers
// where they exist.
// The game area installs it for its life, before it makes the manager.
//
// Main thread only.
#pragma once
#include "effects/screen/Effect2DHost.h"

class CActionRole;

class CGameEffect2DHost : public CEffect2DHost {
public:

    bool GetResourceFile(const std::string& key, std::string& file) const override;
    VyLib::IntPos GetScreenSize() const override;
    VyLib::IntPos GetConfiguredSize() const override;
    bool IsFragEffectEnabled() const override;

    bool HasCurrentMap() const override;
    VyLib::IntPos MapToScreen(const VyLib::IntPos& point) const override;
    VyLib::IntPos ScreenToMap(const VyLib::IntPos& point) const override;
    void ScreenToWorld(const VyLib::IntPos& point, float& wx, float& wy, float& wz) const override;

    void SetShakeAmplitude(int32_t pixels) override;
    void SetSceneColourScale(int32_t r, int32_t g, int32_t b) override;
    void GetSceneBaseColour(int32_t& r, int32_t& g, int32_t& b) const override;
    void SetSceneBaseColour(int32_t r, int32_t g, int32_t b) override;
    void SetZoomLimit(float limit) override;

    bool HasRole(int32_t roleId) const override { return Role(roleId) != nullptr; }
    bool GetRolePosition(int32_t roleId, VyLib::IntPos& position) const override;
    float GetRoleFacing(int32_t roleId) const override;
    bool GetRoleHeights(int32_t roleId, int32_t& base, int32_t& head) const override;
    bool GetRoleDrawOffset(int32_t roleId, int32_t& x, int32_t& y, int32_t& height) const override;
    void SetRoleDrawOffset(int32_t roleId, int32_t x, int32_t y, int32_t height) override;
    void SetRoleColour(int32_t roleId, float r, float g, float b, int32_t mode, bool always) override;
    void SetRoleColourScale(int32_t roleId, float r, float g, float b, float a) override;
    int32_t GetRoleStateCode(int32_t roleId) const override;
    VyLib::CVy3DObj* GetRoleModel(int32_t roleId) const override;
    void TurnRole(int32_t roleId, float angle, bool immediate, int32_t speed) override;
    void PlayRoleAction(int32_t roleId, int32_t action, bool loop, float speed, int32_t offsetMs,
                        int32_t blendMode) override;
    bool IsMainRoleStateFlagSet() const override;

private:
    CActionRole* Role(int32_t roleId) const;
};
